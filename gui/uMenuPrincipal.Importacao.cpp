// The import pages: each button asks for its files (or takes the dropped ones), then checks their
// kind and converts them on a worker through the background runner; reading a big workbook to tell
// its kind takes as long as any other reading. Meanwhile the page shows the progress and
// "Cancelar", and the window stays usable.
#include "uMenuPrincipal.h"

#include "Aplicacao.h"
#include "app/Comum.Erros.h"
#include "app/Comum.Mensagens.h"
#include "sped/SPED.Efd.Tipo.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace corvane::gui {
namespace {

// Rethrows the stored exception to look at it. It is true only for a std::exception whose category
// is Cancelado; any other kind counts as a real error. The caller must not pass a null pointer;
// concluirConversao checks aErro first.
bool foiCancelada(const std::exception_ptr& aErro)
{
    try {
        std::rethrow_exception(aErro);
    } catch (const std::exception& erro) {
        return categoriaErro(erro) == TCategoriaErro::Cancelado;
    } catch (...) {
        return false;
    }
}

// The layout is read on the user-interface thread once the files are chosen (its loader may ask or
// show a dialog); the conversion on the worker gets it already read.
template <typename TConfig>
using TLayoutLido = std::shared_ptr<std::shared_ptr<TConfig>>;

// The loader ignores the kind it is asked for and returns whatever the shared slot holds when it
// is called. The Execute methods fill that slot before the worker starts.
TFontesImportacao fontesSped(const TLayoutLido<ISpedConfig>& aLido)
{
    TFontesImportacao fontes;
    fontes.CarregarLayout = [aLido](TTipoConfig) { return *aLido; };
    return fontes;
}

// This is the XML counterpart of fontesSped: it returns the layout read into the shared slot,
// whatever kind is asked for.
TFontesXml fontesXml(const TLayoutLido<IXmlLayouConfig>& aLido)
{
    TFontesXml fontes;
    fontes.CarregarLayout = [aLido](TTipoConfigXml) { return *aLido; };
    return fontes;
}

// Moves the conversion's lists into the result. aPlanilha is true for the TXT and XML imports,
// which produce workbooks, and false for Excel to TXT.
TResultadoImportacao resultadoImportacao(TResultadoConversao aConversao, bool aPlanilha)
{
    return {std::move(aConversao.Gravados), aPlanilha, std::move(aConversao.Avisos),
            std::move(aConversao.PlanilhasDivididas)};
}

// The kind check of the files a button chose, on the worker before their conversion.
void exigirTipo(TTipoConfig aEsperado, const std::vector<std::string>& aArquivos, bool aPlanilhas,
                const TAndamento& aAndamento)
{
    // The text is shown before the files are read. After the check, verificar looks for a stop
    // that was asked while the files were being read.
    aAndamento.status().setTexto("Verificando o tipo dos arquivos...");
    aAndamento.status().setVisivel(true);
    exigirTipoSped(aEsperado, aArquivos, aPlanilhas);
    aAndamento.verificar();
}

} // namespace

// Each conversion gets a fresh runner and a progress object tied to the bar and text of the page's
// status area.
TConversaoJanela::TConversaoJanela(TAreaStatus& aStatus)
    : Status(aStatus), Andamento(aStatus.Progresso, aStatus.Texto), Runner(TThreadUtils::New())
{
}

// The arrays are indexed by button position. The buttons come from montarPaginasImportacao in the
// order ICMS-IPI, Contribuições, ECD, ECF for TXT and Excel, and NFe, CTe, NFSe for XML, so these
// arrays must keep that order.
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
    // All three Cancelar buttons reach the same slot, which acts on the single FConversao.
    for (auto* status : {&statusTxt, &statusExcel, &statusXml})
        connect(status->Cancelar, &QPushButton::clicked, this, &TfrmMenuPrincipal::cancelarImportacao);
}

