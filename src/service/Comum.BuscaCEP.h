#pragma once
// Postal-code lookup at a public service of the ViaCEP kind: GET "<HostCep>/ws/<cep>/json/", no
// authorization. HostCep is a deployment setting ("https://host[:port]").
#include "service/Comum.Model.DadosCidade.h"

#include <memory>
#include <string>

namespace corvane {

class IBuscaCep {
public:
    virtual ~IBuscaCep() = default;
    // aCep: eight digits. Status 200 with a JSON object: a valid result with the address; any
    // other status, an answer that is no JSON object or one with "erro": true: not valid, empty.
    // A transport failure raises ERestUtils.
    virtual std::unique_ptr<TDadosCidade> BuscarDadosCidade(const std::string& aCep) = 0;
};

class TBuscaCep final : public IBuscaCep {
public:
    static std::shared_ptr<IBuscaCep> New();
    std::unique_ptr<TDadosCidade> BuscarDadosCidade(const std::string& aCep) override;
};

} // namespace corvane
