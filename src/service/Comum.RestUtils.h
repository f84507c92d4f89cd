#pragma once
// The one request builder through which the program talks HTTPS: one builder, one request.
// Every setter returns the builder so that calls chain:
//   TRestUtils::New()->addBaseUrl(url).addMethod(TRESTRequestMethod::rmGET).execute().getResponseStatusCode(status);
// Transport: HTTPS only, TLS 1.2 exactly, peer and host name verified against the system's trusted
// certificates plus the PEM file named by the setting ArquivoCA (empty: none); time-out 60 s.
#include "app/Comum.Erros.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace corvane {

// What the user reads when the service cannot be reached at all (no network, server down, TLS
// refused), in place of the operation's own failure text.
inline constexpr const char* kMensagemSemConexao =
    "Não foi possível conectar ao servidor. Verifique a sua conexão com a internet e tente novamente.";

enum class TRESTRequestMethod { rmPOST, rmPUT, rmGET, rmDELETE, rmPATCH };

// Where a parameter travels: a cookie; the query string of a GET (DELETE) or the form body of a
// POST (PUT, PATCH) without a body of its own; "{name}" in the resource; a header; the body itself;
// a file uploaded as a multipart form field (the value is its path); the query string always.
enum class TRESTRequestParameterKind {
    pkCOOKIE,
    pkGETorPOST,
    pkURLSEGMENT,
    pkHTTPHEADER,
    pkREQUESTBODY,
    pkFILE,
    pkQUERY
};

// Options of a parameter, combined with |.
enum TRESTRequestParameterOption : unsigned { poDoNotEncode = 1u, poTransient = 2u, poAutoCreated = 4u };
using TRESTRequestParameterOptions = unsigned;

struct TRESTRequestParameter {
    std::string Nome;
    std::string Valor;
    TRESTRequestParameterKind Tipo = TRESTRequestParameterKind::pkURLSEGMENT;
    TRESTRequestParameterOptions Opcoes = 0;
};

// The answer of an executed request.
struct TRESTResponse {
    int StatusCode = 0;
    std::string Content;
    // As the server declared it, or as addResponseContentType forced it.
    std::string ContentType;
    std::vector<std::pair<std::string, std::string>> Headers;
};

// A plain table the dataset adapter fills: one column per key met, in the order met; one row per
// object under the root element (texts as they are, other values as compact JSON).
class TTabelaDados {
public:
    std::vector<std::string> Colunas;
    std::vector<std::vector<std::string>> Linhas;
    // The cell of a row under a column name; empty when the column does not exist.
    std::string valor(std::size_t aLinha, const std::string& aColuna) const;
};

// A transport failure (no connection, TLS refused, time-out) or a URL that cannot be built.
class ERestUtils : public ECorvane {
public:
    explicit ERestUtils(const std::string& aMensagem) : ECorvane(TCategoriaErro::Servico, aMensagem) {}
};

