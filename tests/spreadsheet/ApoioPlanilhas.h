#pragma once
// Helpers of the workbook tests: the independent readers (openpyxl through
// tests/support/planilha_para_json.py, LibreOffice headless) and small shell runs.
#include "spreadsheet/Comum.ExcelUtils.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <string>

namespace corvane::teste {

struct TResultadoComando {
    int Status = -1;
    std::string Saida;
};

// Runs a shell command line and returns its exit status and standard output.
TResultadoComando executarComando(const std::string& aComando);
// The text quoted for a POSIX shell.
std::string aspasShell(const std::string& aTexto);

// The workbook as openpyxl reads it (the script's JSON). Raises std::runtime_error on failure.
nlohmann::json planilhaParaJson(const std::filesystem::path& aPlanilha);
// One sheet of that JSON by name, and one cell of a sheet by reference (null when absent).
const nlohmann::json& folhaJson(const nlohmann::json& aPasta, const std::string& aNome);
nlohmann::json celulaJson(const nlohmann::json& aFolha, const std::string& aReferencia);

// Converts aArquivo with LibreOffice headless (aFormato "xlsx", "xls", ...) into aPastaSaida and
// returns the converted file. A private profile serves every conversion of the test program.
std::filesystem::path converterLibreOffice(const std::filesystem::path& aArquivo, const std::string& aFormato,
                                           const std::filesystem::path& aPastaSaida);

// A cell value as text for messages: "texto", 12.5, 01/02/2024, <vazio>.
std::string descrever(const TValorCelula& aValor);
// Compares a block read with the expected one, cell by cell; aOnde names the block in failures.
void compararBloco(const TMatrizValores& aLido, const TMatrizValores& aEsperado, const std::string& aOnde);

// Writes a ZIP package holding the given parts (name → content), for hand-made workbooks.
void criarPacote(const std::filesystem::path& aArquivo, const std::map<std::string, std::string>& aPartes);

// The namespace attribute of the sheet parts.
extern const std::string NsPlanilha;
// A workbook of one sheet "F" whose sheet part holds aFolha inside <worksheet> and whose shared
// strings part is aTextos (an empty table when empty).
std::map<std::string, std::string> pacoteUmaFolha(const std::string& aFolha, const std::string& aTextos = "");

// Runs a Python program with /usr/bin/python3 (openpyxl is installed for it).
TResultadoComando executarPython(const std::string& aPrograma);

} // namespace corvane::teste
