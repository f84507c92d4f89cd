#pragma once
// The SPED layouts the generator builds, one kind at a time, before they are written as JSON.
#include "Fontes.h"

#include <string>
#include <vector>

namespace corvane::layouts {

struct TColuna {
    std::string Nome;
    int Numero = 0;
    std::string Tipo;
    int Tamanho = 0;
    // The most characters the field takes (a number's digits, its decimals included); 0: unbounded.
    int Maximo = 0;
    bool TotalizaNoFilho = false;
    bool TotalizaPai = false;
    std::string NomeColunaTotaliza;
    bool Opcional = false;
    // The field's name in the newest version, when an older one calls it otherwise.
    std::string NomeAtual;

    bool operator==(const TColuna&) const = default;
};

struct TBloco {
    std::string Nome;
    std::string Pai;
    int Nivel = 0;
    bool Abertura = false;
    bool AberturaChave = false;
    bool Fechamento = false;
    bool FechamentoChave = false;
    bool ComAtualizacao = false;
    std::string IndFimRtf;
    // The most lines of the record under one line of its parent; 0: any number.
    int OcorrenciaMaxima = 0;
    std::vector<TColuna> Colunas;
    // The version codes this form of the record is valid in; empty: every version.
    std::vector<std::string> Versoes;

    bool operator==(const TBloco&) const = default;
};

// One layout version as the file writes its code, with the periods (ISO dates, empty when open)
// it applies to.
struct TVersao {
    std::string Codigo;
    std::string Inicio;
    std::string Fim;
};

struct TTipoSped {
    std::string Nome;
    std::vector<TColuna> Ids;
    std::vector<TBloco> Blocos;
    std::vector<TVersao> Versoes;
    // Where a file writes its version code.
    std::string RegistroVersao;
    std::string CampoVersao;
};

// The column of an official field: DATE, FLOAT with its decimals, or STRING.
TColuna colunaDoCampo(const TCampoFonte& aCampo);

} // namespace corvane::layouts
