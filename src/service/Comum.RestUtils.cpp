/*
 * Collects the client settings, the parameters and the body in FRESTClient and FRESTRequest.
 * Parameters are kept in the order they were added and sorted by kind only inside execute. execute
 * turns everything into one libcurl easy handle: the URL from montarUrl, then headers, cookies and
 * a multipart or plain body. It performs the request and stores the answer in FRESTResponse, which
 * the getters read. When a dataset adapter was set, a GET answer also fills its TTabelaDados.
 */
#include "service/Comum.RestUtils.h"

#include "service/Comum.Tls.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <mutex>

namespace corvane {
namespace {

using json = nlohmann::ordered_json;

// Compares byte by byte through tolower, so header names match regardless of letter case; strings
// of different lengths never match.
bool mesmoNome(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

// call_once runs the global libcurl setup once for the whole process, whichever thread first
// executes a request.
void iniciarCurl()
{
    static std::once_flag iniciado;
    std::call_once(iniciado, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Every byte outside letters, digits and -._~ becomes %XX, so "a b/c" gives "a%20b%2Fc". The curl
// buffer is copied into the returned string and then released by curl_free.
std::string codificar(const std::string& aTexto)
{
    std::unique_ptr<char, decltype(&curl_free)> codificado(
        curl_easy_escape(nullptr, aTexto.data(), static_cast<int>(aTexto.size())), &curl_free);
    if (!codificado)
        throw ERestUtils("Não foi possível codificar o parâmetro \"" + aTexto + "\".");
    return codificado.get();
}

std::string valorCodificado(const TRESTRequestParameter& aParametro)
{
    return (aParametro.Opcoes & poDoNotEncode) ? aParametro.Valor : codificar(aParametro.Valor);
}

// Names are always encoded and values unless poDoNotEncode is set. For a=1 and b="x y" with "&",
// the result is "a=1&b=x%20y"; an empty list gives "".
std::string juntarPares(const std::vector<TRESTRequestParameter>& aParametros, const std::string& aSeparador)
{
    std::string texto;
    for (const auto& p : aParametros) {
        if (!texto.empty())
            texto += aSeparador;
        texto += codificar(p.Nome) + "=" + valorCodificado(p);
    }
    return texto;
}

// Returning the full byte count tells curl that everything was taken; any other count would abort
// the transfer.
size_t receber(char* aDados, size_t aTamanho, size_t aQuantidade, void* aDestino)
{
    static_cast<std::string*>(aDestino)->append(aDados, aTamanho * aQuantidade);
    return aTamanho * aQuantidade;
}

// Called once per header line, line end included. Lines without a colon, such as the status line
// and the blank closing line, add nothing. The name is kept as sent; the value is trimmed of
// spaces, tabs and the line end.
size_t receberCabecalho(char* aDados, size_t aTamanho, size_t aQuantidade, void* aDestino)
{
    const std::string linha(aDados, aTamanho * aQuantidade);
    auto& cabecalhos = *static_cast<std::vector<std::pair<std::string, std::string>>*>(aDestino);
    // A new status line (a 100 Continue before the answer) starts the list afresh.
    if (linha.rfind("HTTP/", 0) == 0)
        cabecalhos.clear();
    const auto doisPontos = linha.find(':');
    if (doisPontos != std::string::npos) {
        auto valor = linha.substr(doisPontos + 1);
        valor.erase(0, valor.find_first_not_of(" \t"));
        valor.erase(valor.find_last_not_of(" \t\r\n") + 1);
        cabecalhos.emplace_back(linha.substr(0, doisPontos), valor);
    }
    return aTamanho * aQuantidade;
}

// One deleter serves the three curl resource kinds through overloads, so each unique_ptr frees
// with the matching curl call.
struct TLiberarCurl {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
    void operator()(curl_mime* m) const { curl_mime_free(m); }
};

// GET, like any value no case names, is sent as "GET".
const char* nomeMetodo(TRESTRequestMethod aMetodo)
{
    switch (aMetodo) {
    case TRESTRequestMethod::rmPOST:
        return "POST";
    case TRESTRequestMethod::rmPUT:
        return "PUT";
    case TRESTRequestMethod::rmDELETE:
        return "DELETE";
    case TRESTRequestMethod::rmPATCH:
        return "PATCH";
    case TRESTRequestMethod::rmGET:
        break;
    }
    return "GET";
}

// For these methods, pkGETorPOST parameters go to the query string, and files are not sent as a
// multipart body.
bool vaiNaUrl(TRESTRequestMethod aMetodo)
{
    return aMetodo == TRESTRequestMethod::rmGET || aMetodo == TRESTRequestMethod::rmDELETE;
}

// Only the media type before ';' counts. A missing type is taken as JSON, and so is
// "application/problem+json".
bool tipoJson(const std::string& aTipo)
{
    const auto tipo = aTipo.substr(0, aTipo.find(';'));
    return tipo.empty() || tipo.find("json") != std::string::npos;
}

// Strings stay raw, null becomes empty, and anything else becomes compact JSON, so true becomes
// "true".
std::string textoCelula(const json& aValor)
{
    return aValor.is_string() ? aValor.get<std::string>() : aValor.is_null() ? std::string() : aValor.dump();
}

} // namespace

// Looks the column up by its exact name. An unknown column, a row past the end or a row shorter
// than the columns gives "".
std::string TTabelaDados::valor(std::size_t aLinha, const std::string& aColuna) const
{
    const auto coluna = std::find(Colunas.begin(), Colunas.end(), aColuna);
    if (coluna == Colunas.end() || aLinha >= Linhas.size())
        return {};
    const auto indice = static_cast<std::size_t>(coluna - Colunas.begin());
    return indice < Linhas[aLinha].size() ? Linhas[aLinha][indice] : std::string();
}

std::shared_ptr<IRestUtils> TRestUtils::New()
{
    // The constructor is private, so make_shared cannot reach it. Being owned by a shared_ptr from
    // the start is what lets End call shared_from_this.
    return std::shared_ptr<TRestUtils>(new TRestUtils());
}

std::shared_ptr<IRestUtils> TRestUtils::End()
{
    return shared_from_this();
}

IRestUtils& TRestUtils::setTimeOut(int aTimeOut)
{
    FRESTRequest.Timeout = aTimeOut;
    return *this;
}

// Takes the content type in force now; a later setContentType does not change this body's type.
IRestUtils& TRestUtils::addBody(const std::string& body)
{
    return addBody(body, FRESTClient.ContentType);
}

IRestUtils& TRestUtils::addBody(const std::string& body, const std::string& ContentType)
{
    FRESTRequest.TemCorpo = true;
    FRESTRequest.Body = body;
    FRESTRequest.BodyContentType = ContentType;
    return *this;
}

IRestUtils& TRestUtils::setContentType(const std::string& contentType)
{
    FRESTClient.ContentType = contentType;
    return *this;
}

IRestUtils& TRestUtils::setRequestAccept(const std::string& aAccept)
{
    FRESTRequest.Accept = aAccept;
    return *this;
}

// Kept apart from the response so that execute puts it in place of whatever type the server
// declares.
IRestUtils& TRestUtils::addResponseContentType(const std::string& contentType)
{
    FContentTypeForcado = contentType;
    FRESTResponse.ContentType = contentType;
    return *this;
}

IRestUtils& TRestUtils::addBaseUrl(const std::string& url)
{
    FRESTClient.BaseUrl = url;
    return *this;
}

IRestUtils& TRestUtils::addResource(const std::string& resource)
{
    FRESTRequest.Resource = resource;
    return *this;
}

IRestUtils& TRestUtils::addMethod(TRESTRequestMethod method)
{
    FRESTRequest.Method = method;
    return *this;
}

// Appends without replacing. For a duplicated segment name, the first entry fills every marker and
// the later ones find none left.
IRestUtils& TRestUtils::addParam(const std::string& aParam, const std::string& aValue)
{
    FRESTRequest.Params.push_back({aParam, aValue, TRESTRequestParameterKind::pkURLSEGMENT, 0});
    return *this;
}

// Delegates, then retypes the entry just pushed.
IRestUtils& TRestUtils::addParam(TRESTRequestParameterKind aKind, const std::string& aParam, const std::string& aValue)
{
    addParam(aParam, aValue);
    FRESTRequest.Params.back().Tipo = aKind;
    return *this;
}

// Only an earlier header with the same name, letter case ignored, is removed; parameters of other
// kinds with that name stay.
IRestUtils& TRestUtils::addHeader(const std::string& aParam, const std::string& aValue)
{
    auto& params = FRESTRequest.Params;
    params.erase(std::remove_if(params.begin(), params.end(),
                                [&aParam](const TRESTRequestParameter& p) {
                                    return p.Tipo == TRESTRequestParameterKind::pkHTTPHEADER &&
                                           mesmoNome(p.Nome, aParam);
                                }),
                 params.end());
    params.push_back({aParam, aValue, TRESTRequestParameterKind::pkHTTPHEADER, poDoNotEncode});
    return *this;
}

// Changes the first parameter whose name matches exactly; an unknown name is silently ignored.
IRestUtils& TRestUtils::addParamOptions(const std::string& aParam, TRESTRequestParameterOptions aOptions)
{
    if (auto* p = parametro(aParam))
        p->Opcoes = aOptions;
    return *this;
}

IRestUtils& TRestUtils::addDataSetAdapter(TTabelaDados& aDataSet, const std::string& aRootElement)
{
    FDataSet = &aDataSet;
    FRaizAdaptador = aRootElement;
    FTemAdaptador = true;
    return *this;
}

TRESTRequestParameter* TRestUtils::parametro(const std::string& aNome)
{
    for (auto& p : FRESTRequest.Params)
        if (p.Nome == aNome)
            return &p;
    return nullptr;
}

std::string TRestUtils::montarUrl() const
{
    std::string recurso = FRESTRequest.Resource;
    std::vector<TRESTRequestParameter> consulta;
    // pkGETorPOST goes to the query string when the method carries no form body, or when an
    // explicit body takes the body's place.
    for (const auto& p : FRESTRequest.Params) {
        if (p.Tipo == TRESTRequestParameterKind::pkURLSEGMENT) {
            const std::string marca = "{" + p.Nome + "}";
            // Every occurrence of the marker is replaced. Encoding turns braces into %7B and %7D,
            // so an inserted value cannot form a new marker.
            for (auto pos = recurso.find(marca); pos != std::string::npos; pos = recurso.find(marca, pos + 1))
                recurso.replace(pos, marca.size(), valorCodificado(p));
        } else if (p.Tipo == TRESTRequestParameterKind::pkQUERY ||
                   (p.Tipo == TRESTRequestParameterKind::pkGETorPOST &&
                    (vaiNaUrl(FRESTRequest.Method) || FRESTRequest.TemCorpo))) {
            consulta.push_back(p);
        }
    }
    std::string url = FRESTClient.BaseUrl;
    if (!recurso.empty()) {
        while (!url.empty() && url.back() == '/')
            url.pop_back();
        // A resource of slashes only gives an empty tail, leaving the URL ending in a single '/'.
        url +=
            "/" + recurso.substr(recurso.find_first_not_of('/') == std::string::npos ? recurso.size()
                                                                                     : recurso.find_first_not_of('/'));
    }
    if (!consulta.empty())
        url += (url.find('?') == std::string::npos ? "?" : "&") + juntarPares(consulta, "&");
    return url;
}

// Builds a fresh handle on every call, so one builder can execute again with its current settings.
// The handle, header list and MIME parts are released when the method leaves, on success or on a
// throw.
IRestUtils& TRestUtils::execute()
{
    iniciarCurl();
    std::unique_ptr<CURL, TLiberarCurl> curl(curl_easy_init());
    if (!curl)
        throw ERestUtils("Não foi possível iniciar a conexão HTTPS.");
    CURL* c = curl.get();
    const std::string url = montarUrl();
    const auto metodo = FRESTRequest.Method;

    std::vector<TRESTRequestParameter> formulario, arquivos, cookies;
    std::unique_ptr<curl_slist, TLiberarCurl> cabecalhos;
    const auto cabecalho = [&cabecalhos](const std::string& aLinha) {
        // Appending returns the new list head; releasing and resetting keeps the whole list owned
        // by the unique_ptr.
        cabecalhos.reset(curl_slist_append(cabecalhos.release(), aLinha.c_str()));
    };
    std::string corpo = FRESTRequest.Body, tipoCorpo = FRESTRequest.BodyContentType;
    bool temCorpo = FRESTRequest.TemCorpo;
    for (const auto& p : FRESTRequest.Params) {
        switch (p.Tipo) {
        case TRESTRequestParameterKind::pkHTTPHEADER:
            cabecalho(p.Nome + ": " + valorCodificado(p));
            break;
        case TRESTRequestParameterKind::pkCOOKIE:
            cookies.push_back(p);
            break;
        // Overrides any addBody body and sends with the client content type; with several such
        // parameters, the last one wins.
        case TRESTRequestParameterKind::pkREQUESTBODY:
            temCorpo = true;
            corpo = p.Valor;
            tipoCorpo = FRESTClient.ContentType;
            break;
        case TRESTRequestParameterKind::pkFILE:
            arquivos.push_back(p);
            break;
        // Form fields count only for methods that carry a body and when no addBody body was set.
        case TRESTRequestParameterKind::pkGETorPOST:
            if (!vaiNaUrl(metodo) && !FRESTRequest.TemCorpo)
                formulario.push_back(p);
            break;
        default:
            break;
        }
    }
    if (!FRESTRequest.Accept.empty())
        cabecalho("Accept: " + FRESTRequest.Accept);
    if (!cookies.empty())
        cabecalho("Cookie: " + juntarPares(cookies, "; "));
    // A header with an empty value stops curl from adding its own "Expect: 100-continue".
    cabecalho("Expect:");

    std::unique_ptr<curl_mime, TLiberarCurl> mime;
    // With files on a body-carrying method, everything goes as multipart. Form fields become raw
    // parts, and curl reads each file from its path.
    if (!arquivos.empty() && !vaiNaUrl(metodo)) {
        mime.reset(curl_mime_init(c));
        for (const auto& p : formulario) {
            auto* parte = curl_mime_addpart(mime.get());
            curl_mime_name(parte, p.Nome.c_str());
            curl_mime_data(parte, p.Valor.data(), p.Valor.size());
        }
        for (const auto& p : arquivos) {
            auto* parte = curl_mime_addpart(mime.get());
            curl_mime_name(parte, p.Nome.c_str());
            if (curl_mime_filedata(parte, p.Valor.c_str()) != CURLE_OK)
                throw ERestUtils("Não foi possível ler o arquivo \"" + p.Valor + "\".");
        }
        curl_easy_setopt(c, CURLOPT_MIMEPOST, mime.get());
    } else if (!vaiNaUrl(metodo) || temCorpo) {
        if (!temCorpo && !formulario.empty()) {
            corpo = juntarPares(formulario, "&");
            tipoCorpo = FRESTClient.ContentType;
            temCorpo = true;
        }
        if (temCorpo && !tipoCorpo.empty())
            cabecalho("Content-Type: " + tipoCorpo);
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(corpo.size()));
        curl_easy_setopt(c, CURLOPT_COPYPOSTFIELDS, corpo.c_str());
    }
    // Giving a body makes curl send POST; this replaces the method name on the request line for
    // every other method.
    if (metodo != TRESTRequestMethod::rmPOST)
        curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, nomeMetodo(metodo));

    TRESTResponse resposta;
    char erro[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    const TTlsCurl tls;
    tls.aplicar(c);
    // The value is in milliseconds; the default of 60000 is the 60 s the header states.
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(FRESTRequest.Timeout));
    // Keeps libcurl from using signals for time-outs, which would disturb other threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, cabecalhos.get());
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &receber);
    // The callbacks fill a local answer. It is moved into FRESTResponse only after a successful
    // perform, so a throwing execute leaves the previous answer in place.
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &resposta.Content);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &receberCabecalho);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &resposta.Headers);
    // When curl fills this buffer, its detailed text is preferred over the generic text of the
    // code.
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, erro);

    const CURLcode codigo = curl_easy_perform(c);
    // Any HTTP status, 404 or 500 included, is a completed request here; only transport failures
    // throw.
    if (codigo != CURLE_OK)
        throw ERestUtils("Falha na comunicação com \"" + url +
                         "\": " + (erro[0] ? std::string(erro) : std::string(curl_easy_strerror(codigo))));
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    resposta.StatusCode = static_cast<int>(status);
    char* tipo = nullptr;
    curl_easy_getinfo(c, CURLINFO_CONTENT_TYPE, &tipo);
    // A forced type wins, then the server's type, else "". The curl pointer is copied into the
    // string while the handle is still alive.
    resposta.ContentType = !FContentTypeForcado.empty() ? FContentTypeForcado : tipo ? tipo : "";
    FRESTResponse = std::move(resposta);
    if (FTemAdaptador && metodo == TRESTRequestMethod::rmGET)
        preencherTabela();
    return *this;
}

