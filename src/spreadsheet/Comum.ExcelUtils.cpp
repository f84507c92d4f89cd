/*
 * Implements IExcelUtils over the xlsx writer and reader: one object either builds a new workbook
 * or reads an opened one. AddWorkBook makes a temporary folder and a writer, AddSheet and the
 * setters write into it, and Save closes the writer and places the result at its path. Open drops
 * any writer and keeps a reader for the getters. Writer methods raise EInterno when no workbook is
 * being built, and reader methods do so when none is open. Free functions turn cell values into
 * views, read a range in rows of 100, and map column numbers and type names to letters and
 * formats.
 */
#include "spreadsheet/Comum.ExcelUtils.h"

#include "app/Comum.Ambiente.h"
#include "app/Comum.Erros.h"
#include "app/uFuncoesUteis.h"
#include "spreadsheet/Planilha.Arquivo.h"
#include "spreadsheet/Planilha.Escritor.h"
#include "spreadsheet/Planilha.Leitor.h"

#include <algorithm>
#include <map>

namespace corvane {
namespace {

// AddWorkBook and Open each drop the other's object, so a writer and a reader are never held
// together, and mixing their calls raises EInterno.
class TExcelUtilsImpl final : public IExcelUtils {
public:
    // Destruction without Save still removes the temporary folder of an unsaved workbook.
    ~TExcelUtilsImpl() override { descartarEscritor(); }

    IExcelUtils& AddWorkBook() override
    {
        // Starting a workbook discards an unsaved one with its folder, as well as the reader and
        // cached ranges of a workbook opened earlier.
        descartarEscritor();
        FLeitor.reset();
        FFaixasCelula.clear();
        FPastaTemporaria = planilha::criarPastaTemporaria();
        FEscritor = std::make_unique<planilha::TEscritorXlsx>(FPastaTemporaria);
        // A workbook of the writer comes without sheets of its own.
        FCountSheetsInicial = FEscritor->quantidadePlanilhas();
        FCountSheetsAdicionadas = 0;
        return *this;
    }

    IExcelUtils& AddSheet(const std::string& aName) override
    {
        escritor().adicionarPlanilha(aName);
        ++FCountSheetsAdicionadas;
        return *this;
    }

    int getCountSheets() override
    {
        // The open reader's count comes first; otherwise the writer's count is used, and
        // escritor() raises EInterno when neither exists.
        if (FLeitor)
            return FLeitor->quantidadePlanilhas();
        return escritor().quantidadePlanilhas();
    }

    std::shared_ptr<IFaixaPlanilha> getWorkSheetUsedRange(int aSheetIndex) override
    {
        return leitor().faixaUsada(aSheetIndex);
    }

    TValorCelula getWorkSheetCellValue(int aSheetIndex, int64_t aRowIndex, int aColIndex) override
    {
        if (aRowIndex < 1 || aColIndex < 1)
            throw EDadosEntrada("Célula inválida: linha " + std::to_string(aRowIndex) + ", coluna " +
                                std::to_string(aColIndex) + ".");
        // Each sheet's used range is fetched once and kept until Open or AddWorkBook clears the
        // cache.
        auto& faixa = FFaixasCelula[aSheetIndex];
        if (!faixa)
            faixa = leitor().faixaUsada(aSheetIndex);
        // A cell outside the used range reads as empty rather than as an error: row 5 of a sheet
        // whose range has 3 rows gives an empty value.
        if (aRowIndex > faixa->getCountRows() || aColIndex > faixa->getCountColumns())
            return {};
        // Reads the single row aRowIndex and picks the 1-based column from its 0-based vector.
        return faixa->getValue(aRowIndex, aRowIndex)[0][aColIndex - 1];
    }

    std::string getWorkSheetName(int aSheetIndex) override
    {
        if (FLeitor)
            return FLeitor->nomePlanilha(aSheetIndex);
        return escritor().nomePlanilha(aSheetIndex);
    }

    void lerLinhas(int aSheetIndex, ILeitorLinhas& aLeitor) override { leitor().lerLinhas(aSheetIndex, aLeitor); }

    int64_t getCountWorkSheetRows(int aSheetIndex) override { return leitor().quantidadeLinhas(aSheetIndex); }

    int getCountWorkSheetColumns(int aSheetIndex) override { return leitor().quantidadeColunas(aSheetIndex); }

    IExcelUtils& setSheetRange(const TMatrizValores& aRangeValue, int64_t aTotalLinhas, int aTotalColunas) override
    {
        // The short form starts at row 1, so aTotalLinhas is also the last row written.
        return setSheetRange(aRangeValue, 1, aTotalLinhas, aTotalColunas);
    }

    IExcelUtils& setSheetRange(const TMatrizValores& aRangeValue, int64_t aLinhaInicial, int64_t aLinhaFinal,
                               int aTotalColunas) override
    {
        escritor().escreverLinhas(aRangeValue, aLinhaInicial, aLinhaFinal, aTotalColunas);
        return *this;
    }

