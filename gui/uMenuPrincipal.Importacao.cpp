// The import pages: each button runs one importer of one kind on the
// user-interface thread, with the page's progress bar and status text.
#include "uMenuPrincipal.h"

#include "Aplicacao.h"
#include "Comum.InterfaceQt.h"
#include "Comum.Mensagens.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace corvane::gui {

void TfrmMenuPrincipal::ligarImportacoes()
{
    const TTipoImportacaoEfdTXT tiposTxt[] = {TTipoImportacaoEfdTXT::EfdICMS, TTipoImportacaoEfdTXT::EFDContribuicoes,
                                              TTipoImportacaoEfdTXT::ECD, TTipoImportacaoEfdTXT::ECF};
    const TTipoImportacaoEfdExcel tiposExcel[] = {TTipoImportacaoEfdExcel::tEfdICMS,
                                                  TTipoImportacaoEfdExcel::tEFDContribuicoes,
                                                  TTipoImportacaoEfdExcel::tECD, TTipoImportacaoEfdExcel::tECF};
    const TTipoXML tiposXml[] = {TTipoXML::scNFE, TTipoXML::scCTE, TTipoXML::scNFSE};
    for (size_t i = 0; i < botoesImportacaoTxt.size(); ++i)
        connect(botoesImportacaoTxt[i], &QPushButton::clicked, this,
                [this, tipo = tiposTxt[i]] { ExecutarImportacaoTxt(tipo); });
    for (size_t i = 0; i < botoesImportacaoExcel.size(); ++i)
        connect(botoesImportacaoExcel[i], &QPushButton::clicked, this,
                [this, tipo = tiposExcel[i]] { ExecutarImportacaoExcel(tipo); });
    for (size_t i = 0; i < botoesImportacaoXml.size(); ++i)
        connect(botoesImportacaoXml[i], &QPushButton::clicked, this,
                [this, tipo = tiposXml[i]] { ExecutarImportacaoXml(tipo); });
}

void TfrmMenuPrincipal::ExecutarImportacaoTxt(TTipoImportacaoEfdTXT aTipo)
{
    executarImportacao(
        statusTxt,
        [aTipo](IBarraProgresso* aBarra, ITextoStatus* aTexto) {
            return TEfdTXT::New(aTipo)->importarTxt(aBarra, aTexto);
        },
        "Importação concluida com sucesso.");
}

void TfrmMenuPrincipal::ExecutarImportacaoExcel(TTipoImportacaoEfdExcel aTipo)
{
    executarImportacao(
        statusExcel,
        [aTipo](IBarraProgresso* aBarra, ITextoStatus* aTexto) {
            return TEfdExcel::New(aTipo)->importarExcel(aBarra, aTexto);
        },
        "Importação concluida com sucesso. ");
}

void TfrmMenuPrincipal::ExecutarImportacaoXml(TTipoXML aTipo)
{
    executarImportacao(
        statusXml,
        [aTipo](IBarraProgresso* aBarra, ITextoStatus* aTexto) {
            return TXmlToExel::New(aTipo)->importarXML(aBarra, aTexto);
        },
        "Importação concluida com sucesso.");
}

void TfrmMenuPrincipal::executarImportacao(TAreaStatus& aStatus,
                                           const std::function<bool(IBarraProgresso*, ITextoStatus*)>& aImportar,
                                           const std::string& aMensagemSucesso)
{
    // The event pump lets the window take clicks during an import; one import at
    // a time.
    if (FImportando)
        return;
    aStatus.Texto->hide();
    aStatus.Progresso->hide();
    aStatus.Layout->show();
    TBarraProgressoQt barra(aStatus.Progresso);
    TTextoStatusQt texto(aStatus.Texto);
    setImportando(true);
    bool concluida = false;
    try {
        concluida = aImportar(&barra, &texto);
    } catch (...) {
        // The status area keeps its last text and progress for the user to see
        // where it stopped.
        setImportando(false);
        tratarErroAplicacao(std::current_exception());
        return;
    }
    setImportando(false);
    if (concluida)
        mensagemSucesso(aMensagemSucesso);
    aStatus.Layout->hide();
}

void TfrmMenuPrincipal::setImportando(bool aImportando)
{
    FImportando = aImportando;
    for (auto* botoes : {&botoesImportacaoTxt, &botoesImportacaoExcel, &botoesImportacaoXml})
        for (auto* botao : *botoes)
            botao->setEnabled(!aImportando);
}

} // namespace corvane::gui
