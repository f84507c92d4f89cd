/*
 * Checks the 44-digit access key. verificarChave tests length and digits before calling
 * digitoChave, because digitoChave and modeloDaChave index the text without any bounds check.
 */
#include "cruzamento/Cruzamento.Chave.h"

#include <algorithm>

namespace corvane::cruzamento {

int digitoChave(std::string_view aChave)
{
    int soma = 0;
    int peso = 2;
    // Walks index 42 down to 0 with weights 2,3,…,9,2,… starting at the rightmost of the 43
    // digits.
    for (std::size_t i = 43; i-- > 0;) {
        soma += (aChave[i] - '0') * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int resto = soma % 11;
    // Remainders 0 and 1 give 0. For example, sum 105 leaves remainder 6, so the digit is 5.
    return resto < 2 ? 0 : 11 - resto;
}

TEstadoChave verificarChave(std::string_view aChave)
{
    if (aChave.size() != 44 || !std::all_of(aChave.begin(), aChave.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return TEstadoChave::FormatoInvalido;
    return digitoChave(aChave) == aChave[43] - '0' ? TEstadoChave::Valida : TEstadoChave::DigitoInvalido;
}

int modeloDaChave(std::string_view aChave)
{
    return (aChave[20] - '0') * 10 + (aChave[21] - '0');
}

} // namespace corvane::cruzamento
