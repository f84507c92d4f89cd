#pragma once
// Where a SPED import gets its layout and its workbook component, and where it writes. The defaults
// are the sealed layout file, the real workbook and the input's own folder; the command line's
// --layout and --saida and the tests replace them.
#include "config/SPED.Config.h"
#include "spreadsheet/Comum.ExcelUtils.h"

#include <functional>
#include <memory>
#include <string>

namespace corvane {

struct TFontesImportacao {
    std::function<std::shared_ptr<ISpedConfig>(TTipoConfig)> CarregarLayout = &TSpedConfig::New;
    std::function<std::shared_ptr<IExcelUtils>()> CriarExcel = &TExcelUtils::New;
    // A folder chosen in advance for the output, in place of the first input file's folder.
    std::string PastaSaida;
    // A layout version code every file is read with, in place of the version each file states.
    std::string VersaoLayout;
};

} // namespace corvane
