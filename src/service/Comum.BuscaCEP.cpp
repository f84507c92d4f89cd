/*
 * Sends a GET for the postal code through TRestUtils, with the host taken from the HostCep
 * setting. The fields of the JSON answer are then copied into TDadosCidade. Any answer short of
 * status 200 with an object lacking "erro" returns the object with CepValido false and its fields
 * empty. Only a missing host and transport failures raise.
 */
#include "service/Comum.BuscaCEP.h"

#include "app/Comum.Ambiente.h"
#include "app/Comum.Erros.h"
#include "service/Comum.RestUtils.h"

#include <nlohmann/json.hpp>

namespace corvane {
namespace {

using json = nlohmann::ordered_json;

// A missing or null key gives "", a string gives its text, and any other value gives its compact
// JSON, so the number 42 becomes "42".
std::string texto(const json& aObjeto, const char* aChave)
{
    const auto valor = aObjeto.find(aChave);
    if (valor == aObjeto.end() || valor->is_null())
        return {};
    return valor->is_string() ? valor->get<std::string>() : valor->dump();
}

} // namespace

std::shared_ptr<IBuscaCep> TBuscaCep::New()
{
    return std::make_shared<TBuscaCep>();
}

std::unique_ptr<TDadosCidade> TBuscaCep::BuscarDadosCidade(const std::string& aCep)
{
    auto dados = std::make_unique<TDadosCidade>();
    std::string host = configuracaoAmbiente("HostCep");
    // Trimmed before the check, so a host made only of slashes counts as unset.
    while (!host.empty() && host.back() == '/')
        host.pop_back();
    if (host.empty())
        throw EUso("O endereço do serviço de CEP (HostCep) não está configurado em Corvane.ini.");
    int status = 0;
    std::string corpo;
    // The CEP goes as a path segment, encoded: a caller's stray character cannot change the path.
    TRestUtils::New()
        ->setContentType("application/json")
        .setRequestAccept("application/json")
        .addBaseUrl(host)
        .addResource("ws/{cep}/json/")
        .addParam("cep", aCep)
        .addMethod(TRESTRequestMethod::rmGET)
        .execute()
        .getResponseStatusCode(status)
        .getResponseContentCode(corpo);
    if (status != 200)
        return dados;
    // Invalid JSON parses to a discarded value, which the object test below rejects.
    const json objeto = json::parse(corpo, nullptr, false);
    // ViaCEP answers an unknown CEP with 200 and {"erro": true}.
    if (!objeto.is_object() || objeto.contains("erro"))
        return dados;
    dados->CepValido = true;
    dados->Cep = texto(objeto, "cep");
    dados->Endereco = texto(objeto, "logradouro");
    dados->Complemento = texto(objeto, "complemento");
    dados->Bairro = texto(objeto, "bairro");
    dados->Cidade = texto(objeto, "localidade");
    dados->UF = texto(objeto, "uf");
    dados->CodIbge = texto(objeto, "ibge");
    return dados;
}

} // namespace corvane
