#pragma once
// The files around a workbook being saved: a private temporary folder where it is assembled, and
// the move into its final place that never leaves a half-written file under the final name.
#include <filesystem>
#include <string>

namespace corvane::planilha {

// A new private folder inside the setting "PastaTemporaria" (the system's temporary folder when
// unset). Raises ECorvane when it cannot be made.
std::filesystem::path criarPastaTemporaria();
// Removes the folder and everything in it, if any; clears the path.
void removerPastaTemporaria(std::filesystem::path& aPasta);

// Puts aOrigem at aDestino: first under a temporary name in the destination folder, flushed to
// disk, then renamed over the final name. aOrigem stays where it was when this fails, which
// raises ECorvane naming the destination.
void colocarArquivo(const std::filesystem::path& aOrigem, const std::string& aDestino);

} // namespace corvane::planilha
