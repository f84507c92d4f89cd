#pragma once
// A workbook row as the reader of TEfdExcel sees it, and copies of runs of its cells: a parent's
// cells repeat on every row of its children, so a run equal to the last one read gives the same
// record without converting it again.
#include "spreadsheet/Comum.ExcelUtils.h"

#include <cstddef>
#include <string>
#include <vector>

namespace corvane::efdexcel {

// Cells past the row's end are empty.
struct TLinhaVista {
    const TCelulaVista* Celulas = nullptr;
    std::size_t Quantidade = 0;

    const TCelulaVista& operator[](std::size_t aColuna) const
    {
        static const TCelulaVista vazia;
        return aColuna < Quantidade ? Celulas[aColuna] : vazia;
    }
};

class TCelulasGuardadas {
public:
    // Whether cells aInicio .. aInicio + aQuantidade - 1 of the row equal the ones kept.
    bool iguais(const TLinhaVista& aLinha, std::size_t aInicio, std::size_t aQuantidade) const;
    void guardar(const TLinhaVista& aLinha, std::size_t aInicio, std::size_t aQuantidade);

private:
    std::vector<TCelulaVista> FCelulas;
    std::string FTextos;
};

} // namespace corvane::efdexcel
