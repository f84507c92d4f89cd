// Cell values → SPED fields.
#include "sped/SPED.Efd.Excel.h"

#include "app/Comum.Codificacao.h"
#include "app/Comum.Erros.h"
#include "app/Comum.Regional.h"
#include "spreadsheet/Planilha.Comum.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string_view>

namespace corvane {
namespace {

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
        throw EDadosEntrada("a data " + formatarDataBR(aData) + " está fora do intervalo de 01/01/1900 a 31/12/9999.");
    return aData;
}

TDataCelula dataDoSerial(double aSerial)
{
    TDataCelula data;
    if (!planilha::dataDeSerial(aSerial, false, data))
        throw EDadosEntrada("o número " + numeroComoTexto(aSerial) +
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

// An amount as SPED text writes it: digits with an optional decimal part, after a comma or, as some
// systems export, a dot ("50000.00").
bool numeroDoArquivo(std::string_view aTexto)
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

// A date as SPED text writes it: eight digits. Kept as text by the import when it is no valid date
// (31022024, 00000000, a year before 1900), and written back as it is.
bool dataDoArquivo(std::string_view aTexto)
{
    return aTexto.size() == 8 && std::all_of(aTexto.begin(), aTexto.end(), [](char c) { return c >= '0' && c <= '9'; });
}

TDataCelula lerData(const TCelulaVista& aValor)
{
    using TTipo = TCelulaVista::TTipo;
    switch (aValor.Tipo) {
    case TTipo::vData:
        return dataNoIntervalo(aValor.Data);
    case TTipo::vNumero:
        return dataDoSerial(aValor.Numero);
    case TTipo::vInteiro:
        return dataDoSerial(static_cast<double>(aValor.Inteiro));
    default:
        break;
    }
    const std::string texto(aValor.Texto);
    TDataCelula data;
    if (!lerDataBR(texto, data))
        throw EDadosEntrada("\"" + texto + "\" não é uma data válida (dd/mm/aaaa).");
    return dataNoIntervalo(data);
}

double lerNumero(const TCelulaVista& aValor)
{
    using TTipo = TCelulaVista::TTipo;
    switch (aValor.Tipo) {
    case TTipo::vNumero:
        if (!std::isfinite(aValor.Numero))
            throw EDadosEntrada("a célula não contém um número finito (" + numeroComoTexto(aValor.Numero) + ").");
        return aValor.Numero;
    case TTipo::vInteiro:
        return static_cast<double>(aValor.Inteiro);
    case TTipo::vData:
        return serialDaData(aValor.Data);
    default:
        break;
    }
    std::string texto(aValor.Texto);
    double numero = 0;
    if (numeroDoArquivo(texto)) {
        std::replace(texto.begin(), texto.end(), ',', '.');
        std::from_chars(texto.data(), texto.data() + texto.size(), numero);
        return numero;
    }
    if (!lerNumeroBR(texto, numero))
        throw EDadosEntrada("\"" + texto + "\" não é um número válido.");
    return numero;
}

// formatarNumeroBR without thousands, straight into the line.
void anexarNumero(double aNumero, int aDecimais, std::string& aSaida)
{
    char buffer[512];
    const auto fim = std::to_chars(buffer, buffer + sizeof buffer, aNumero, std::chars_format::fixed, aDecimais).ptr;
    const char* inicio = buffer;
    // "-0,00" reads oddly in a bookkeeping file.
    if (*inicio == '-' && std::none_of(buffer, fim, [](char c) { return c >= '1' && c <= '9'; }))
        ++inicio;
    const std::size_t tamanho = aSaida.size();
    aSaida.append(inicio, static_cast<std::size_t>(fim - inicio));
    std::replace(aSaida.begin() + static_cast<std::ptrdiff_t>(tamanho), aSaida.end(), '.', ',');
}

} // namespace

std::string textoCelula(const TCelulaVista& aValor)
{
    using TTipo = TCelulaVista::TTipo;
    switch (aValor.Tipo) {
    case TTipo::vTexto:
        return std::string(aValor.Texto);
    case TTipo::vInteiro:
        return std::to_string(aValor.Inteiro);
    case TTipo::vData:
        return formatarDataBR(aValor.Data);
    case TTipo::vNumero:
        // "nan" or "inf" would reach the file as if it were data.
        if (!std::isfinite(aValor.Numero))
            throw EDadosEntrada("a célula não contém um número finito (" + numeroComoTexto(aValor.Numero) + ").");
        return numeroComoTexto(aValor.Numero);
    case TTipo::vVazia:
        break;
    }
    return {};
}

bool anexarCampoCelula(const TCelulaVista& aValor, TTipoCampo aTipo, int aTamanho, std::string& aSaida)
{
    if (aValor.Tipo != TCelulaVista::TTipo::vTexto || aTipo == TTipoCampo::tTexto || aValor.Texto.empty()) {
        anexarValorCelula(aValor, aTipo, aTamanho, aSaida);
        return true;
    }
    const std::size_t tamanho = aSaida.size();
    try {
        anexarValorCelula(aValor, aTipo, aTamanho, aSaida);
    } catch (const ECorvane&) {
        aSaida.resize(tamanho);
        aSaida.append(aValor.Texto);
        return false;
    }
    // Written as it stands: a kept text unless the import reads it as a value (31022024, 00000000
    // and 50000.00 pass unchanged, but the import kept and reported them as texts).
    const std::string_view escrito = std::string_view(aSaida).substr(tamanho);
    if (escrito != aValor.Texto)
        return true;
    TDataCelula data;
    double numero = 0;
    return aTipo == TTipoCampo::tData ? lerDataDDMMAAAA(escrito, data) && data.Ano >= PrimeiroAno
                                      : lerNumeroBR(escrito, numero);
}

void anexarValorCelula(const TCelulaVista& aValor, TTipoCampo aTipo, int aTamanho, std::string& aSaida)
{
    using TTipo = TCelulaVista::TTipo;
    if (aValor.Tipo == TTipo::vVazia || (aValor.Tipo == TTipo::vTexto && aValor.Texto.empty()))
        return;
    if (aValor.Tipo == TTipo::vTexto &&
        (aTipo == TTipoCampo::tTexto || (aTipo == TTipoCampo::tData && dataDoArquivo(aValor.Texto)) ||
         (aTipo == TTipoCampo::tNumero && numeroDoArquivo(aValor.Texto)))) {
        aSaida.append(aValor.Texto);
        return;
    }
    switch (aTipo) {
    case TTipoCampo::tData:
        aSaida += formatarDataDDMMAAAA(lerData(aValor));
        return;
    case TTipoCampo::tNumero:
        anexarNumero(lerNumero(aValor), aTamanho > 0 ? aTamanho : 0, aSaida);
        return;
    case TTipoCampo::tTexto:
        aSaida += textoCelula(aValor);
        return;
    }
}

std::string textoCelula(const TValorCelula& aValor)
{
    return textoCelula(vistaDoValor(aValor));
}

std::string converterValorCelula(const TValorCelula& aValor, const std::string& aTipo, int aTamanho)
{
    std::string campo;
    anexarValorCelula(vistaDoValor(aValor), tipoCampo(aTipo), aTamanho, campo);
    return campo;
}

double numeroCelula(const TCelulaVista& aValor)
{
    return lerNumero(aValor);
}

double numeroCelula(const TValorCelula& aValor)
{
    return lerNumero(vistaDoValor(aValor));
}

// The field delimiter or a line break inside a value would shift the fields after it or start a
// record of its own (a "|9999|" line); other control characters (an _x0000_ escape, a NUL) are
// not text a SPED file can hold.
void verificarCaracteres(std::string_view aCampo, char aDelimitador)
{
    for (const char c : aCampo) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == aDelimitador)
            throw EDadosEntrada(std::string("o caractere \"") + aDelimitador +
                                "\" separa os campos do arquivo SPED e não pode fazer parte de um valor.");
        if (byte < 0x20 || byte == 0x7F) {
            char unicode[16];
            std::snprintf(unicode, sizeof unicode, "U+%04X", byte);
            const std::string nome = c == '\n'   ? " (quebra de linha)"
                                     : c == '\r' ? " (retorno de carro)"
                                     : c == '\t' ? " (tabulação)"
                                                 : "";
            throw EDadosEntrada(std::string("o caractere de controle ") + unicode + nome +
                                " não pode ser gravado num campo do arquivo SPED.");
        }
    }
}

