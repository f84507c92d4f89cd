/*
 * Checks the counts a SPED file declares about itself while its records stream in. registro
 * tallies each record under its type and its physical lines under its block letter, compares every
 * X990 line with its block's tally, and keeps each 9900 declaration. When the closing record
 * arrives, or at fim if it never does, conferir9900 checks the kept declarations once against the
 * type tallies. It also reports counted types that no 9900 line declares.
 */
#include "validacao/Validacao.Contagem.h"

#include <algorithm>
#include <charconv>

namespace corvane::validacao {
namespace {

// True only when the whole text is an integer: empty text, trailing characters such as "12a" and
// values outside int64 range all fail, so a blank count is reported too.
bool lerInteiro(std::string_view aTexto, int64_t& aValor)
{
    if (aTexto.empty())
        return false;
    const auto [fim, erro] = std::from_chars(aTexto.data(), aTexto.data() + aTexto.size(), aValor);
    return erro == std::errc() && fim == aTexto.data() + aTexto.size();
}

// The layout's name for column aColuna, or empty when the record has no layout or the column lies
// past it.
std::string nomeColuna(const TRegistroLido& aRegistro, std::size_t aColuna)
{
    return aRegistro.Layout && aColuna < aRegistro.Layout->COLUNAS.size()
               ? aRegistro.Layout->COLUNAS[aColuna]->NomeColuna
               : std::string();
}

} // namespace

void TRegrasContagem::registro(const TRegistroLido& aRegistro, TContextoArquivo& aContexto)
{
    const std::string tipo(aRegistro.Tipo);
    // Tallies are taken before the checks below, so an X990 or closing record counts itself.
    FPorTipo[tipo] += 1;
    // The block letter is the type's first character; physical lines are added, so a multi-line
    // text counts for every line it takes.
    FPorBloco[tipo.front()] += aRegistro.Fisicas;
    const bool fechamentoArquivo = aRegistro.Layout && aRegistro.Layout->BLOCOFECHAMENTO;
    if (tipo == "9900") {
        const std::string_view registro = aRegistro.valor(std::size_t{1});
        // Only a type's first 9900 line is indexed. Later ones are still stored, but conferir9900
        // skips them because the index points to the first.
        if (FIndiceDeclarado.count(std::string(registro)))
            aContexto.achado(aRegistro.Linha, tipo, nomeColuna(aRegistro, 1), registro, TRegra::Ocorrencia,
                             TSeveridade::Erro,
                             "o registro " + std::string(registro) + " já tem sua linha 9900; cada tipo tem uma só");
        else
            FIndiceDeclarado.emplace(std::string(registro), FDeclarados.size());
        FDeclarados.push_back({std::string(registro), std::string(aRegistro.valor(std::size_t{2})), aRegistro.Linha,
                               nomeColuna(aRegistro, 2)});
        // Remembered as the place to report types that have no 9900 line.
        FLinhaTotais = aRegistro.Linha;
    } else if (tipo.size() == 4 && tipo.substr(1) == "990") {
        // The EFDs' and the ECD's 9990 count the 9999 line that follows it; the ECF's does not.
        const int64_t certo = FPorBloco[tipo.front()] + (tipo == "9990" && !aContexto.ecf() ? 1 : 0);
        comparar(aRegistro, 1, certo,
                 "o bloco " + std::string(1, tipo.front()) + " tem " + std::to_string(certo) + " linhas", aContexto);
        if (tipo == "9990")
            FLinhaTotais = aRegistro.Linha;
    } else if (fechamentoArquivo) {
        // The closing record's own line number is the file's line count, because it is the last
        // line.
        comparar(aRegistro, 1, aRegistro.Linha, "o arquivo tem " + std::to_string(aRegistro.Linha) + " linhas",
                 aContexto);
        conferir9900(aRegistro.Linha, aContexto);
    }
}

void TRegrasContagem::comparar(const TRegistroLido& aRegistro, std::size_t aColuna, int64_t aCerto,
                               const std::string& aDoQue, TContextoArquivo& aContexto)
{
    const std::string_view valor = aRegistro.valor(aColuna);
    int64_t declarado = 0;
    if (lerInteiro(valor, declarado) && declarado == aCerto)
        return;
    aContexto.achado(aRegistro.Linha, aRegistro.Tipo, nomeColuna(aRegistro, aColuna), valor, TRegra::Contagem,
                     TSeveridade::Erro, "o valor certo é " + std::to_string(aCerto) + ": " + aDoQue);
}

// Once the file's records are all counted: each 9900 line against its type's count, then the types
// that have no 9900 line.
void TRegrasContagem::conferir9900(int64_t aLinha, TContextoArquivo& aContexto)
{
    // Runs once, whether it is reached from the closing record or from fim.
    if (FConferido)
        return;
    FConferido = true;
    for (std::size_t i = 0; i < FDeclarados.size(); ++i) {
        const TDeclarado& declarado = FDeclarados[i];
        // Skips repeated declarations of a type, which were already reported as OCORRENCIA.
        if (FIndiceDeclarado.at(declarado.Tipo) != i)
            continue;
        const auto contado = FPorTipo.find(declarado.Tipo);
        // A type that is declared but never read counts 0.
        const int64_t certo = contado == FPorTipo.end() ? 0 : contado->second;
        int64_t valor = 0;
        if (lerInteiro(declarado.Quantidade, valor) && valor == certo)
            continue;
        aContexto.achado(declarado.Linha, "9900", declarado.Campo, declarado.Quantidade, TRegra::Contagem,
                         TSeveridade::Erro,
                         "o valor certo é " + std::to_string(certo) + ": o arquivo tem " + std::to_string(certo) +
                             " registros " + declarado.Tipo);
    }
    std::vector<std::string> faltantes;
    for (const auto& [tipo, quantidade] : FPorTipo)
        if (!FIndiceDeclarado.count(tipo))
            faltantes.push_back(tipo);
    // Missing types are listed in layout order, with types the layout lacks (order -1) first and
    // ties broken by name, because iterating an unordered_map gives no stable order.
    std::sort(faltantes.begin(), faltantes.end(), [&aContexto](const std::string& a, const std::string& b) {
        return std::pair(aContexto.ordem(a), a) < std::pair(aContexto.ordem(b), b);
    });
    for (const auto& tipo : faltantes)
        aContexto.achado(FLinhaTotais > 0 ? FLinhaTotais : aLinha, "9900", "REG_BLC", tipo, TRegra::Contagem,
                         TSeveridade::Erro,
                         "falta a linha 9900 do registro " + tipo + ", que ocorre " +
                             std::to_string(FPorTipo.at(tipo)) + (FPorTipo.at(tipo) == 1 ? " vez" : " vezes"));
}

// With no 9900 line read, nothing is checked, not even missing types.
void TRegrasContagem::fim(int64_t aLinha, TContextoArquivo& aContexto)
{
    // A file without its closing record: its 9900 lines are still checked against what was read.
    if (!FDeclarados.empty())
        conferir9900(aLinha, aContexto);
}

} // namespace corvane::validacao