// With no dropped files, the user picks them. Dropped files only need an output folder. Cancelling
// either dialog returns before anything starts.
void TfrmMenuPrincipal::ExecutarImportacaoTxt(TTipoImportacaoEfdTXT aTipo, std::vector<std::string> aSoltos)
{
    if (importando())
        return;
    try {
        // The slot stays empty until the files are chosen, so a cancelled choice never reads a
        // layout.
        const auto layout = std::make_shared<std::shared_ptr<ISpedConfig>>();
        const auto importador = TEfdTXT::New(aTipo, fontesSped(layout));
        // Dropped files had their kind told already.
        const bool verificarTipo = aSoltos.empty();
        std::vector<std::string> arquivos = std::move(aSoltos);
        if (arquivos.empty()) {
            arquivos = importador->escolherArquivos();
            if (arquivos.empty())
                return;
        } else if (!importador->escolherPastaSaida(arquivos)) {
            return;
        }
        *layout = TSpedConfig::New(tipoConfig(aTipo));
        // The lambda holds its own copies of the importer and the file list, since it runs on the
        // worker after this method has returned.
        iniciarConversao(statusTxt, [importador, arquivos, verificarTipo, aTipo](const TAndamento& aAndamento) {
            if (verificarTipo)
                exigirTipo(tipoConfig(aTipo), arquivos, false, aAndamento);
            return resultadoImportacao(importador->converter(arquivos, aAndamento), true);
        });
    } catch (...) {
        tratarErroAplicacao(std::current_exception());
    }
}

// Only one workbook is converted per run; of the dropped files, only the first is taken.
void TfrmMenuPrincipal::ExecutarImportacaoExcel(TTipoImportacaoEfdExcel aTipo, std::vector<std::string> aSoltos)
{
    if (importando())
        return;
    try {
        const auto layout = std::make_shared<std::shared_ptr<ISpedConfig>>();
        const auto importador = TEfdExcel::New(aTipo, fontesSped(layout));
        const bool verificarTipo = aSoltos.empty();
        std::string planilha;
        if (aSoltos.empty()) {
            planilha = importador->escolherArquivo();
            if (planilha.empty())
                return;
        } else {
            planilha = aSoltos.front();
        }
        *layout = TSpedConfig::New(tipoConfig(aTipo));
        iniciarConversao(statusExcel, [importador, planilha, verificarTipo, aTipo](const TAndamento& aAndamento) {
            if (verificarTipo)
                exigirTipo(tipoConfig(aTipo), {planilha}, true, aAndamento);
            return resultadoImportacao(importador->converter(planilha, aAndamento), false);
        });
    } catch (...) {
        tratarErroAplicacao(std::current_exception());
    }
}

void TfrmMenuPrincipal::ExecutarImportacaoXml(TTipoXML aTipo)
{
    if (importando())
        return;
    try {
        const auto layout = std::make_shared<std::shared_ptr<IXmlLayouConfig>>();
        const auto importador = TXmlToExel::New(aTipo, fontesXml(layout));
        const auto arquivos = importador->escolherArquivos();
        if (arquivos.empty())
            return;
        *layout = TXmlLayouConfig::New(static_cast<TTipoConfigXml>(aTipo));
        iniciarConversao(statusXml, [importador, arquivos](const TAndamento& aAndamento) {
            return resultadoImportacao(importador->converter(arquivos, aAndamento), true);
        });
    } catch (...) {
        tratarErroAplicacao(std::current_exception());
    }
}

// The result lives in a shared pointer so the worker fills it and the success callback on the
// user-interface thread reads the same object. mostrarResultado runs only on success.
void TfrmMenuPrincipal::iniciarConversao(TAreaStatus& aStatus, TConversao aConverter)
{
    auto resultado = std::make_shared<TResultadoImportacao>();
    executarNoWorker(
        aStatus,
        [resultado, converter = std::move(aConverter)](const TAndamento& aAndamento) {
            *resultado = converter(aAndamento);
        },
        [this, resultado] { mostrarResultado(*resultado); });
}

// Turns a success-only callback into a completion callback: an error goes to tratarErroAplicacao,
// and success runs aSucesso. A cancel is filtered out in concluirConversao, so neither one runs
// then.
void TfrmMenuPrincipal::executarNoWorker(TAreaStatus& aStatus, std::function<void(const TAndamento&)> aTrabalho,
                                         std::function<void()> aSucesso)
{
    executarNoWorker(aStatus, std::move(aTrabalho),
                     [this, sucesso = std::move(aSucesso)](const std::exception_ptr& aErro) {
                         if (aErro)
                             tratarErroAplicacao(aErro);
                         else
                             sucesso();
                     });
}

