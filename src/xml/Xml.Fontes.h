#pragma once
// Where an XML import gets its layout and its workbook component, and where it saves. The defaults
// are the sealed layout file, the real workbook and the first file's folder; the command line's
// --layout and --saida and the tests replace them.
#include "config/Xml.Config.h"
#include "spreadsheet/Comum.ExcelUtils.h"

#include <functional>
#include <memory>
#include <string>

namespace corvane {

struct TFontesXml {
    std::function<std::shared_ptr<IXmlLayouConfig>(TTipoConfigXml)> CarregarLayout = &TXmlLayouConfig::New;
    std::function<std::shared_ptr<IExcelUtils>()> CriarExcel = &TExcelUtils::New;
    // Folder offered for the workbook; empty: the first file's folder.
    std::string PastaSaida;
};

} // namespace corvane
