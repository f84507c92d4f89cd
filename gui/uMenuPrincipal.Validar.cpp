// "Validar SPED": the files checked on the worker, the findings handed to the page once the run is
// over, and the findings workbook written on the worker when asked for.
#include "uMenuPrincipal.h"

#include "Aplicacao.h"
#include "Importacao.Soltar.h"
#include "Pagina.Validar.h"
#include "Verificacao.Layouts.h"
#include "app/Comum.Erros.h"
#include "app/Comum.Regional.h"
#include "app/uFuncoesUteis.h"
#include "spreadsheet/Comum.ExcelUtils.h"
#include "validacao/Validacao.Planilha.h"

#include <filesystem>

namespace corvane::gui {
namespace {

// Collects every finding in the order the validator reports it. It is held by shared pointer, so
// the worker fills it and the completion step on the user-interface thread then moves the vector
// out.
class TColetorAchados final : public validacao::IReceptorAchados {
public:
    void achado(const validacao::TAchado& aAchado) override { Achados.push_back(aAchado); }
    std::vector<validacao::TAchado> Achados;
};

// The validator's progress on the page's bar (files) and text (lines), and "Cancelar" as its stop.
class TAcompanhamentoPagina final : public validacao::IAcompanhamentoValidacao {
public:
    // Holds a reference, so aAndamento must outlive this object; it is built inside the worker's
    // work and lives only for that run.
    explicit TAcompanhamentoPagina(const TAndamento& aAndamento) : FAndamento(aAndamento) {}

    void inicioArquivo(const std::string& aArquivo, std::size_t aIndice, std::size_t aTotal) override
    {
        // aIndice counts from zero but is shown from one: index 0 of 3 reads "Validando 1 de 3
        // (nome.txt)". The bar's maximum is the file count and its value is the index, so it shows
        // the files already finished.
        FArquivo = "Validando " + std::to_string(aIndice + 1) + " de " + std::to_string(aTotal) + " (" +
                   std::filesystem::path(aArquivo).filename().string() + ")";
        FAndamento.barra().setMaximo(static_cast<int64_t>(aTotal));
        FAndamento.barra().setValor(static_cast<int64_t>(aIndice));
        FAndamento.barra().setVisivel(true);
        FAndamento.status().setTexto(FArquivo + "...");
        FAndamento.status().setVisivel(true);
    }

    bool continuar(int64_t aLinhasLidas) override
    {
        // Shows the lines read so far with no decimals and returns false once "Cancelar" was
        // pressed, which is how the validator learns to stop.
        FAndamento.status().setTexto(FArquivo + ": " + formatarNumeroBR(static_cast<double>(aLinhasLidas), 0, true) +
                                     " linhas");
        return !FAndamento.cancelado();
    }

private:
    const TAndamento& FAndamento;
    std::string FArquivo;
};

// The validator reads SPED text only: a workbook among the files is refused before the run, by name.
void recusarPlanilhas(const std::vector<std::string>& aArquivos)
{
    // Throws on the first workbook found, so none of the files is validated when any one of them
    // is refused.
    for (const auto& arquivo : aArquivos)
        if (ehPlanilha(arquivo))
            throw EDadosEntrada("O arquivo \"" + std::filesystem::path(arquivo).filename().string() +
                                "\" é uma planilha; a validação lê arquivos SPED em texto (.txt).");
}

} // namespace

void TfrmMenuPrincipal::ExecutarValidacao(std::vector<std::string> aSoltos)
{
    // While a conversion or check runs, a new validation is ignored without a message.
    if (importando())
        return;
    try {
        // Dropped files are used as they are. Without them a multi-select dialog asks for files,
        // and cancelling it leaves without running.
        std::vector<std::string> arquivos = std::move(aSoltos);
        if (arquivos.empty()) {
            arquivos = interfaceUsuario().selecionarArquivos("Arquivos de Texto|*.txt", true);
            if (arquivos.empty())
                return;
        }
        recusarPlanilhas(arquivos);
        validacao::TOpcoesValidacao opcoes;
        // Layouts are read from the files here, on the user-interface thread, so any error is
        // reported through the catch below before any worker starts.
        opcoes.CarregarLayout = lerLayoutsDosArquivos(arquivos);
        auto coletor = std::make_shared<TColetorAchados>();
        auto resultado = std::make_shared<validacao::TResultadoValidacao>();
        executarNoWorker(
            tabValidar->status,
            [arquivos, opcoes, coletor, resultado](const TAndamento& aAndamento) {
                TAcompanhamentoPagina acompanhamento(aAndamento);
                *resultado = validacao::validarArquivos(arquivos, opcoes, *coletor, &acompanhamento);
                // An interrupted result goes through verificar, the same check the conversions use
                // for "Cancelar", so a stopped run does not reach the completion step with partial
                // findings.
                if (resultado->Interrompida)
                    aAndamento.verificar();
            },
            [this, coletor, resultado] {
                // The findings are moved into one const shared vector, which the page keeps and
                // which SalvarPlanilhaAchados later hands to its worker without copying.
                tabValidar->mostrar(
                    std::make_shared<const std::vector<validacao::TAchado>>(std::move(coletor->Achados)), *resultado);
            });
    } catch (...) {
        // Every exception lands here, including the refusal of a workbook and a failure reading
        // layouts.
        tratarErroAplicacao(std::current_exception());
    }
}

void TfrmMenuPrincipal::SalvarPlanilhaAchados()
{
    // Saving is ignored while a run is in progress or before any validation has produced a result.
    if (importando() || !tabValidar->temResultado())
        return;
    try {
        const std::string pasta =
            interfaceUsuario().selecionarPasta("Selecione uma pasta para salvar a planilha de achados");
        if (pasta.empty())
            return;
        // The folder is checked on the user-interface thread, so a folder that cannot be written
        // to is reported at once and no worker is started.
        if (!temPermissaoPasta(pasta))
            throw EEntradaSaida("Não é possível gravar a planilha na pasta \"" + pasta + "\".");
        const std::string caminho =
            (std::filesystem::path(pasta) / ("Validacao_" + dataHoraArquivo() + ".xlsx")).string();
        // The capture takes the page's shared findings, which keeps them alive for the worker even
        // while the page changes.
        iniciarConversao(tabValidar->status, [achados = tabValidar->achados(), caminho](const TAndamento& aAndamento) {
            aAndamento.status().setTexto("Gravando a planilha de achados...");
            aAndamento.status().setVisivel(true);
            validacao::TPlanilhaAchados planilha(TExcelUtils::New());
            for (const auto& achado : *achados) {
                // Checking before each finding lets "Cancelar" stop a large workbook between rows.
                aAndamento.verificar();
                planilha.achado(achado);
            }
            if (!planilha.salvar(caminho))
                throw EEntradaSaida("Não foi possível gravar a planilha de achados \"" + caminho + "\".");
            // A last check after saving, given the written file, so a cancellation that arrives
            // now can take that file with it.
            aAndamento.verificar({caminho});
            // The result goes back through iniciarConversao, which shows it with the same success
            // dialog as the conversions.
            TResultadoImportacao gravada;
            gravada.Arquivos = {caminho};
            gravada.Conclusao = "Planilha de achados gravada com sucesso.";
            return gravada;
        });
    } catch (...) {
        tratarErroAplicacao(std::current_exception());
    }
}

} // namespace corvane::gui
