// Cell values → SPED fields.
#include "SPED.Efd.Excel.h"

#include "Comum.Erros.h"
#include "Comum.Regional.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace corvane {
namespace {

std::string maiusculas(std::string aTexto)
{
    std::transform(aTexto.begin(), aTexto.end(), aTexto.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c); });
    return aTexto;
}

// Spreadsheet serial day numbers count from 30 December 1899 (from March 1900 on, where the
// spreadsheet's phantom 29 February 1900 no longer matters).
TDataCelula dataDoSerial(double aSerial)
{
    const int64_t dias = static_cast<int64_t>(std::floor(aSerial)) - 25569; // days since 1970-01-01
    // Civil date from a day count (proleptic Gregorian calendar).
    const int64_t z = dias + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int dia = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int mes = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    const int ano = static_cast<int>(yoe + era * 400 + (mes <= 2 ? 1 : 0));
    return {ano, mes, dia};
}

double serialDaData(const TDataCelula& aData)
{
    const int64_t y = aData.Ano - (aData.Mes <= 2 ? 1 : 0);
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (aData.Mes + (aData.Mes > 2 ? -3 : 9)) + 2) / 5 + aData.Dia - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return static_cast<double>(era * 146097 + doe - 719468 + 25569);
}

// A date as SPED text writes it: eight digits. Kept as text by the import when it is no valid date
// (31022024, 00000000, a year before 1900), and written back as it is.
bool dataDoArquivo(const std::string& aTexto)
{
    return aTexto.size() == 8 && std::all_of(aTexto.begin(), aTexto.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// An amount as SPED text writes it: digits with an optional decimal part, after a comma or, as some
// systems export, a dot ("50000.00").
bool numeroDoArquivo(const std::string& aTexto)
{
    std::size_t i = !aTexto.empty() && aTexto[0] == '-' ? 1 : 0;
    const auto digitos = [&] {
        const std::size_t inicio = i;
        while (i < aTexto.size() && aTexto[i] >= '0' && aTexto[i] <= '9')
            ++i;
        return i > inicio;
    };
    if (!digitos())
        return false;
    if (i < aTexto.size() && (aTexto[i] == ',' || aTexto[i] == '.')) {
        ++i;
        if (!digitos())
            return false;
    }
    return i == aTexto.size();
}

TDataCelula lerData(const TValorCelula& aValor)
{
    if (const auto* data = std::get_if<TDataCelula>(&aValor))
        return *data;
    if (const auto* numero = std::get_if<double>(&aValor))
        return dataDoSerial(*numero);
    if (const auto* inteiro = std::get_if<int64_t>(&aValor))
        return dataDoSerial(static_cast<double>(*inteiro));
    const auto& texto = std::get<std::string>(aValor);
    TDataCelula data;
    if (!lerDataBR(texto, data))
        throw ECorvane("\"" + texto + "\" não é uma data válida (dd/mm/aaaa).");
    return data;
}

double lerNumero(const TValorCelula& aValor)
{
    if (const auto* numero = std::get_if<double>(&aValor))
        return *numero;
    if (const auto* inteiro = std::get_if<int64_t>(&aValor))
        return static_cast<double>(*inteiro);
    if (const auto* data = std::get_if<TDataCelula>(&aValor))
        return serialDaData(*data);
    const auto& texto = std::get<std::string>(aValor);
    double numero = 0;
    if (numeroDoArquivo(texto)) {
        std::string ponto = texto;
        std::replace(ponto.begin(), ponto.end(), ',', '.');
        std::from_chars(ponto.data(), ponto.data() + ponto.size(), numero);
        return numero;
    }
    if (!lerNumeroBR(texto, numero))
        throw ECorvane("\"" + texto + "\" não é um número válido.");
    return numero;
}

} // namespace

std::string textoCelula(const TValorCelula& aValor)
{
    if (const auto* texto = std::get_if<std::string>(&aValor))
        return *texto;
    if (const auto* inteiro = std::get_if<int64_t>(&aValor))
        return std::to_string(*inteiro);
    if (const auto* data = std::get_if<TDataCelula>(&aValor))
        return formatarDataBR(*data);
    if (const auto* numero = std::get_if<double>(&aValor)) {
        char buffer[64];
        const auto fim = std::to_chars(buffer, buffer + sizeof buffer, *numero, std::chars_format::general, 15).ptr;
        std::string texto(buffer, fim);
        std::replace(texto.begin(), texto.end(), '.', ',');
        return texto;
    }
    return {};
}

std::string converterValorCelula(const TValorCelula& aValor, const std::string& aTipo, int aTamanho)
{
    if (std::holds_alternative<std::monostate>(aValor))
        return {};
    if (const auto* texto = std::get_if<std::string>(&aValor); texto && texto->empty())
        return {};
    const std::string tipo = maiusculas(aTipo);
    if (const auto* texto = std::get_if<std::string>(&aValor))
        if ((tipo == "DATE" && dataDoArquivo(*texto)) || (tipo == "FLOAT" && numeroDoArquivo(*texto)))
            return *texto;
    if (tipo == "DATE")
        return formatarDataDDMMAAAA(lerData(aValor));
    if (tipo == "FLOAT")
        return formatarNumeroBR(lerNumero(aValor), aTamanho > 0 ? aTamanho : 0);
    return textoCelula(aValor);
}

double numeroCelula(const TValorCelula& aValor)
{
    return lerNumero(aValor);
}

} // namespace corvane
