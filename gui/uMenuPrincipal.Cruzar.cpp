// "Cruzar XML × SPED": the page's EFD and XML cross-checked on the worker, the workbook beside the
// first EFD file (or in a folder asked for when that one cannot be written), the summary onto the page.
#include "uMenuPrincipal.h"

#include "Aplicacao.h"
#include "Pagina.Cruzar.h"
#include "Verificacao.Layouts.h"
#include "app/uFuncoesUteis.h"
#include "cruzamento/Cruzamento.h"

namespace corvane::gui {

void TfrmMenuPrincipal::ExecutarCruzamento()
{
    if (importando() || tabCruzar->sped().empty() || tabCruzar->xml().empty())
        return;
    try {
        cruzamento::TOpcoesCruzamento opcoes;
        opcoes.Sped = tabCruzar->sped();
        opcoes.Xml = tabCruzar->xml();
        opcoes.PastaSaida = selecionarPastaSalvarExcel(pastaSaida("", opcoes.Sped.front()), "");
        if (opcoes.PastaSaida.empty())
            return;
        opcoes.CarregarLayout = lerLayoutsDosArquivos(opcoes.Sped);
        auto resultado = std::make_shared<cruzamento::TResultadoCruzamento>();
        executarNoWorker(
            tabCruzar->status,
            [opcoes, resultado](const TAndamento& aAndamento) {
                *resultado = cruzamento::cruzarXmlSped(opcoes, {&aAndamento.barra(), &aAndamento.status(),
                                                                [&aAndamento] { return aAndamento.cancelado(); }});
                // A stop asked while the workbook was being written takes the workbook too.
                aAndamento.verificar({resultado->Planilha});
            },
            [this, resultado] { tabCruzar->mostrar(*resultado); });
    } catch (...) {
        tratarErroAplicacao(std::current_exception());
    }
}

} // namespace corvane::gui
