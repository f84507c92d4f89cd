#pragma once
// The release's act.txt read whole and checked before anything is installed: which unpacked files go
// where in the program folder ("Move", a folder file by file) and which programs to start ("Run").
#include "Service.Brevantor.Instalacao.h"

#include <cstdint>
#include <filesystem>
#include <vector>

namespace corvane {

struct TPlanoAtualizacao {
    std::vector<TArquivoInstalar> Arquivos;
    std::vector<std::filesystem::path> Programas;
};

// Reads aPastaAtualizacao/act.txt (at most aTamanhoMaximo bytes). Raises ECorvane with the reason
// (in the words the label shows after "Erro ao processar o arquivo act.txt: ") when the file is
// missing, too big, not a JSON object, misses a key, or an action would write outside the program
// folder, over a folder, twice over one file or over a file the installation owns.
TPlanoAtualizacao lerPlanoAtualizacao(const std::filesystem::path& aPastaAtualizacao,
                                      const std::filesystem::path& aPastaPrograma, uintmax_t aTamanhoMaximo);

} // namespace corvane
