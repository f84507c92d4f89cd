#pragma once
// Where a SPED import gets its layout and its workbook component. The defaults are the sealed
// layout file and the real workbook; the command line's --layout and the tests replace them.
#include "Comum.ExcelUtils.h"
#include "SPED.Config.h"

#include <functional>
#include <memory>

namespace corvane {

struct TFontesImportacao {
    std::function<std::shared_ptr<ISpedConfig>(TTipoConfig)> CarregarLayout = &TSpedConfig::New;
    std::function<std::shared_ptr<IExcelUtils>()> CriarExcel = &TExcelUtils::New;
};

} // namespace corvane
