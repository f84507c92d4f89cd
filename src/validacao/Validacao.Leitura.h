#pragma once
// One file read line by line against its layout version: ESTRUTURA (the form of a line, its bytes,
// text after the closing record), REGISTRO (a type the version lacks) and CAMPOS (the version's
// field count); every record then goes to the rule families.
#include "validacao/Validacao.Contexto.h"

#include <memory>
#include <string>
#include <vector>

namespace corvane::validacao {

class IAcompanhamentoValidacao;

class TLeituraValidacao {
public:
    explicit TLeituraValidacao(TContextoArquivo& aContexto);
    ~TLeituraValidacao();

    // Reads the whole file; false when aAcompanhamento asked to stop. aLinhas: the lines read.
    bool ler(IAcompanhamentoValidacao* aAcompanhamento, int64_t& aLinhas);

private:
    bool verificarBytes(std::string_view aLinha, int64_t aNumero, std::size_t aInvalido);
    bool verificarInicio(std::string_view aLinha, int64_t aNumero);
    void verificarCampos(const TRegistroLido& aRegistro, std::string_view aLinha);
    void lerAbertura(const TRegistroLido& aRegistro);
    const TBLOCOS* layoutDoTipo(std::string_view aTipo, int64_t aNumero);

    TContextoArquivo& FContexto;
    std::vector<std::unique_ptr<IRegras>> FRegras;
    std::vector<std::string_view> FPartes;
};

} // namespace corvane::validacao
