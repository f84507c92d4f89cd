/*
 * Declares the in-memory IExcelUtils used by the spreadsheet tests and the record of each block it
 * receives. Every chained operation returns the object itself, and reads serve only what was
 * written. All recorded state is public, so tests can assert directly on calls, sheet names,
 * blocks, cells and saves.
 */
#pragma once
// A workbook component that keeps everything in memory and records what it was asked to do.
#include "spreadsheet/Comum.ExcelUtils.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace corvane::teste {

// One setSheetRange call: the first and last sheet rows of the range, the declared width and the
// values as passed, empty cells included.
struct TBlocoEscrito {
    int64_t Primeira;
    int64_t Ultima;
    int Colunas;
    TMatrizValores Valores;
};

class TExcelMemoria final : public IExcelUtils {
public:
    IExcelUtils& AddWorkBook() override;
    IExcelUtils& AddSheet(const std::string& aName) override;
    int getCountSheets() override { return static_cast<int>(Planilhas.size()); }
    // No used range is available; callers receive nullptr.
    std::shared_ptr<IFaixaPlanilha> getWorkSheetUsedRange(int) override { return nullptr; }
    TValorCelula getWorkSheetCellValue(int, int64_t aRowIndex, int aColIndex) override;
    std::string getWorkSheetName(int aSheetIndex) override
    {
        // Sheets are numbered from 1; at() throws std::out_of_range for 0 or for a number past the
        // last AddSheet.
        return Planilhas.at(static_cast<size_t>(aSheetIndex - 1));
    }
    int64_t getCountWorkSheetRows(int) override;
    int getCountWorkSheetColumns(int) override;
    IExcelUtils& setSheetRange(const TMatrizValores& aRangeValue, int64_t aTotalLinhas, int aTotalColunas) override;
    IExcelUtils& setSheetRange(const TMatrizValores& aRangeValue, int64_t aLinhaInicial, int64_t aLinhaFinal,
                               int aTotalColunas) override;
    IExcelUtils& setSheetAutoFit() override;
    IExcelUtils& setColumnBold(const std::string& aRangeColumn, bool aBold) override;
    IExcelUtils& setColumnFontSize(const std::string& aRangeColumn, int aFontSize) override;
    IExcelUtils& setColumnHorizontalAlignment(const std::string& aRangeColumn, int16_t aAlinhamento) override;
    IExcelUtils& setColumnNumberFormat(const std::string& aRangeColumn, const std::string& aNumberFormat) override;
    IExcelUtils& setColumnNumberFormatbyType(const std::string& aRangeColumn, const std::string& aType,
                                             int aTamanho) override;
    IExcelUtils& setColumnNumberFormatbyType(const std::string& aRangeColumn, TTypeCell aType, int aTamanho) override;
    IExcelUtils& setColumnsAutoFilter(const std::string& aRangeColumn) override;
    IExcelUtils& Open(const std::string& aFilePath) override;
    bool Save(const std::string& aPath, int aFileFormat) override;

    // Every call, as "Operação(argumentos)".
    std::vector<std::string> Chamadas;
    // Names in the order AddSheet received them; getCountSheets returns how many there are.
    std::vector<std::string> Planilhas;
    std::vector<TBlocoEscrito> Blocos;
    // Cells written, by (row, column) from 1.
    std::map<std::pair<int64_t, int>, TValorCelula> Celulas;
    // One (path, file format) pair per Save, in call order.
    std::vector<std::pair<std::string, int>> Salvos;
};

// "" for an empty cell, the text, the number as written by std::to_chars, or "dd/mm/yyyy".
std::string textoCelula(const TValorCelula& aValor);

} // namespace corvane::teste
