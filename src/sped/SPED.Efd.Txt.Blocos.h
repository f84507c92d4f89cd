#pragma once
// What the SPED text reader collects: per record type a list of flattened lines, the registry of
// the latest line of every parent type, and the identification of the file being read.
#include "config/SPED.Config.Model.h"
#include "sped/SPED.Linha.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace corvane {

// The lines of one record type in the order they came, kept in a file of their own: memory holds
// only the latest ones, since the latest line of a parent type leaves its list when its first child
// arrives, whatever the size of the list.
class TLinhasBloco {
public:
    explicit TLinhasBloco(std::filesystem::path aArquivo) : FCaminho(std::move(aArquivo)) {}
    ~TLinhasBloco();
    TLinhasBloco(const TLinhasBloco&) = delete;
    TLinhasBloco& operator=(const TLinhasBloco&) = delete;

    void push_back(std::string aLinha);
    // The latest line; the list must not be empty.
    const std::string& back();
    void pop_back();
    // The first line ever added.
    const std::string& front() const { return FPrimeira; }
    std::size_t size() const { return FQuantidade; }

    // Reads the lines from the first, in order.
    class TLeitura {
    public:
        bool proxima(std::string_view& aLinha);

    private:
        friend class TLinhasBloco;
        explicit TLeitura(TLinhasBloco& aLinhas);
        TLinhasBloco& FLinhas;
        std::unique_ptr<TLeitorLinhasArquivo> FArquivo;
        std::size_t FPendente = 0;
    };
    TLeitura ler();

private:
    void gravarPendentes();
    void trazerUltimaDoArquivo();

    std::filesystem::path FCaminho;
    std::FILE* FArquivo = nullptr;
    uint64_t FBytesArquivo = 0;
    std::size_t FQuantidade = 0;
    std::string FPrimeira;
    // The lines not yet in the file, the latest last.
    std::vector<std::string> FPendentes;
    std::size_t FBytesPendentes = 0;
};

// The collected lines of one record type.
class TDadosBloco {
public:
    explicit TDadosBloco(std::filesystem::path aArquivo) : FLista(std::move(aArquivo)) {}

    std::string FNomeBloco;
    bool FGerouExcel = false;
    // The header line first (when the list has one), then the flattened lines in reading order.
    TLinhasBloco FLista;
    // The most fields of a line, for a list without header whose lines differ in length.
    int FMaiorCampos = 0;
    // Columns of a flattened line: identification or ancestors' columns, then the record's own.
    TListaColunas FColunas;
    bool FTemCabecalho = false;
    // Fields after a line's record columns: its line number, and before it its field count when
    // the record's version accepts two.
    int FCamposFinais = 1;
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
