#pragma once
// Every layout version of a kind, from its current layout and the table of changes between
// versions: each change is undone from the newest version down, and the forms a record takes
// across the versions become the kind's record layouts, each with the versions it is valid in.
#include "ModeloSped.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace corvane::layouts {

struct TDecisoesVersoes {
    bool Definidas = false;
    std::filesystem::path TabelaVersoes;
    std::filesystem::path TabelaMudancas;
    std::string RegistroVersao;
    std::string CampoVersao;
    // Before version Versao, the record is Forma whole (a record rebuilt rather than changed).
    struct TAntes {
        std::string Versao;
        TRegistroFonte Forma;
    };
    std::vector<TAntes> Antes;
    // A field the guides disagree on in a version: accepted when a file leaves it out.
    struct TOpcional {
        std::string Versao, Registro, Campo;
    };
    std::vector<TOpcional> Opcionais;
    // The parent of a record only older versions have, where the tables do not name it.
    std::map<std::string, std::string> PaisAntigos;
    // The decimals of a field only older versions have, where the tables give no type: an amount.
    struct TTipoAntigo {
        std::string Registro, Campo;
        int Decimais = 0;
    };
    std::vector<TTipoAntigo> TiposAntigos;
};

// Lays the versions over aTipo, whose records are the newest version's. The changes that cannot be
// undone (fields or positions the tables do not give) are skipped and described in aNaoAplicadas.
// Raises ECorvane for a decision the layouts contradict.
void montarVersoes(TTipoSped& aTipo, const TDecisoesVersoes& aDecisoes, std::vector<std::string>& aNaoAplicadas);

} // namespace corvane::layouts
