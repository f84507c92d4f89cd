/*
 * Fills the SPED layout model from a JSON document leniently. Each lerJson looks up its keys with
 * chaveExata or chaveSemCaixa, and the overloaded ler copies a value into a field only when it has
 * the expected JSON type, so an absent or mistyped key leaves the field's default and never
 * raises. lerLista builds one child per object element of an array and calls that child's lerJson,
 * which is how TMainConfig reaches TEfdConfiguracoes, TBLOCOS and TCOLUNAS in turn. The Clone
 * methods copy the whole tree, so a copy shares no TCOLUNAS or TBLOCOS with its source.
 */
#include "config/SPED.Config.Model.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <limits>

namespace corvane {
namespace {

// Document order matters for keys that differ only in letter case.
using json = nlohmann::ordered_json;

// Compares byte by byte after std::tolower, so only letters the current C locale folds are
// matched; a length difference ends the test before any byte is read.
bool mesmoTextoSemCaixa(const std::string& a, const std::string& b)
{
    // The lambda takes unsigned char so that bytes above 127 reach std::tolower as non-negative
    // values, which it requires.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

// Value of the key that matches aChave exactly, or null.
const json* chaveExata(const json& aObjeto, const char* aChave)
{
    const auto achado = aObjeto.find(aChave);
    return achado == aObjeto.end() ? nullptr : &achado.value();
}

// Value of the last key that matches aChave without regard to letter case, or null: a later key
// overwrites an earlier one, as a sequential reader would.
const json* chaveSemCaixa(const json& aObjeto, const char* aChave)
{
    // When no key matches, the loop leaves null, which every ler overload treats as an absent key.
    const json* valor = nullptr;
    for (auto item = aObjeto.begin(); item != aObjeto.end(); ++item)
        if (mesmoTextoSemCaixa(item.key(), aChave))
            valor = &item.value();
    return valor;
}

// A value of the wrong JSON type (null, a text where a number is expected, ...) leaves the field
// at its default, like an absent key.
void ler(const json* aValor, std::string& aCampo)
{
    if (aValor && aValor->is_string())
        aCampo = aValor->get<std::string>();
}

void ler(const json* aValor, bool& aCampo)
{
    if (aValor && aValor->is_boolean())
        aCampo = aValor->get<bool>();
}

void ler(const json* aValor, int& aCampo)
{
    // is_number_integer is true for signed and unsigned JSON integers but false for 3.0, so a
    // float written for an integer field keeps the default.
    if (!aValor || !aValor->is_number_integer())
        return;
    // A value beyond 32 bits would wrap into another number: it keeps the default instead.
    if (aValor->is_number_unsigned()) {
        // Unsigned values are read as 64 bits first: for 4294967296 the test against 2147483647
        // fails and the field keeps its value.
        const auto valor = aValor->get<std::uint64_t>();
        if (valor <= static_cast<std::uint64_t>(std::numeric_limits<int>::max()))
            aCampo = static_cast<int>(valor);
        return;
    }
    // Negative numbers arrive here as signed: -5 passes both bounds and is stored, while
    // -3000000000 is below the int minimum and is dropped.
    const auto valor = aValor->get<std::int64_t>();
    if (valor >= std::numeric_limits<int>::min() && valor <= std::numeric_limits<int>::max())
        aCampo = static_cast<int>(valor);
}

void ler(const json* aValor, double& aCampo)
{
    // is_number also accepts integers, so 12 in the document gives 12.0.
    if (aValor && aValor->is_number())
        aCampo = aValor->get<double>();
}

void ler(const json* aValor, std::vector<std::string>& aCampo)
{
    if (!aValor || !aValor->is_array())
        return;
    // Strings are appended to whatever the vector already holds, and non-string elements are
    // skipped; ["a", 1, "b"] adds "a" and "b".
    for (const auto& elemento : *aValor)
        if (elemento.is_string())
            aCampo.push_back(elemento.get<std::string>());
}

template <typename T>
void lerLista(const json* aValor, std::vector<std::unique_ptr<T>>& aLista)
{
    if (!aValor || !aValor->is_array())
        return;
    for (const auto& elemento : *aValor) {
        // Elements that are not objects (numbers, nulls, nested arrays) are skipped, so the list
        // may end up shorter than the array.
        if (!elemento.is_object())
            continue;
        // Each element gets a fresh T filled by its own lerJson, so T must be
        // default-constructible.
        auto item = std::make_unique<T>();
        item->lerJson(elemento);
        aLista.push_back(std::move(item));
    }
}

// Each column is copied through TCOLUNAS::Clone, so the copy owns new objects and outlives its
// source.
TListaColunas clonarColunas(const TListaColunas& aColunas)
{
    TListaColunas copia;
    copia.reserve(aColunas.size());
    for (const auto& coluna : aColunas)
        copia.push_back(coluna->Clone());
    return copia;
}

} // namespace

// The upper-case keys must match exactly, while Numero, Tamanho, Tipo and Total match in any
// letter case; "numero" fills Numero, but "nome_coluna" leaves NomeColuna empty.
void TCOLUNAS::lerJson(const json& aObjeto)
{
    ler(chaveExata(aObjeto, "NOME_COLUNA"), NomeColuna);
    ler(chaveSemCaixa(aObjeto, "Numero"), Numero);
    ler(chaveSemCaixa(aObjeto, "Tamanho"), Tamanho);
    ler(chaveSemCaixa(aObjeto, "Tipo"), Tipo);
    ler(chaveExata(aObjeto, "TOTALIZA_NO_FILHO"), TotalizaNoFilho);
    ler(chaveExata(aObjeto, "TOTALIZA_PAI"), TotalizaPai);
    ler(chaveExata(aObjeto, "NOME_COLUNA_TOTALIZA"), NomeColunaTotaliza);
    ler(chaveSemCaixa(aObjeto, "Total"), Total);
    ler(chaveExata(aObjeto, "OPCIONAL"), Opcional);
    ler(chaveExata(aObjeto, "NOME_ATUAL"), NomeAtual);
    ler(chaveExata(aObjeto, "TAMANHO_MAXIMO"), TamanhoMaximo);
}

// NOME and NIVEL are the only keys here matched without regard to case; COLUNAS elements become
// TCOLUNAS in document order.
void TBLOCOS::lerJson(const json& aObjeto)
{
    ler(chaveExata(aObjeto, "BLOCO_ABERTURA"), BLOCOABERTURA);
    ler(chaveExata(aObjeto, "BLOCO_ABERTURA_CHAVE"), BLOCOABERTURACHAVE);
    ler(chaveExata(aObjeto, "BLOCO_FECHAMENTO"), BLOCOFECHAMENTO);
    ler(chaveExata(aObjeto, "BLOCO_FECHAMENTO_CHAVE"), BlocoFechamentoChave);
    ler(chaveExata(aObjeto, "BLOCO_COM_ATUALIZACAO"), BlocoComAtualizacao);
    ler(chaveExata(aObjeto, "VALIDA_SOMENTE_COM_FILHO"), ValidaSomenteComFilho);
    lerLista(chaveExata(aObjeto, "COLUNAS"), COLUNAS);
    ler(chaveSemCaixa(aObjeto, "NOME"), NOME);
    ler(chaveExata(aObjeto, "BLOCO_PAI"), BLOCOPAI);
    ler(chaveSemCaixa(aObjeto, "NIVEL"), NIVEL);
    ler(chaveExata(aObjeto, "IND_FIM_RTF"), INDFIMRTF);
    ler(chaveExata(aObjeto, "VERSOES"), VERSOES);
    ler(chaveExata(aObjeto, "OCORRENCIA_MAXIMA"), OcorrenciaMaxima);
}

bool TBLOCOS::validoNaVersao(const std::string& aCodigo) const
{
    // With an empty list any code is accepted; otherwise the code must equal one entry exactly,
    // with no trimming or case folding.
    return VERSOES.empty() || std::find(VERSOES.begin(), VERSOES.end(), aCodigo) != VERSOES.end();
}

std::unique_ptr<TBLOCOS> TBLOCOS::Clone() const
{
    // Every field is copied by hand, so a field added to TBLOCOS must be added here too, or copies
    // will hold its default.
    auto copia = std::make_unique<TBLOCOS>();
    copia->BLOCOABERTURA = BLOCOABERTURA;
    copia->BLOCOABERTURACHAVE = BLOCOABERTURACHAVE;
    copia->BLOCOFECHAMENTO = BLOCOFECHAMENTO;
    copia->BlocoFechamentoChave = BlocoFechamentoChave;
    copia->BlocoComAtualizacao = BlocoComAtualizacao;
    copia->ValidaSomenteComFilho = ValidaSomenteComFilho;
    copia->COLUNAS = clonarColunas(COLUNAS);
    copia->NOME = NOME;
    copia->BLOCOPAI = BLOCOPAI;
    copia->NIVEL = NIVEL;
    copia->INDFIMRTF = INDFIMRTF;
    copia->VERSOES = VERSOES;
    copia->OcorrenciaMaxima = OcorrenciaMaxima;
    return copia;
}

void TEfdConfiguracoes::lerJson(const json& aObjeto)
{
    lerLista(chaveExata(aObjeto, "BLOCOS"), BLOCOS);
    lerLista(chaveExata(aObjeto, "IDS"), IDS);
    ler(chaveSemCaixa(aObjeto, "NOME"), NOME);
    ler(chaveExata(aObjeto, "VERSAO_REGISTRO"), VERSAOREGISTRO);
    ler(chaveExata(aObjeto, "VERSAO_CAMPO"), VERSAOCAMPO);
    // Versions are read inline rather than through lerLista because TVersaoLayout is a plain
    // struct without lerJson.
    if (const json* versoes = chaveExata(aObjeto, "VERSOES"); versoes && versoes->is_array())
        for (const auto& elemento : *versoes) {
            if (!elemento.is_object())
                continue;
            TVersaoLayout versao;
            ler(chaveExata(elemento, "CODIGO"), versao.CODIGO);
            ler(chaveExata(elemento, "DT_INI"), versao.DTINI);
            ler(chaveExata(elemento, "DT_FIN"), versao.DTFIN);
            // A version with no CODIGO, or whose CODIGO is not a string, is not kept, so VERSOES
            // holds only coded versions, in document order.
            if (!versao.CODIGO.empty())
                VERSOES.push_back(std::move(versao));
        }
}

std::unique_ptr<TEfdConfiguracoes> TEfdConfiguracoes::Clone() const
{
    // As in TBLOCOS::Clone, fields are copied one by one and both BLOCOS and IDS are deep-copied,
    // so the copy is independent of the loader's tree.
    auto copia = std::make_unique<TEfdConfiguracoes>();
    copia->NOME = NOME;
    copia->BLOCOS.reserve(BLOCOS.size());
    for (const auto& bloco : BLOCOS)
        copia->BLOCOS.push_back(bloco->Clone());
    copia->IDS = clonarColunas(IDS);
    copia->VERSOES = VERSOES;
    copia->VERSAOREGISTRO = VERSAOREGISTRO;
    copia->VERSAOCAMPO = VERSAOCAMPO;
    return copia;
}

void TMainConfig::lerJson(const json& aObjeto)
{
    // Only the EfdConfiguracoes array is read; each object element becomes one kind's layout,
    // picked later by its NOME.
    lerLista(chaveExata(aObjeto, "EfdConfiguracoes"), EfdConfiguracoes);
}

} // namespace corvane
