// Cell values → SPED fields.
#include "SPED.Efd.Excel.h"

#include "Comum.Erros.h"
#include "Comum.Regional.h"
#include "Planilha.Comum.h"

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

// The years a SPED date can have; outside them a serial number is not a date but a fault
// (NaN, infinity, 1e300, a negative day).
constexpr int PrimeiroAno = 1900;
constexpr int UltimoAno = 9999;

std::string numeroComoTexto(double aNumero)
{
    char buffer[64];
    const auto fim = std::to_chars(buffer, buffer + sizeof buffer, aNumero, std::chars_format::general, 15).ptr;
    std::string texto(buffer, fim);
    std::replace(texto.begin(), texto.end(), '.', ',');
    return texto;
}

TDataCelula dataNoIntervalo(const TDataCelula& aData)
{
    if (aData.Ano < PrimeiroAno || aData.Ano > UltimoAno)
        throw ECorvane("a data " + formatarDataBR(aData) + " está fora do intervalo de 01/01/1900 a 31/12/9999.");
    return aData;
}

TDataCelula dataDoSerial(double aSerial)
{
    TDataCelula data;
    if (!planilha::dataDeSerial(aSerial, false, data))
        throw ECorvane("o número " + numeroComoTexto(aSerial) +
                       " não é uma data entre 01/01/1900 e 31/12/9999 (número de série da planilha).");
    return data;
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
        return dataNoIntervalo(*data);
    if (const auto* numero = std::get_if<double>(&aValor))
        return dataDoSerial(*numero);
    if (const auto* inteiro = std::get_if<int64_t>(&aValor))
        return dataDoSerial(static_cast<double>(*inteiro));
    const auto& texto = std::get<std::string>(aValor);
    TDataCelula data;
    if (!lerDataBR(texto, data))
        throw ECorvane("\"" + texto + "\" não é uma data válida (dd/mm/aaaa).");
    return dataNoIntervalo(data);
}

double lerNumero(const TValorCelula& aValor)
{
    if (const auto* numero = std::get_if<double>(&aValor)) {
        if (!std::isfinite(*numero))
            throw ECorvane("a célula não contém um número finito (" + numeroComoTexto(*numero) + ").");
        return *numero;
    }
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
        // "nan" or "inf" would reach the file as if it were data.
        if (!std::isfinite(*numero))
            throw ECorvane("a célula não contém um número finito (" + numeroComoTexto(*numero) + ").");
        return numeroComoTexto(*numero);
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
