#include "spreadsheet/Planilha.NomesDefinidos.h"

#include <algorithm>
#include <cctype>

namespace corvane::planilha {
namespace {

bool letra(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool digito(char c)
{
    return c >= '0' && c <= '9';
}

// Begins like an A1 reference: one to three letters, then a digit ("C100", and "C170_2" too, which
// some readers cut short at the reference).
bool pareceReferenciaA1(std::string_view aNome)
{
    size_t i = 0;
    while (i < aNome.size() && letra(aNome[i]))
        ++i;
    return i >= 1 && i <= 3 && i < aNome.size() && digito(aNome[i]);
}

// R1C1 style: R, C, RC, R12, C3, R1C1 (either part may be missing, or have no number).
bool pareceReferenciaR1C1(std::string_view aNome)
{
    size_t i = 0;
    const auto parte = [&](char aLetra) {
        if (i < aNome.size() && std::toupper(static_cast<unsigned char>(aNome[i])) == aLetra) {
            ++i;
            while (i < aNome.size() && digito(aNome[i]))
                ++i;
            return true;
        }
        return false;
    };
    const bool linha = parte('R');
    const bool coluna = parte('C');
    return (linha || coluna) && i == aNome.size();
}

bool logico(std::string_view aNome)
{
    std::string maiusculas;
    for (const char c : aNome)
        maiusculas += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return maiusculas == "TRUE" || maiusculas == "FALSE";
}

bool precisaAspas(std::string_view aNome)
{
    if (aNome.empty() || digito(aNome.front()) || aNome.front() == '.')
        return true;
    for (const char c : aNome)
        if (!letra(c) && !digito(c) && c != '_' && c != '.')
            return true;
    return pareceReferenciaA1(aNome) || pareceReferenciaR1C1(aNome) || logico(aNome);
}

void acrescentarEscapadoXml(std::string& aSaida, std::string_view aTexto)
{
    for (const char c : aTexto) {
        if (c == '&')
            aSaida += "&amp;";
        else if (c == '<')
            aSaida += "&lt;";
        else if (c == '>')
            aSaida += "&gt;";
        else
            aSaida += c;
    }
}

// The areas of a defined name's text ("S!$A$1:$B$2", "'S'!$1:$1,'S'!$A:$A") with the given sheet.
std::string comPlanilha(std::string_view aTexto, std::string_view aPlanilha)
{
    std::string saida;
    size_t i = 0;
    while (i <= aTexto.size()) {
        if (i < aTexto.size() && aTexto[i] == '\'') {
            // A quoted sheet: up to the closing apostrophe, '' being one inside.
            size_t j = i + 1;
            while (j < aTexto.size()) {
                if (aTexto[j] == '\'' && (j + 1 == aTexto.size() || aTexto[j + 1] != '\''))
                    break;
                j += aTexto[j] == '\'' ? 2 : 1;
            }
            i = std::min(j + 1, aTexto.size());
            if (i < aTexto.size() && aTexto[i] == '!')
                ++i;
        } else {
            const size_t exclamacao = aTexto.find('!', i);
            const size_t virgula = aTexto.find(',', i);
            if (exclamacao != std::string_view::npos && exclamacao < virgula)
                i = exclamacao + 1;
        }
        const size_t fim = std::min(aTexto.find(',', i), aTexto.size());
        acrescentarEscapadoXml(saida, nomeEmFormula(aPlanilha));
        saida += '!';
        saida.append(aTexto.substr(i, fim - i));
        if (fim == aTexto.size())
            break;
        saida += ',';
        i = fim + 1;
    }
    return saida;
}

} // namespace

std::string nomeEmFormula(std::string_view aNome)
{
    if (!precisaAspas(aNome))
        return std::string(aNome);
    std::string citado = "'";
    for (const char c : aNome) {
        citado += c;
        if (c == '\'')
            citado += '\'';
    }
    return citado + "'";
}

std::string corrigirNomesDefinidos(std::string_view aXml, const std::vector<std::string>& aPlanilhas)
{
    static constexpr std::string_view Abre = "<definedName ";
    static constexpr std::string_view Fecha = "</definedName>";
    static constexpr std::string_view Local = "localSheetId=\"";
    std::string saida;
    size_t copiado = 0;
    for (size_t inicio = aXml.find(Abre); inicio != std::string_view::npos; inicio = aXml.find(Abre, inicio + 1)) {
        const size_t fimEtiqueta = aXml.find('>', inicio);
        const size_t fim = fimEtiqueta == std::string_view::npos ? fimEtiqueta : aXml.find(Fecha, fimEtiqueta);
        if (fim == std::string_view::npos)
            break;
        const std::string_view etiqueta = aXml.substr(inicio, fimEtiqueta - inicio);
        const size_t local = etiqueta.find(Local);
        if (local == std::string_view::npos)
            continue;
        size_t planilha = 0;
        size_t i = local + Local.size();
        bool numero = false;
        for (; i < etiqueta.size() && digito(etiqueta[i]); ++i, numero = true)
            planilha = planilha * 10 + static_cast<size_t>(etiqueta[i] - '0');
        if (!numero || planilha >= aPlanilhas.size())
            continue;
        saida.append(aXml.substr(copiado, fimEtiqueta + 1 - copiado));
        saida += comPlanilha(aXml.substr(fimEtiqueta + 1, fim - fimEtiqueta - 1), aPlanilhas[planilha]);
        copiado = fim;
    }
    saida.append(aXml.substr(copiado));
    return saida;
}

} // namespace corvane::planilha
