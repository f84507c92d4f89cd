#pragma once
// The one door through which the importers create, fill, format, read and save workbooks.
// Writing streams rows to an .xlsx file (values go in blocks of rows, in order); reading streams
// the sheets of an .xlsx (or .xls) workbook block by block.
#include "app/Comum.Regional.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace corvane {

// A cell value: empty, text (UTF-8), number, date, or whole number. Read back, numbers come as
// double, date cells (told by their number format) as TDataCelula with the time of day dropped,
// booleans as the text "TRUE"/"FALSE", errors as their text ("#N/A"), empty text as empty.
using TValorCelula = std::variant<std::monostate, std::string, double, TDataCelula, int64_t>;
// A block of cells, first index the row, both from 0.
using TMatrizValores = std::vector<std::vector<TValorCelula>>;

enum class TTypeCell { cNone, cString, cInteger, cFloat };

// A cell as a streaming read hands it out: the same values as TValorCelula, text as a view that
// lasts until the row's call returns.
struct TCelulaVista {
    enum class TTipo : uint8_t { vVazia, vTexto, vNumero, vData, vInteiro };
    TTipo Tipo = TTipo::vVazia;
    std::string_view Texto;
    double Numero = 0;
    int64_t Inteiro = 0;
    TDataCelula Data;
};
TCelulaVista vistaDoValor(const TValorCelula& aValor);

// Receives the rows of one sheet in order. totalLinhas comes first: the used range's rows, or for a
// sheet read in one pass the rows it declares (for progress only; 0 when unknown). Then every row
// that may hold values, with its cells from column 1 (a row may be shorter than the sheet).
class ILeitorLinhas {
public:
    virtual ~ILeitorLinhas() = default;
    virtual void totalLinhas(int64_t aLinhas) = 0;
    virtual void linha(int64_t aLinha, const TCelulaVista* aCelulas, std::size_t aQuantidade) = 0;
};

class IFaixaPlanilha;
// The rows of a used range read block by block, every row from 1 to its last one.
void lerLinhasEmBlocos(IFaixaPlanilha& aFaixa, ILeitorLinhas& aLeitor);

// Horizontal alignments, as the spreadsheet numbers them.
constexpr int16_t xlCenter = -4108;
constexpr int16_t xlRight = -4152;
// Office Open XML workbook.
constexpr int xlOpenXMLWorkbook = 51;

// The used range of one worksheet of an opened workbook: from A1 to the last used row and column
// (A1 alone for an empty sheet, as in the spreadsheet). It stays readable after its IExcelUtils.
class IFaixaPlanilha {
public:
    virtual ~IFaixaPlanilha() = default;
    virtual int64_t getCountRows() const = 0;
    virtual int getCountColumns() const = 0;
    // Rows aLinhaInicial..aLinhaFinal (from 1) of every column of the range, as one block; rows
    // past the range come empty. Reading forward block after block streams the sheet once; going
    // back parses it again from the top.
    virtual TMatrizValores getValue(int64_t aLinhaInicial, int64_t aLinhaFinal) = 0;
};

// Writing: rows go out in increasing order, block after block; formats, set on ranges of the
// current sheet, apply to the cells written after them, so they are set before the values. Date
// values become date cells shown "dd/mm/yyyy". An auto-filter on row 1 also freezes that row.
// Save assembles the workbook aside and moves it into place whole; when that fails, nothing is
// left, neither at the path nor aside.
class IExcelUtils {
public:
    virtual ~IExcelUtils() = default;

    virtual IExcelUtils& AddWorkBook() = 0;
    virtual IExcelUtils& AddSheet(const std::string& aName) = 0;
    virtual int getCountSheets() = 0;
    virtual std::shared_ptr<IFaixaPlanilha> getWorkSheetUsedRange(int aSheetIndex) = 0;
    virtual TValorCelula getWorkSheetCellValue(int aSheetIndex, int64_t aRowIndex, int aColIndex) = 0;
    virtual std::string getWorkSheetName(int aSheetIndex) = 0;
    virtual int64_t getCountWorkSheetRows(int aSheetIndex) = 0;
    virtual int getCountWorkSheetColumns(int aSheetIndex) = 0;
    virtual IExcelUtils& setSheetRange(const TMatrizValores& aRangeValue, int64_t aTotalLinhas, int aTotalColunas) = 0;
    virtual IExcelUtils& setSheetRange(const TMatrizValores& aRangeValue, int64_t aLinhaInicial, int64_t aLinhaFinal,
                                       int aTotalColunas) = 0;
    virtual IExcelUtils& setSheetAutoFit() = 0;
    virtual IExcelUtils& setColumnBold(const std::string& aRangeColumn, bool aBold) = 0;
    virtual IExcelUtils& setColumnFontSize(const std::string& aRangeColumn, int aFontSize) = 0;
    virtual IExcelUtils& setColumnHorizontalAlignment(const std::string& aRangeColumn, int16_t aAlinhamento) = 0;
    virtual IExcelUtils& setColumnNumberFormat(const std::string& aRangeColumn, const std::string& aNumberFormat) = 0;
    virtual IExcelUtils& setColumnNumberFormatbyType(const std::string& aRangeColumn, const std::string& aType,
                                                     int aTamanho) = 0;
    virtual IExcelUtils& setColumnNumberFormatbyType(const std::string& aRangeColumn, TTypeCell aType,
                                                     int aTamanho) = 0;
    virtual IExcelUtils& setColumnsAutoFilter(const std::string& aRangeColumn) = 0;
    virtual IExcelUtils& Open(const std::string& aFilePath) = 0;
    // Every row of an opened workbook's sheet, in one pass where the workbook allows it; by default
    // its used range block by block.
    virtual void lerLinhas(int aSheetIndex, ILeitorLinhas& aLeitor);
    virtual bool Save(const std::string& aPath, int aFileFormat) = 0;
};

class TExcelUtils {
public:
    // Raises ECorvane("Erro. É necessário ter o excel instalado.") when the component cannot be created.
    static std::shared_ptr<IExcelUtils> New();
};

// Column letters of column n (from 1): 1 A, 26 Z, 27 AA, 703 AAA.
std::string letraColuna(int n);

// "STRING", "INTEGER", "FLOAT" in any letter case → cString, cInteger, cFloat; anything else cNone.
TTypeCell tipoCelula(const std::string& aType);
// The number format code of a kind, in the workbook's own notation: "@", "0", "#,##0" or
// "#,##0." + aTamanho zeros; empty for cNone (the range keeps its format).
std::string formatoNumeroTipo(TTypeCell aType, int aTamanho);

} // namespace corvane
