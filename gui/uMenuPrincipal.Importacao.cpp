// The import pages: each button asks for its files (or takes the dropped ones) and checks their
// kind on the user-interface thread, then runs the conversion on a worker through the background
// runner. Meanwhile the page shows the progress and "Cancelar", and the window stays usable.
#include "uMenuPrincipal.h"

#include "Aplicacao.h"
#include "Comum.Erros.h"
#include "Comum.Mensagens.h"
#include "SPED.Efd.Tipo.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace corvane::gui {
namespace {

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
template <typename TConfig> using TLayoutLido = std::shared_ptr<std::shared_ptr<TConfig>>;

TFontesImportacao fontesSped(const TLayoutLido<ISpedConfig>& aLido)
{
    TFontesImportacao fontes;
    fontes.CarregarLayout = [aLido](TTipoConfig) { return *aLido; };
    return fontes;
}

TFontesXml fontesXml(const TLayoutLido<IXmlLayouConfig>& aLido)
{
    TFontesXml fontes;
    fontes.CarregarLayout = [aLido](TTipoConfigXml) { return *aLido; };
    return fontes;
}

} // namespace

TConversaoJanela::TConversaoJanela(TAreaStatus& aStatus)
    : Status(aStatus), Andamento(aStatus.Progresso, aStatus.Texto), Runner(TThreadUtils::New())
{
}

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
    for (auto* status : {&statusTxt, &statusExcel, &statusXml})
        connect(status->Cancelar, &QPushButton::clicked, this, &TfrmMenuPrincipal::cancelarImportacao);
}

void TfrmMenuPrincipal::ExecutarImportacaoTxt(TTipoImportacaoEfdTXT aTipo, std::vector<std::string> aSoltos)
{
    if (importando())
        return;
    try {
        const auto layout = std::make_shared<std::shared_ptr<ISpedConfig>>();
        const auto importador = TEfdTXT::New(aTipo, fontesSped(layout));
        std::vector<std::string> arquivos = std::move(aSoltos);
        if (arquivos.empty()) {
            arquivos = importador->escolherArquivos();
            if (arquivos.empty())
                return;
            exigirTipoSped(tipoConfig(aTipo), arquivos, false);
        } else if (!importador->escolherPastaSaida(arquivos)) {
            return;
        }
        *layout = TSpedConfig::New(tipoConfig(aTipo));
        iniciarConversao(statusTxt, [importador, arquivos](const TAndamento& aAndamento) {
            auto resultado = importador->converter(arquivos, aAndamento);
            return TResultadoImportacao{std::move(resultado.Gravados), true, std::move(resultado.Avisos)};
        });
    } catch (...) {
        tratarErroAplicacao(std::current_exception());
    }
}

void TfrmMenuPrincipal::ExecutarImportacaoExcel(TTipoImportacaoEfdExcel aTipo, std::vector<std::string> aSoltos)
{
    if (importando())
        return;
    try {
        const auto layout = std::make_shared<std::shared_ptr<ISpedConfig>>();
        const auto importador = TEfdExcel::New(aTipo, fontesSped(layout));
        std::string planilha;
        if (aSoltos.empty()) {
            planilha = importador->escolherArquivo();
            if (planilha.empty())
                return;
            exigirTipoSped(tipoConfig(aTipo), {planilha}, true);
        } else {
            planilha = aSoltos.front();
        }
        *layout = TSpedConfig::New(tipoConfig(aTipo));
        iniciarConversao(statusExcel, [importador, planilha](const TAndamento& aAndamento) {
            auto resultado = importador->converter(planilha, aAndamento);
            return TResultadoImportacao{std::move(resultado.Gravados), false, std::move(resultado.Avisos)};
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
            auto resultado = importador->converter(arquivos, aAndamento);
            return TResultadoImportacao{std::move(resultado.Gravados), true, std::move(resultado.Avisos)};
        });
    } catch (...) {
        tratarErroAplicacao(std::current_exception());
    }
}

void TfrmMenuPrincipal::iniciarConversao(TAreaStatus& aStatus, TConversao aConverter)
{
    aStatus.Texto->hide();
    aStatus.Progresso->hide();
    aStatus.Cancelar->setEnabled(true);
    aStatus.Cancelar->show();
    aStatus.Layout->show();
    FConversao = std::make_unique<TConversaoJanela>(aStatus);
    setImportando(true);

    const TAndamento* andamento = &FConversao->Andamento.andamento();
    auto resultado = std::make_shared<TResultadoImportacao>();
    const QPointer<TfrmMenuPrincipal> janela(this);
    FConversao->Runner->SetConclusao([janela, resultado](const std::exception_ptr& aErro) {
        if (janela)
            janela->concluirConversao(*resultado, aErro);
    });
    FConversao->Runner->ExecutarThread([andamento, resultado, converter = std::move(aConverter)] {
        *resultado = converter(*andamento);
    });
}

void TfrmMenuPrincipal::concluirConversao(const TResultadoImportacao& aResultado, const std::exception_ptr& aErro)
{
    if (!FConversao)
        return;
    const auto conversao = std::move(FConversao);
    // The status area is cleared after success and after an error alike, for the next run.
    conversao->Status.Layout->hide();
    setImportando(false);
    if (aErro) {
        if (!foiCancelada(aErro))
            tratarErroAplicacao(aErro);
    } else {
        mostrarResultado(aResultado);
    }
    if (conversao->Depois)
        conversao->Depois();
}

void TfrmMenuPrincipal::cancelarImportacao()
{
    if (!FConversao || FConversao->Andamento.cancelado())
        return;
    FConversao->Andamento.cancelar();
    FConversao->Status.Cancelar->setEnabled(false);
    FConversao->Status.Texto->setText(QStringLiteral("Cancelando a importação..."));
    FConversao->Status.Texto->show();
}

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
    if (dlgResultado)
        dlgResultado->deleteLater();
    dlgResultado = new TDialogoResultado(aResultado, this);
    dlgResultado->setAttribute(Qt::WA_DeleteOnClose);
    dlgResultado->open();
}

void TfrmMenuPrincipal::setImportando(bool aImportando)
{
    for (auto* botoes : {&botoesImportacaoTxt, &botoesImportacaoExcel, &botoesImportacaoXml})
        for (auto* botao : *botoes)
            botao->setEnabled(!aImportando);
}

} // namespace corvane::gui
