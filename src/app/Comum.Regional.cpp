/*
 * Reads and writes the pt-BR forms of numbers and dates without consulting the C locale:
 * from_chars and to_chars carry the numbers, fixed-width digit reading carries the dates. The
 * small helpers (trimming, digit checks, digit fields, local clock) feed the public parsers, and
 * each date parser passes its fields through dataValida before accepting them. The formatters
 * build text by hand or with snprintf and strftime.
 */
#include "app/Comum.Regional.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <utility>

namespace corvane {
namespace {

// Trims only spaces and tabs, not other whitespace; an all-blank text gives an empty string rather
// than a negative-length substring.
std::string aparar(const std::string& aTexto)
{
    const auto inicio = aTexto.find_first_not_of(" \t");
    if (inicio == std::string::npos)
        return {};
    return aTexto.substr(inicio, aTexto.find_last_not_of(" \t") - inicio + 1);
}

std::string_view apararVista(std::string_view aTexto)
{
    const auto inicio = aTexto.find_first_not_of(" \t");
    if (inicio == std::string_view::npos)
        return {};
    return aTexto.substr(inicio, aTexto.find_last_not_of(" \t") - inicio + 1);
}

// An empty text is not "only digits", so callers that split on separators reject empty fields such
// as "/02/2024".
bool somenteDigitos(std::string_view aTexto)
{
    if (aTexto.empty())
        return false;
    for (char c : aTexto)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// localtime_r fills a caller-owned struct instead of the shared static one that localtime returns.
std::tm agoraLocal()
{
    const std::time_t agora = std::time(nullptr);
    std::tm local{};
    localtime_r(&agora, &local);
    return local;
}

// Reads exactly aQuantidade digits starting at aInicio, e.g. "2024-05" at 0 with 4 gives 2024. It
// fails if the field runs past the end or holds a non-digit; aValor may already be partly written
// when it fails.
bool lerDigitos(std::string_view aTexto, size_t aInicio, size_t aQuantidade, int& aValor)
{
    if (aInicio + aQuantidade > aTexto.size())
        return false;
    aValor = 0;
    for (size_t i = aInicio; i < aInicio + aQuantidade; ++i) {
        if (aTexto[i] < '0' || aTexto[i] > '9')
            return false;
        aValor = aValor * 10 + (aTexto[i] - '0');
    }
    return true;
}

} // namespace

// Gregorian leap rule: 2000 is leap, 1900 is not, so 29 February passes only in the former;
// February gets its extra day added to the table's 28.
bool dataValida(int aAno, int aMes, int aDia)
{
    if (aAno < 1 || aAno > 9999 || aMes < 1 || aMes > 12 || aDia < 1)
        return false;
    static const int dias[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool bissexto = (aAno % 4 == 0 && aAno % 100 != 0) || aAno % 400 == 0;
    return aDia <= dias[aMes - 1] + (aMes == 2 && bissexto ? 1 : 0);
}

// Any '.' is rejected, so "1.234,56" with a thousands point fails, and a second comma fails too; "
// -0,5 " becomes "-0.5" and then -0.5.
bool lerNumeroBR(std::string_view aTexto, double& aValor)
{
    const std::string_view texto = apararVista(aTexto);
    if (texto.empty() || texto.find('.') != std::string_view::npos)
        return false;
    const auto virgula = texto.find(',');
    if (virgula != std::string_view::npos && texto.find(',', virgula + 1) != std::string_view::npos)
        return false;
    // A copy with the comma as a point: on the stack for the numbers the files hold.
    char pilha[64];
    std::string longo;
    char* inicio = pilha;
    // Texts longer than the 64-byte buffer go through a heap copy; neither copy is terminated
    // because from_chars takes an explicit end.
    if (texto.size() > sizeof pilha) {
        longo.assign(texto);
        inicio = longo.data();
    } else {
        texto.copy(pilha, texto.size());
    }
    if (virgula != std::string_view::npos)
        inicio[virgula] = '.';
    char* fim = inicio + texto.size();
    // from_chars does not accept a leading '+', so it is skipped here.
    if (*inicio == '+')
        ++inicio;
    const auto resultado = std::from_chars(inicio, fim, aValor);
    // The whole text must be consumed, and the finiteness test rejects "inf" and "nan", which
    // from_chars reads as numbers.
    return resultado.ec == std::errc() && resultado.ptr == fim && std::isfinite(aValor);
}

// Only eight bare digits in day, month, year order: "29022023" is rejected by dataValida because
// 2023 is not leap.
bool lerDataDDMMAAAA(std::string_view aTexto, TDataCelula& aData)
{
    if (aTexto.size() != 8 || !somenteDigitos(aTexto))
        return false;
    const auto numero = [&](std::size_t aInicio, std::size_t aDigitos) {
        int valor = 0;
        for (std::size_t i = aInicio; i < aInicio + aDigitos; ++i)
            valor = valor * 10 + (aTexto[i] - '0');
        return valor;
    };
    const int dia = numero(0, 2);
    const int mes = numero(2, 2);
    const int ano = numero(4, 4);
    if (!dataValida(ano, mes, dia))
        return false;
    aData = {ano, mes, dia};
    return true;
}

// Day and month take one or two digits and the year exactly four, so "1/2/2024" passes and
// "01/02/24" does not; a third slash ends up in the year field and fails the digit test.
bool lerDataBR(const std::string& aTexto, TDataCelula& aData)
{
    const std::string texto = aparar(aTexto);
    const auto barra1 = texto.find('/');
    const auto barra2 = barra1 == std::string::npos ? std::string::npos : texto.find('/', barra1 + 1);
    if (barra2 == std::string::npos)
        return false;
    const std::string dia = texto.substr(0, barra1);
    const std::string mes = texto.substr(barra1 + 1, barra2 - barra1 - 1);
    const std::string ano = texto.substr(barra2 + 1);
    if (dia.size() > 2 || mes.size() > 2 || ano.size() != 4 || !somenteDigitos(dia) || !somenteDigitos(mes) ||
        !somenteDigitos(ano))
        return false;
    const TDataCelula data{std::stoi(ano), std::stoi(mes), std::stoi(dia)};
    if (!dataValida(data.Ano, data.Mes, data.Dia))
        return false;
    aData = data;
    return true;
}

// The size check before each fixed index keeps every access in range; lerDigitos already fails on
// a text shorter than its field. A date-only text leaves SegundosDoDia empty because aData is
// rebuilt.
bool lerDataIso(std::string_view aTexto, TDataCelula& aData)
{
    int ano = 0, mes = 0, dia = 0;
    if (!lerDigitos(aTexto, 0, 4, ano) || aTexto.size() < 10 || aTexto[4] != '-' || !lerDigitos(aTexto, 5, 2, mes) ||
        aTexto[7] != '-' || !lerDigitos(aTexto, 8, 2, dia) || !dataValida(ano, mes, dia))
        return false;
    aData = TDataCelula{ano, mes, dia};
    if (aTexto.size() == 10)
        return true;
    int hora = 0, minuto = 0, segundo = 0;
    // On a malformed time, aData already holds the date but the call returns false.
    if (aTexto[10] != 'T' || !lerDigitos(aTexto, 11, 2, hora) || aTexto.size() < 16 || aTexto[13] != ':' ||
        !lerDigitos(aTexto, 14, 2, minuto) || hora > 23 || minuto > 59)
        return false;
    size_t i = 16;
    if (i < aTexto.size() && aTexto[i] == ':') {
        if (!lerDigitos(aTexto, i + 1, 2, segundo) || segundo > 59)
            return false;
        i += 3;
        // Fraction digits are required after the point but are discarded.
        if (i < aTexto.size() && aTexto[i] == '.') {
            ++i;
            const size_t digitos = i;
            while (i < aTexto.size() && aTexto[i] >= '0' && aTexto[i] <= '9')
                ++i;
            if (i == digitos)
                return false;
        }
    }
    const std::string_view fuso = aTexto.substr(i);
    int horasFuso = 0, minutosFuso = 0;
    // The offset is validated as "Z" or ±hh:mm with hours up to 14, then ignored:
    // "2024-05-13T10:20:30.5-03:00" yields 10*3600+20*60+30 = 37230 seconds.
    if (!fuso.empty() && fuso != "Z" &&
        !(fuso.size() == 6 && (fuso[0] == '+' || fuso[0] == '-') && lerDigitos(fuso, 1, 2, horasFuso) &&
          fuso[3] == ':' && lerDigitos(fuso, 4, 2, minutosFuso) && horasFuso <= 14 && minutosFuso <= 59))
        return false;
    aData.SegundosDoDia = hora * 3600 + minuto * 60 + segundo;
    return true;
}

// Rounding comes from to_chars' fixed precision: 1234567.891 with 2 places and aMilhares gives
// "1234567.89", then "1.234.567,89". With 0 places there is no point, so no comma is added.
std::string formatarNumeroBR(double aValor, int aDecimais, bool aMilhares)
{
    if (aDecimais < 0)
        aDecimais = 0;
    // to_chars, unlike printf, ignores the C locale.
    char buffer[512];
    const auto resultado = std::to_chars(buffer, buffer + sizeof buffer, aValor, std::chars_format::fixed, aDecimais);
    std::string texto(buffer, resultado.ptr);
    // "-0,00" reads oddly in a bookkeeping file.
    if (texto.find_first_of("123456789") == std::string::npos && texto.front() == '-')
        texto.erase(0, 1);
    const auto ponto = texto.find('.');
    std::string inteira = texto.substr(0, ponto);
    const std::string fracao = ponto == std::string::npos ? "" : texto.substr(ponto + 1);
    if (aMilhares) {
        const bool negativo = !inteira.empty() && inteira.front() == '-';
        const std::string digitos = negativo ? inteira.substr(1) : inteira;
        // Built in a new string: GCC 12 warns (-Wrestrict, falsely) when this one is rewritten in place.
        std::string agrupada;
        if (negativo)
            agrupada += '-';
        for (std::size_t i = 0; i < digitos.size(); ++i) {
            // A point goes before each digit whose count of remaining digits is a multiple of
            // three: for 7 digits, before the 2nd and the 5th.
            if (i > 0 && (digitos.size() - i) % 3 == 0)
                agrupada += '.';
            agrupada += digitos[i];
        }
        inteira = std::move(agrupada);
    }
    return fracao.empty() ? inteira : inteira + "," + fracao;
}

std::string formatarDataDDMMAAAA(const TDataCelula& aData)
{
    char buffer[32];
    // Zero-padded, so day 5 of month 3 prints as "0503" followed by the year.
    std::snprintf(buffer, sizeof buffer, "%02d%02d%04d", aData.Dia, aData.Mes, aData.Ano);
    return buffer;
}

std::string formatarDataBR(const TDataCelula& aData)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02d/%02d/%04d", aData.Dia, aData.Mes, aData.Ano);
    return buffer;
}

// Fixed-width digits with no separators, so such stamps sort by time within a day only, not across
// dates, since the day comes first.
std::string dataHoraArquivo()
{
    const std::tm t = agoraLocal();
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%d%m%Y%H%M%S", &t);
    return buffer;
}

std::string dataHoraLog()
{
    const std::tm t = agoraLocal();
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%d/%m/%Y %H:%M:%S", &t);
    return buffer;
}

} // namespace corvane