class IRestUtils {
public:
    virtual ~IRestUtils() = default;
    virtual IRestUtils& setTimeOut(int aTimeOut) = 0;
    // The body, sent with the client's content type at the time of the call.
    virtual IRestUtils& addBody(const std::string& body) = 0;
    virtual IRestUtils& addBody(const std::string& body, const std::string& ContentType) = 0;
    virtual IRestUtils& setContentType(const std::string& contentType) = 0;
    virtual IRestUtils& setRequestAccept(const std::string& aAccept) = 0;
    virtual IRestUtils& addResponseContentType(const std::string& contentType) = 0;
    virtual IRestUtils& addBaseUrl(const std::string& url) = 0;
    virtual IRestUtils& addResource(const std::string& resource) = 0;
    virtual IRestUtils& addMethod(TRESTRequestMethod method) = 0;
    // A URL-segment parameter: "{aParam}" in the resource becomes the encoded value.
    virtual IRestUtils& addParam(const std::string& aParam, const std::string& aValue) = 0;
    virtual IRestUtils& addParam(TRESTRequestParameterKind aKind, const std::string& aParam,
                                 const std::string& aValue) = 0;
    // A header sent unencoded; replaces a header of the same name (letter case ignored).
    virtual IRestUtils& addHeader(const std::string& aParam, const std::string& aValue) = 0;
    virtual IRestUtils& addParamOptions(const std::string& aParam, TRESTRequestParameterOptions aOptions) = 0;
    // aDataSet is not owned and must outlive the builder; aRootElement is a dotted path in the
    // answer's JSON ("data", "data.itens"), empty for the whole answer. Filled after a GET only.
    virtual IRestUtils& addDataSetAdapter(TTabelaDados& aDataSet, const std::string& aRootElement) = 0;
    // Performs the request; raises ERestUtils on a transport failure. Any HTTP status is an answer.
    virtual IRestUtils& execute() = 0;
    virtual IRestUtils& getResponseStatusCode(int& pStatusCode) = 0;
    virtual IRestUtils& getResponseContentCode(std::string& pContent) = 0;
    virtual const TRESTResponse& getRestResponse() const = 0;
    // The answer parsed as a JSON object / array; ECorvane when it is not one.
    virtual nlohmann::ordered_json getJsonObjectResponse() const = 0;
    virtual nlohmann::ordered_json getJsonArrayResponse() const = 0;
    // The builder itself, shared; closes a chain.
    virtual std::shared_ptr<IRestUtils> End() = 0;
};

class TRestUtils final : public IRestUtils, public std::enable_shared_from_this<TRestUtils> {
public:
    static std::shared_ptr<IRestUtils> New();

    IRestUtils& setTimeOut(int aTimeOut) override;
    IRestUtils& addBody(const std::string& body) override;
    IRestUtils& addBody(const std::string& body, const std::string& ContentType) override;
    IRestUtils& setContentType(const std::string& contentType) override;
    IRestUtils& setRequestAccept(const std::string& aAccept) override;
    IRestUtils& addResponseContentType(const std::string& contentType) override;
    IRestUtils& addBaseUrl(const std::string& url) override;
    IRestUtils& addResource(const std::string& resource) override;
    IRestUtils& addMethod(TRESTRequestMethod method) override;
    IRestUtils& addParam(const std::string& aParam, const std::string& aValue) override;
    IRestUtils& addParam(TRESTRequestParameterKind aKind, const std::string& aParam,
                         const std::string& aValue) override;
    IRestUtils& addHeader(const std::string& aParam, const std::string& aValue) override;
    IRestUtils& addParamOptions(const std::string& aParam, TRESTRequestParameterOptions aOptions) override;
    IRestUtils& addDataSetAdapter(TTabelaDados& aDataSet, const std::string& aRootElement) override;
    IRestUtils& execute() override;
    IRestUtils& getResponseStatusCode(int& pStatusCode) override;
    IRestUtils& getResponseContentCode(std::string& pContent) override;
    const TRESTResponse& getRestResponse() const override;
    nlohmann::ordered_json getJsonObjectResponse() const override;
    nlohmann::ordered_json getJsonArrayResponse() const override;
    std::shared_ptr<IRestUtils> End() override;

    // The full URL the request goes to (base, resource with its segments, query string).
    std::string montarUrl() const;

private:
    TRestUtils() = default;
    TRESTRequestParameter* parametro(const std::string& aNome);
    void preencherTabela();

    // The client: base URL, default content type.
    struct {
        std::string BaseUrl;
        std::string ContentType = "application/x-www-form-urlencoded";
    } FRESTClient;
    // The request.
    struct {
        std::string Resource;
        TRESTRequestMethod Method = TRESTRequestMethod::rmGET;
        std::vector<TRESTRequestParameter> Params;
        bool TemCorpo = false;
        std::string Body;
        std::string BodyContentType;
        std::string Accept = "application/json";
        int Timeout = 60000;
    } FRESTRequest;
    TRESTResponse FRESTResponse;
    std::string FContentTypeForcado;
    TTabelaDados* FDataSet = nullptr;
    std::string FRaizAdaptador;
    bool FTemAdaptador = false;
};

} // namespace corvane
