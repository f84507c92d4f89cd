#pragma once
// The .xls reader on FreeXL itself, in this process; abrirPastaXls runs it in a child process.
#include "spreadsheet/Planilha.Leitor.h"

namespace corvane::planilha {

std::unique_ptr<ILeitorPasta> abrirPastaXlsDireto(const std::string& aCaminho);

} // namespace corvane::planilha
