#pragma once
// The shared string part of an .xlsx package.
#include "spreadsheet/Planilha.TextosCompartilhados.h"
#include "spreadsheet/Planilha.Xml.h"

#include <cstddef>
#include <string>

namespace corvane::planilha {

// More shared strings than any workbook of real data holds: a table of millions of empty items
// takes a few hundred kilobytes compressed.
constexpr size_t MaximoTextosCompartilhados = size_t(32) << 20;

// The shared string table: rich runs joined, phonetic hints left out. Raises ECorvane naming the
// file for a table past MaximoTextosCompartilhados items or an item past the cell size limit.
class TAnalisadorTextos final : public TAnalisadorParte {
public:
    using TAnalisadorParte::TAnalisadorParte;
    TTextosCompartilhados Textos;

protected:
    void inicio(std::string_view aNome, const char**) override;
    void fim(std::string_view aNome) override;
    void texto(std::string_view aTexto) override;

private:
    std::string FTexto;
    bool FNoItem = false;
    bool FNoTexto = false;
    int FFonetica = 0;
};

} // namespace corvane::planilha
