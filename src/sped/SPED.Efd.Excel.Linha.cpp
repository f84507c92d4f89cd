/*
 * Decides whether a run of a row's cells equals the run kept from an earlier row, and keeps such
 * runs. Cells compare by kind, then by value. A kept run copies its cells and packs their texts
 * into one owned string, so it stays valid after the row it came from is gone.
 */
#include "sped/SPED.Efd.Excel.Linha.h"

#include <cstring>

namespace corvane::efdexcel {
namespace {

bool celulasIguais(const TCelulaVista& a, const TCelulaVista& b)
{
    using TTipo = TCelulaVista::TTipo;
    if (a.Tipo != b.Tipo)
        return false;
    switch (a.Tipo) {
    case TTipo::vVazia:
        return true;
    case TTipo::vTexto:
        return a.Texto == b.Texto;
    case TTipo::vNumero:
        // Bit for bit: -0 and 0, or two NaNs, are not taken for one another.
        return std::memcmp(&a.Numero, &b.Numero, sizeof a.Numero) == 0;
    case TTipo::vData:
        return a.Data.Ano == b.Data.Ano && a.Data.Mes == b.Data.Mes && a.Data.Dia == b.Data.Dia;
    case TTipo::vInteiro:
        return a.Inteiro == b.Inteiro;
    }
    // A kind the switch does not list makes the cells differ.
    return false;
}

} // namespace

bool TCelulasGuardadas::iguais(const TLinhaVista& aLinha, std::size_t aInicio, std::size_t aQuantidade) const
{
    if (FCelulas.size() != aQuantidade)
        return false;
    for (std::size_t i = 0; i < aQuantidade; ++i)
        if (!celulasIguais(FCelulas[i], aLinha[aInicio + i]))
            return false;
    return true;
}

void TCelulasGuardadas::guardar(const TLinhaVista& aLinha, std::size_t aInicio, std::size_t aQuantidade)
{
    FCelulas.assign(aQuantidade, TCelulaVista{});
    std::size_t tamanho = 0;
    for (std::size_t i = 0; i < aQuantidade; ++i)
        tamanho += aLinha[aInicio + i].Texto.size();
    FTextos.clear();
    // Reserved to the total length first: the views set below point into FTextos, and a
    // reallocation during a later append would leave the earlier ones dangling.
    FTextos.reserve(tamanho);
    for (std::size_t i = 0; i < aQuantidade; ++i) {
        FCelulas[i] = aLinha[aInicio + i];
        const std::size_t inicio = FTextos.size();
        FTextos.append(FCelulas[i].Texto);
        FCelulas[i].Texto = std::string_view(FTextos).substr(inicio, FCelulas[i].Texto.size());
    }
}

} // namespace corvane::efdexcel
