#pragma once
// What the SPED text reader collects: per record type a list of flattened lines, the registry of
// the latest line of every parent type, and the identification of the file being read.
#include "SPED.Config.Model.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace corvane {

// The collected lines of one record type.
class TDadosBloco {
public:
    std::string FNomeBloco;
    bool FGerouExcel = false;
    // The header line first (when the list has one), then the flattened lines in reading order.
    std::vector<std::string> FLista;
    // Columns of a flattened line: identification or ancestors' columns, then the record's own.
    TListaColunas FColunas;
    bool FTemCabecalho = false;
};

class TListaBlocos {
public:
    // The list of aNome, or null.
    TDadosBloco* localizar(std::string_view aNome) const;
    TDadosBloco& adicionar(std::unique_ptr<TDadosBloco> aBloco);

    // In order of creation.
    std::vector<std::unique_ptr<TDadosBloco>> FBloco;

private:
    std::unordered_map<std::string, TDadosBloco*> FPorNome;
};

class TDadosBlocoPai {
public:
    std::string FNomeBloco;
    std::string FCabecalho;
    std::string FLinha;
};

// At most one entry per record type.
class TListaBlocosPai {
public:
    TDadosBlocoPai* localizar(std::string_view aNome) const;
    // The entry of aNome, created and appended when absent.
    TDadosBlocoPai& obter(std::string_view aNome);

    std::vector<std::unique_ptr<TDadosBlocoPai>> FBlocoPai;
};

class TIdArquivo {
public:
    // "|value" per identification column, no trailing "|".
    std::string FIdTxt;
    // "|name" per identification column, no trailing "|".
    std::string FIdCabecalho;
    TListaColunas FColunasID;
};

TListaColunas copiarColunas(const TListaColunas& aColunas);

} // namespace corvane