// Clears the table, then walks the dotted root. For "data.itens" on
// {"data":{"itens":[{"a":1},{"b":"x"}]}} the columns are a and b, and the rows are ["1",""] and
// ["","x"]. A missing key yields null and an empty table, and so does unparsable JSON. A single
// object gives one row, and items that are not objects are skipped.
void TRestUtils::preencherTabela()
{
    FDataSet->Colunas.clear();
    FDataSet->Linhas.clear();
    json valor = json::parse(FRESTResponse.Content, nullptr, false);
    std::string caminho = FRaizAdaptador;
    while (!caminho.empty() && valor.is_object()) {
        const auto ponto = caminho.find('.');
        const auto nome = caminho.substr(0, ponto);
        caminho = ponto == std::string::npos ? "" : caminho.substr(ponto + 1);
        // Builds a copy because valor is reassigned from one of its own elements.
        valor = valor.contains(nome) ? json(valor[nome]) : json();
    }
    const json itens = valor.is_array() ? valor : valor.is_object() ? json::array({valor}) : json::array();
    for (const auto& item : itens) {
        if (!item.is_object())
            continue;
        std::vector<std::string> linha(FDataSet->Colunas.size());
        for (auto campo = item.begin(); campo != item.end(); ++campo) {
            auto coluna = std::find(FDataSet->Colunas.begin(), FDataSet->Colunas.end(), campo.key());
            if (coluna == FDataSet->Colunas.end()) {
                FDataSet->Colunas.push_back(campo.key());
                // Earlier rows are padded, so every row keeps one cell per column.
                for (auto& anterior : FDataSet->Linhas)
                    anterior.resize(FDataSet->Colunas.size());
                linha.resize(FDataSet->Colunas.size());
                coluna = FDataSet->Colunas.end() - 1;
            }
            linha[static_cast<std::size_t>(coluna - FDataSet->Colunas.begin())] = textoCelula(campo.value());
        }
        FDataSet->Linhas.push_back(std::move(linha));
    }
}

