/*
 * Checks each parent total against the sum of its children's fields, using a stack of open
 * parents. For each record it first closes the open parents of its level or deeper, comparing each
 * one's stored fields with what its children added. It then adds its own parcel fields to the
 * parent on top, when that is its layout parent. Finally it opens itself when its layout has total
 * columns. colunas caches, per layout, which columns are totals and which are parcels, and fim
 * closes what is left.
 */
#include "validacao/Validacao.Totais.h"

#include "app/Comum.Regional.h"
#include "sped/SPED.Totais.h"

#include <algorithm>
#include <cmath>

namespace corvane::validacao {

// Cached by the layout's address, so the layout objects must stay in place for the whole run. A
// column marked both ways counts only as a total.
const TRegrasTotais::TColunasTotal& TRegrasTotais::colunas(const TBLOCOS& aLayout)
{
    auto achado = FColunas.find(&aLayout);
    if (achado == FColunas.end()) {
        TColunasTotal total;
        for (std::size_t i = 0; i < aLayout.COLUNAS.size(); ++i) {
            if (aLayout.COLUNAS[i]->TotalizaNoFilho)
                total.Totais.push_back(i);
            else if (aLayout.COLUNAS[i]->TotalizaPai)
                total.Parcelas.emplace_back(i, aLayout.COLUNAS[i]->NomeColunaTotaliza);
        }
        achado = FColunas.emplace(&aLayout, std::move(total)).first;
    }
    return achado->second;
}

void TRegrasTotais::registro(const TRegistroLido& aRegistro, TContextoArquivo& aContexto)
{
    if (!aRegistro.Layout)
        return;
    const TBLOCOS& layout = *aRegistro.Layout;
    // Unlike the hierarchy stack, nothing is kept at level 0. A record closes every open parent of
    // its level or deeper, and each parent is checked as it leaves.
    while (!FAbertos.empty() && FAbertos.back().Nivel >= layout.NIVEL) {
        fechar(FAbertos.back(), aContexto);
        FAbertos.pop_back();
    }
    const TColunasTotal& proprias = colunas(layout);
    // Only a record whose layout parent is the type on top adds to it. TipoFilhos keeps the last
    // child type seen, for the message.
    if (!proprias.Parcelas.empty() && !FAbertos.empty() && FAbertos.back().Tipo == layout.BLOCOPAI) {
        TPaiAberto& pai = FAbertos.back();
        pai.TipoFilhos = layout.NOME;
        const auto& totaisPai = colunas(*pai.Layout).Totais;
        for (const auto& [coluna, destino] : proprias.Parcelas) {
            double valor = 0;
            // A parcel that does not read as a number adds nothing.
            if (!lerNumeroBR(aRegistro.valor(coluna), valor))
                continue;
            // A parcel adds to every parent total column whose name equals its destination.
            for (std::size_t t = 0; t < totaisPai.size(); ++t)
                if (pai.Layout->COLUNAS[totaisPai[t]]->NomeColuna == destino)
                    pai.Somas[t] += valor;
        }
    }
    if (proprias.Totais.empty())
        return;
    // The parent's fields are kept as read and parsed only when it is closed.
    TPaiAberto pai;
    pai.Tipo = layout.NOME;
    pai.Nivel = layout.NIVEL;
    pai.Linha = aRegistro.Linha;
    pai.Layout = &layout;
    for (const std::size_t coluna : proprias.Totais)
        pai.Valores.emplace_back(aRegistro.valor(coluna));
    pai.Somas.assign(proprias.Totais.size(), 0.0);
    // semTotaisDosFilhos decides, from the type and its COD_SIT, whether this parent's totals are
    // left unchecked.
    pai.SemTotais = semTotaisDosFilhos(aRegistro.Tipo, aRegistro.valor("COD_SIT"));
    FAbertos.push_back(std::move(pai));
}

// A parent without children that add to it is left alone: nothing says what its totals should be.
void TRegrasTotais::fechar(const TPaiAberto& aPai, TContextoArquivo& aContexto)
{
    if (aPai.SemTotais || aPai.TipoFilhos.empty())
        return;
    const auto& totais = colunas(*aPai.Layout).Totais;
    for (std::size_t t = 0; t < totais.size(); ++t) {
        const TCOLUNAS& coluna = *aPai.Layout->COLUNAS[totais[t]];
        double valor = 0;
        // An empty parent field stands for 0, so children that add up to something are reported
        // against it. A field that is not a number is skipped.
        if (!aPai.Valores[t].empty() && !lerNumeroBR(aPai.Valores[t], valor))
            continue;
        const double soma = aPai.Somas[t];
        // Differences under half a cent pass. E.g. a total of 100,00 with children of 60,00 and
        // 39,99 sums to 99,99, and that 0,01 gap is reported with the sum as the right value.
        if (std::fabs(soma - valor) < 0.005)
            continue;
        aContexto.achado(aPai.Linha, aPai.Tipo, coluna.NomeColuna, aPai.Valores[t], TRegra::Total, TSeveridade::Erro,
                         "o valor certo é " + formatarNumeroBR(soma, std::max(coluna.Tamanho, 2)) +
                             ": a soma do campo " + coluna.NomeColuna + " dos registros " + aPai.TipoFilhos);
    }
}

void TRegrasTotais::fim(int64_t aLinha, TContextoArquivo& aContexto)
{
    (void)aLinha;
    // Innermost first, the order in which registro would have closed them.
    for (auto pai = FAbertos.rbegin(); pai != FAbertos.rend(); ++pai)
        fechar(*pai, aContexto);
    FAbertos.clear();
}

} // namespace corvane::validacao
