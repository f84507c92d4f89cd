#pragma once
// Sheet names inside formulas and defined names (the autofilter's _xlnm._FilterDatabase, print
// titles): quoted wherever a reader could read them as something else, as the format's rule says.
#include <string>
#include <string_view>
#include <vector>

namespace corvane::planilha {

// 'aNome' (apostrophes doubled) when the name starts with a digit, holds anything but ASCII
// letters, digits, '_' and '.', begins like a cell reference (C100, C170_2, R1C1) or is a logical
// value; otherwise the name as it is.
std::string nomeEmFormula(std::string_view aNome);

// The workbook part aXml with the sheet of every sheet-local defined name written by
// nomeEmFormula; aPlanilhas are the sheets' names in order (localSheetId 0 is the first).
std::string corrigirNomesDefinidos(std::string_view aXml, const std::vector<std::string>& aPlanilhas);

} // namespace corvane::planilha
