/*
 * Turns a fixture into editable lines, builds edits of them as closures to apply later, and runs
 * the validator over one file with the layouts from the project. lerFixtureValidacao splits the
 * fixture on CR LF, the TMutacao factories change lines by 1-based position, bytes() writes the
 * result back, and validar hands a path to validarArquivos with a TColetor gathering the findings.
 * resumidos() sorts what the tests compare, so the order of findings does not matter.
 */
#include "ApoioValidacao.h"

#include "PastaTemporaria.h"
#include "config/SPED.Config.h"

#include <algorithm>

namespace corvane::teste {

std::string TTextoSped::bytes() const
{
    // Lines {"|0000|"} with an empty Fim and Bom false give "|0000|\r\n"; Fim follows the last
    // terminator as it stands.
    std::string texto = Bom ? "\xEF\xBB\xBF" : "";
    for (const auto& linha : Linhas)
        texto += linha + "\r\n";
    return texto + Fim;
}

TTextoSped lerFixtureValidacao(const std::string& aNome)
{
    const std::string bytes = lerBytes(std::filesystem::path(CORVANE_TEST_DATA) / "validacao" / "fixtures" / aNome);
    TTextoSped texto;
    std::size_t inicio = 0;
    // Bytes after the last CR LF are dropped and Fim stays empty, so a fixture must end with CR LF
    // to keep its last line.
    for (std::size_t fim; (fim = bytes.find("\r\n", inicio)) != std::string::npos; inicio = fim + 2)
        texto.Linhas.push_back(bytes.substr(inicio, fim - inicio));
    return texto;
}

TMutacao trocarCampo(int aLinha, int aCampo, std::string aValor)
{
    return [=](TTextoSped& aTexto) {
        std::string& linha = aTexto.Linhas.at(static_cast<std::size_t>(aLinha - 1));
        std::size_t inicio = 0;
        // For "|C990|5|" with aCampo 2 the loop stops at index 6, and the replace swaps the one
        // byte before the next bar, giving "|C990|6|".
        for (int i = 0; i < aCampo; ++i)
            inicio = linha.find('|', inicio) + 1;
        linha.replace(inicio, linha.find('|', inicio) - inicio, aValor);
    };
}

TMutacao trocarLinha(int aLinha, std::string aTexto)
{
    return [=](TTextoSped& aSped) { aSped.Linhas.at(static_cast<std::size_t>(aLinha - 1)) = aTexto; };
}

TMutacao inserirLinha(int aAntesDe, std::string aTexto)
{
    return [=](TTextoSped& aSped) { aSped.Linhas.insert(aSped.Linhas.begin() + (aAntesDe - 1), aTexto); };
}

TMutacao removerLinhas(int aPrimeira, int aUltima)
{
    return [=](TTextoSped& aSped) {
        // Removes aPrimeira through aUltima inclusive; these iterator offsets are not
        // range-checked as at() is, so both must lie within the lines.
        aSped.Linhas.erase(aSped.Linhas.begin() + (aPrimeira - 1), aSped.Linhas.begin() + aUltima);
    };
}

TMutacao permutarLinhas(int aA, int aB)
{
    return [=](TTextoSped& aSped) {
        std::swap(aSped.Linhas.at(static_cast<std::size_t>(aA - 1)), aSped.Linhas.at(static_cast<std::size_t>(aB - 1)));
    };
}

TMutacao girarLinhas(int aPrimeira, int aMeio, int aUltima)
{
    return [=](TTextoSped& aSped) {
        auto inicio = aSped.Linhas.begin();
        std::rotate(inicio + (aPrimeira - 1), inicio + (aMeio - 1), inicio + aUltima);
    };
}

TMutacao acrescentarAoFim(std::string aBytes)
{
    return [=](TTextoSped& aSped) { aSped.Fim += aBytes; };
}

TMutacao comMarcaUtf8()
{
    return [](TTextoSped& aSped) { aSped.Bom = true; };
}

std::vector<TAchadoResumido> TColetor::resumidos() const
{
    std::vector<TAchadoResumido> resumo;
    for (const auto& achado : Achados)
        resumo.emplace_back(achado.Linha, std::string(validacao::nomeRegra(achado.Regra)), achado.Campo);
    std::sort(resumo.begin(), resumo.end());
    return resumo;
}

validacao::TOpcoesValidacao opcoesComLayoutsDoProjeto()
{
    // Read once, on the first call; the lambda uses this static without capturing it, and each
    // layout load parses the text again.
    static const std::string layouts = lerArquivoTexto(CORVANE_SOURCE_DIR "/layouts/sped-layouts.json");
    validacao::TOpcoesValidacao opcoes;
    opcoes.CarregarLayout = [](TTipoConfig aTipo) { return TSpedConfig::NewDeTexto(aTipo, layouts); };
    return opcoes;
}

TColetor validar(const std::filesystem::path& aArquivo, validacao::TResultadoValidacao* aResultado)
{
    TColetor coletor;
    const auto resultado = validacao::validarArquivos({aArquivo.string()}, opcoesComLayoutsDoProjeto(), coletor);
    if (aResultado)
        *aResultado = resultado;
    return coletor;
}

} // namespace corvane::teste
