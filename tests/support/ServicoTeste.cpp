#include "ServicoTeste.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace corvane::teste {
namespace {

std::string valorLinha(const std::string& aTexto, const std::string& aPrefixo)
{
    std::istringstream linhas(aTexto);
    std::string linha, valor;
    while (std::getline(linhas, linha))
        if (linha.rfind(aPrefixo, 0) == 0)
            valor = linha.substr(aPrefixo.size());
    return valor;
}

} // namespace

std::filesystem::path programaServico()
{
    return std::filesystem::path(CORVANE_BIN_DIR) / "corvane-servico";
}

TServicoTeste::TServicoTeste(TOpcoesServico aOpcoes) : FOpcoes(std::move(aOpcoes))
{
    std::ofstream ini(FPasta / "corvane-servico.ini");
    ini << "[Servico]\n"
        << "SenhaApiBasic=" << FOpcoes.SenhaApiBasic << "\n"
        << "ChaveCriptografia=" << FOpcoes.ChaveCriptografia << "\n"
        << "VersaoSistema=" << FOpcoes.VersaoSistema << "\n"
        << "LinkDownloadSistema=" << FOpcoes.LinkDownloadSistema << "\n"
        << "VersaoConfiguracao=" << FOpcoes.VersaoConfiguracao << "\n"
        << "ValidadeCodigoSegundos=" << FOpcoes.ValidadeCodigoSegundos << "\n"
        << "TentativasCodigo=" << FOpcoes.TentativasCodigo << "\n"
        << FOpcoes.Adicionais;
    ini.close();
    iniciar();
}

TServicoTeste::~TServicoTeste()
{
    parar();
}

void TServicoTeste::iniciar()
{
    int tubo[2];
    if (::pipe2(tubo, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe");
    const std::string programa = programaServico().string();
    const std::string pasta = FPasta.caminho().string();
    // The same port again after a restart, so that the program's settings stay right.
    const std::string porta = std::to_string(FPorta);
    std::vector<char*> argumentos{const_cast<char*>(programa.c_str()), const_cast<char*>("--pasta"),
                                  const_cast<char*>(pasta.c_str()),    const_cast<char*>("--porta"),
                                  const_cast<char*>(porta.c_str()),    nullptr};
    const pid_t pai = ::getpid();
    FPid = ::fork();
    if (FPid == 0) {
        // Only async-signal-safe calls between fork and exec. The stand-in is killed when the test
        // program goes, even by SIGKILL; a parent already gone before the signal was set ends it too.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != pai)
            ::_exit(127);
        ::dup2(tubo[1], STDOUT_FILENO);
        ::execve(programa.c_str(), argumentos.data(), environ);
        ::_exit(127);
    }
    ::close(tubo[1]);
    if (FPid < 0) {
        ::close(tubo[0]);
        throw std::runtime_error("Não foi possível iniciar " + programa);
    }
    std::string saida;
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (saida.find("Caixa de saída: ") == std::string::npos || saida.back() != '\n') {
        pollfd leitura{tubo[0], POLLIN, 0};
        const auto restante =
            std::chrono::duration_cast<std::chrono::milliseconds>(limite - std::chrono::steady_clock::now()).count();
        char bloco[4096];
        ssize_t lidos = 0;
        if (restante <= 0 || ::poll(&leitura, 1, static_cast<int>(restante)) <= 0 ||
            (lidos = ::read(tubo[0], bloco, sizeof bloco)) <= 0) {
            ::close(tubo[0]);
            parar();
            throw std::runtime_error("corvane-servico não iniciou; saída: " + saida);
        }
        saida.append(bloco, static_cast<std::size_t>(lidos));
    }
    ::close(tubo[0]);
    FUrl = valorLinha(saida, "URL: ");
    FCA = valorLinha(saida, "CA: ");
    FCaixa = valorLinha(saida, "Caixa de saída: ");
    const auto doisPontos = FUrl.rfind(':');
    FPorta = std::stoi(FUrl.substr(doisPontos + 1));
}

void TServicoTeste::parar()
{
    if (FPid <= 0)
        return;
    ::kill(FPid, SIGTERM);
    for (int i = 0; i < 100; ++i) {
        if (::waitpid(FPid, nullptr, WNOHANG) == FPid) {
            FPid = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ::kill(FPid, SIGKILL);
    ::waitpid(FPid, nullptr, 0);
    FPid = -1;
}

void TServicoTeste::matar()
{
    if (FPid <= 0)
        return;
    ::kill(FPid, SIGKILL);
    ::waitpid(FPid, nullptr, 0);
    FPid = -1;
}

std::string TServicoTeste::host() const
{
    return FUrl.substr(0, FUrl.rfind("/Api-Corvane"));
}

std::vector<std::filesystem::path> TServicoTeste::emails() const
{
    std::vector<std::filesystem::path> lista;
    for (const auto& item : std::filesystem::directory_iterator(FCaixa))
        if (item.path().extension() == ".txt" && item.path().filename().string()[0] != '.')
            lista.push_back(item.path());
    std::sort(lista.begin(), lista.end());
    return lista;
}

std::string TServicoTeste::ultimoCodigo(const std::string& aEmail) const
{
    const auto lista = emails();
    for (auto item = lista.rbegin(); item != lista.rend(); ++item) {
        std::ifstream arquivo(*item);
        const std::string texto((std::istreambuf_iterator<char>(arquivo)), std::istreambuf_iterator<char>());
        if (valorLinha(texto, "Para: ") == aEmail)
            return valorLinha(texto, "Código: ");
    }
    return {};
}

std::unique_ptr<std::vector<std::unique_ptr<TVariavelAmbiente>>> TServicoTeste::apontarPrograma() const
{
    auto variaveis = std::make_unique<std::vector<std::unique_ptr<TVariavelAmbiente>>>();
    for (const auto& [nome, valor] :
         {std::pair{"CORVANE_HOSTSERVICO", host()}, std::pair{"CORVANE_SENHAAPIBASIC", FOpcoes.SenhaApiBasic},
          std::pair{"CORVANE_ARQUIVOCA", FCA.string()}, std::pair{"CORVANE_HOSTCEP", host()},
          std::pair{"CORVANE_CHAVECRIPTOGRAFIA", FOpcoes.ChaveCriptografia}})
        variaveis->push_back(std::make_unique<TVariavelAmbiente>(nome, valor));
    return variaveis;
}

} // namespace corvane::teste
