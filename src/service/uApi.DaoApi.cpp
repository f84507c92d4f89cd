/*
 * Sends one authenticated HTTP call to a group of the service and reads the JSON envelope of the
 * answer. The constructor fixes the address and the credentials. SendRequest stores the status and
 * the body, and each Get method parses that stored body again. Any resource and method must be set
 * before SendRequest, and the readers are only meaningful after it.
 */
#include "service/uApi.DaoApi.h"

#include "app/Comum.Erros.h"
#include "app/uFuncoesUteis.h"
#include "service/uApiConfig.h"

namespace corvane {
namespace {

using json = nlohmann::ordered_json;

json lerResposta(const std::string& aResposta)
{
    // With exceptions off, text that does not parse yields a discarded value instead of throwing,
    // so each caller decides how to treat a body that is not JSON.
    return json::parse(aResposta, nullptr, false);
}

} // namespace

TDaoApi::TDaoApi(const std::string& aGrupo)
{
    const auto config = TApiConfig::New();
    FBaseUrl = config->GetBaseUrl() + aGrupo;
    FUsuarioApiBasic = config->GetUsuarioApiBasic();
    FSenhaApiBasic = config->GetSenhaApiBasic();
    FApi = TRestUtils::New();
    FContentType = "application/json";
    FRequestAccept = "application/json";
    // Follows the HTTP Basic scheme: the user and password joined by a colon, encoded, after
    // "Basic ".
    FAuthorization = "Basic " + codificarBase64(FUsuarioApiBasic + ":" + FSenhaApiBasic);
    FMethod = TRESTRequestMethod::rmGET;
}

void TDaoApi::SendRequest()
{
    // Each call overwrites FStatusCode and FResponse. FResource is appended as it is, so it stays
    // empty unless it was set first.
    FApi->setContentType(FContentType)
        .setRequestAccept(FRequestAccept)
        .addBaseUrl(FBaseUrl)
        .addResource(FResource)
        .addMethod(FMethod)
        .addHeader("Authorization", FAuthorization)
        .execute()
        .getResponseStatusCode(FStatusCode)
        .getResponseContentCode(FResponse);
}

nlohmann::ordered_json TDaoApi::GetDataFromResponse() const
{
    const json resposta = lerResposta(FResponse);
    // A body that does not parse is checked first, so it gets its own message rather than the
    // missing-key one.
    if (resposta.is_discarded())
        throw EServico("Erro ao carregar dados do json.");
    if (!resposta.is_object() || !resposta.contains("data"))
        throw EServico("Chave \"data\" não encontrada no JSON.");
    // The key was checked just above, and the const operator[] only reads an existing key.
    const json& dados = resposta["data"];
    if (!dados.is_array())
        throw EServico("A chave \"data\" do JSON não é uma lista.");
    return dados;
}

std::string TDaoApi::GetFirstFromData() const
{
    const json dados = GetDataFromResponse();
    return dados.empty() ? std::string() : dados.front().dump();
}

std::string TDaoApi::SendAndGetFirstFromData()
{
    SendRequest();
    return GetFirstFromData();
}

std::string TDaoApi::GetDataValueFromRequest() const
{
    return GetValueFromResponse("data");
}

std::string TDaoApi::GetValueFromResponse(const std::string& aPropriedade) const
{
    if (aPropriedade.empty())
        return {};
    const json resposta = lerResposta(FResponse);
    if (!resposta.is_object())
        return {};
    const auto valor = resposta.find(aPropriedade);
    // Numbers, booleans, null and arrays all give an empty string, just as a missing key or an
    // unparseable body does.
    return valor != resposta.end() && valor->is_string() ? valor->get<std::string>() : std::string();
}

bool TDaoApi::GetSucessFromResponse() const
{
    const json resposta = lerResposta(FResponse);
    if (!resposta.is_object())
        return false;
    const auto sucesso = resposta.find("success");
    // An object whose "success" is the string "true" also raises, because only a JSON boolean is
    // accepted.
    if (sucesso == resposta.end() || !sucesso->is_boolean())
        throw EServico("Chave \"success\" não encontrada no JSON.");
    return sucesso->get<bool>();
}

std::string TDaoApi::GetMessageFromResponse() const
{
    const json resposta = lerResposta(FResponse);
    if (!resposta.is_object())
        return {};
    const auto mensagem = resposta.find("message");
    if (mensagem == resposta.end())
        throw EServico("Chave \"message\" não encontrada no JSON.");
    if (mensagem->is_null())
        return {};
    // A null message gives an empty string. A string is returned without quotes, and any other
    // value as its JSON text, so 5 becomes "5".
    return mensagem->is_string() ? mensagem->get<std::string>() : mensagem->dump();
}

} // namespace corvane
