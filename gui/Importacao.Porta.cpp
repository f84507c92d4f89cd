#include "Importacao.Porta.h"

#include <utility>

namespace corvane::gui {
namespace {

// The installed port as a share, so that it can be laid under another and put back.
std::shared_ptr<IInterfaceUsuario> portaInstalada()
{
    auto anterior = instalarInterfaceUsuario(nullptr);
    instalarInterfaceUsuario(anterior);
    return anterior;
}

} // namespace

TPortaImportacao::TPortaImportacao(std::shared_ptr<IInterfaceUsuario> aBase, TVerificacaoArquivos aVerificar,
                                   std::vector<std::string> aSoltos)
    : FBase(std::move(aBase)), FVerificar(std::move(aVerificar)), FSoltos(std::move(aSoltos))
{
}

void TPortaImportacao::mostrarMensagem(TTipoMensagem aTipo, const std::string& aTitulo, const std::string& aTexto)
{
    FBase->mostrarMensagem(aTipo, aTitulo, aTexto);
}

bool TPortaImportacao::perguntar(const std::string& aTitulo, const std::string& aTexto)
{
    return FBase->perguntar(aTitulo, aTexto);
}

std::string TPortaImportacao::selecionarPasta(const std::string& aTitulo)
{
    return FBase->selecionarPasta(aTitulo);
}

std::vector<std::string> TPortaImportacao::selecionarArquivos(const std::string& aFiltro, bool aMultiplos)
{
    // Dropped files answer the first question only; they are the import's input.
    std::vector<std::string> arquivos =
        FSoltos.empty() ? FBase->selecionarArquivos(aFiltro, aMultiplos) : std::exchange(FSoltos, {});
    if (!arquivos.empty() && FVerificar)
        FVerificar(arquivos);
    return arquivos;
}

void TPortaImportacao::processarEventos()
{
    FBase->processarEventos();
}

TImportacaoVerificada::TImportacaoVerificada(TVerificacaoArquivos aVerificar, std::vector<std::string> aSoltos)
    : FAnterior(portaInstalada())
{
    instalarInterfaceUsuario(std::make_shared<TPortaImportacao>(FAnterior, std::move(aVerificar), std::move(aSoltos)));
}

TImportacaoVerificada::~TImportacaoVerificada()
{
    instalarInterfaceUsuario(FAnterior);
}

} // namespace corvane::gui
