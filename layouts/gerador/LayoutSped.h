#pragma once
// The SPED layouts: fact tables + decisions → the JSON document of all four kinds.
#include <filesystem>
#include <string>

namespace corvane::layouts {

// aPasta holds decisoes.txt and tabelas/. Returns the document text; raises ECorvane naming the
// source file and line of the first fault found.
std::string gerarLayoutsSped(const std::filesystem::path& aPasta);

} // namespace corvane::layouts