// Reads the last stored answer; before any successful execute the status is 0 and the content is
// empty.
IRestUtils& TRestUtils::getResponseStatusCode(int& pStatusCode)
{
    pStatusCode = FRESTResponse.StatusCode;
    return *this;
}

IRestUtils& TRestUtils::getResponseContentCode(std::string& pContent)
{
    pContent = FRESTResponse.Content;
    return *this;
}

const TRESTResponse& TRestUtils::getRestResponse() const
{
    return FRESTResponse;
}

// Checks the declared or forced type first, then parses; a discarded parse or a value that is not
// an object throws EServico.
nlohmann::ordered_json TRestUtils::getJsonObjectResponse() const
{
    if (!tipoJson(FRESTResponse.ContentType))
        throw EServico("A resposta não é JSON (" + FRESTResponse.ContentType + ").");
    auto valor = json::parse(FRESTResponse.Content, nullptr, false);
    if (valor.is_discarded() || !valor.is_object())
        throw EServico("A resposta não é um objeto JSON.");
    return valor;
}

nlohmann::ordered_json TRestUtils::getJsonArrayResponse() const
{
    if (!tipoJson(FRESTResponse.ContentType))
        throw EServico("A resposta não é JSON (" + FRESTResponse.ContentType + ").");
    auto valor = json::parse(FRESTResponse.Content, nullptr, false);
    if (valor.is_discarded() || !valor.is_array())
        throw EServico("A resposta não é uma lista JSON.");
    return valor;
}

} // namespace corvane
