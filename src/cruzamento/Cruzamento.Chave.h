#pragma once
// The 44-digit access key of NF-e and CT-e: UF, year and month, issuer's CNPJ, model, series,
// number, issue form, code, and a final check digit (modulo 11, weights 2 to 9 from the right).
#include <string_view>

namespace corvane::cruzamento {

enum class TEstadoChave { Valida, FormatoInvalido, DigitoInvalido };

TEstadoChave verificarChave(std::string_view aChave);
// The check digit of the first 43 digits.
int digitoChave(std::string_view aChave);
// Model (digits 21-22) of a key of valid format.
int modeloDaChave(std::string_view aChave);

} // namespace corvane::cruzamento
