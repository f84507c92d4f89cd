// The workbook reader (.xlsx, and .xls when the bytes start as one) and the way back that reads
// its cells: any bytes, every sheet read whole, then converted into SPED text with the default
// EFD ICMS/IPI layout and with the small test layout. A refusal (ECorvane) is an answer; anything
// else is a finding.
#include "ApoioFuzz.h"
#include "app/Comum.Erros.h"
#include "config/SPED.Config.h"
#include "sped/SPED.Efd.Excel.h"

#include <cstring>

using namespace corvane;

namespace {

// Parsed once: reading the whole layout document for every input would be most of each run.
std::shared_ptr<ISpedConfig> layout(bool aMini)
{
    static const auto padrao =
        TSpedConfig::NewDeTexto(TTipoConfig::configEfdICMS, fuzz::lerFonte("layouts/sped-layouts.json"));
    static const auto mini = TSpedConfig::NewDeTexto(TTipoConfig::configEfdICMS,
                                                     fuzz::lerFonte("tests/sped/fixtures/xlsx/layout-mini.json"));
    return aMini ? mini : padrao;
}

void lerTudo(const std::string& aArquivo)
{
    const auto excel = TExcelUtils::New();
    excel->Open(aArquivo);
    for (int folha = 1; folha <= excel->getCountSheets(); ++folha) {
        excel->getWorkSheetName(folha);
        const int64_t linhas = excel->getCountWorkSheetRows(folha);
        const auto faixa = excel->getWorkSheetUsedRange(folha);
        for (int64_t inicio = 1; inicio <= linhas; inicio += 100)
            faixa->getValue(inicio, std::min(inicio + 99, linhas));
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::prepararAmbiente();
    layout(false);
    layout(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aDados, size_t aTamanho)
{
    const bool xls = aTamanho >= 8 && std::memcmp(aDados, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) == 0;
    const auto arquivo = fuzz::gravarEntrada(aDados, aTamanho, xls ? "entrada.xls" : "entrada.xlsx");
    try {
        lerTudo(arquivo.string());
    } catch (const ECorvane&) {
        return 0;
    }
    for (const bool mini : {false, true}) {
        TFontesImportacao fontes;
        fontes.CarregarLayout = [mini](TTipoConfig) { return layout(mini); };
        fontes.PastaSaida = fuzz::pastaSaidaVazia().string();
        try {
            TEfdExcel::New(TTipoImportacaoEfdExcel::tEfdICMS, fontes)->converter(arquivo.string(), TAndamento());
        } catch (const ECorvane&) {
        }
    }
    return 0;
}
