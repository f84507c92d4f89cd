/*
 * Formats a worksheet's rows as sheet XML straight into the compressor's buffer, one cell call at
 * a time. Each cell call opens a `<row>` element when the row changes, writes the cell's reference
 * and optional style attribute, then its value, and hands control to the compressor after the cell
 * is complete. Column letters, the current row's number and style attributes are kept as text so
 * each is formatted only once. The bounding box of the cells written is tracked along the way, and
 * `terminar` closes the last row before the compressor ends the body.
 */
#include "spreadsheet/Planilha.DadosFolha.h"

#include "spreadsheet/Comum.ExcelUtils.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace corvane::planilha {
namespace {

// Appends the decimal digits of aValor with no allocation; 24 chars hold any int64_t, sign
// included.
void acrescentarInteiro(std::string& aTexto, int64_t aValor)
{
    char numero[24];
    const auto fim = std::to_chars(numero, numero + sizeof numero, aValor);
    aTexto.append(numero, fim.ptr);
}

// Significant digits of a number's text ("-0.00120" has 3, "1.5e+20" has 2).
int digitosSignificativos(std::string_view aTexto)
{
    // Zeros count only when a nonzero digit follows them, so neither leading nor trailing zeros
    // are counted: "100" gives 1 and "1002" gives 4. Digits of the exponent are never counted.
    int digitos = 0;
    int zerosPendentes = 0;
    bool comecou = false;
    for (const char c : aTexto) {
        if (c == 'e' || c == 'E')
            break;
        if (c < '0' || c > '9')
            continue;
        if (c == '0') {
            if (comecou)
                ++zerosPendentes;
            continue;
        }
        comecou = true;
        digitos += zerosPendentes + 1;
        zerosPendentes = 0;
    }
    return digitos;
}

} // namespace

TDadosFolha::TDadosFolha(const std::filesystem::path& aArquivo, int aNivel, TTabelaTextos& aTextos)
    : FCorpo(aArquivo, aNivel), FBuffer(FCorpo.buffer()), FTextos(aTextos)
{
}

void TDadosFolha::abrirCelula(int64_t aLinha, int aColuna, int aEstilo)
{
    // A new row number closes the open row, if there is one, and starts the next. `FLinhaAberta` 0
    // means no row is open.
    if (aLinha != FLinhaAberta) {
        if (FLinhaAberta != 0)
            FBuffer += "</row>";
        FNumeroLinha.clear();
        acrescentarInteiro(FNumeroLinha, aLinha);
        FBuffer += "<row r=\"";
        FBuffer += FNumeroLinha;
        FBuffer += "\">";
        FLinhaAberta = aLinha;
        // Rows arrive in increasing order, so the first row seen is the smallest and the latest is
        // the largest.
        if (FMenorLinha == 0)
            FMenorLinha = aLinha;
        FMaiorLinha = aLinha;
    }
    if (FMenorColuna == 0 || aColuna < FMenorColuna)
        FMenorColuna = aColuna;
    if (aColuna > FMaiorColuna)
        FMaiorColuna = aColuna;
    // Letters are made lazily for every column up to aColuna; aColuna must be at least 1 for the
    // index below.
    while (FColunas.size() < static_cast<size_t>(aColuna))
        FColunas.push_back(letraColuna(static_cast<int>(FColunas.size()) + 1));
    // Every cell carries its reference: many readers place cells only by it. One append for
    // "<c r=\"" + column + row + "\"".
    char inicio[48];
    // The buffer holds 6 + 3 letters (up to "XFD") + 7 row digits + 1 quote at most, well within
    // 48.
    char* p = inicio;
    const std::string& letras = FColunas[aColuna - 1];
    std::memcpy(p, "<c r=\"", 6);
    p += 6;
    std::memcpy(p, letras.data(), letras.size());
    p += letras.size();
    std::memcpy(p, FNumeroLinha.data(), FNumeroLinha.size());
    p += FNumeroLinha.size();
    *p++ = '"';
    FBuffer.append(inicio, static_cast<size_t>(p - inicio));
    // Style 0 is the default and gets no attribute. Other indices cache their ` s="N"` text,
    // growing the vector to the highest index seen.
    if (aEstilo != 0) {
        if (static_cast<size_t>(aEstilo) >= FEstilos.size())
            FEstilos.resize(aEstilo + 1);
        std::string& estilo = FEstilos[aEstilo];
        if (estilo.empty()) {
            estilo = " s=\"";
            acrescentarInteiro(estilo, aEstilo);
            estilo += '"';
        }
        FBuffer += estilo;
    }
}

void TDadosFolha::texto(int64_t aLinha, int aColuna, std::string_view aTexto, int aEstilo)
{
    // Each text becomes an index into the workbook's shared strings, and the cell holds only that
    // index with t="s".
    const uint32_t indice = FTextos.indice(aTexto);
    abrirCelula(aLinha, aColuna, aEstilo);
    FBuffer += " t=\"s\"><v>";
    acrescentarInteiro(FBuffer, indice);
    FBuffer += "</v></c>";
    FCorpo.talvezEntregar();
}

void TDadosFolha::numero(int64_t aLinha, int aColuna, double aNumero, int aEstilo)
{
    abrirCelula(aLinha, aColuna, aEstilo);
    // Sixteen significant digits, as the workbooks have always carried. Where the number is written
    // without exponent and needs at most sixteen digits to read back, the shortest such text is the
    // same and much faster to find.
    char texto[32];
    std::to_chars_result fim{};
    const double absoluto = std::fabs(aNumero);
    // Zero and magnitudes in [1e-4, 1e16) try the shortest round-trip text first. It is kept only
    // without an exponent and with at most 16 significant digits. Example: 0.1+0.2 gives
    // "0.30000000000000004" (17 digits), which falls back to 16-digit general format, "0.3".
    bool curto = aNumero == 0 || (absoluto >= 1e-4 && absoluto < 1e16);
    if (curto) {
        fim = std::to_chars(texto, texto + sizeof texto, aNumero);
        const std::string_view escrito(texto, static_cast<size_t>(fim.ptr - texto));
        curto = escrito.find('e') == std::string_view::npos && digitosSignificativos(escrito) <= 16;
    }
    if (!curto)
        fim = std::to_chars(texto, texto + sizeof texto, aNumero, std::chars_format::general, 16);
    FBuffer += "><v>";
    FBuffer.append(texto, fim.ptr);
    FBuffer += "</v></c>";
    FCorpo.talvezEntregar();
}

void TDadosFolha::vazia(int64_t aLinha, int aColuna, int aEstilo)
{
    abrirCelula(aLinha, aColuna, aEstilo);
    FBuffer += "/>";
    FCorpo.talvezEntregar();
}

TPedacoDeflate TDadosFolha::terminar()
{
    // After the compressor has finished, nothing more may be appended. Clearing `FLinhaAberta`
    // keeps a second call from closing the row again.
    if (FLinhaAberta != 0 && !FCorpo.terminado())
        FBuffer += "</row>";
    FLinhaAberta = 0;
    return FCorpo.terminar();
}

} // namespace corvane::planilha
