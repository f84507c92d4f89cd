#pragma once
// What the rule families share while one file is read: the file's layout version, the record just
// read, the opening record's facts, and the door the findings go out by.
#include "config/SPED.Config.Versoes.h"
#include "validacao/Validacao.Achado.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace corvane::validacao {

class IReceptorAchados;

// One record as read: its parts split at every "|" (REG is part 1, the layout's column i is part i + 1).
struct TRegistroLido {
    int64_t Linha = 0;
    // Physical lines the record takes (a multi-line text takes several).
    int64_t Fisicas = 1;
    std::string_view Tipo;
    // The record's form in the file's version; null for a record type the version does not have.
    const TBLOCOS* Layout = nullptr;
    // Position of the record type in the layout (the guide's order); -1 when unknown.
    int Ordem = -1;
    const std::vector<std::string_view>* Partes = nullptr;

    // The value of the layout column aColuna (from 0); empty when the line is shorter.
    std::string_view valor(std::size_t aColuna) const
    {
        return aColuna + 1 < Partes->size() ? (*Partes)[aColuna + 1] : std::string_view();
    }
    // The value of the field named aNome in the record's form; empty when it has none.
    std::string_view valor(std::string_view aNome) const;
    int coluna(std::string_view aNome) const;
};

class TContextoArquivo {
public:
    TContextoArquivo(std::string aArquivo, const TEfdConfiguracoes& aConfig, const TVersoesLayout& aVersoes,
                     std::string aVersao, IReceptorAchados& aReceptor);

    const std::string& arquivo() const { return FArquivo; }
    const TEfdConfiguracoes& config() const { return FConfig; }
    const TVersoesLayout& versoes() const { return FVersoes; }
    const std::string& versao() const { return FVersao; }
    // Position of a record type in the layout; -1 when the layout has no such type.
    int ordem(std::string_view aTipo) const;
    bool ecf() const { return FConfig.NOME == "ECF"; }
    bool ecd() const { return FConfig.NOME == "ECD"; }

    void achado(int64_t aLinha, std::string_view aRegistro, std::string_view aCampo, std::string_view aValor,
                TRegra aRegra, TSeveridade aSeveridade, std::string aMensagem);
    int64_t erros() const { return FErros; }
    int64_t avisos() const { return FAvisos; }

    // The opening record's period ("ddmmyyyy" as the file writes it) and the company's CNPJ.
    std::string DtIni;
    std::string DtFin;
    std::string CnpjEmpresa;

private:
    std::string FArquivo;
    const TEfdConfiguracoes& FConfig;
    const TVersoesLayout& FVersoes;
    std::string FVersao;
    IReceptorAchados& FReceptor;
    std::unordered_map<std::string, int> FOrdem;
    int64_t FErros = 0;
    int64_t FAvisos = 0;
};

// One family of rules. Every record read goes to registro, in the order of the file; fim comes once,
// after the last line (aLinha: the last line read).
class IRegras {
public:
    virtual ~IRegras() = default;
    virtual void registro(const TRegistroLido& aRegistro, TContextoArquivo& aContexto) = 0;
    virtual void fim(int64_t aLinha, TContextoArquivo& aContexto) { (void)aLinha, (void)aContexto; }
};

} // namespace corvane::validacao
