#pragma once
// Pieces shared by the workbook writer and readers: A1 addresses, date serials, date formats.
#include "app/Comum.Regional.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace corvane::planilha {

// The spreadsheet's own limits.
constexpr int64_t MaximoLinhas = 1048576;
constexpr int MaximoColunas = 16384;
constexpr size_t MaximoCaracteresCelula = 32767;

// A rectangle of cells, numbered from 1.
struct TFaixa {
    int64_t LinhaInicial = 1;
    int64_t LinhaFinal = 1;
    int ColunaInicial = 1;
    int ColunaFinal = 1;
    bool contem(int64_t aLinha, int aColuna) const
    {
        return aLinha >= LinhaInicial && aLinha <= LinhaFinal && aColuna >= ColunaInicial && aColuna <= ColunaFinal;
    }
};

// "C2:C5000", "A1", "$A$1:$K$1", "C:C" (whole columns), "2:2" (whole rows). Raises ECorvane
// naming the address when it is not one.
TFaixa lerFaixa(const std::string& aEndereco);
// "B12" → column 2, row 12. False when the text is not a cell reference.
bool lerReferencia(std::string_view aReferencia, int64_t& aLinha, int& aColuna);
// Column number from its letters ("A" 1, "AA" 27); 0 when not letters or beyond the sheet.
int numeroColuna(std::string_view aLetras);
// "B12" from column 2, row 12.
std::string referenciaCelula(int64_t aLinha, int aColuna);

// Day serials: 1 is 1 January 1900 (the 1900 system, with its phantom 29 February 1900 at 60),
// or 0 is 1 January 1904 (the 1904 system).
double serialDeData(const TDataCelula& aData);
// The calendar date of a serial (the time of day dropped); false when it names no date.
bool dataDeSerial(double aSerial, bool aSistema1904, TDataCelula& aData);
// The same with the time of day, rounded to the second (23:59:59.6 is the next day).
bool dataHoraDeSerial(double aSerial, bool aSistema1904, TDataCelula& aData, int& aSegundosDoDia);

// Whether a number format code shows a date: d or y (or m without h/s) outside quoted
// texts, brackets and escaped characters.
bool formatoEhData(std::string_view aCodigo);
// Whether a built-in number format id shows a date.
bool formatoInternoEhData(int aId);

// Number of characters of UTF-8 text; false when the text is not valid UTF-8.
bool contarCaracteresUtf8(std::string_view aTexto, size_t& aCaracteres);

} // namespace corvane::planilha