    IExcelUtils& setSheetAutoFit() override
    {
        escritor().ajustarColunas();
        return *this;
    }

    IExcelUtils& setColumnBold(const std::string& aRangeColumn, bool aBold) override
    {
        // Each setter builds a fresh rule for the range and sends it to the writer, so the rule's
        // other properties keep their defaults.
        auto regra = regraFaixa(aRangeColumn);
        regra.Negrito = aBold;
        escritor().definirFormato(regra);
        return *this;
    }

    IExcelUtils& setColumnFontSize(const std::string& aRangeColumn, int aFontSize) override
    {
        auto regra = regraFaixa(aRangeColumn);
        regra.TamanhoFonte = aFontSize;
        escritor().definirFormato(regra);
        return *this;
    }

    IExcelUtils& setColumnHorizontalAlignment(const std::string& aRangeColumn, int16_t aAlinhamento) override
    {
        auto regra = regraFaixa(aRangeColumn);
        regra.Alinhamento = aAlinhamento;
        escritor().definirFormato(regra);
        return *this;
    }

    IExcelUtils& setColumnNumberFormat(const std::string& aRangeColumn, const std::string& aNumberFormat) override
    {
        auto regra = regraFaixa(aRangeColumn);
        // An empty format text means the general format.
        regra.FormatoNumero = aNumberFormat.empty() ? std::string("General") : aNumberFormat;
        escritor().definirFormato(regra);
        return *this;
    }

    IExcelUtils& setColumnNumberFormatbyType(const std::string& aRangeColumn, const std::string& aType,
                                             int aTamanho) override
    {
        return setColumnNumberFormatbyType(aRangeColumn, tipoCelula(aType), aTamanho);
    }

    IExcelUtils& setColumnNumberFormatbyType(const std::string& aRangeColumn, TTypeCell aType, int aTamanho) override
    {
        // cNone, the result for a type name tipoCelula does not know, sets no format; the range
        // text is only parsed.
        if (aType == TTypeCell::cNone) {
            planilha::lerFaixa(aRangeColumn);
            return *this;
        }
        return setColumnNumberFormat(aRangeColumn, formatoNumeroTipo(aType, aTamanho));
    }

    IExcelUtils& setColumnsAutoFilter(const std::string& aRangeColumn) override
    {
        escritor().definirAutoFiltro(aRangeColumn);
        return *this;
    }

    IExcelUtils& Open(const std::string& aFilePath) override
    {
        // Opening drops any workbook being built, its temporary folder, and the ranges cached for
        // the previous reader.
        descartarEscritor();
        FFaixasCelula.clear();
        FLeitor.reset();
        FLeitor = planilha::abrirPasta(aFilePath);
        return *this;
    }

    bool Save(const std::string& aPath, int aFileFormat) override
    {
        // Any other format is refused before the writer is touched, so the workbook can still be
        // saved afterwards with format 51.
        if (aFileFormat != xlOpenXMLWorkbook)
            throw EInterno("Formato de arquivo não suportado: " + std::to_string(aFileFormat) +
                           " (somente 51, pasta de trabalho .xlsx).");
        auto& escritorAtual = escritor();
        // Only the sheets added through AddSheet are kept: the sheets the workbook came with
        // (FCountSheetsInicial) would be deleted here, but the writer's workbooks come with none.

        std::filesystem::path gerado;
        try {
            // fechar returns the path of the finished file. The writer is dropped whether it
            // succeeds or fails, so a second Save raises EInterno through escritor().
            gerado = escritorAtual.fechar();
        } catch (...) {
            FEscritor.reset();
            throw;
        }
        FEscritor.reset();

        // The destination folder was checked before the work began; a failure now (a full disk)
        // ends the conversion, and the window or the command line says where it stopped.
        try {
            planilha::colocarArquivo(gerado, aPath);
        } catch (...) {
            // The temporary folder is removed on both paths, so a failed placement leaves no
            // temporary files behind.
            planilha::removerPastaTemporaria(FPastaTemporaria);
            throw;
        }
        planilha::removerPastaTemporaria(FPastaTemporaria);
        return true;
    }

private:
    planilha::TEscritorXlsx& escritor()
    {
        if (!FEscritor)
            throw EInterno(
                "Nenhuma pasta de trabalho nova em edição (AddWorkBook não foi chamado ou a pasta já foi salva).");
        return *FEscritor;
    }

    planilha::ILeitorPasta& leitor()
    {
        if (!FLeitor)
            throw EInterno("Nenhuma pasta de trabalho aberta para leitura.");
        return *FLeitor;
    }

    static planilha::TRegraFormato regraFaixa(const std::string& aFaixa)
    {
        planilha::TRegraFormato regra;
        regra.Faixa = planilha::lerFaixa(aFaixa);
        return regra;
    }

    void descartarEscritor()
    {
        FEscritor.reset();
        planilha::removerPastaTemporaria(FPastaTemporaria);
    }

