#pragma once
// An opened workbook, read sheet by sheet. Sheets are numbered from 1 in workbook order; the
// used range of a sheet runs from A1 to its last used row and column (A1 alone for an empty
// sheet, as in the spreadsheet).
#include "spreadsheet/Comum.ExcelUtils.h"

#include <functional>
#include <memory>
#include <string>

namespace corvane::planilha {

// A cell as the workbook stores it, for listing: text (errors too), number, date with its time
// of day, or logical (Numero 1 or 0).
enum class TTipoCelulaLida { tTexto, tNumero, tData, tLogico };
struct TCelulaLida {
    int64_t Linha = 0;
    int Coluna = 0;
    TTipoCelulaLida Tipo = TTipoCelulaLida::tTexto;
    std::string Texto;
    double Numero = 0;
    TDataCelula Data;
    int SegundosDoDia = 0;
};
using TVisitarCelula = std::function<void(const TCelulaLida&)>;

class ILeitorPasta {
public:
    virtual ~ILeitorPasta() = default;
    virtual int quantidadePlanilhas() = 0;
    virtual std::string nomePlanilha(int aPlanilha) = 0;
    virtual int64_t quantidadeLinhas(int aPlanilha) = 0;
    virtual int quantidadeColunas(int aPlanilha) = 0;
    // The used range; it stays readable after the reader is gone.
    virtual std::shared_ptr<IFaixaPlanilha> faixaUsada(int aPlanilha) = 0;
    // Every cell holding a value, row by row, as stored (no used range needed).
    virtual void listarCelulas(int aPlanilha, const TVisitarCelula& aVisitar) = 0;
    // The rows of a sheet for a streaming read; by default its used range block by block.
    virtual void lerLinhas(int aPlanilha, ILeitorLinhas& aLeitor)
    {
        lerLinhasEmBlocos(*faixaUsada(aPlanilha), aLeitor);
    }
};

// How many times a range went back to the top of its sheet to serve a block (reading forward
// block after block streams the sheet once).
class IContagemLeituras {
public:
    virtual ~IContagemLeituras() = default;
    virtual int leiturasDoInicio() const = 0;
};

// Opens an .xlsx (Office Open XML) or .xls (BIFF) workbook, told by its first bytes. Raises
// ECorvane naming the file when it is missing or not a workbook.
std::unique_ptr<ILeitorPasta> abrirPasta(const std::string& aCaminho);

std::unique_ptr<ILeitorPasta> abrirPastaXlsx(const std::string& aCaminho);
std::unique_ptr<ILeitorPasta> abrirPastaXls(const std::string& aCaminho);

} // namespace corvane::planilha
