#include "Service.Brevantor.h"

#include "Service.Brevantor.Acoes.h"
#include "Service.Brevantor.Instalacao.h"
#include "app/Comum.Erros.h"
#include "app/Comum.Plataforma.h"

#include <sys/stat.h>
#include <unistd.h>

namespace corvane {
namespace {

std::string descreverFalha(const std::filesystem::filesystem_error& aErro)
{
    std::string texto = aErro.path1().string();
    if (!aErro.path2().empty())
        texto += " → " + aErro.path2().string();
    return texto + ": " + aErro.code().message() + ".";
}

// The update folder's name is known to every user of the machine: it is used only when it is a real
// folder of this user that nobody else may write to.
bool pastaPropria(const std::filesystem::path& aPasta)
{
    std::error_code erro;
    std::filesystem::create_directories(aPasta, erro);
    struct stat dados {};
    if (erro || ::lstat(aPasta.c_str(), &dados) != 0 || !S_ISDIR(dados.st_mode) || dados.st_uid != ::geteuid())
        return false;
    return (dados.st_mode & 0077) == 0 || ::chmod(aPasta.c_str(), 0700) == 0;
}

} // namespace

std::shared_ptr<IBrevantor> TBrevantor::New(const std::string& aUrlDownload, IBarraProgresso& aProgressBar,
                                            ITextoStatus& aDsProgresso, TLimitesAtualizacao aLimites)
{
    return std::make_shared<TBrevantor>(aUrlDownload, aProgressBar, aDsProgresso, aLimites);
}

TBrevantor::TBrevantor(const std::string& aUrlDownload, IBarraProgresso& aProgressBar, ITextoStatus& aDsProgresso,
                       TLimitesAtualizacao aLimites)
    : FUrlDownload(aUrlDownload), FLimites(aLimites), FProgressBar(aProgressBar), FDsProgresso(aDsProgresso)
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
    // Whatever fails, the installed program is whole again and is started again.
    aAbrirSistema = true;
    try {
        // A run that died while swapping files is settled before anything else is touched.
        const auto recuperacao = recuperarInstalacaoInterrompida(pastaPrograma());
        if (recuperacao == TRecuperacao::Desfeita)
            mostrar("A atualização interrompida anteriormente foi desfeita.");
        else if (recuperacao == TRecuperacao::Concluida)
            mostrar("A atualização interrompida anteriormente foi concluída.");
    } catch (const std::exception& e) {
        falhar(e.what());
        return;
    }
    if (!prepararPasta(pasta))
        return;
    if (baixarArquivo(FUrlDownload, pasta)) {
        mostrar("Atualizando...");
        try {
            descompactarArquivo(pasta / "Corvane.zip");
        } catch (...) {
            limparPasta(pasta);
            throw;
        }
        executarAcoes(pasta);
    }
    // A program started by "Run" may still be reading its files: the next run empties the folder.
    if (FAbriSistema)
        limparPasta(pasta);
    // A failure stays on the label instead of being covered by the closing text.
    if (FFalha.empty())
        mostrar("Atualização concluída..");
    aAbrirSistema = FAbriSistema;
}

bool TBrevantor::prepararPasta(const std::filesystem::path& aPasta)
{
    if (!pastaPropria(aPasta)) {
        falhar("Erro: Não foi possível criar a pasta " + aPasta.string());
        return false;
    }
    // What an earlier run left (an installer's files, a died run) never mixes with this release.
    return limparPasta(aPasta);
}

void TBrevantor::executarAcoes(const std::filesystem::path& aPasta)
{
    try {
        const auto programa = pastaPrograma();
        const auto plano = lerPlanoAtualizacao(aPasta, programa, FLimites.MaximoActTxt);
        TInstalacao(programa, [this](const std::string& aTexto) { mostrar(aTexto); }).instalar(plano.Arquivos);
        // Started once every file is in place: a program of the release may rely on them.
        for (const auto& executavel : plano.Programas) {
            // A program of its own with no arguments; never through a shell.
            iniciarPrograma(executavel, {});
            FAbriSistema = false;
        }
    } catch (const std::filesystem::filesystem_error& e) {
        falhar("Erro ao processar o arquivo act.txt: " + descreverFalha(e));
    } catch (const std::exception& e) {
        falhar("Erro ao processar o arquivo act.txt: " + std::string(e.what()));
    }
}

bool TBrevantor::limparPasta(const std::filesystem::path& aPasta)
{
    try {
        for (const auto& item : std::filesystem::directory_iterator(aPasta))
            std::filesystem::remove_all(item.path());
        return true;
    } catch (const std::filesystem::filesystem_error& e) {
        if (FFalha.empty())
            falhar("Erro ao limpar a pasta update: " + descreverFalha(e));
        return false;
    }
}

} // namespace corvane
