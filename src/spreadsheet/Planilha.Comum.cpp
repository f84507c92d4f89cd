#include "spreadsheet/Planilha.Comum.h"

#include "app/Comum.Erros.h"

#include <cmath>

namespace corvane::planilha {
namespace {

// Days since 1 January 1970 of a proleptic Gregorian date.
int64_t diasDesde1970(int64_t aAno, int aMes, int aDia)
{
    aAno -= aMes <= 2;
    const int64_t era = (aAno >= 0 ? aAno : aAno - 399) / 400;
    const int64_t anoDaEra = aAno - era * 400;
    const int64_t diaDoAno = (153 * (aMes + (aMes > 2 ? -3 : 9)) + 2) / 5 + aDia - 1;
    const int64_t diaDaEra = anoDaEra * 365 + anoDaEra / 4 - anoDaEra / 100 + diaDoAno;
    return era * 146097 + diaDaEra - 719468;
}

TDataCelula dataDeDias(int64_t aDias)
{
    aDias += 719468;
    const int64_t era = (aDias >= 0 ? aDias : aDias - 146096) / 146097;
    const int64_t diaDaEra = aDias - era * 146097;
    const int64_t anoDaEra = (diaDaEra - diaDaEra / 1460 + diaDaEra / 36524 - diaDaEra / 146096) / 365;
    const int64_t diaDoAno = diaDaEra - (365 * anoDaEra + anoDaEra / 4 - anoDaEra / 100);
    const int64_t mp = (5 * diaDoAno + 2) / 153;
    TDataCelula data;
    data.Dia = static_cast<int>(diaDoAno - (153 * mp + 2) / 5 + 1);
    data.Mes = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    data.Ano = static_cast<int>(anoDaEra + era * 400 + (data.Mes <= 2));
    return data;
}

const int64_t Dia30Dez1899 = diasDesde1970(1899, 12, 30);
const int64_t Dia1Jan1904 = diasDesde1970(1904, 1, 1);
// Last day the spreadsheet shows: 31 December 9999.
constexpr double MaiorSerial1900 = 2958465;

bool ehLetra(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool ehDigito(char c)
{
    return c >= '0' && c <= '9';
}

// Column part ("$AB") then row part ("$12"); either may be missing.
void separarReferencia(std::string_view aTexto, std::string_view& aColuna, std::string_view& aLinha)
{
    size_t i = 0;
    if (i < aTexto.size() && aTexto[i] == '$')
        ++i;
    const size_t inicioColuna = i;
    while (i < aTexto.size() && ehLetra(aTexto[i]))
        ++i;
    aColuna = aTexto.substr(inicioColuna, i - inicioColuna);
    if (i < aTexto.size() && aTexto[i] == '$' && !aColuna.empty())
        ++i;
    aLinha = aTexto.substr(i);
}

bool lerLinha(std::string_view aTexto, int64_t& aLinha)
{
    if (aTexto.empty() || aTexto.size() > 7)
        return false;
    int64_t linha = 0;
    for (char c : aTexto) {
        if (!ehDigito(c))
            return false;
        linha = linha * 10 + (c - '0');
    }
    if (linha < 1 || linha > MaximoLinhas)
        return false;
    aLinha = linha;
    return true;
}

} // namespace

int numeroColuna(std::string_view aLetras)
{
    if (aLetras.empty() || aLetras.size() > 3)
        return 0;
    int coluna = 0;
    for (char c : aLetras) {
        if (!ehLetra(c))
            return 0;
        coluna = coluna * 26 + ((c & ~0x20) - 'A' + 1);
    }
    return coluna <= MaximoColunas ? coluna : 0;
}

bool lerReferencia(std::string_view aReferencia, int64_t& aLinha, int& aColuna)
{
    std::string_view coluna, linha;
    separarReferencia(aReferencia, coluna, linha);
    const int numero = numeroColuna(coluna);
    if (numero == 0 || !lerLinha(linha, aLinha))
        return false;
    aColuna = numero;
    return true;
}

std::string referenciaCelula(int64_t aLinha, int aColuna)
{
    std::string letras;
    for (int n = aColuna; n > 0; n = (n - 1) / 26)
        letras.insert(letras.begin(), static_cast<char>('A' + (n - 1) % 26));
    return letras + std::to_string(aLinha);
}

TFaixa lerFaixa(const std::string& aEndereco)
{
    const auto invalida = [&]() { return EInterno("Faixa de células inválida: \"" + aEndereco + "\"."); };
    std::string_view texto(aEndereco);
    const size_t doisPontos = texto.find(':');
    const std::string_view primeira = texto.substr(0, doisPontos);
    const std::string_view segunda = doisPontos == std::string_view::npos ? primeira : texto.substr(doisPontos + 1);

    std::string_view coluna1, linha1, coluna2, linha2;
    separarReferencia(primeira, coluna1, linha1);
    separarReferencia(segunda, coluna2, linha2);
    TFaixa faixa;
    if (!coluna1.empty() && !linha1.empty() && !coluna2.empty() && !linha2.empty()) {
        faixa.ColunaInicial = numeroColuna(coluna1);
        faixa.ColunaFinal = numeroColuna(coluna2);
        if (!lerLinha(linha1, faixa.LinhaInicial) || !lerLinha(linha2, faixa.LinhaFinal))
            throw invalida();
    } else if (doisPontos != std::string_view::npos && linha1.empty() && linha2.empty()) {
        faixa.ColunaInicial = numeroColuna(coluna1);
        faixa.ColunaFinal = numeroColuna(coluna2);
        faixa.LinhaInicial = 1;
        faixa.LinhaFinal = MaximoLinhas;
    } else if (doisPontos != std::string_view::npos && coluna1.empty() && coluna2.empty()) {
        if (!lerLinha(linha1, faixa.LinhaInicial) || !lerLinha(linha2, faixa.LinhaFinal))
            throw invalida();
        faixa.ColunaInicial = 1;
        faixa.ColunaFinal = MaximoColunas;
    } else {
        throw invalida();
    }
    if (faixa.ColunaInicial == 0 || faixa.ColunaFinal == 0)
        throw invalida();
    if (faixa.LinhaInicial > faixa.LinhaFinal)
        std::swap(faixa.LinhaInicial, faixa.LinhaFinal);
    if (faixa.ColunaInicial > faixa.ColunaFinal)
        std::swap(faixa.ColunaInicial, faixa.ColunaFinal);
    return faixa;
}

double serialDeData(const TDataCelula& aData)
{
    const int64_t dias = diasDesde1970(aData.Ano, aData.Mes, aData.Dia) - Dia30Dez1899;
    // Before 1 March 1900 the serials lack the phantom 29 February.
    const double segundos = aData.SegundosDoDia ? *aData.SegundosDoDia / 86400.0 : 0;
    return static_cast<double>(dias < 61 ? dias - 1 : dias) + segundos;
}

bool dataDeSerial(double aSerial, bool aSistema1904, TDataCelula& aData)
{
    if (!std::isfinite(aSerial))
        return false;
    const double dia = std::floor(aSerial);
    if (aSistema1904) {
        if (dia < 0 || dia > MaiorSerial1900 - 1462)
            return false;
        aData = dataDeDias(Dia1Jan1904 + static_cast<int64_t>(dia));
        return true;
    }
    if (dia < 1 || dia > MaiorSerial1900 || dia == 60)
        return false;
    aData = dataDeDias(Dia30Dez1899 + static_cast<int64_t>(dia < 60 ? dia + 1 : dia));
    return true;
}

bool dataHoraDeSerial(double aSerial, bool aSistema1904, TDataCelula& aData, int& aSegundosDoDia)
{
    if (!std::isfinite(aSerial) || std::fabs(aSerial) > 1e7)
        return false;
    const double segundos = std::round(aSerial * 86400);
    const double dia = std::floor(segundos / 86400);
    if (!dataDeSerial(dia, aSistema1904, aData))
        return false;
    aSegundosDoDia = static_cast<int>(segundos - dia * 86400);
    return true;
}

bool formatoEhData(std::string_view aCodigo)
{
    bool temDiaAno = false, temMes = false, temHora = false;
    // Only the first section speaks for positive numbers, which dates are.
    for (size_t i = 0; i < aCodigo.size(); ++i) {
        const char c = aCodigo[i];
        if (c == ';')
            break;
        if (c == '"') {
            const size_t fim = aCodigo.find('"', i + 1);
            if (fim == std::string_view::npos)
                break;
            i = fim;
        } else if (c == '[') {
            const size_t fim = aCodigo.find(']', i + 1);
            if (fim == std::string_view::npos)
                break;
            // Elapsed time ([h], [mm], [ss]) is a duration, not a date.
            const std::string_view dentro = aCodigo.substr(i + 1, fim - i - 1);
            if (!dentro.empty() && (dentro[0] == 'h' || dentro[0] == 'H' || dentro[0] == 's' || dentro[0] == 'S' ||
                                    dentro[0] == 'm' || dentro[0] == 'M'))
                temHora = true;
            i = fim;
        } else if (c == '\\' || c == '_' || c == '*') {
            ++i;
        } else {
            switch (c) {
            case 'd':
            case 'D':
            case 'y':
            case 'Y':
                temDiaAno = true;
                break;
            case 'm':
            case 'M':
                temMes = true;
                break;
            case 'h':
            case 'H':
            case 's':
            case 'S':
                temHora = true;
                break;
            default:
                break;
            }
        }
    }
    return temDiaAno || (temMes && !temHora);
}

bool formatoInternoEhData(int aId)
{
    // 14-17 and 22 everywhere; 27-31, 36 and 50-58 are the East Asian date forms.
    return (aId >= 14 && aId <= 17) || aId == 22 || (aId >= 27 && aId <= 31) || aId == 36 || (aId >= 50 && aId <= 58);
}

bool contarCaracteresUtf8(std::string_view aTexto, size_t& aCaracteres)
{
    size_t caracteres = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(aTexto.data());
    const auto* fim = p + aTexto.size();
    while (p < fim) {
        const unsigned char c = *p;
        int seguintes;
        uint32_t codigo;
        if (c < 0x80) {
            ++p;
            ++caracteres;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            seguintes = 1;
            codigo = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            seguintes = 2;
            codigo = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            seguintes = 3;
            codigo = c & 0x07;
        } else {
            return false;
        }
        if (fim - p <= seguintes)
            return false;
        for (int k = 1; k <= seguintes; ++k) {
            if ((p[k] & 0xC0) != 0x80)
                return false;
            codigo = (codigo << 6) | (p[k] & 0x3F);
        }
        // Overlong forms, surrogates and values beyond Unicode are not UTF-8.
        if ((seguintes == 1 && codigo < 0x80) || (seguintes == 2 && codigo < 0x800) ||
            (seguintes == 3 && codigo < 0x10000) || codigo > 0x10FFFF || (codigo >= 0xD800 && codigo <= 0xDFFF))
            return false;
        p += seguintes + 1;
        ++caracteres;
    }
    aCaracteres = caracteres;
    return true;
}

} // namespace corvane::planilha
