// The envelope readers, the Authorization value, the settings and how the builder lays out a URL.
#include "VariavelAmbiente.h"
#include "app/Comum.Erros.h"
#include "service/Comum.RestUtils.h"
#include "service/uApi.DaoApi.h"
#include "service/uApiConfig.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

using teste::TVariavelAmbiente;

// A data-access object whose "last answer" the test sets.
class TDaoResposta : public TDaoApi {
public:
    TDaoResposta() : TDaoApi("/Clientes") {}
    TDaoResposta& responder(const std::string& aCorpo)
    {
        FResponse = aCorpo;
        return *this;
    }
    const std::string& autorizacao() const { return FAuthorization; }
    const std::string& baseUrl() const { return FBaseUrl; }
};

class DaoApi : public ::testing::Test {
protected:
    TVariavelAmbiente FHost{"CORVANE_HOSTSERVICO", std::string("https://servico.exemplo:8443/")};
    TVariavelAmbiente FSenha{"CORVANE_SENHAAPIBASIC", std::string("Ab3$efGh!jKl9_pQ")};
};

TEST_F(DaoApi, AutorizacaoBasicEEnderecoDoGrupo)
{
    TDaoResposta dao;
    // "API_CORVANE:" + 16 characters = 28 bytes = 40 Base64 characters, one line.
    ASSERT_EQ(dao.autorizacao().size(), 6u + 40u);
    EXPECT_EQ(dao.autorizacao(), "Basic QVBJX0NPUlZBTkU6QWIzJGVmR2ghaktsOV9wUQ==");
    EXPECT_EQ(dao.baseUrl(), "https://servico.exemplo:8443/Api-Corvane/Clientes");
}

TEST_F(DaoApi, ConfiguracaoValidaUsuarioESenhaComCaixa)
{
    const auto config = TApiConfig::New();
    EXPECT_EQ(config->GetUsuarioApiBasic(), "API_CORVANE");
    EXPECT_TRUE(config->ValidaUsuarioApiBasic("API_CORVANE", "Ab3$efGh!jKl9_pQ"));
    EXPECT_FALSE(config->ValidaUsuarioApiBasic("api_corvane", "Ab3$efGh!jKl9_pQ"));
    EXPECT_FALSE(config->ValidaUsuarioApiBasic("API_CORVANE", "ab3$efGh!jKl9_pQ"));
    EXPECT_FALSE(config->ValidaUsuarioApiBasic("API_CORVANE", ""));
}

TEST_F(DaoApi, SemHostOuSenhaConfiguradosFalhaComMensagemClara)
{
    {
        TVariavelAmbiente semHost("CORVANE_HOSTSERVICO", std::string());
        EXPECT_THROW(TApiConfig::New(), ECorvane);
    }
    TVariavelAmbiente semSenha("CORVANE_SENHAAPIBASIC", std::string());
    EXPECT_THROW(TDaoResposta(), ECorvane);
}

TEST_F(DaoApi, EnvelopeComDadosVazios)
{
    TDaoResposta dao;
    dao.responder(R"({"success":true,"message":"","data":[]})");
    EXPECT_EQ(dao.GetFirstFromData(), "");
    EXPECT_TRUE(dao.GetSucessFromResponse());
    EXPECT_EQ(dao.GetMessageFromResponse(), "");
    EXPECT_EQ(dao.GetDataValueFromRequest(), "");
}

TEST_F(DaoApi, PrimeiroElementoCompactoETextoDeData)
{
    TDaoResposta dao;
    dao.responder(R"({"success":true,"message":"ok","data":[ {"b": 1, "a" : [ 2 ]}, {"c":3} ]})");
    EXPECT_EQ(dao.GetFirstFromData(), R"({"b":1,"a":[2]})");
    EXPECT_EQ(dao.GetDataFromResponse().size(), 2u);
    EXPECT_EQ(dao.GetValueFromResponse("message"), "ok");
    EXPECT_EQ(dao.GetValueFromResponse(""), "");
    EXPECT_EQ(dao.GetValueFromResponse("success"), "");
    dao.responder(R"({"success":true,"message":"","data":"SELADO"})");
    EXPECT_EQ(dao.GetDataValueFromRequest(), "SELADO");
    EXPECT_THROW(dao.GetDataFromResponse(), ECorvane);
}