    std::unique_ptr<planilha::TEscritorXlsx> FEscritor;
    std::filesystem::path FPastaTemporaria;
    std::unique_ptr<planilha::ILeitorPasta> FLeitor;
    // Used range per sheet index, filled lazily by getWorkSheetCellValue.
    std::map<int, std::shared_ptr<IFaixaPlanilha>> FFaixasCelula;
    int FCountSheetsInicial = 0;
    // Counts the AddSheet calls made since AddWorkBook; FCountSheetsInicial holds the writer's own
    // count at that moment.
    int FCountSheetsAdicionadas = 0;
};

char maiuscula(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

} // namespace

TCelulaVista vistaDoValor(const TValorCelula& aValor)
{
    TCelulaVista vista;
    using TTipo = TCelulaVista::TTipo;
    // An empty string leaves the view as default-constructed, the same as a value of any kind not
    // listed here.
    if (const auto* texto = std::get_if<std::string>(&aValor)) {
        if (!texto->empty()) {
            vista.Tipo = TTipo::vTexto;
            vista.Texto = *texto;
        }
    } else if (const auto* numero = std::get_if<double>(&aValor)) {
        vista.Tipo = TTipo::vNumero;
        vista.Numero = *numero;
    } else if (const auto* data = std::get_if<TDataCelula>(&aValor)) {
        vista.Tipo = TTipo::vData;
        vista.Data = *data;
    } else if (const auto* inteiro = std::get_if<int64_t>(&aValor)) {
        vista.Tipo = TTipo::vInteiro;
        vista.Inteiro = *inteiro;
    }
    return vista;
}

void lerLinhasEmBlocos(IFaixaPlanilha& aFaixa, ILeitorLinhas& aLeitor)
{
    const int64_t linhas = aFaixa.getCountRows();
    aLeitor.totalLinhas(linhas);
    std::vector<TCelulaVista> celulas;
    // Rows are fetched 100 at a time: with 250 rows the blocks are 1–100, 101–200 and 201–250, and
    // each row is passed with its 1-based number.
    for (int64_t inicio = 1; inicio <= linhas; inicio += 100) {
        const int64_t fim = std::min<int64_t>(inicio + 99, linhas);
        const TMatrizValores bloco = aFaixa.getValue(inicio, fim);
        for (std::size_t i = 0; i < bloco.size(); ++i) {
            // celulas is reused for every row, so the pointer handed to aLeitor.linha is valid
            // only during that call.
            celulas.clear();
            for (const auto& valor : bloco[i])
                celulas.push_back(vistaDoValor(valor));
            aLeitor.linha(inicio + static_cast<int64_t>(i), celulas.data(), celulas.size());
        }
    }
}

void IExcelUtils::lerLinhas(int aSheetIndex, ILeitorLinhas& aLeitor)
{
    // Default for implementations without a reader of their own: it streams the sheet's used
    // range.
    lerLinhasEmBlocos(*getWorkSheetUsedRange(aSheetIndex), aLeitor);
}

std::shared_ptr<IExcelUtils> TExcelUtils::New()
{
    try {
        return std::make_shared<TExcelUtilsImpl>();
    } catch (...) {
        // Any failure while building the object is reported as this EInterno, and the exception
        // that was caught is not passed on.
        throw EInterno("Erro. É necessário ter o excel instalado.");
    }
}

// Bijective base 26: 1 gives "A", 26 gives "Z", and 27 gives "AA" ((27-1)%26 = 0 is "A", then n =
// 26/26 = 1 is "A"). 28 gives "AB", and 0 or less gives an empty string.
std::string letraColuna(int n)
{
    std::string letras;
    while (n > 0) {
        letras.insert(letras.begin(), static_cast<char>('A' + (n - 1) % 26));
        n = (n - 1) / 26;
    }
    return letras;
}

TTypeCell tipoCelula(const std::string& aType)
{
    // Letter case is ignored by folding to upper case; any other name, an empty one included,
    // gives cNone.
    std::string tipo;
    for (char c : aType)
        tipo += maiuscula(c);
    if (tipo == "STRING")
        return TTypeCell::cString;
    if (tipo == "INTEGER")
        return TTypeCell::cInteger;
    if (tipo == "FLOAT")
        return TTypeCell::cFloat;
    return TTypeCell::cNone;
}

std::string formatoNumeroTipo(TTypeCell aType, int aTamanho)
{
    switch (aType) {
    case TTypeCell::cString:
        return "@";
    case TTypeCell::cInteger:
        return "0";
    case TTypeCell::cFloat:
        // aTamanho is the number of decimal places: 2 gives "#,##0.00", and 0 or less gives a
        // whole number with thousands separators.
        return aTamanho <= 0 ? "#,##0" : "#,##0." + std::string(aTamanho, '0');
    case TTypeCell::cNone:
        break;
    }
    // cNone has no format and gives an empty string, which setColumnNumberFormat would turn into
    // General.
    return {};
}

} // namespace corvane
