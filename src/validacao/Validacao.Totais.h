#pragma once
// TOTAL: a parent's total that the layout marks as the sum of its children's fields (the totals the
// way back regenerates: C100 from its C190, H005 from its H010) against that sum.
#include "validacao/Validacao.Contexto.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace corvane::validacao {

class TRegrasTotais final : public IRegras {
public:
    void registro(const TRegistroLido& aRegistro, TContextoArquivo& aContexto) override;
    void fim(int64_t aLinha, TContextoArquivo& aContexto) override;

private:
    struct TColunasTotal {
        // The parent's columns that are sums, and of the child's, each with the parent column it adds to.
        std::vector<std::size_t> Totais;
        std::vector<std::pair<std::size_t, std::string>> Parcelas;
    };
    struct TPaiAberto {
        std::string Tipo;
        int Nivel = 0;
        int64_t Linha = 0;
        const TBLOCOS* Layout = nullptr;
        std::vector<std::string> Valores;
        std::vector<double> Somas;
        std::string TipoFilhos;
        bool SemTotais = false;
    };
    const TColunasTotal& colunas(const TBLOCOS& aLayout);
    void fechar(const TPaiAberto& aPai, TContextoArquivo& aContexto);

    std::unordered_map<const TBLOCOS*, TColunasTotal> FColunas;
    std::vector<TPaiAberto> FAbertos;
};

} // namespace corvane::validacao