TEST_F(DaoApi, ErrosDoEnvelope)
{
    TDaoResposta dao;
    const auto mensagemDe = [&dao] {
        try {
            dao.GetDataFromResponse();
        } catch (const ECorvane& erro) {
            return std::string(erro.what());
        }
        return std::string("sem erro");
    };
    dao.responder(R"({"success":false,"message":"Cliente bloqueado."})");
    EXPECT_FALSE(dao.GetSucessFromResponse());
    EXPECT_EQ(dao.GetMessageFromResponse(), "Cliente bloqueado.");
    EXPECT_EQ(mensagemDe(), "Chave \"data\" não encontrada no JSON.");

    for (const char* pagina : {"<html><body>502 Bad Gateway</body></html>", "", "Service Unavailable"}) {
        dao.responder(pagina);
        EXPECT_EQ(mensagemDe(), "Erro ao carregar dados do json.") << pagina;
        EXPECT_FALSE(dao.GetSucessFromResponse());
        EXPECT_EQ(dao.GetMessageFromResponse(), "");
    }

    dao.responder(R"([{"success":true}])");
    EXPECT_FALSE(dao.GetSucessFromResponse());
    EXPECT_EQ(dao.GetMessageFromResponse(), "");

    dao.responder(R"({"message":"x","data":[]})");
    EXPECT_THROW(dao.GetSucessFromResponse(), ECorvane);
    dao.responder(R"({"success":"true","data":[]})");
    EXPECT_THROW(dao.GetSucessFromResponse(), ECorvane);
    EXPECT_THROW(dao.GetMessageFromResponse(), ECorvane);
}

TEST(RestUtils, UrlComRecursoSegmentosEConsulta)
{
    struct Caso {
        TRESTRequestMethod Metodo;
        bool Corpo;
        const char* Esperado;
    };
    const Caso casos[] = {
        {TRESTRequestMethod::rmGET, false,
         "https://h/Api-Corvane/Clientes/Get/a%2Fb?IdCliente=7&Email=a%2Bb%40c.com&q=1"},
        {TRESTRequestMethod::rmPOST, false, "https://h/Api-Corvane/Clientes/Get/a%2Fb?q=1"},
        {TRESTRequestMethod::rmPOST, true,
         "https://h/Api-Corvane/Clientes/Get/a%2Fb?IdCliente=7&Email=a%2Bb%40c.com&q=1"},
    };
    for (const auto& caso : casos) {
        auto construtor = TRestUtils::New();
        construtor->addBaseUrl("https://h/Api-Corvane/Clientes/")
            .addResource("Get/{id}")
            .addMethod(caso.Metodo)
            .addParam("id", "a/b")
            .addParam(TRESTRequestParameterKind::pkGETorPOST, "IdCliente", "7")
            .addParam(TRESTRequestParameterKind::pkGETorPOST, "Email", "a+b@c.com")
            .addParam(TRESTRequestParameterKind::pkQUERY, "q", "1")
            .addHeader("Authorization", "x");
        if (caso.Corpo)
            construtor->addBody("{}", "application/json");
        EXPECT_EQ(dynamic_cast<TRestUtils&>(*construtor).montarUrl(), caso.Esperado);
    }
}

TEST(RestUtils, SegmentoSemCodificarQuandoPedidoESemRecurso)
{
    auto construtor = TRestUtils::New();
    construtor->addBaseUrl("https://h/ws/")
        .addResource("{p}/json/")
        .addParam("p", "a/b")
        .addParamOptions("p", poDoNotEncode);
    EXPECT_EQ(dynamic_cast<TRestUtils&>(*construtor).montarUrl(), "https://h/ws/a/b/json/");
    auto semRecurso = TRestUtils::New();
    semRecurso->addBaseUrl("https://h/ws/01001000/json/");
    EXPECT_EQ(dynamic_cast<TRestUtils&>(*semRecurso).montarUrl(), "https://h/ws/01001000/json/");
}

TEST(RestUtils, SoHttpsEFalhaDeTransporteLevantaErro)
{
    // Plain HTTP is refused before any connection; nothing listens on port 1.
    for (const char* url : {"http://127.0.0.1:1/x", "https://127.0.0.1:1/x"}) {
        auto construtor = TRestUtils::New();
        construtor->addBaseUrl(url).setTimeOut(5000);
        EXPECT_THROW(construtor->execute(), ERestUtils) << url;
    }
}

} // namespace
} // namespace corvane
