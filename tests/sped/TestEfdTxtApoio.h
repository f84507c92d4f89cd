#pragma once
// Helpers of the SPED text → workbook tests: a workbook kept in memory, the test layouts, and a
// way to run one import with both.
#include "InterfaceRoteirizada.h"
#include "PastaTemporaria.h"
#include "sped/SPED.Efd.Txt.h"
#include "spreadsheet/Comum.ExcelUtils.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace corvane::teste {

struct TPlanilhaMemoria {
    std::string Nome;
    // Every row written, unless the writer was told not to keep them.
    TMatrizValores Linhas;
    int64_t TotalLinhas = 0;
    int Colunas = 0;
    // First and last row of every range assignment.
    std::vector<std::pair<int64_t, int64_t>> Blocos;
    // Formatting calls in order, as text ("negrito A1:A1", "tipo C2:C9 FLOAT 2", ...).
    std::vector<std::string> Formatos;
};

// A workbook component that keeps everything in memory and checks the writer's rules: rows are
// written in order, in blocks, on the sheet added last.
class TExcelMemoria : public IExcelUtils {
public:
    IExcelUtils& AddWorkBook() override;
    IExcelUtils& AddSheet(const std::string& aName) override;
    int getCountSheets() override { return static_cast<int>(Planilhas.size()); }
    std::shared_ptr<IFaixaPlanilha> getWorkSheetUsedRange(int) override { return nullptr; }
    TValorCelula getWorkSheetCellValue(int, int64_t, int) override { return {}; }
    std::string getWorkSheetName(int aSheetIndex) override
    {
        return Planilhas.at(static_cast<std::size_t>(aSheetIndex - 1)).Nome;
    }
    int64_t getCountWorkSheetRows(int aSheetIndex) override
    {
        return Planilhas.at(static_cast<std::size_t>(aSheetIndex - 1)).TotalLinhas;
    }
    int getCountWorkSheetColumns(int aSheetIndex) override
    {
        return Planilhas.at(static_cast<std::size_t>(aSheetIndex - 1)).Colunas;
    }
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
    IExcelUtils& Open(const std::string&) override { return *this; }
    bool Save(const std::string& aPath, int aFileFormat) override;

    const TPlanilhaMemoria& planilha(const std::string& aNome) const;
    std::vector<std::string> nomes() const;

    std::vector<TPlanilhaMemoria> Planilhas;
    bool GuardarLinhas = true;
    // Called with every block as it is written.
    std::function<void(const TPlanilhaMemoria&, const TMatrizValores&, int64_t)> AoGravarBloco;
    // Called when the workbook is created (the reading is over by then).
    std::function<void()> AoCriarWorkbook;
    // Save writes a few bytes to the path and then fails, as a disk that fills up would.
    bool FalharAoSalvar = false;
    std::string SalvoEm;
    int FormatoSalvo = 0;
    int Criacoes = 0;

private:
    TPlanilhaMemoria& atual();
};

// The test layouts (tests/sped/fixtures/txt/layouts.json), optionally changed before loading.
nlohmann::json layoutsTeste();
nlohmann::json& blocoLayout(nlohmann::json& aLayouts, const std::string& aTipo, const std::string& aBloco);

// Runs one conversion of aArquivos with aLayouts and a memory workbook; the installed scripted port
// records any dialog the conversion would show (none).
struct TImportacaoTeste {
    explicit TImportacaoTeste(TTipoImportacaoEfdTXT aTipo, nlohmann::json aLayouts = layoutsTeste(),
                              int64_t aCapacidade = capacidadePlanilhaPadrao, const std::string& aPastaSaida = "");
    // True when a workbook was written; its path and the warnings are in Resultado.
    bool importar(const std::vector<std::string>& aArquivos, const TAndamento& aAndamento = TAndamento());
    // Rows of a sheet as text: numbers "n:1234.5", dates "d:2024-02-01", empty cells "".
    std::vector<std::vector<std::string>> linhas(const std::string& aPlanilha) const;

    TInterfaceInstalada Interface;
    std::shared_ptr<TExcelMemoria> Excel = std::make_shared<TExcelMemoria>();
    std::shared_ptr<IEfdTXT> Importador;
    TResultadoConversao Resultado;
};

std::string textoCelula(const TValorCelula& aValor);

// A workbook read back: every sheet with its name and the cells of its used range.
struct TPlanilhaLida {
    std::string Nome;
    TMatrizValores Linhas;
};
// With our own reader (through the workbook component).
std::vector<TPlanilhaLida> lerComNossoLeitor(const std::filesystem::path& aPlanilha);
// With openpyxl (tests/support/planilha_para_json.py, run by Debian's /usr/bin/python3).
nlohmann::json lerComOpenpyxl(const std::filesystem::path& aPlanilha);

} // namespace corvane::teste
