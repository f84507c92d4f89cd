#pragma once
// Installing a release's files into the program folder as one transaction. Every file is first
// staged beside its target (name + ".new"); then each target is swapped, the old one kept as
// name + ".old"; a failure puts every swapped file back from its ".old". A journal in the program
// folder records the run from before the first file is written, so that a run that died half way
// is undone (or, if every file was already swapped, finished) the next time the updater starts.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace corvane {

struct TArquivoInstalar {
    std::filesystem::path Origem;  // the unpacked file in the update folder
    std::filesystem::path Destino; // relative to the program folder
};

// The journal's name in the program folder.
inline constexpr const char* kDiarioInstalacao = ".atualizacao-em-andamento.json";

// Files the installation owns (its settings, the customer record, the log, the journal): no update
// writes or deletes them. aRelativo is relative to the program folder.
bool arquivoDaInstalacao(const std::filesystem::path& aRelativo);

class TInstalacao {
public:
    // aProgresso receives "Preparando <arquivo> (i de n)", "Instalando <arquivo> (i de n)" and, once
    // every file is in place, "Removendo os arquivos da versão anterior".
    TInstalacao(std::filesystem::path aPastaPrograma, std::function<void(const std::string&)> aProgresso);

    // Stages and swaps every file; on failure everything swapped is restored and ECorvane says what
    // failed. Only after every file is in place are the ".old" files removed.
    void instalar(const std::vector<TArquivoInstalar>& aArquivos);

private:
    std::filesystem::path FPasta;
    std::function<void(const std::string&)> FProgresso;
};

enum class TRecuperacao { Nenhuma, Desfeita, Concluida };

// Undoes (or, when every file was already in place, finishes) a run that died half way, as its
// journal says. Raises ECorvane when the journal cannot be read or a file cannot be put back.
TRecuperacao recuperarInstalacaoInterrompida(const std::filesystem::path& aPastaPrograma);

} // namespace corvane
