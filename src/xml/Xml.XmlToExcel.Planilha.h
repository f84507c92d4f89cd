#pragma once
// How the flattened documents become one worksheet, one document at a time: column formats from
// the first document's first row, its headers as the header row, then every row of every
// document in blocks of 100 sheet rows. Only the block being filled is held.
#include "app/Comum.Conversao.h"
#include "spreadsheet/Comum.ExcelUtils.h"
#include "xml/Xml.XmlToExcel.Linhas.h"

#include <cstdint>
#include <string>

namespace corvane {

class TPlanilhaXml {
public:
    // Writes into the current sheet of aExcel. aDocumentos is the count the status texts show;
    // aUltimaLinha the last sheet row the column formats reach (the data may end before it).
    TPlanilhaXml(IExcelUtils& aExcel, const TAndamento& aAndamento, int64_t aDocumentos, int64_t aUltimaLinha);

    // Writes aXml's rows; the first call sets the column formats and the header from aXml's first
    // row, which must have a column. aNumero is the progress value (from 1); the status text is
    // refreshed after each block. The cells' texts are moved out of aXml.
    void escreverDocumento(TXml& aXml, int64_t aNumero);
    // Writes the rows still held.
    void terminar();

private:
    void iniciar(const std::vector<TColunaXml>& aPrimeiraLinha);
    void escreverBloco();

    IExcelUtils& FExcel;
    const TAndamento& FAndamento;
    IBarraProgresso& FProgresso;
    ITextoStatus& FStatus;
    std::string FDocumentos;
    int64_t FUltimaLinha;
    size_t FLargura = 0;
    TMatrizValores FBloco;
    size_t FLinhasNoBloco = 0;
    // The sheet row of the block's first row.
    int64_t FPrimeiraLinhaBloco = 1;
    int64_t FNumero = 0;
};

// The workbook value of one flattened cell, by its type: "DATE" dd/mm/yyyy → date, "FLOAT" with
// '.' read as the decimal separator → number, anything else → text. A value that does not read
// as its type stays text; null and empty text give an empty cell.
TValorCelula converterCelula(const TColunaXml& aColuna);

} // namespace corvane
