/*
 * Looks a setting up first in the environment, as CORVANE_ followed by the name in capitals, then
 * in section [Corvane] of Corvane.ini, then falls back to the default. The INI file is parsed once
 * into a map kept for the whole run.
 */
#include "app/Comum.Ambiente.h"

#include "app/Comum.Plataforma.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <map>

namespace corvane {
namespace {

std::string aparar(const std::string& aTexto)
{
    // A text of only spaces, tabs and line breaks trims to empty.
    const auto inicio = aTexto.find_first_not_of(" \t\r\n");
    if (inicio == std::string::npos)
        return {};
    const auto fim = aTexto.find_last_not_of(" \t\r\n");
    return aTexto.substr(inicio, fim - inicio + 1);
}

// Keys of section [Corvane]; other sections are ignored.
std::map<std::string, std::string> lerIni()
{
    std::map<std::string, std::string> valores;
    // A missing or unreadable file yields no lines and leaves the map empty, so every setting
    // takes its default.
    std::ifstream arquivo(pastaPrograma() / "Corvane.ini");
    std::string linha, secao;
    bool primeira = true;
    while (std::getline(arquivo, linha)) {
        // A Windows editor may have put a byte-order mark before "[Corvane]".
        if (primeira && linha.rfind("\xEF\xBB\xBF", 0) == 0)
            linha.erase(0, 3);
        primeira = false;
        linha = aparar(linha);
        if (linha.empty() || linha[0] == ';' || linha[0] == '#')
            continue;
        if (linha.front() == '[' && linha.back() == ']') {
            secao = aparar(linha.substr(1, linha.size() - 2));
            continue;
        }
        // Lines without '=' are skipped; a repeated key keeps its last value.
        const auto igual = linha.find('=');
        if (secao == "Corvane" && igual != std::string::npos)
            valores[aparar(linha.substr(0, igual))] = aparar(linha.substr(igual + 1));
    }
    return valores;
}

} // namespace

std::string configuracaoAmbiente(const std::string& aNome, const std::string& aPadrao)
{
    std::string variavel = "CORVANE_" + aNome;
    std::transform(variavel.begin(), variavel.end(), variavel.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    // A variable that is set but empty still wins and gives an empty value.
    if (const char* valor = std::getenv(variavel.c_str()))
        return valor;
    static const std::map<std::string, std::string> ini = lerIni();
    // The INI lookup uses aNome as given, case included, while the variable name is upper-cased:
    // "ChaveCriptografia" is CORVANE_CHAVECRIPTOGRAFIA.
    const auto achado = ini.find(aNome);
    return achado == ini.end() ? aPadrao : achado->second;
}

} // namespace corvane
