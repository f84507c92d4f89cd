/*
 * Indexes one kind's layout by record name and layout version. The constructor groups every
 * TBLOCOS form under its NOME, newest version first, and the lookups pick a version by code or by
 * date, then a record form valid in that version. uniaoColunas merges the forms of one record into
 * a single column list. The index holds pointers into the TEfdConfiguracoes passed in, so that
 * object must stay unchanged and alive while the index is used.
 */
#include "config/SPED.Config.Versoes.h"

#include <algorithm>

namespace corvane {
namespace {

std::string_view aparar(std::string_view aTexto)
{
    // Only spaces and tabs are trimmed; a CR or LF left over from reading a line stays and makes
    // the text differ.
    while (!aTexto.empty() && (aTexto.front() == ' ' || aTexto.front() == '\t'))
        aTexto.remove_prefix(1);
    while (!aTexto.empty() && (aTexto.back() == ' ' || aTexto.back() == '\t'))
        aTexto.remove_suffix(1);
    return aTexto;
}

// "ddmmyyyy" → "yyyy-mm-dd"; empty when it is not eight digits.
std::string dataIso(std::string_view aData)
{
    aData = aparar(aData);
    if (aData.size() != 8 || !std::all_of(aData.begin(), aData.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return {};
    // Reorders the date to year-month-day so that plain string comparison orders dates: "15032021"
    // gives "2021-03-15". The digits are not checked as a real calendar date.
    return std::string(aData.substr(4, 4)) + "-" + std::string(aData.substr(2, 2)) + "-" +
           std::string(aData.substr(0, 2));
}

} // namespace

TVersoesLayout::TVersoesLayout(const TEfdConfiguracoes& aConfig) : FConfig(aConfig)
{
    for (const auto& bloco : FConfig.BLOCOS)
        FFormas[bloco->NOME].push_back(bloco.get());
    // Sorting by descending indiceVersao puts the form valid in the newest version first;
    // stable_sort keeps document order among forms with the same index.
    for (auto& [nome, formas] : FFormas)
        std::stable_sort(formas.begin(), formas.end(),
                         [&](const TBLOCOS* a, const TBLOCOS* b) { return indiceVersao(*a) > indiceVersao(*b); });
}

// Position of the newest version the form is valid in; a form valid in every version is the newest.
int TVersoesLayout::indiceVersao(const TBLOCOS& aBloco) const
{
    if (aBloco.VERSOES.empty())
        return static_cast<int>(FConfig.VERSOES.size());
    // Stays -1 when the form names only codes absent from VERSOES, which sorts that form after
    // every other.
    int indice = -1;
    for (std::size_t i = 0; i < FConfig.VERSOES.size(); ++i)
        if (aBloco.validoNaVersao(FConfig.VERSOES[i].CODIGO))
            indice = static_cast<int>(i);
    return indice;
}

const TVersaoLayout* TVersoesLayout::porCodigo(std::string_view aCodigo) const
{
    aCodigo = aparar(aCodigo);
    for (const auto& versao : FConfig.VERSOES)
        if (versao.CODIGO == aCodigo)
            return &versao;
    return nullptr;
}

const TVersaoLayout* TVersoesLayout::porPeriodo(std::string_view aData) const
{
    const std::string data = dataIso(aData);
    if (data.empty())
        return nullptr;
    const TVersaoLayout* escolhida = nullptr;
    for (const auto& versao : FConfig.VERSOES) {
        // ISO text compares as dates, and an empty bound is open. Example: "2021-03-15" against a
        // version from "2020-01-01" to "2021-12-31" and another from "2021-01-01" with no end;
        // both hold the date, and the second wins because it began later.
        if ((!versao.DTINI.empty() && data < versao.DTINI) || (!versao.DTFIN.empty() && data > versao.DTFIN))
            continue;
        // When two versions share a DTINI, the later entry in VERSOES wins because of >=.
        if (!escolhida || versao.DTINI >= escolhida->DTINI)
            escolhida = &versao;
    }
    return escolhida;
}

const TVersaoLayout* TVersoesLayout::maisRecente() const
{
    return FConfig.VERSOES.empty() ? nullptr : &FConfig.VERSOES.back();
}

const TBLOCOS* TVersoesLayout::registro(std::string_view aNome, const std::string& aCodigo) const
{
    for (const TBLOCOS* forma : formas(aNome))
        if (semVersoes() || forma->validoNaVersao(aCodigo))
            return forma;
    return nullptr;
}

const std::vector<const TBLOCOS*>& TVersoesLayout::formas(std::string_view aNome) const
{
    // A static empty vector lets an unknown name return a reference that stays valid after the
    // call.
    static const std::vector<const TBLOCOS*> nenhuma;
    const auto achado = FFormas.find(std::string(aNome));
    return achado == FFormas.end() ? nenhuma : achado->second;
}

std::unique_ptr<TBLOCOS> uniaoColunas(const std::vector<const TBLOCOS*>& aFormas)
{
    // aFormas must not be empty, since front() is read first; the union's VERSOES are cleared
    // because it belongs to no single version.
    auto uniao = aFormas.front()->Clone();
    uniao->VERSOES.clear();
    for (std::size_t f = 1; f < aFormas.size(); ++f) {
        std::size_t posicao = 0;
        for (const auto& coluna : aFormas[f]->COLUNAS) {
            const auto achada = std::find_if(uniao->COLUNAS.begin(), uniao->COLUNAS.end(),
                                             [&](const auto& c) { return c->chave() == coluna->chave(); });
            if (achada != uniao->COLUNAS.end()) {
                // A column already present moves the insertion point to just after it, so a column
                // found only in an older form lands after the column that precedes it in that
                // form.
                posicao = static_cast<std::size_t>(achada - uniao->COLUNAS.begin()) + 1;
                continue;
            }
            // Example: newest form A,C and older form A,B,C. A is found (posicao 1), B is inserted
            // at 1, and C is found, giving A,B,C.
            uniao->COLUNAS.insert(uniao->COLUNAS.begin() + static_cast<std::ptrdiff_t>(posicao), coluna->Clone());
            ++posicao;
        }
    }
    // Numbers are rewritten as 1..n after merging, because inserted columns keep their own form's
    // Numero.
    for (std::size_t i = 0; i < uniao->COLUNAS.size(); ++i)
        uniao->COLUNAS[i]->Numero = static_cast<int>(i) + 1;
    return uniao;
}

} // namespace corvane
