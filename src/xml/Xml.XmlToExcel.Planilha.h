#pragma once
// How the flattened documents become one worksheet: column formats from the first document's
// first row, its headers as the header row, then every row of every document in blocks of 100
// sheet rows.
#include "Comum.ExcelUtils.h"
#include "Comum.InterfaceUsuario.h"
#include "Xml.XmlToExcel.Linhas.h"

namespace corvane {

// Writes into the current sheet of aExcel. aListaXml must hold a document whose first row has a
// column. Progress: one step per document; the status text is refreshed after each block.
void escreverPlanilhaXml(IExcelUtils& aExcel, const TListaXml& aListaXml, IBarraProgresso& aProgresso,
                         ITextoStatus& aStatus);

// The workbook value of one flattened cell, by its type: "DATE" dd/mm/yyyy → date, "FLOAT" with
// '.' read as the decimal separator → number, anything else → text. A value that does not read
// as its type stays text; null and empty text give an empty cell.
TValorCelula converterCelula(const TColunaXml& aColuna);

} // namespace corvane
