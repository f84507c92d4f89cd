#pragma once
// The workbook part of an .xlsx package: the sheets it declares and its date system.
#include "spreadsheet/Planilha.Xml.h"

#include <string>
#include <vector>

namespace corvane::planilha {

struct TFolhaDeclarada {
    std::string Nome;
    std::string IdRelacao;
};

// The workbook part: its sheets in order, each with the relationship that names its part, and
// whether dates count from 1904. Stops at the end of the sheet list.
class TAnalisadorLivro final : public TAnalisadorParte {
public:
    using TAnalisadorParte::TAnalisadorParte;
    std::vector<TFolhaDeclarada> Folhas;
    bool Sistema1904 = false;

protected:
    void inicio(std::string_view aNome, const char** aAtributos) override;
    void fim(std::string_view aNome) override;
};

} // namespace corvane::planilha
