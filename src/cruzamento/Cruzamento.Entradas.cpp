/*
 * Turns the XML inputs into a flat list of file paths. A regular file is kept in its place in the
 * input order. A folder is walked recursively and its files are appended sorted. An input that is
 * neither a file nor a folder, or a walk that fails, raises EDadosEntrada.
 */
#include "cruzamento/Cruzamento.Entradas.h"

#include "cruzamento/Cruzamento.h"

#include <algorithm>
#include <filesystem>

namespace corvane::cruzamento {

std::vector<std::string> arquivosDasEntradas(const std::vector<std::string>& aEntradas)
{
    namespace fs = std::filesystem;
    std::vector<std::string> arquivos;
    for (const auto& entrada : aEntradas) {
        // The error_code overloads report failures instead of throwing filesystem_error. A failed
        // file test just falls through to the folder test.
        std::error_code erro;
        if (fs::is_regular_file(entrada, erro)) {
            arquivos.push_back(entrada);
            continue;
        }
        if (!fs::is_directory(entrada, erro))
            throw EDadosEntrada("Arquivo ou pasta não encontrado: \"" + entrada + "\".");
        std::vector<std::string> daPasta;
        // Folders without permission are skipped. The loop stops at the first error, including one
        // from is_regular_file, and that error is raised below.
        for (fs::recursive_directory_iterator item(entrada, fs::directory_options::skip_permission_denied, erro), fim;
             !erro && item != fim; item.increment(erro))
            if (item->is_regular_file(erro))
                daPasta.push_back(item->path().string());
        if (erro)
            throw EDadosEntrada("Não foi possível percorrer a pasta \"" + entrada + "\": " + erro.message() + ".");
        // Sorting is by full path and per folder, so the order between separate inputs is kept.
        std::sort(daPasta.begin(), daPasta.end());
        arquivos.insert(arquivos.end(), daPasta.begin(), daPasta.end());
    }
    return arquivos;
}

} // namespace corvane::cruzamento
