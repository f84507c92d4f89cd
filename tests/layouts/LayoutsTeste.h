#pragma once
// What the layout tests share: the repository's layout documents and official tables, and the
// decisions the project took on top of those tables, written down once more as expectations.
#include "config/SPED.Config.h"

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace corvane::teste {

std::filesystem::path pastaLayouts();

// The kind's layout of the newest version (the one the official tables describe) from the committed
// sped-layouts.json, read by the program's own model.
std::unique_ptr<TEfdConfiguracoes> layoutDoRepositorio(TTipoConfig aTipo);

// Every record type of the kind in the committed document, of any version, each once, in order.
std::vector<std::string> registrosDoDocumento(TTipoConfig aTipo);

// One field of an official table, as printed.
struct TCampoOficial {
    std::string Nome;
    std::string Tipo;
    std::string Decimais;
    bool Data = false;
};

struct TRegistroOficial {
    std::string Nome;
    int Nivel = 0;
    std::string Pai;
    std::vector<TCampoOficial> Campos;
};

// Records of layouts/tabelas/aArquivo in table order.
std::vector<TRegistroOficial> tabelaOficial(const std::string& aArquivo);

// The official records of a kind with the project's decisions applied: superseded records taken
// in, records added, names, types and hierarchy mended. What the layout must hold, field for field.
struct TTipoEsperado {
    TTipoConfig Tipo;
    std::string Nome;
    std::string Tabela;
    std::vector<TRegistroOficial> Registros;
    // Record → number of generic optional columns after its last official field.
    std::map<std::string, int> ColunasGenericas;
    // Record → its rich-text field and end marker.
    std::map<std::string, std::pair<std::string, std::string>> RichText;
    std::vector<std::string> Ids;
    // Records whose generic columns are named CAMPO_ADICIONAL_01 .. rather than after their last field.
    std::set<std::string> CamposAdicionais;
    // "REG.CAMPO": a last field the guides disagree on, optional so that a file comes back with or without it.
    std::set<std::string> CamposEmConflito;
};

const std::vector<TTipoEsperado>& tiposEsperados();

const TRegistroOficial* localizarRegistro(const std::vector<TRegistroOficial>& aRegistros, const std::string& aNome);
const TBLOCOS* localizarBloco(const TEfdConfiguracoes& aLayout, const std::string& aNome);

} // namespace corvane::teste
