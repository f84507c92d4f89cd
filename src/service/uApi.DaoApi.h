#pragma once
// Base of the data-access objects of the vendor's service. It addresses and authenticates every
// call and reads the service's answer, a JSON envelope {"success": bool, "message": text,
// "data": array or text}. One object makes one call.
#include "service/Comum.RestUtils.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <string>

namespace corvane {

class TDaoApi {
public:
    virtual ~TDaoApi() = default;

    // Sends the call prepared in FMethod, FResource and FApi; keeps status and body. Raises
    // ERestUtils on a transport failure; the HTTP status is recorded, the envelope decides.
    void SendRequest();
    // The "data" array of the last answer. "Erro ao carregar dados do json." when the answer is
    // no JSON, "Chave \"data\" não encontrada no JSON." when it has no "data".
    nlohmann::ordered_json GetDataFromResponse() const;
    // The first element of "data" as compact JSON; empty when "data" is empty.
    std::string GetFirstFromData() const;
    std::string SendAndGetFirstFromData();
    // "data" when it is a JSON string; empty otherwise.
    std::string GetDataValueFromRequest() const;
    // The top-level key's value when it is a JSON string; empty otherwise or for an empty name.
    std::string GetValueFromResponse(const std::string& aPropriedade) const;
    // False when the answer is not a JSON object; raises when "success" is missing or no boolean.
    bool GetSucessFromResponse() const;
    // Empty when the answer is not a JSON object; raises when "message" is missing.
    std::string GetMessageFromResponse() const;

    const std::string& Response() const { return FResponse; }
    int StatusCode() const { return FStatusCode; }

protected:
    // Reads the service's address and password (TApiConfig); aGrupo ("/Clientes", ...) is appended
    // to the base URL. Raises ECorvane when the settings are missing.
    explicit TDaoApi(const std::string& aGrupo);

    std::shared_ptr<IRestUtils> FApi;
    TRESTRequestMethod FMethod = TRESTRequestMethod::rmGET;
    std::string FContentType;
    std::string FRequestAccept;
    std::string FResource;
    std::string FBaseUrl;
    std::string FAuthorization;
    std::string FResponse;
    std::string FUsuarioApiBasic;
    std::string FSenhaApiBasic;
    int32_t FStatusCode = 0;
};

} // namespace corvane
