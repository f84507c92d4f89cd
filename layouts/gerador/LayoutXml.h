#pragma once
// The XML layouts: an indented outline (xml-layouts.txt) → the JSON document of NF-e, CT-e and
// NFS-e.
#include <filesystem>
#include <string>

namespace corvane::layouts {

// Returns the document text; raises ECorvane naming the outline line of the first fault found.
std::string gerarLayoutsXml(const std::filesystem::path& aArquivo);

} // namespace corvane::layouts
