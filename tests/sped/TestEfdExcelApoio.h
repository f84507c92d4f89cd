/*
 * Builds an in-memory workbook that implements IExcelUtils for reading only, plus helpers that
 * make cells, rows, header rows and a layout document as JSON text. A test fills TExcelFalso
 * through planilha() and passes it, with the layout text from layoutJson, to fontesFalsas; the
 * importer then gets this same workbook from CriarExcel and parses the layout through
 * CarregarLayout. Sheet, row and column indices are 1-based, sheets count in the order they were
 * added, and every block read through a TFaixa is logged in Leituras. Each writing method throws
 * EInterno.
 */
#pragma once
// An in-memory workbook standing in for the spreadsheet component, and helpers to build its cells.
#include "app/Comum.Erros.h"
#include "config/SPED.Config.h"
#include "sped/SPED.Fontes.h"
#include "spreadsheet/Comum.ExcelUtils.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace corvane::teste {

// T, N, D and V build the text, number, date and empty (std::monostate) alternatives of
// TValorCelula.
inline TValorCelula T(const char* aTexto)
{
    return std::string(aTexto);
}
inline TValorCelula T(const std::string& aTexto)
{
    return aTexto;
}
inline TValorCelula N(double aNumero)
{
    return aNumero;
}
inline TValorCelula D(int aAno, int aMes, int aDia)
{
    return TDataCelula{aAno, aMes, aDia};
}
inline TValorCelula V()
{
    return std::monostate{};
}

// A row written as texts: "" is an empty cell. Typed cells go through the TValorCelula overload.
inline std::vector<TValorCelula> linhaTexto(std::initializer_list<const char*> aTextos)
{
    std::vector<TValorCelula> linha;
    // Only the first character is tested, so "" gives a default TValorCelula and any non-empty
    // text a text cell.
    for (const char* texto : aTextos)
        linha.push_back(*texto ? TValorCelula(std::string(texto)) : TValorCelula());
    return linha;
}

// Rows may have different lengths; readers see the sheet as wide as its longest row.
struct TPlanilhaFalsa {
    std::string Nome;
    TMatrizValores Linhas;
};

class TExcelFalso : public IExcelUtils {
public:
    std::vector<TPlanilhaFalsa> Planilhas;
    // Set by Open to the last path given; nothing is read from that path.
    std::string Aberto;
    // Every block read: sheet name, first and last row.
    std::vector<std::tuple<std::string, int64_t, int64_t>> Leituras;

    // Appends a new sheet even when the name repeats. push_back may reallocate, so the returned
    // reference, and any range taken earlier, stays valid only until the next call.
    TPlanilhaFalsa& planilha(const std::string& aNome)
    {
        Planilhas.push_back({aNome, {}});
        return Planilhas.back();
    }

    class TFaixa : public IFaixaPlanilha {
    public:
        TFaixa(TExcelFalso& aDono, const TPlanilhaFalsa& aPlanilha) : FDono(aDono), FPlanilha(aPlanilha) {}
        int64_t getCountRows() const override { return static_cast<int64_t>(FPlanilha.Linhas.size()); }
        int getCountColumns() const override { return colunas(FPlanilha); }
        // Rows from aLinhaInicial to aLinhaFinal inclusive, 1-based, each padded with default
        // cells to the widest row. For example, rows of 2 and 4 cells read as (1, 2) give two rows
        // of 4 cells. A row past the end throws std::out_of_range.
        TMatrizValores getValue(int64_t aLinhaInicial, int64_t aLinhaFinal) override
        {
            // Logged before any row is read, so a read that throws is still recorded.
            FDono.Leituras.emplace_back(FPlanilha.Nome, aLinhaInicial, aLinhaFinal);
            TMatrizValores bloco;
            for (int64_t l = aLinhaInicial; l <= aLinhaFinal; ++l) {
                auto linha = FPlanilha.Linhas.at(static_cast<std::size_t>(l - 1));
                linha.resize(static_cast<std::size_t>(getCountColumns()));
                bloco.push_back(std::move(linha));
            }
            return bloco;
        }

    private:
        // Both references point into the workbook, which must outlive the range.
        TExcelFalso& FDono;
        const TPlanilhaFalsa& FPlanilha;
    };

    // Width of the longest row; 0 for a sheet with no rows.
    static int colunas(const TPlanilhaFalsa& aPlanilha)
    {
        std::size_t maior = 0;
        for (const auto& linha : aPlanilha.Linhas)
            maior = std::max(maior, linha.size());
        return static_cast<int>(maior);
    }

