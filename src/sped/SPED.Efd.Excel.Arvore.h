#pragma once
// The record trees the workbook reader builds and the text writer walks: one TArquivo per source
// file, its top-level records, and each record's children. Parents can hold tens of thousands of
// children, so every lookup by line goes through a hash index, never a scan.
#include "SPED.Config.Model.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// Own namespace: the text import has record lists of the same names.
namespace corvane::efdexcel {

class TBloco;

// An owned list of records in order of first appearance, indexed by line and by record type.
class TListaRegistros {
public:
    // The first record whose line is exactly aLinha, or null.
    TBloco* localizar(std::string_view aLinha) const;
    // The first record of type aNomeBloco, or null.
    TBloco* primeiroDoTipo(std::string_view aNomeBloco) const;
    TBloco& adicionar(std::unique_ptr<TBloco> aBloco);

    std::size_t size() const { return FItens.size(); }
    bool empty() const { return FItens.empty(); }
    auto begin() const { return FItens.begin(); }
    auto end() const { return FItens.end(); }

private:
    std::vector<std::unique_ptr<TBloco>> FItens;
    // Keys are views of the records' own FLinha / FNomeBloco, which never change once stored.
    std::unordered_map<std::string_view, TBloco*> FPorLinha;
    std::unordered_map<std::string_view, TBloco*> FPorTipo;
};

// One SPED record instance.
class TBloco {
public:
    TBloco(std::string aNomeBloco, std::string aLinha) : FNomeBloco(std::move(aNomeBloco)), FLinha(std::move(aLinha)) {}

    std::string FNomeBloco;
    // "|" then each field followed by "|"; computed totals stand as placeholders until written.
    std::string FLinha;
    // End marker of a record whose rich text spans several physical lines; empty otherwise.
    std::string FIndFimRTF;
    // Position (from 0) of the record's last "RTF" column.
    int FColunaRTF = 0;
    // Columns whose value is the sum of the children's matching columns; Total accumulates it.
    TListaColunas FColunasTotal;
    // Per total column: the workbook's value as a field, empty for an empty cell. An empty field
    // stays empty while the children add up to zero, as fields left empty by rule do (C100 of an
    // NFC-e, of COD_SIT 08); any other value the sum replaces is reported.
    std::vector<std::string> FTotalPlanilha;

    // Most records are leaves: the child list exists only once a child is added.
    const TListaRegistros* filhos() const { return FBlocosFilho.get(); }
    TListaRegistros& FBlocosFilhoCriar();

private:
    std::unique_ptr<TListaRegistros> FBlocosFilho;
};

// One output file: a source file found in the workbook.
class TArquivo {
public:
    // "|" followed by each converted identification value, each followed by "|".
    std::string FId;
    // Output name without folder and extension.
    std::string FNomeArquivo;
    // Top-level records (block openings), in order of first appearance.
    TListaRegistros FBlocos;
};

// The source files of a workbook, in order of discovery, indexed by identification line.
class TListaArquivos {
public:
    TArquivo* localizarArquivo(const std::string& aId) const;
    TArquivo& adicionar(std::unique_ptr<TArquivo> aArquivo);

    std::size_t size() const { return FItens.size(); }
    bool empty() const { return FItens.empty(); }
    auto begin() const { return FItens.begin(); }
    auto end() const { return FItens.end(); }

private:
    std::vector<std::unique_ptr<TArquivo>> FItens;
    std::unordered_map<std::string_view, TArquivo*> FPorId;
};

// The workbook's identification columns, in their order in the sheets.
struct TIdArquivo {
    TListaColunas FColunasID;
};

} // namespace corvane::efdexcel
