#pragma once
// How wide a cell's value looks, in characters, for the column widths the writer fits: numbers by
// their format code, text by its longest line.
#include <cstddef>
#include <string>
#include <string_view>

namespace corvane::planilha {

// What the width of a number depends on in a format code: read once per format, not per cell.
struct TMedidaNumero {
    bool Geral = true;
    int Decimais = 0;
    bool Milhares = false;
};

// The measure of a format code ("#,##0.00": two decimals, thousands separators); the general
// format for an empty, text or digitless code. Sections after the first ";" are ignored.
TMedidaNumero medidaFormato(const std::string& aFormato);

// How many characters wide aValor looks under a format: its fixed-point text, plus the thousands
// separators the format adds; under the general format, its shortest text up to 11.
double larguraNumero(double aValor, const TMedidaNumero& aMedida);

// The widest line of a text, in characters (UTF-8 sequences count once).
size_t caracteresLinhaMaisLonga(std::string_view aTexto);

} // namespace corvane::planilha
