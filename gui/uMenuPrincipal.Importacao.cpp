// The import pages: each button runs one importer of one kind on the
// user-interface thread, with the page's progress bar and status text; the files
// are checked to be of the button's kind before the importer reads them.
#include "uMenuPrincipal.h"

#include "Aplicacao.h"
#include "Comum.InterfaceQt.h"
#include "Comum.Mensagens.h"
#include "Importacao.Porta.h"
#include "SPED.Efd.Tipo.h"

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

void TfrmMenuPrincipal::ExecutarImportacaoTxt(TTipoImportacaoEfdTXT aTipo, std::vector<std::string> aSoltos)
{
    executarImportacao(
        statusTxt,
        [aTipo](IBarraProgresso* aBarra, ITextoStatus* aTexto) -> std::optional<TResultadoImportacao> {
            const auto importador = TEfdTXT::New(aTipo);
            if (!importador->importarTxt(aBarra, aTexto))
                return std::nullopt;
            TResultadoImportacao resultado;
            if (!importador->arquivoExcelGerado().empty())
                resultado.Arquivos.push_back(importador->arquivoExcelGerado());
            return resultado;
        },
        [aTipo](const std::vector<std::string>& aArquivos) { exigirTipoSped(tipoConfig(aTipo), aArquivos, false); },
        std::move(aSoltos));
}

void TfrmMenuPrincipal::ExecutarImportacaoExcel(TTipoImportacaoEfdExcel aTipo, std::vector<std::string> aSoltos)
{
    executarImportacao(
        statusExcel,
        [aTipo](IBarraProgresso* aBarra, ITextoStatus* aTexto) -> std::optional<TResultadoImportacao> {
            const auto importador = TEfdExcel::New(aTipo);
            if (!importador->importarExcel(aBarra, aTexto))
                return std::nullopt;
            return TResultadoImportacao{importador->getArquivosGerados(), false};
        },
        [aTipo](const std::vector<std::string>& aArquivos) { exigirTipoSped(tipoConfig(aTipo), aArquivos, true); },
        std::move(aSoltos));
}

void TfrmMenuPrincipal::ExecutarImportacaoXml(TTipoXML aTipo)
{
    executarImportacao(
        statusXml,
        [aTipo](IBarraProgresso* aBarra, ITextoStatus* aTexto) -> std::optional<TResultadoImportacao> {
            const auto importador = TXmlToExel::New(aTipo);
            if (!importador->importarXML(aBarra, aTexto))
                return std::nullopt;
            return TResultadoImportacao{{importador->getExcelFileName()}, true};
        },
        {}, {});
}

void TfrmMenuPrincipal::executarImportacao(TAreaStatus& aStatus, const TImportacao& aImportar,
                                           const TVerificacaoArquivos& aVerificar, std::vector<std::string> aSoltos)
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
    std::optional<TResultadoImportacao> resultado;
    try {
        TImportacaoVerificada porta(aVerificar, std::move(aSoltos));
        resultado = aImportar(&barra, &texto);
    } catch (...) {
        // The error dialog says where it stopped; the status area is cleared for the next run.
        setImportando(false);
        aStatus.Layout->hide();
        tratarErroAplicacao(std::current_exception());
        return;
    }
    setImportando(false);
    aStatus.Layout->hide();
    if (resultado)
        mostrarResultado(*resultado);
}

void TfrmMenuPrincipal::mostrarResultado(const TResultadoImportacao& aResultado)
{
    if (dlgResultado)
        dlgResultado->deleteLater();
    dlgResultado = new TDialogoResultado(aResultado, this);
    dlgResultado->setAttribute(Qt::WA_DeleteOnClose);
    dlgResultado->open();
}

void TfrmMenuPrincipal::setImportando(bool aImportando)
{
    FImportando = aImportando;
    for (auto* botoes : {&botoesImportacaoTxt, &botoesImportacaoExcel, &botoesImportacaoXml})
        for (auto* botao : *botoes)
            botao->setEnabled(!aImportando);
}

} // namespace corvane::gui
