#pragma once
// An address found by its postal code (CEP).
#include <string>

namespace corvane {

class TDadosCidade {
public:
    // True when the lookup service answered with status 200 and an address.
    bool CepValido = false;
    std::string Cep;
    std::string Endereco;
    std::string Complemento;
    std::string Bairro;
    std::string Cidade;
    std::string UF;
    // Not filled by the lookup: the caller sets the house number.
    std::string Numero;
    std::string CodIbge;
};

} // namespace corvane
