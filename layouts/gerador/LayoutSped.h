#pragma once
// The SPED layouts: fact tables + decisions → the JSON document of all four kinds.
#include <filesystem>
#include <string>
#include <vector>

namespace corvane::layouts {

// aPasta holds decisoes.txt and tabelas/. Returns the document text; raises ECorvane naming the
// source file and line of the first fault found. The changes between versions the tables do not
// give enough to undo are described in aNaoAplicadas.
std::string gerarLayoutsSped(const std::filesystem::path& aPasta, std::vector<std::string>& aNaoAplicadas);

} // namespace corvane::layouts
