/*
 * Estimates displayed widths. medidaFormato scans the first section of a format code once for
 * digit placeholders, decimals after '.', and ',' thousands separators. larguraNumero combines
 * that measure with a value, and caracteresLinhaMaisLonga counts the UTF-8 characters of each line
 * of a text.
 */
#include "spreadsheet/Planilha.Larguras.h"

#include "spreadsheet/Planilha.Comum.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace corvane::planilha {
namespace {

// 0 gives 1 and 12345 gives 5.
int digitosInteiro(uint64_t aValor)
{
    int digitos = 1;
    while (aValor >= 10) {
        aValor /= 10;
        ++digitos;
    }
    return digitos;
}

} // namespace

TMedidaNumero medidaFormato(const std::string& aFormato)
{
    TMedidaNumero medida;
    if (aFormato.empty() || aFormato == "@" || aFormato == "General")
        return medida;
    bool depoisPonto = false, temDigito = false;
    for (size_t i = 0; i < aFormato.size() && aFormato[i] != ';'; ++i) {
        const char c = aFormato[i];
        // Quoted literals and bracketed parts are skipped whole; a character after \, _ or * is
        // skipped as well.
        if (c == '"') {
            const size_t f = aFormato.find('"', i + 1);
            i = f == std::string::npos ? aFormato.size() : f;
        } else if (c == '[') {
            const size_t f = aFormato.find(']', i + 1);
            i = f == std::string::npos ? aFormato.size() : f;
        } else if (c == '\\' || c == '_' || c == '*') {
            ++i;
        } else if (c == '.') {
            depoisPonto = true;
        } else if (c == '0' || c == '#' || c == '?') {
            temDigito = true;
            if (depoisPonto)
                ++medida.Decimais;
        } else if (c == ',' && !depoisPonto && temDigito) {
            medida.Milhares = true;
        }
    }
    medida.Geral = !temDigito;
    return medida;
}

double larguraNumero(double aValor, const TMedidaNumero& aMedida)
{
    char texto[400];
    if (aMedida.Geral) {
        const auto fim = std::to_chars(texto, texto + sizeof texto, aValor);
        // For example, 0.1 prints as "0.1", width 3.
        return std::min<double>(static_cast<double>(fim.ptr - texto), 11);
    }
    static constexpr double Potencias[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
    const double absoluto = std::fabs(aValor);
    int digitos = 0;
    // For 1234.567 under "#,##0.00": 123456.7 rounds to 123457, divided by 100 gives 1234, which
    // has 4 digits; 4+3 plus one separator is 8 ("1,234.57"). Rounding can add a digit: 9.996
    // gives 10.
    if (aMedida.Decimais < 10 && absoluto < 1e15) {
        // The integer part after rounding to the format's decimals, without printing the number.
        const auto escalado = static_cast<uint64_t>(std::nearbyint(absoluto * Potencias[aMedida.Decimais]));
        digitos = digitosInteiro(escalado / static_cast<uint64_t>(Potencias[aMedida.Decimais]));
    } else {
        // Values of 1e15 and above, or 10 or more decimals, are counted from their fixed text with
        // no decimals.
        const auto fim = std::to_chars(texto, texto + sizeof texto, absoluto, std::chars_format::fixed, 0);
        digitos = static_cast<int>(fim.ptr - texto);
    }
    double largura = digitos + (aMedida.Decimais > 0 ? aMedida.Decimais + 1 : 0) + (std::signbit(aValor) ? 1 : 0);
    if (aMedida.Milhares)
        largura += (digitos - 1) / 3;
    return largura;
}

size_t caracteresLinhaMaisLonga(std::string_view aTexto)
{
    size_t maior = 0;
    while (true) {
        const size_t quebra = aTexto.find('\n');
        size_t caracteres = 0;
        // substr with npos takes the rest of the text; contarCaracteresUtf8 adds the count into
        // caracteres.
        contarCaracteresUtf8(aTexto.substr(0, quebra), caracteres);
        maior = std::max(maior, caracteres);
        if (quebra == std::string_view::npos)
            return maior;
        aTexto.remove_prefix(quebra + 1);
    }
}

} // namespace corvane::planilha
