/*
 * Maps each customer operation to one request built on the state inherited from TDaoApi: a method
 * sets FMethod and FResource, adds a query parameter or a JSON body through FApi, sends, and reads
 * the envelope with the base class's helpers. Reads go through getCliente and let failures
 * propagate as exceptions. Writes go through enviarCliente, which seals the customer with
 * getAsJsonCrypt, and turn exceptions into false. Because the request is held in fields of the
 * object, one object carries one operation.
 */
#include "service/Dao.ClienteApi.h"

#include "app/Comum.Erros.h"

namespace corvane {
namespace {

using json = nlohmann::ordered_json;

} // namespace

std::shared_ptr<TDaoClienteApi> TDaoClienteApi::New()
{
    // The constructor is private, which keeps make_shared from reaching it, so New wraps a plain
    // new.
    return std::shared_ptr<TDaoClienteApi>(new TDaoClienteApi());
}

std::unique_ptr<TCliente> TDaoClienteApi::getCliente(const std::string& aParametro, const std::string& aValor)
{
    FMethod = TRESTRequestMethod::rmGET;
    FResource = "GetCliente";
    FApi->addParam(TRESTRequestParameterKind::pkGETorPOST, aParametro, aValor);
    const std::string primeiro = SendAndGetFirstFromData();
    auto cliente = std::make_unique<TCliente>();
    // Parsing with exceptions off turns malformed text into a discarded value, which is not an
    // object and so fails the check below.
    const json registro = json::parse(primeiro, nullptr, false);
    // An empty "data" leaves nothing to load: the record fails on its missing date.
    const auto selado = registro.is_object() ? registro.find("Cliente") : registro.end();
    // A non-empty record without a string "Cliente" is a malformed answer and is reported as
    // EServico before any unsealing is tried.
    if (!primeiro.empty() && (!registro.is_object() || selado == registro.end() || !selado->is_string()))
        throw EServico("Resposta do serviço sem a chave \"Cliente\".");
    // selado equals end() when primeiro is empty, so the ternary keeps it from being dereferenced.
    cliente->DecryptAndLoadFromJson(primeiro.empty() ? std::string() : selado->get<std::string>());
    return cliente;
}

std::unique_ptr<TCliente> TDaoClienteApi::GetClienteById(int aIdCliente)
{
    // The id goes as decimal text, so 42 becomes "42".
    return getCliente("IdCliente", std::to_string(aIdCliente));
}

std::unique_ptr<TCliente> TDaoClienteApi::GetClienteByCpfCnpj(const std::string& aCpfCnpj)
{
    return getCliente("CpfCnpj", aCpfCnpj);
}

std::unique_ptr<TCliente> TDaoClienteApi::GetClienteByEmail(const std::string& aEmail)
{
    return getCliente("Email", aEmail);
}

std::unique_ptr<TCliente> TDaoClienteApi::GetClienteByTelefone(const std::string& aTelefone)
{
    return getCliente("Telefone", aTelefone);
}

void TDaoClienteApi::enviarCorpo(const std::string& aRecurso, const std::string& aCorpo)
{
    FMethod = TRESTRequestMethod::rmPOST;
    FResource = aRecurso;
    // Failures surface as exceptions, which the callers below either catch or pass on.
    FApi->addBody(aCorpo, "application/json");
    SendRequest();
}

void TDaoClienteApi::enviarCliente(const std::string& aRecurso, const std::string& aChave, const std::string& aValor,
                                   const TCliente& aCliente)
{
    json corpo = json::object();
    // Operations with no pair of their own pass an empty key, which gives a body holding "Cliente"
    // alone.
    if (!aChave.empty())
        corpo[aChave] = aValor;
    corpo["Cliente"] = aCliente.getAsJsonCrypt();
    // With replace, invalid UTF-8 in a string becomes U+FFFD instead of making dump throw.
    enviarCorpo(aRecurso, corpo.dump(-1, ' ', false, json::error_handler_t::replace));
}

bool TDaoClienteApi::sucessoSemErro(const std::string& aRecurso, const std::string& aChave, const std::string& aValor,
                                    const TCliente& aCliente)
{
    try {
        enviarCliente(aRecurso, aChave, aValor, aCliente);
        return GetSucessFromResponse();
    } catch (const std::exception&) {
        // Every exception, whether from sealing, the transport or the envelope, becomes false, so
        // these operations give no reason for a failure.
        return false;
    }
}

bool TDaoClienteApi::ValidarCadastro(const TCliente& aCliente, std::string& aMensagem)
{
    try {
        // Unlike sucessoSemErro, this catches in order to keep the error text: a rejection yields
        // the service's message and an exception yields its what().
        enviarCliente("ValidarCadastro", "Operacao", "I", aCliente);
        if (GetSucessFromResponse())
            return true;
        aMensagem = GetMessageFromResponse();
    } catch (const std::exception& erro) {
        aMensagem = erro.what();
    }
    return false;
}

bool TDaoClienteApi::SolicitarCodigoValidacaoEmail(const TCliente& aCliente)
{
    return sucessoSemErro("SolicitarCodigoValidacaoEmail", "", "", aCliente);
}

bool TDaoClienteApi::ValidarCodigoEmailECadastrar(std::unique_ptr<TCliente>& aCliente,
                                                  const std::string& aCodigoValidacao, std::string& aMensagem)
{
    try {
        enviarCliente("ValidarCodigoEmailECadastrar", "CodigoValidacao", aCodigoValidacao, *aCliente);
        if (!GetSucessFromResponse()) {
            aMensagem = GetMessageFromResponse();
            return false;
        }
        // The old record is replaced only after success. If unsealing or loading then throws,
        // aCliente is already the new, partly filled record while the result is false.
        aCliente = std::make_unique<TCliente>();
        aCliente->DecryptAndLoadFromJson(GetDataValueFromRequest());
        return true;
    } catch (const std::exception& erro) {
        aMensagem = erro.what();
        return false;
    }
}

bool TDaoClienteApi::SolicitarCodigoRecuperacao(const TCliente& aCliente)
{
    return sucessoSemErro("SolicitarCodigoRecuperacao", "", "", aCliente);
}

bool TDaoClienteApi::ValidarCodigoRecuperacao(const TCliente& aCliente, const std::string& aCodigoRecuperacao)
{
    return sucessoSemErro("ValidarCodigoRecuperacao", "CodigoRecuperacao", aCodigoRecuperacao, aCliente);
}

bool TDaoClienteApi::RedefinirSenha(const TCliente& aCliente, const std::string& aSenha, std::string& aMensagem)
{
    try {
        enviarCliente("RedefinirSenha", "NovaSenha", aSenha, aCliente);
        const bool sucesso = GetSucessFromResponse();
        // The message is read on success too, so aMensagem carries the service's text in both
        // outcomes; after an exception it is left as it was.
        aMensagem = GetMessageFromResponse();
        return sucesso;
    } catch (const std::exception&) {
        return false;
    }
}

bool TDaoClienteApi::AtualizarEndereco(const TCliente& aCliente)
{
    return sucessoSemErro("AtualizarEndereco", "", "", aCliente);
}

bool TDaoClienteApi::ValidarSenha(const std::string& aCpfCnpj, const std::string& aSenhaMD5, std::string& aMensagem)
{
    // The body holds only these two keys, unsealed, with no customer record.
    const json corpo{{"CpfCnpj", aCpfCnpj}, {"Senha", aSenhaMD5}};
    // Nothing here is caught, so transport and envelope errors reach the caller.
    enviarCorpo("ValidarSenha", corpo.dump(-1, ' ', false, json::error_handler_t::replace));
    if (GetSucessFromResponse())
        return true;
    aMensagem = GetMessageFromResponse();
    return false;
}

} // namespace corvane