// The bar and text start hidden until the work shows them, and Cancelar is enabled for the new
// run. The import buttons are disabled through setImportando, and callers check importando()
// first, so only one FConversao exists at a time.
void TfrmMenuPrincipal::executarNoWorker(TAreaStatus& aStatus, std::function<void(const TAndamento&)> aTrabalho,
                                         std::function<void(const std::exception_ptr&)> aConcluir)
{
    aStatus.Texto->hide();
    aStatus.Progresso->hide();
    aStatus.Cancelar->setEnabled(true);
    aStatus.Cancelar->show();
    aStatus.Layout->show();
    FConversao = std::make_unique<TConversaoJanela>(aStatus);
    setImportando(true);

    // The worker keeps a pointer into FConversao. It stays valid because concluirConversao moves
    // FConversao out only after the worker has ended, and encerrarConversao waits for the thread
    // before resetting it.
    const TAndamento* andamento = &FConversao->Andamento.andamento();
    // If the window is gone by the time the worker ends, the QPointer is null and the conclusion
    // does nothing.
    const QPointer<TfrmMenuPrincipal> janela(this);
    FConversao->Runner->SetConclusao([janela, concluir = std::move(aConcluir)](const std::exception_ptr& aErro) {
        if (janela)
            janela->concluirConversao(aErro, concluir);
    });
    FConversao->Runner->ExecutarThread([andamento, trabalho = std::move(aTrabalho)] { trabalho(*andamento); });
}

void TfrmMenuPrincipal::concluirConversao(const std::exception_ptr& aErro,
                                          const std::function<void(const std::exception_ptr&)>& aConcluir)
{
    if (!FConversao)
        return;
    // FConversao and importando are cleared before aConcluir runs, so a completion that starts
    // another import, as a dropped file does, finds the window free. The local copy keeps the
    // status area and Depois alive until this method returns.
    const auto conversao = std::move(FConversao);
    // The status area is cleared after success, error and cancel alike, for the next run.
    conversao->Status.Layout->hide();
    setImportando(false);
    // A cancelled run ends silently: no error message and no result dialog.
    if (!aErro || !foiCancelada(aErro))
        aConcluir(aErro);
    // Depois is the action semConversao left to run once the cancelled run has ended.
    if (conversao->Depois)
        conversao->Depois();
}

void TfrmMenuPrincipal::cancelarImportacao()
{
    // With no run, or one already cancelling, repeated clicks do nothing.
    if (!FConversao || FConversao->Andamento.cancelado())
        return;
    FConversao->Andamento.cancelar();
    FConversao->Status.Cancelar->setEnabled(false);
    FConversao->Status.Texto->setText(QStringLiteral("Cancelando a importação..."));
    FConversao->Status.Texto->show();
}

// Returns true when nothing is running. Otherwise it asks whether to cancel; on yes it stores
// aDepois for concluirConversao to run and cancels. FConversao is checked again because the run
// can end while the question is open.
bool TfrmMenuPrincipal::semConversao(std::function<void()> aDepois)
{
    if (!FConversao)
        return true;
    if (confirmar("Uma importação está em andamento. Deseja cancelá-la?") && FConversao) {
        FConversao->Depois = std::move(aDepois);
        cancelarImportacao();
    }
    return false;
}

// Unlike cancelarImportacao, this blocks until the worker returns and only then drops the
// conversion.
void TfrmMenuPrincipal::encerrarConversao()
{
    if (!FConversao)
        return;
    FConversao->Andamento.cancelar();
    FConversao->Runner->Aguardar();
    FConversao.reset();
}

void TfrmMenuPrincipal::mostrarResultado(const TResultadoImportacao& aResultado)
{
    // The previous result dialog, if any, is scheduled for deletion before the new one is shown.
    if (dlgResultado)
        dlgResultado->deleteLater();
    dlgResultado = new TDialogoResultado(aResultado, this);
    dlgResultado->setAttribute(Qt::WA_DeleteOnClose);
    // open() shows the dialog window-modal and returns at once; the dialog deletes itself when
    // closed.
    dlgResultado->open();
}

void TfrmMenuPrincipal::setImportando(bool aImportando)
{
    for (auto* botoes : {&botoesImportacaoTxt, &botoesImportacaoExcel, &botoesImportacaoXml})
        for (auto* botao : *botoes)
            botao->setEnabled(!aImportando);
    // The import buttons and the verification pages are made busy or free together.
    setVerificacoesOcupadas(aImportando);
}

} // namespace corvane::gui