    // Returns this same object, so calls chained after Open read the sheets built in code.
    IExcelUtils& Open(const std::string& aFilePath) override
    {
        Aberto = aFilePath;
        return *this;
    }
    int getCountSheets() override { return static_cast<int>(Planilhas.size()); }
    std::string getWorkSheetName(int aSheetIndex) override { return folha(aSheetIndex).Nome; }
    int64_t getCountWorkSheetRows(int aSheetIndex) override
    {
        return static_cast<int64_t>(folha(aSheetIndex).Linhas.size());
    }
    int getCountWorkSheetColumns(int aSheetIndex) override { return colunas(folha(aSheetIndex)); }
    std::shared_ptr<IFaixaPlanilha> getWorkSheetUsedRange(int aSheetIndex) override
    {
        return std::make_shared<TFaixa>(*this, folha(aSheetIndex));
    }
    // Unlike getValue, no padding: a column past the end of a short row throws std::out_of_range.
    TValorCelula getWorkSheetCellValue(int aSheetIndex, int64_t aRowIndex, int aColIndex) override
    {
        return folha(aSheetIndex).Linhas.at(aRowIndex - 1).at(aColIndex - 1);
    }

    // The reader never writes.
    IExcelUtils& AddWorkBook() override { return naoUsado(); }
    IExcelUtils& AddSheet(const std::string&) override { return naoUsado(); }
    IExcelUtils& setSheetRange(const TMatrizValores&, int64_t, int) override { return naoUsado(); }
    IExcelUtils& setSheetRange(const TMatrizValores&, int64_t, int64_t, int) override { return naoUsado(); }
    IExcelUtils& setSheetAutoFit() override { return naoUsado(); }
    IExcelUtils& setColumnBold(const std::string&, bool) override { return naoUsado(); }
    IExcelUtils& setColumnFontSize(const std::string&, int) override { return naoUsado(); }
    IExcelUtils& setColumnHorizontalAlignment(const std::string&, int16_t) override { return naoUsado(); }
    IExcelUtils& setColumnNumberFormat(const std::string&, const std::string&) override { return naoUsado(); }
    IExcelUtils& setColumnNumberFormatbyType(const std::string&, const std::string&, int) override
    {
        return naoUsado();
    }
    IExcelUtils& setColumnNumberFormatbyType(const std::string&, TTypeCell, int) override { return naoUsado(); }
    IExcelUtils& setColumnsAutoFilter(const std::string&) override { return naoUsado(); }
    // naoUsado always throws, so false is never returned.
    bool Save(const std::string&, int) override
    {
        naoUsado();
        return false;
    }

private:
    // Index 0 wraps to a huge size_t, and an index past the count overflows the vector; both make
    // at() throw.
    const TPlanilhaFalsa& folha(int aIndice) const { return Planilhas.at(static_cast<std::size_t>(aIndice - 1)); }
    IExcelUtils& naoUsado() { throw EInterno("operação de escrita usada na leitura"); }
};

// Sources that hand out the given workbook and a layout document given as text.
inline TFontesImportacao fontesFalsas(std::shared_ptr<TExcelFalso> aExcel, std::string aLayoutJson)
{
    TFontesImportacao fontes;
    // The text is moved into the lambda once, and each call parses it again with the type asked
    // for.
    fontes.CarregarLayout = [json = std::move(aLayoutJson)](TTipoConfig aTipo) {
        return TSpedConfig::NewDeTexto(aTipo, json);
    };
    // Each call hands out the same shared workbook, so the test can still inspect Leituras and
    // Aberto after the import.
    fontes.CriarExcel = [aExcel]() -> std::shared_ptr<IExcelUtils> { return aExcel; };
    return fontes;
}

// A small layout document written in code: one TRegistroLayout per record type.
struct TColunaLayout {
    // Type defaults to "STRING" and size to 0, the same defaults as the member initializers.
    TColunaLayout(std::string aNome, std::string aTipo = "STRING", int aTamanho = 0)
        : Nome(std::move(aNome)), Tipo(std::move(aTipo)), Tamanho(aTamanho)
    {
    }
    // Lets a plain string literal in a braced list become a column without naming the type.
    TColunaLayout(const char* aNome) : Nome(aNome) {}
    std::string Nome;
    std::string Tipo = "STRING";
    int Tamanho = 0;
    bool Opcional = false;
    bool TotalizaNoFilho = false;
    std::string TotalizaPai; // the parent's column this one adds to
};

