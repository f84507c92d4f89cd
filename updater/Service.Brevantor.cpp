#include "Service.Brevantor.h"

#include "Comum.Codificacao.h"
#include "Comum.Erros.h"
#include "Comum.Plataforma.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <thread>

namespace corvane {
namespace {

bool iguaisSemCaixa(const std::string& a, const std::string& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

// Every key is read, active entry or not, so an entry missing one fails whatever it says.
template <typename T> T lerChave(const nlohmann::json& aAcao, const char* aChave, const char* aTipo)
{
    const auto achado = aAcao.find(aChave);
    if (achado == aAcao.end())
        throw ECorvane(std::string("a chave \"") + aChave + "\" não foi encontrada.");
    if constexpr (std::is_same_v<T, bool>) {
        if (!achado->is_boolean())
            throw ECorvane(std::string("a chave \"") + aChave + "\" deve ser " + aTipo + ".");
    } else if (!achado->is_string()) {
        throw ECorvane(std::string("a chave \"") + aChave + "\" deve ser " + aTipo + ".");
    }
    return achado->get<T>();
}

// aCaminho, made absolute and normal, when it names something strictly inside aPasta; else raises.
std::filesystem::path dentroDaPasta(const std::filesystem::path& aPasta, const std::filesystem::path& aCaminho,
                                    const std::string& aDescricao)
{
    const auto pasta = std::filesystem::absolute(aPasta).lexically_normal();
    const auto caminho = std::filesystem::absolute(aCaminho).lexically_normal();
    const auto relativo = caminho.lexically_relative(pasta);
    if (relativo.empty() || relativo == "." || *relativo.begin() == "..")
        throw ECorvane("\"" + aCaminho.string() + "\" fica fora da " + aDescricao + ".");
    return caminho;
}

std::string substituirTodos(std::string aTexto, const std::string& aDe, const std::string& aPara)
{
    for (auto posicao = aTexto.find(aDe); posicao != std::string::npos;
         posicao = aTexto.find(aDe, posicao + aPara.size()))
        aTexto.replace(posicao, aDe.size(), aPara);
    return aTexto;
}

std::string descreverFalha(const std::filesystem::filesystem_error& aErro)
{
    std::string texto = aErro.path1().string();
    if (!aErro.path2().empty())
        texto += " → " + aErro.path2().string();
    return texto + ": " + aErro.code().message() + ".";
}

} // namespace

std::shared_ptr<IBrevantor> TBrevantor::New(const std::string& aUrlDownload, IBarraProgresso& aProgressBar,
                                            ITextoStatus& aDsProgresso)
{
    return std::make_shared<TBrevantor>(aUrlDownload, aProgressBar, aDsProgresso);
}

TBrevantor::TBrevantor(const std::string& aUrlDownload, IBarraProgresso& aProgressBar, ITextoStatus& aDsProgresso)
    : FUrlDownload(aUrlDownload), FProgressBar(aProgressBar), FDsProgresso(aDsProgresso)
{
}

std::filesystem::path TBrevantor::pastaAtualizacao()
{
    return std::filesystem::temp_directory_path() / "Corvane";
}

void TBrevantor::mostrar(const std::string& aTexto)
{
    FDsProgresso.setTexto(aTexto);
    interfaceUsuario().processarEventos();
}

void TBrevantor::falhar(const std::string& aTexto)
{
    FFalha = aTexto;
    mostrar(aTexto);
}

void TBrevantor::AtualizarVersao(bool& aAbrirSistema)
{
    const auto pasta = pastaAtualizacao();
    // A failed download leaves the installed program as it was, so it is started again.
    aAbrirSistema = true;
    if (!baixarArquivo(FUrlDownload, pasta))
        return;
    mostrar("Atualizando...");
    descompactarArquivo(pasta / "Corvane.zip");
    executarAcoes(pasta);
    // A failure stays on the label instead of being covered by the closing text.
    if (FFalha.empty())
        mostrar("Atualização concluída..");
    aAbrirSistema = FAbriSistema;
}

void TBrevantor::executarAcoes(const std::filesystem::path& aPasta)
{
    const auto arquivoAcoes = aPasta / "act.txt";
    if (!std::filesystem::is_regular_file(arquivoAcoes))
        return;
    try {
        const auto acoes = nlohmann::json::parse(decodificarTexto(lerBytesArquivo(arquivoAcoes)), nullptr, false);
        if (acoes.is_object()) {
            const auto lista = acoes.find("Actions");
            if (lista == acoes.end())
                throw ECorvane("a chave \"Actions\" não foi encontrada.");
            if (!lista->is_array())
                throw ECorvane("a chave \"Actions\" deve ser uma lista de ações.");
            for (const auto& acao : *lista) {
                if (!acao.is_object())
                    throw ECorvane("cada ação deve ser um objeto JSON.");
                const auto tipo = lerChave<std::string>(acao, "Action", "um texto");
                const auto destino = lerChave<std::string>(acao, "DestnationFolder", "um texto");
                const auto ativo = lerChave<bool>(acao, "Active", "true ou false");
                const auto nomeArquivo = lerChave<std::string>(acao, "FileName", "um texto");
                if (ativo)
                    executarAcao(tipo, destino, nomeArquivo, aPasta);
            }
        }
    } catch (const std::filesystem::filesystem_error& e) {
        falhar("Erro ao processar o arquivo act.txt: " + descreverFalha(e));
    } catch (const std::exception& e) {
        falhar("Erro ao processar o arquivo act.txt: " + std::string(e.what()));
    }
    // A program started by "Run" may still be reading its files from the folder.
    if (FAbriSistema)
        limparPasta(aPasta);
}

void TBrevantor::executarAcao(const std::string& aAcao, const std::string& aDestino, const std::string& aNomeArquivo,
                              const std::filesystem::path& aPasta)
{
    const auto origem = dentroDaPasta(aPasta, aPasta / aNomeArquivo, "pasta de atualização");
    if (!std::filesystem::exists(origem))
        return;
    if (iguaisSemCaixa(aAcao, "Run")) {
        // Started as a program of its own with no arguments; never through a shell.
        iniciarPrograma(origem, {});
        FAbriSistema = false;
    } else if (iguaisSemCaixa(aAcao, "Move")) {
        const auto programa = pastaPrograma();
        const auto destino = substituirTodos(aDestino, "#main", (programa / "").string()) + aNomeArquivo;
        moverArquivo(origem, dentroDaPasta(programa, destino, "pasta do programa"));
    }
}

void TBrevantor::moverArquivo(const std::filesystem::path& aOrigem, const std::filesystem::path& aDestino)
{
    namespace fs = std::filesystem;
    std::error_code erro;
    if (fs::exists(fs::symlink_status(aDestino))) {
        // The main program has just ended: a second for it to let its files go.
        const auto antigo = fs::path(aDestino.string() + ".old");
        fs::rename(aDestino, antigo, erro);
        for (int i = 0; i < 20; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            interfaceUsuario().processarEventos();
        }
        fs::remove(antigo);
    }
    if (fs::exists(fs::symlink_status(aDestino)))
        throw ECorvane("o arquivo " + aDestino.string() + " não pôde ser substituído.");
    fs::create_directories(aDestino.parent_path());
    fs::rename(aOrigem, aDestino, erro);
    if (erro == std::errc::cross_device_link) {
        fs::copy_file(aOrigem, aDestino);
        fs::remove(aOrigem);
    } else if (erro) {
        throw fs::filesystem_error("rename", aOrigem, aDestino, erro);
    }
}

void TBrevantor::limparPasta(const std::filesystem::path& aPasta)
{
    try {
        for (const auto& item : std::filesystem::directory_iterator(aPasta))
            if (!item.is_directory())
                std::filesystem::remove(item.path());
    } catch (const std::filesystem::filesystem_error& e) {
        falhar("Erro ao limpar a pasta update: " + descreverFalha(e));
    }
}

} // namespace corvane
