#include "Interrupcao.h"

#include "app/Comum.FileUtils.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <thread>

namespace corvane::cli {

void instalarLimpezaAoInterromper()
{
    sigset_t sinais;
    sigemptyset(&sinais);
    sigaddset(&sinais, SIGINT);
    sigaddset(&sinais, SIGTERM);
    // Every thread started from here on inherits the mask: only the waiting thread takes them.
    pthread_sigmask(SIG_BLOCK, &sinais, nullptr);
    std::thread([sinais] {
        int sinal = 0;
        if (sigwait(&sinais, &sinal) != 0)
            return;
        removerTemporariosPendentes();
        static const char aviso[] = "\nInterrompido: os arquivos temporários foram removidos.\n";
        [[maybe_unused]] const auto escritos = ::write(STDERR_FILENO, aviso, sizeof aviso - 1);
        // Ends as the signal would have ended it, so the caller sees the cause.
        ::signal(sinal, SIG_DFL);
        pthread_sigmask(SIG_UNBLOCK, &sinais, nullptr);
        ::raise(sinal);
    }).detach();
}

} // namespace corvane::cli
