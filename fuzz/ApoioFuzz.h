#pragma once
// What every fuzz target shares: a working folder of the process's own, the input written to a
// file there (the conversions take paths, as the program gives them), and a workbook component that
// keeps nothing.
#include "spreadsheet/Comum.ExcelUtils.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace corvane::fuzz {

// Settings from the built programs' folder, the working folder made.
void prepararAmbiente();

// The input as the file aNome of the working folder.
std::filesystem::path gravarEntrada(const uint8_t* aDados, size_t aTamanho, const std::string& aNome);

// An empty folder for what the run under test writes.
std::filesystem::path pastaSaidaVazia();

// A file of the source tree, read whole.
std::string lerFonte(const std::string& aRelativo);

// A workbook component that accepts everything and writes nothing.
std::shared_ptr<IExcelUtils> excelDescarte();

} // namespace corvane::fuzz
