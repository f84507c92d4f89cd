/*
 * Implements the in-memory workbook. Each operation appends a text record of itself to Chamadas,
 * and AddSheet also keeps the sheet name in Planilhas. setSheetRange checks each block against its
 * declared range, stores its non-empty values cell by cell in Celulas and keeps the whole block in
 * Blocos. Reads answer only from Celulas and ignore the sheet index, so all sheets share one grid.
 * textoCelula turns a cell value into a tagged string that tests compare against.
 */
#include "ExcelMemoria.h"

#include "app/Comum.Erros.h"

#include <charconv>
#include <cstdio>

namespace corvane::teste {

IExcelUtils& TExcelMemoria::AddWorkBook()
{
    Chamadas.push_back("AddWorkBook()");
    return *this;
}

IExcelUtils& TExcelMemoria::AddSheet(const std::string& aName)
{
    Chamadas.push_back("AddSheet(" + aName + ")");
    Planilhas.push_back(aName);
    return *this;
}

TValorCelula TExcelMemoria::getWorkSheetCellValue(int, int64_t aRowIndex, int aColIndex)
{
    // A position never written, or only ever given an empty value, reads as a default
    // TValorCelula.
    const auto achada = Celulas.find({aRowIndex, aColIndex});
    return achada == Celulas.end() ? TValorCelula() : achada->second;
}

int64_t TExcelMemoria::getCountWorkSheetRows(int)
{
    // Celulas is ordered by (row, column), so its last key holds the highest row written: cells at
    // (1,1) and (151,2) give 151. This is the last written row, not a count, and 0 when nothing
    // was written.
    return Celulas.empty() ? 0 : Celulas.rbegin()->first.first;
}

int TExcelMemoria::getCountWorkSheetColumns(int)
{
    // Scans every stored cell for the highest column; empty cells are never stored, so trailing
    // empty columns do not count.
    int colunas = 0;
    for (const auto& [posicao, valor] : Celulas)
        colunas = std::max(colunas, posicao.second);
    return colunas;
}

IExcelUtils& TExcelMemoria::setSheetRange(const TMatrizValores& aRangeValue, int64_t aTotalLinhas, int aTotalColunas)
{
    // Starts at row 1, so the total is also the last row: 3 rows give the range 1..3.
    return setSheetRange(aRangeValue, 1, aTotalLinhas, aTotalColunas);
}

IExcelUtils& TExcelMemoria::setSheetRange(const TMatrizValores& aRangeValue, int64_t aLinhaInicial, int64_t aLinhaFinal,
                                          int aTotalColunas)
{
    // Logged before the checks, so a rejected block still shows in Chamadas.
    Chamadas.push_back("setSheetRange(" + std::to_string(aLinhaInicial) + "," + std::to_string(aLinhaFinal) + "," +
                       std::to_string(aTotalColunas) + ")");
    // The block needs one row per sheet row of the range, e.g. rows 101..151 need 51; a mismatch
    // throws EInterno, so a test notices a wrongly sized block.
    if (static_cast<int64_t>(aRangeValue.size()) != aLinhaFinal - aLinhaInicial + 1)
        throw EInterno("bloco com " + std::to_string(aRangeValue.size()) + " linhas para a faixa " +
                       std::to_string(aLinhaInicial) + ":" + std::to_string(aLinhaFinal));
    for (size_t i = 0; i < aRangeValue.size(); ++i) {
        // Every row must be exactly as wide as the range, so any padding or cutting of rows has to
        // happen before this call.
        if (static_cast<int>(aRangeValue[i].size()) != aTotalColunas)
            throw EInterno("linha de bloco com largura diferente da faixa");
        for (size_t c = 0; c < aRangeValue[i].size(); ++c)
            if (!std::holds_alternative<std::monostate>(aRangeValue[i][c]))
                Celulas[{aLinhaInicial + static_cast<int64_t>(i), static_cast<int>(c + 1)}] = aRangeValue[i][c];
    }
    // The block is kept whole, empty cells included, for tests that look at the raw width of each
    // row.
    Blocos.push_back({aLinhaInicial, aLinhaFinal, aTotalColunas, aRangeValue});
    return *this;
}

IExcelUtils& TExcelMemoria::setSheetAutoFit()
{
    Chamadas.push_back("setSheetAutoFit()");
    return *this;
}

IExcelUtils& TExcelMemoria::setColumnBold(const std::string& aRangeColumn, bool aBold)
{
    Chamadas.push_back("setColumnBold(" + aRangeColumn + "," + (aBold ? "true" : "false") + ")");
    return *this;
}

IExcelUtils& TExcelMemoria::setColumnFontSize(const std::string& aRangeColumn, int aFontSize)
{
    Chamadas.push_back("setColumnFontSize(" + aRangeColumn + "," + std::to_string(aFontSize) + ")");
    return *this;
}

IExcelUtils& TExcelMemoria::setColumnHorizontalAlignment(const std::string& aRangeColumn, int16_t aAlinhamento)
{
    Chamadas.push_back("setColumnHorizontalAlignment(" + aRangeColumn + "," + std::to_string(aAlinhamento) + ")");
    return *this;
}

IExcelUtils& TExcelMemoria::setColumnNumberFormat(const std::string& aRangeColumn, const std::string& aNumberFormat)
{
    Chamadas.push_back("setColumnNumberFormat(" + aRangeColumn + "," + aNumberFormat + ")");
    return *this;
}

IExcelUtils& TExcelMemoria::setColumnNumberFormatbyType(const std::string& aRangeColumn, const std::string& aType,
                                                        int aTamanho)
{
    Chamadas.push_back("setColumnNumberFormatbyType(" + aRangeColumn + "," + aType + "," + std::to_string(aTamanho) +
                       ")");
    return *this;
}

IExcelUtils& TExcelMemoria::setColumnNumberFormatbyType(const std::string& aRangeColumn, TTypeCell aType, int aTamanho)
{
    // The enum is logged as # followed by its integer value, so its record differs from that of
    // the text overload.
    Chamadas.push_back("setColumnNumberFormatbyType(" + aRangeColumn + ",#" + std::to_string(static_cast<int>(aType)) +
                       "," + std::to_string(aTamanho) + ")");
    return *this;
}

IExcelUtils& TExcelMemoria::setColumnsAutoFilter(const std::string& aRangeColumn)
{
    Chamadas.push_back("setColumnsAutoFilter(" + aRangeColumn + ")");
    return *this;
}

IExcelUtils& TExcelMemoria::Open(const std::string& aFilePath)
{
    Chamadas.push_back("Open(" + aFilePath + ")");
    return *this;
}

bool TExcelMemoria::Save(const std::string& aPath, int aFileFormat)
{
    Chamadas.push_back("Save(" + aPath + "," + std::to_string(aFileFormat) + ")");
    // Reports success on every call and writes no file; the path and format go to Salvos.
    Salvos.emplace_back(aPath, aFileFormat);
    return true;
}

std::string textoCelula(const TValorCelula& aValor)
{
    if (const auto* texto = std::get_if<std::string>(&aValor))
        return *texto;
    if (const auto* numero = std::get_if<double>(&aValor)) {
        char buffer[64];
        // std::to_chars without a format gives the shortest text that reads back to the same
        // double: 1234.56 stays 1234.56 and 3.0 becomes 3.
        const auto fim = std::to_chars(buffer, buffer + sizeof buffer, *numero).ptr;
        return "n:" + std::string(buffer, fim);
    }
    if (const auto* data = std::get_if<TDataCelula>(&aValor)) {
        // SegundosDoDia is optional; without it the cell is a date alone, as d:13/05/2024.
        if (!data->SegundosDoDia)
            return "d:" + formatarDataBR(*data);
        char hora[16];
        // The seconds of the day split into hours, minutes and seconds: 37230 gives 10:20:30.
        std::snprintf(hora, sizeof hora, " %02d:%02d:%02d", *data->SegundosDoDia / 3600, *data->SegundosDoDia / 60 % 60,
                      *data->SegundosDoDia % 60);
        return "d:" + formatarDataBR(*data) + hora;
    }
    if (const auto* inteiro = std::get_if<int64_t>(&aValor))
        return "i:" + std::to_string(*inteiro);
    // Any other alternative, including the std::monostate of an empty cell, gives an empty string.
    return "";
}

} // namespace corvane::teste
