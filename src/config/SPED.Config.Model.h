#pragma once
// The SPED layout model: which record types a kind of SPED file has, how they nest, and how each
// field is typed. Read-only once loaded; consumers keep deep copies.
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace corvane {

class TCOLUNAS {
public:
    TCOLUNAS() = default;
    static TCOLUNAS create() { return TCOLUNAS(); }
    void lerJson(const nlohmann::ordered_json& aObjeto);
    std::unique_ptr<TCOLUNAS> Clone() const { return std::make_unique<TCOLUNAS>(*this); }

    std::string NomeColuna;
    int Numero = 0;
    int Tamanho = 0;
    std::string Tipo;
    bool TotalizaNoFilho = false;
    bool TotalizaPai = false;
    std::string NomeColunaTotaliza;
    double Total = 0.0;
    bool Opcional = false;
    // The field's name in the newest layout version, when this version calls it otherwise: the
    // two names are one column of a workbook.
    std::string NomeAtual;
    // The most characters the field takes (a number's digits, decimals included); 0: unbounded.
    int TamanhoMaximo = 0;

    // What makes columns of different versions one column: the newest name.
    const std::string& chave() const { return NomeAtual.empty() ? NomeColuna : NomeAtual; }
};

using TListaColunas = std::vector<std::unique_ptr<TCOLUNAS>>;

// Base of the records filled from a JSON object by the key-matching rules.
class TJsonDTO {
public:
    virtual ~TJsonDTO() = default;
    virtual void lerJson(const nlohmann::ordered_json& aObjeto) = 0;
};

class TBLOCOS : public TJsonDTO {
public:
    void lerJson(const nlohmann::ordered_json& aObjeto) override;
    std::unique_ptr<TBLOCOS> Clone() const;

    bool BLOCOABERTURA = false;
    bool BLOCOABERTURACHAVE = false;
    bool BLOCOFECHAMENTO = false;
    bool BlocoFechamentoChave = false;
    bool BlocoComAtualizacao = false;
    bool ValidaSomenteComFilho = false;
    TListaColunas COLUNAS;
    std::string NOME;
    std::string BLOCOPAI;
    int NIVEL = 0;
    std::string INDFIMRTF;
    // The layout versions (codes as files write them) this form of the record is valid in;
    // empty: every version.
    std::vector<std::string> VERSOES;
    // The most lines of the record under one line of its parent; 0: any number.
    int OcorrenciaMaxima = 0;

    bool validoNaVersao(const std::string& aCodigo) const;
};

using TListaBLOCOS = std::vector<std::unique_ptr<TBLOCOS>>;

// One layout version of a kind: its code as a file writes it and the periods it applies to
// (ISO dates; empty: open).
struct TVersaoLayout {
    std::string CODIGO;
    std::string DTINI;
    std::string DTFIN;
};

class TEfdConfiguracoes : public TJsonDTO {
public:
    void lerJson(const nlohmann::ordered_json& aObjeto) override;
    std::unique_ptr<TEfdConfiguracoes> Clone() const;

    TListaBLOCOS BLOCOS;
    TListaColunas IDS;
    std::string NOME;
    // Oldest first; empty in a document without versions (every record valid in every file).
    std::vector<TVersaoLayout> VERSOES;
    // Where a file writes its version code (record and field).
    std::string VERSAOREGISTRO;
    std::string VERSAOCAMPO;
};

class TMainConfig : public TJsonDTO {
public:
    void lerJson(const nlohmann::ordered_json& aObjeto) override;

    std::vector<std::unique_ptr<TEfdConfiguracoes>> EfdConfiguracoes;
};

} // namespace corvane
