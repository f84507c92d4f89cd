// Files dropped on the main window: on home or on an import page they are converted by the kind
// their opening record tells, as if chosen with that kind's button.
#include "uMenuPrincipal.h"

#include "Comum.Mensagens.h"
#include "Importacao.Soltar.h"
#include "SPED.Efd.Tipo.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QStackedWidget>
#include <QUrl>

namespace corvane::gui {
namespace {

std::vector<std::string> arquivosLocais(const QMimeData* aDados)
{
    std::vector<std::string> arquivos;
    if (!aDados || !aDados->hasUrls())
        return arquivos;
    for (const QUrl& url : aDados->urls()) {
        if (!url.isLocalFile())
            return {};
        arquivos.push_back(url.toLocalFile().toStdString());
    }
    return arquivos;
}

} // namespace

void TfrmMenuPrincipal::dragEnterEvent(QDragEnterEvent* aEvento)
{
    QWidget* pagina = tcPrincipal->currentWidget();
    const bool aceita = pagina == tabHome || pagina == tabImportarTXT || pagina == tabImportarExcel;
    if (aceita && !importando() && !arquivosLocais(aEvento->mimeData()).empty())
        aEvento->acceptProposedAction();
}

void TfrmMenuPrincipal::dropEvent(QDropEvent* aEvento)
{
    const auto arquivos = arquivosLocais(aEvento->mimeData());
    if (arquivos.empty())
        return;
    aEvento->acceptProposedAction();
    soltarArquivos(arquivos);
}

void TfrmMenuPrincipal::soltarArquivos(const std::vector<std::string>& aArquivos)
{
    QWidget* pagina = tcPrincipal->currentWidget();
    TDestinoSoltura destino = TDestinoSoltura::Qualquer;
    if (pagina == tabImportarTXT)
        destino = TDestinoSoltura::Textos;
    else if (pagina == tabImportarExcel)
        destino = TDestinoSoltura::Planilhas;
    else if (pagina != tabHome)
        return;
    if (importando())
        return;
    TPlanoSoltura plano;
    try {
        plano = planejarSoltura(aArquivos, destino);
    } catch (const std::exception& erro) {
        mensagemAlerta(erro.what());
        return;
    }
    if (plano.Planilhas) {
        tcPrincipal->setCurrentWidget(tabImportarExcel);
        ExecutarImportacaoExcel(tipoImportacaoExcel(plano.Tipo), plano.Arquivos);
    } else {
        tcPrincipal->setCurrentWidget(tabImportarTXT);
        ExecutarImportacaoTxt(tipoImportacaoTxt(plano.Tipo), plano.Arquivos);
    }
}

} // namespace corvane::gui
