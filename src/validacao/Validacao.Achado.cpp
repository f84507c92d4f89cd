/*
 * Maps the rule and severity enums to the fixed names that findings carry; nomeRegra reads its
 * table at the enum's numeric value.
 */
#include "validacao/Validacao.Achado.h"

#include <array>

namespace corvane::validacao {

std::string_view nomeRegra(TRegra aRegra)
{
    // The order must match TRegra's declaration, since the enum value is used as the index.
    static constexpr std::array<std::string_view, quantidadeRegras> nomes = {
        "ESTRUTURA", "REGISTRO", "CAMPOS", "HIERARQUIA", "OCORRENCIA", "BLOCO",      "CONTAGEM", "FORMATO",
        "DATA",      "PERIODO",  "CNPJ",   "CPF",        "CHAVE",      "REFERENCIA", "TOTAL"};
    return nomes[static_cast<std::size_t>(aRegra)];
}

std::string_view nomeSeveridade(TSeveridade aSeveridade)
{
    return aSeveridade == TSeveridade::Erro ? "erro" : "aviso";
}

} // namespace corvane::validacao
