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
};

using TListaBLOCOS = std::vector<std::unique_ptr<TBLOCOS>>;

class TEfdConfiguracoes : public TJsonDTO {
public:
    void lerJson(const nlohmann::ordered_json& aObjeto) override;
    std::unique_ptr<TEfdConfiguracoes> Clone() const;

    TListaBLOCOS BLOCOS;
    TListaColunas IDS;
    std::string NOME;
};

class TMainConfig : public TJsonDTO {
public:
    void lerJson(const nlohmann::ordered_json& aObjeto) override;

    std::vector<std::unique_ptr<TEfdConfiguracoes>> EfdConfiguracoes;
};

} // namespace corvane
