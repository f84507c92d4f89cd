// Files dropped on the main window: on home or on an import page they are converted by the kind
// their opening record tells, as if chosen with that kind's button; the kinds are told on the
// worker, as the buttons' are.
#include "uMenuPrincipal.h"

#include "Importacao.Soltar.h"
#include "Pagina.Cruzar.h"
#include "Pagina.Validar.h"
#include "app/Comum.Mensagens.h"
#include "sped/SPED.Efd.Tipo.h"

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
    const bool aceita = pagina == tabHome || pagina == tabImportarTXT || pagina == tabImportarExcel ||
                        pagina == tabValidar || pagina == tabCruzar;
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
    if (soltarEmVerificacao(aArquivos))
        return;
    QWidget* pagina = tcPrincipal->currentWidget();
    TDestinoSoltura destino = TDestinoSoltura::Qualquer;
    if (pagina == tabImportarTXT)
        destino = TDestinoSoltura::Textos;
    else if (pagina == tabImportarExcel)
        destino = TDestinoSoltura::Planilhas;
    else if (pagina != tabHome)
        return;
    if (importando() || aArquivos.empty())
        return;
    // Telling the kinds reads the files, a workbook whole: it runs on the worker, shown on the page
    // of the direction the first file's name tells.
    const bool naHome = destino == TDestinoSoltura::Qualquer;
    const bool planilhas = destino == TDestinoSoltura::Planilhas || (naHome && ehPlanilha(aArquivos.front()));
    tcPrincipal->setCurrentWidget(planilhas ? tabImportarExcel : tabImportarTXT);
    auto plano = std::make_shared<TPlanoSoltura>();
    executarNoWorker(
        planilhas ? statusExcel : statusTxt,
        [plano, aArquivos, destino](const TAndamento& aAndamento) {
            aAndamento.status().setTexto("Verificando o tipo dos arquivos...");
            aAndamento.status().setVisivel(true);
            *plano = planejarSoltura(aArquivos, destino);
            aAndamento.verificar();
        },
        [this, plano, naHome](const std::exception_ptr& aErro) {
            if (aErro) {
                if (naHome)
                    MostrarHome();
                mensagemAlerta(mensagemDoErro(aErro));
                return;
            }
            tcPrincipal->setCurrentWidget(plano->Planilhas ? tabImportarExcel : tabImportarTXT);
            if (plano->Planilhas)
                ExecutarImportacaoExcel(tipoImportacaoExcel(plano->Tipo), plano->Arquivos);
            else
                ExecutarImportacaoTxt(tipoImportacaoTxt(plano->Tipo), plano->Arquivos);
        });
}

} // namespace corvane::gui