// The SPED file is Windows-1252: a character outside it must stop the run here, where the sheet,
// row and column are still known, rather than turn into '?' in the file.
void verificarCodificacao(std::string_view aCampo)
{
    if (std::all_of(aCampo.begin(), aCampo.end(), [](unsigned char c) { return c < 0x80; }))
        return;
    std::string saida;
    std::size_t posicao = 0;
    if (utf8ParaWindows1252(std::string(aCampo), saida, posicao))
        return;
    // The code point as well: the character itself may not show (U+FFFD left by a bad conversion).
    const auto primeiro = static_cast<unsigned char>(aCampo[posicao]);
    const int continuacoes = primeiro >= 0xF0 ? 3 : primeiro >= 0xE0 ? 2 : 1;
    uint32_t codigo = primeiro & (0x3F >> continuacoes);
    std::size_t fim = posicao + 1;
    for (; fim < aCampo.size() && fim <= posicao + static_cast<std::size_t>(continuacoes) &&
           (static_cast<unsigned char>(aCampo[fim]) & 0xC0) == 0x80;
         ++fim)
        codigo = (codigo << 6) | (static_cast<unsigned char>(aCampo[fim]) & 0x3F);
    char unicode[16];
    std::snprintf(unicode, sizeof unicode, "U+%04X", codigo);
    throw EDadosEntrada("o caractere \"" + std::string(aCampo.substr(posicao, fim - posicao)) + "\" (" + unicode +
                        ") não existe na codificação Windows-1252 dos arquivos SPED.");
}

} // namespace corvane