struct TRegistroLayout {
    TRegistroLayout(std::string aNome, std::string aPai, std::vector<TColunaLayout> aColunas,
                    std::vector<std::string> aMarcas = {}, std::string aFimRTF = {})
        : Nome(std::move(aNome)), Pai(std::move(aPai)), Colunas(std::move(aColunas)), Marcas(std::move(aMarcas)),
          FimRTF(std::move(aFimRTF))
    {
    }
    std::string Nome;
    std::string Pai;
    std::vector<TColunaLayout> Colunas;
    // "abertura", "chave", "fechamento", "fechamentoChave", "atualizacao", "validaFilho"
    std::vector<std::string> Marcas;
    std::string FimRTF;
};

// OPCIONAL and TOTALIZA_NO_FILHO are written only when true. A non-empty TotalizaPai writes both
// the TOTALIZA_PAI flag and the parent's column name.
inline nlohmann::ordered_json colunaJson(const TColunaLayout& aColuna, int aNumero)
{
    nlohmann::ordered_json coluna{
        {"NOME_COLUNA", aColuna.Nome}, {"Numero", aNumero}, {"Tamanho", aColuna.Tamanho}, {"Tipo", aColuna.Tipo}};
    if (aColuna.Opcional)
        coluna["OPCIONAL"] = true;
    if (aColuna.TotalizaNoFilho)
        coluna["TOTALIZA_NO_FILHO"] = true;
    if (!aColuna.TotalizaPai.empty()) {
        coluna["TOTALIZA_PAI"] = true;
        coluna["NOME_COLUNA_TOTALIZA"] = aColuna.TotalizaPai;
    }
    return coluna;
}

// IDS as (name, position in the opening record, type).
inline std::string layoutJson(const std::string& aNome,
                              const std::vector<std::tuple<std::string, int, std::string>>& aIds,
                              const std::vector<TRegistroLayout>& aRegistros)
{
    nlohmann::ordered_json ids = nlohmann::ordered_json::array();
    for (const auto& [nome, numero, tipo] : aIds)
        ids.push_back(colunaJson({nome, tipo}, numero));
    nlohmann::ordered_json blocos = nlohmann::ordered_json::array();
    for (const auto& registro : aRegistros) {
        auto marca = [&](const char* aMarca) {
            return std::find(registro.Marcas.begin(), registro.Marcas.end(), aMarca) != registro.Marcas.end();
        };
        nlohmann::ordered_json colunas = nlohmann::ordered_json::array();
        // Block columns are numbered from 1 in the order they are listed.
        int numero = 1;
        for (const auto& coluna : registro.Colunas)
            colunas.push_back(colunaJson(coluna, numero++));
        // NIVEL is 0 for a record with no parent and 2 for any other, whatever its depth. A flag
        // is true only when its exact name is in Marcas, and unknown names are ignored.
        blocos.push_back({{"NOME", registro.Nome},
                          {"BLOCO_PAI", registro.Pai},
                          {"NIVEL", registro.Pai.empty() ? 0 : 2},
                          {"BLOCO_ABERTURA", marca("abertura")},
                          {"BLOCO_ABERTURA_CHAVE", marca("chave")},
                          {"BLOCO_FECHAMENTO", marca("fechamento")},
                          {"BLOCO_FECHAMENTO_CHAVE", marca("fechamentoChave")},
                          {"BLOCO_COM_ATUALIZACAO", marca("atualizacao")},
                          {"VALIDA_SOMENTE_COM_FILHO", marca("validaFilho")},
                          {"IND_FIM_RTF", registro.FimRTF},
                          {"COLUNAS", colunas}});
    }
    nlohmann::ordered_json documento;
    // The document holds a single configuration, named aNome, inside the EfdConfiguracoes array.
    documento["EfdConfiguracoes"] =
        nlohmann::ordered_json::array({{{"NOME", aNome}, {"IDS", ids}, {"BLOCOS", blocos}}});
    // Compact text; ordered_json keeps keys in insertion order.
    return documento.dump();
}

// Joins the cells of a row's parts: identification, then each record of the chain.
inline std::vector<TValorCelula> juntar(std::initializer_list<std::vector<TValorCelula>> aPartes)
{
    // Parts are appended in order. For example, {T("x")} and {N(1), V()} give the three cells x, 1
    // and empty.
    std::vector<TValorCelula> linha;
    for (const auto& parte : aPartes)
        linha.insert(linha.end(), parte.begin(), parte.end());
    return linha;
}

// Header cells of a chain: the names of each record's columns.
inline std::vector<TValorCelula> cabecalho(std::initializer_list<std::vector<std::string>> aPartes)
{
    // Every name becomes a text cell, the parts' names following one another in one header row.
    std::vector<TValorCelula> linha;
    for (const auto& parte : aPartes)
        for (const auto& nome : parte)
            linha.push_back(nome);
    return linha;
}

} // namespace corvane::teste
