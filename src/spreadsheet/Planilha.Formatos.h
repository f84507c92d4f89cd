#pragma once
// The cell formats of a new workbook: the rules set on ranges of a sheet, resolved per column and
// row into libxlsxwriter formats, each distinct style created once in the workbook.
#include "spreadsheet/Planilha.Comum.h"
#include "spreadsheet/Planilha.Larguras.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

struct lxw_workbook;
struct lxw_format;

namespace corvane::planilha {

// What a range's formats say; an unset member leaves the cell's default.
struct TRegraFormato {
    TFaixa Faixa;
    std::optional<bool> Negrito;
    std::optional<double> TamanhoFonte;
    std::optional<int16_t> Alinhamento;
    std::optional<std::string> FormatoNumero;
};

// The workbook's formats, one per distinct style.
class TFormatosXlsx {
public:
    explicit TFormatosXlsx(lxw_workbook* aWorkbook) : FWorkbook(aWorkbook) {}

    // The format of a style; nullptr for the default style (nothing set).
    lxw_format* formato(const TRegraFormato& aEstilo);

private:
    lxw_workbook* FWorkbook;
    std::map<std::string, lxw_format*> FFormatos;
};

// The format a cell gets, and the rows of its column where the same holds.
struct TFormatoResolvido {
    int64_t De = 1;
    int64_t Ate = 0;
    TRegraFormato Estilo;
    lxw_format* Formato = nullptr;
    int IndiceXf = 0;
    // Widths grow with the font size and bold.
    double FatorLargura = 1;
    TMedidaNumero Medida;

    // The format of a date, without or with its time of day: a date shows as a date even where the
    // range has a number format of another kind. Created on first use.
    lxw_format* formatoData(bool aComHora, TFormatosXlsx& aFormatos);
    int indiceXfData(bool aComHora, TFormatosXlsx& aFormatos);

private:
    std::array<lxw_format*, 2> FFormatoData{};
    std::array<int, 2> FIndiceXfData{};
    std::array<bool, 2> FDataResolvida{};
    void resolverData(bool aComHora, TFormatosXlsx& aFormatos);
};

// The format rules of one sheet: later rules over earlier ones where ranges overlap.
class TRegrasFormato {
public:
    // Refuses an unknown alignment or a font size outside 1..409.
    void adicionar(const TRegraFormato& aRegra);

    // The cell's format; a column's answer holds for a run of rows, so a sheet written row by row
    // resolves each column once per change of rule.
    TFormatoResolvido& resolver(int64_t aLinha, int aColuna, TFormatosXlsx& aFormatos)
    {
        if (static_cast<size_t>(aColuna) <= FResolvidos.size()) {
            auto& resolvido = FResolvidos[aColuna - 1];
            if (aLinha >= resolvido.De && aLinha <= resolvido.Ate)
                return resolvido;
        }
        return resolverDeNovo(aLinha, aColuna, aFormatos);
    }

private:
    TFormatoResolvido& resolverDeNovo(int64_t aLinha, int aColuna, TFormatosXlsx& aFormatos);

    std::vector<TRegraFormato> FRegras;
    std::vector<std::vector<size_t>> FRegrasPorColuna;
    std::vector<TFormatoResolvido> FResolvidos;
};

} // namespace corvane::planilha
