#pragma once
// The rows of one worksheet (its <sheetData> body) formatted straight into memory and deflated on
// a second thread into a temporary file, while the next rows are formatted: memory stays a few
// buffers whatever the sheet's size. Texts go to the workbook's shared strings.
#include "spreadsheet/Planilha.Compactador.h"
#include "spreadsheet/Planilha.TabelaTextos.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::planilha {

class TDadosFolha {
public:
    // The deflated body goes to aArquivo, created here; aTextos outlives this sheet.
    TDadosFolha(const std::filesystem::path& aArquivo, int aNivel, TTabelaTextos& aTextos);

    // Cells in row order, columns increasing within a row (from 1); aEstilo is the cell format's
    // index, 0 for the default. Texts are UTF-8.
    void texto(int64_t aLinha, int aColuna, std::string_view aTexto, int aEstilo);
    void numero(int64_t aLinha, int aColuna, double aNumero, int aEstilo);
    void vazia(int64_t aLinha, int aColuna, int aEstilo);

    // Ends the body: the file then holds all of it, and the buffers and the deflate state are
    // released. Raises ECorvane when it could not be written.
    TPedacoDeflate terminar();
    bool terminado() const { return FCorpo.terminado(); }
    const std::filesystem::path& caminho() const { return FCorpo.caminho(); }

    // The cells' bounding box; empty while no cell was written.
    bool vazio() const { return FMaiorLinha == 0; }
    int64_t menorLinha() const { return FMenorLinha; }
    int64_t maiorLinha() const { return FMaiorLinha; }
    int menorColuna() const { return FMenorColuna; }
    int maiorColuna() const { return FMaiorColuna; }

private:
    void abrirCelula(int64_t aLinha, int aColuna, int aEstilo);

    TCompactador FCorpo;
    std::string& FBuffer;
    TTabelaTextos& FTextos;
    // Column letters, the open row's number and each style's attribute, as text: formatted once,
    // not per cell.
    std::vector<std::string> FColunas;
    std::string FNumeroLinha;
    std::vector<std::string> FEstilos;
    int64_t FLinhaAberta = 0;
    int64_t FMenorLinha = 0;
    int64_t FMaiorLinha = 0;
    int FMenorColuna = 0;
    int FMaiorColuna = 0;
};

} // namespace corvane::planilha
