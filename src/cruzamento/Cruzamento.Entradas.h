#pragma once
// The XML inputs as files: a file as given, a folder walked recursively, in name order so that
// runs repeat themselves.
#include <string>
#include <vector>

namespace corvane::cruzamento {

// Raises EDadosEntrada naming an input that does not exist.
std::vector<std::string> arquivosDasEntradas(const std::vector<std::string>& aEntradas);

} // namespace corvane::cruzamento
