#pragma once
// A scripted user-interface port for tests: answers come from queues set up by the test, and
// everything shown is recorded.
#include "app/Comum.InterfaceUsuario.h"

#include <atomic>
#include <deque>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace corvane::teste {

struct TMensagemMostrada {
    TTipoMensagem Tipo;
    std::string Titulo;
    std::string Texto;
};

class TInterfaceRoteirizada : public IInterfaceUsuario {
public:
    void mostrarMensagem(TTipoMensagem aTipo, const std::string& aTitulo, const std::string& aTexto) override;
    bool perguntar(const std::string& aTitulo, const std::string& aTexto) override;
    std::string selecionarPasta(const std::string& aTitulo) override;
    std::vector<std::string> selecionarArquivos(const std::string& aFiltro, bool aMultiplos) override;
    void processarEventos() override
    {
        contarThread();
        ++EventosProcessados;
    }

    // Scripted answers, consumed in order; an empty queue answers No / cancels.
    std::deque<bool> Respostas;
    std::deque<std::string> Pastas;
    std::deque<std::vector<std::string>> Arquivos;

    // What the code under test showed or asked.
    std::vector<TMensagemMostrada> Mensagens;
    std::vector<std::string> Perguntas;
    std::vector<std::string> TitulosPasta;
    std::vector<std::string> FiltrosArquivo;
    int EventosProcessados = 0;
    // Calls made from another thread than the one that made the port: the port belongs to the
    // user-interface thread, so any is a fault.
    std::atomic<int> ChamadasForaDaJanela = 0;

private:
    void contarThread();
    std::thread::id FThread = std::this_thread::get_id();
};

// Installs a fresh scripted port for the lifetime of the object and restores the previous one.
class TInterfaceInstalada {
public:
    TInterfaceInstalada();
    ~TInterfaceInstalada();
    TInterfaceRoteirizada& operator*() { return *FInterface; }
    TInterfaceRoteirizada* operator->() { return FInterface.get(); }

private:
    std::shared_ptr<TInterfaceRoteirizada> FInterface;
    std::shared_ptr<IInterfaceUsuario> FAnterior;
};

} // namespace corvane::teste
