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
    // Before version Versao, the record is rebuilt rather than changed: whole from a table
    // (Forma), or from a list of fields (Campos) each "NOME", "NOME:ATUAL" (the field ATUAL of
    // the next version under another name) or "NOME#DECIMAIS" (an amount the next version lacks).
    struct TAntes {
        std::string Versao;
        TRegistroFonte Forma;
        std::vector<std::string> Campos;
    };
    std::vector<TAntes> Antes;
    // A change dated only vaguely ("between 0005 and 0012") and the version it is applied at.
    std::map<std::string, std::string> VersaoIncerta;
    // A field the guides disagree on in a version: accepted when a file leaves it out.
    struct TOpcional {
        std::string Versao, Registro, Campo;
    };
    std::vector<TOpcional> Opcionais;
};

// Lays the versions over aTipo, whose records are the newest version's. The changes that cannot be
// undone (fields or positions the tables do not give) are skipped and described in aNaoAplicadas.
// Raises ECorvane for a decision the layouts contradict.
void montarVersoes(TTipoSped& aTipo, const TDecisoesVersoes& aDecisoes, std::vector<std::string>& aNaoAplicadas);

} // namespace corvane::layouts
