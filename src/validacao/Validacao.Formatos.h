#pragma once
// FORMATO, DATA and PERIODO: amounts written as the layout types them (digits, a decimal comma, at
// most the column's decimals), no field longer than its size, dates that exist, and, in the EFDs,
// dates inside the file's period.
#include "sped/SPED.Linha.h"
#include "validacao/Validacao.Contexto.h"

#include <unordered_map>
#include <vector>

namespace corvane::validacao {

class TRegrasFormatos final : public IRegras {
public:
    void registro(const TRegistroLido& aRegistro, TContextoArquivo& aContexto) override;

private:
    // False when the number is malformed (and told so).
    bool verificarNumero(const TRegistroLido& aRegistro, const TCOLUNAS& aColuna, std::string_view aValor,
                         TContextoArquivo& aContexto);
    // A field longer than its layout's size; aTamanho in aUnidade ("caracteres", "dígitos").
    void verificarTamanho(const TRegistroLido& aRegistro, const TCOLUNAS& aColuna, std::string_view aValor,
                          std::size_t aTamanho, const char* aUnidade, TContextoArquivo& aContexto);
    void verificarPeriodo(const TRegistroLido& aRegistro, const TCOLUNAS& aColuna, std::string_view aValor,
                          TContextoArquivo& aContexto);

    std::unordered_map<const TBLOCOS*, std::vector<TTipoCampo>> FTipos;
};

} // namespace corvane::validacao
