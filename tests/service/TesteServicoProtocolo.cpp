// What travels on the wire: each customer operation's request as a server sees it, the
// envelope errors, certificates and credentials refused, bad requests, and the mailed codes'
// limits (expired, used, tried too often).
#include "ApoioServico.h"
#include "app/Comum.Erros.h"
#include "app/uFuncoesUteis.h"
#include "service/Dao.ClienteApi.h"
#include "service/Dao.ConfiguracoesApi.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <openssl/ssl.h>

#include <thread>

namespace corvane {
namespace {

using json = nlohmann::ordered_json;
using teste::TServicoTeste;

// An HTTPS server with the stand-in's certificate that records the last request and answers
// with a canned body.
class TServidorEco {
public:
    // aMinimo / aMaximo: the TLS versions the server accepts (0: the library's default).
    explicit TServidorEco(const TServicoTeste& aServico, int aMinimo = 0, int aMaximo = 0)
        : FServidor((aServico.pasta() / "servidor.pem").c_str(), (aServico.pasta() / "servidor-chave.pem").c_str())
    {
        // The bounds are set on the SSL context before the port is bound, so every handshake the
        // server later accepts uses them; SoTls12 relies on this to offer only TLS 1.3, only 1.0
        // to 1.1, or only 1.2.
        if (aMinimo)
            SSL_CTX_set_min_proto_version(FServidor.ssl_context(), aMinimo);
        if (aMaximo)
            SSL_CTX_set_max_proto_version(FServidor.ssl_context(), aMaximo);
        // One handler serves GET and POST on every path. It sleeps for Atraso before taking the
        // lock, so a slow answer does not hold FTrava while ultima() is called from the test
        // thread. It then keeps a copy of the request and answers with whatever Resposta holds at
        // that moment.
        const auto tratar = [this](const httplib::Request& aRequisicao, httplib::Response& aResposta) {
            std::this_thread::sleep_for(Atraso);
            std::lock_guard trava(FTrava);
            // Only the last request is kept, so each case must read ultima() right after its own
            // call and before the next one.
            FUltima = aRequisicao;
            aResposta.set_content(Resposta, "application/json");
        };
        // The ".*" pattern lets any resource path reach the handler unchanged, so the path itself
        // can be checked afterwards.
        FServidor.Get(".*", tratar);
        FServidor.Post(".*", tratar);
        // Binding first returns the chosen free port before listening starts, so host() is already
        // valid when the constructor returns; listening then runs on its own thread.
        FPorta = FServidor.bind_to_any_port("127.0.0.1");
        FLinha = std::thread([this] { FServidor.listen_after_bind(); });
    }
    // stop() makes listen_after_bind() return; without it the join below would wait forever.
    ~TServidorEco()
    {
        FServidor.stop();
        FLinha.join();
    }
    std::string host() const { return "https://127.0.0.1:" + std::to_string(FPorta); }
    // Returns a copy taken under the lock, so the handler thread cannot overwrite FUltima while it
    // is being read.
    httplib::Request ultima()
    {
        std::lock_guard trava(FTrava);
        return FUltima;
    }
    // The default reply is a successful envelope whose "data" is an empty array; tests replace it
    // between requests to feed other bodies.
    std::string Resposta = R"({"success":true,"message":"ok","data":[]})";
    std::chrono::milliseconds Atraso{0};

private:
    httplib::SSLServer FServidor;
    std::thread FLinha;
    std::mutex FTrava;
    httplib::Request FUltima;
    int FPorta = 0;
};

using ServicoProtocolo = teste::TTesteComServico;

// Each case makes one DAO call against the echo server, then checks what arrived: method, path,
// authorization and accept headers, and either the single query parameter or the compact body with
// its keys in order and its "Cliente" decrypted.
TEST_F(ServicoProtocolo, CadaOperacaoDeClienteComoOServidorAVe)
{
    TServidorEco eco(*FServico);
    teste::TVariavelAmbiente host("CORVANE_HOSTSERVICO", eco.host());
    const std::string autorizacao = "Basic " + codificarBase64("API_CORVANE:" + FServico->opcoes().SenhaApiBasic);
    const auto cliente = teste::clienteCadastro(teste::gerarCpf(201), "segredo1");
    std::string mensagem;
    struct Caso {
        const char* Recurso;
        std::function<void()> Chamar;
        std::vector<std::string> Chaves; // body keys in order; empty for the reads
        std::string Consulta;            // "Nome=valor" of a read
    };
    // ValidarCodigoEmailECadastrar takes the pointer itself, and cliente is a const pointer, so a
    // clone is passed instead; its decrypted record must still equal cliente's JSON.
    std::unique_ptr<TCliente> trocado = cliente->Clone();
    const Caso casos[] = {
        {"GetCliente",
         [] {
             // Each read is wrapped because the empty "data" array may not form a customer, and
             // the DAO may throw ECorvane; only the request sent matters here.
             try {
                 TDaoClienteApi::New()->GetClienteById(7);
             } catch (const ECorvane&) {
             }
         },
         {},
         "IdCliente=7"},
        {"GetCliente",
         [] {
             try {
                 TDaoClienteApi::New()->GetClienteByCpfCnpj("52998224725");
             } catch (const ECorvane&) {
             }
         },
         {},
         "CpfCnpj=52998224725"},
        {"GetCliente",
         [] {
             // The '+' must arrive as '+' after the server decodes the query, not as a space; the
             // expected Consulta checks exactly that.
             try {
                 TDaoClienteApi::New()->GetClienteByEmail("a+b@c.com");
             } catch (const ECorvane&) {
             }
         },
         {},
         "Email=a+b@c.com"},
        {"GetCliente",
         [] {
             // Parentheses, a space and a dash must likewise survive encoding and decoding
             // unchanged.
             try {
                 TDaoClienteApi::New()->GetClienteByTelefone("(11) 98765-4321");
             } catch (const ECorvane&) {
             }
         },
         {},
         "Telefone=(11) 98765-4321"},
        {"ValidarCadastro",
         [&] { TDaoClienteApi::New()->ValidarCadastro(*cliente, mensagem); },
         {"Operacao", "Cliente"},
         ""},
        {"SolicitarCodigoValidacaoEmail",
         [&] { TDaoClienteApi::New()->SolicitarCodigoValidacaoEmail(*cliente); },
         {"Cliente"},
         ""},
        {"ValidarCodigoEmailECadastrar",
         [&] { TDaoClienteApi::New()->ValidarCodigoEmailECadastrar(trocado, "123456", mensagem); },
         {"CodigoValidacao", "Cliente"},
         ""},
        {"SolicitarCodigoRecuperacao",
         [&] { TDaoClienteApi::New()->SolicitarCodigoRecuperacao(*cliente); },
         {"Cliente"},
         ""},
        {"ValidarCodigoRecuperacao",
         [&] { TDaoClienteApi::New()->ValidarCodigoRecuperacao(*cliente, "654321"); },
         {"CodigoRecuperacao", "Cliente"},
         ""},
        {"RedefinirSenha",
         [&] { TDaoClienteApi::New()->RedefinirSenha(*cliente, gerarMD5("nova"), mensagem); },
         {"NovaSenha", "Cliente"},
         ""},
        {"AtualizarEndereco", [&] { TDaoClienteApi::New()->AtualizarEndereco(*cliente); }, {"Cliente"}, ""},
        {"ValidarSenha",
         [&] { TDaoClienteApi::New()->ValidarSenha("52998224725", gerarMD5("x"), mensagem); },
         {"CpfCnpj", "Senha"},
         ""},
    };
    for (const auto& caso : casos) {
        caso.Chamar();
        const auto pedido = eco.ultima();
        // A case with no body keys is a read and must go as GET; every other case must go as POST.
        const bool leitura = caso.Chaves.empty();
        EXPECT_EQ(pedido.method, leitura ? "GET" : "POST") << caso.Recurso;
        EXPECT_EQ(pedido.path, std::string("/Api-Corvane/Clientes/") + caso.Recurso);
        EXPECT_EQ(pedido.get_header_value("Authorization"), autorizacao) << caso.Recurso;
        EXPECT_EQ(pedido.get_header_value("Accept"), "application/json") << caso.Recurso;
        if (leitura) {
            // Exactly one parameter is expected, compared as "nome=valor" after the server's
            // decoding.
            ASSERT_EQ(pedido.params.size(), 1u) << caso.Recurso;
            const auto& [nome, valor] = *pedido.params.begin();
            EXPECT_EQ(nome + "=" + valor, caso.Consulta);
            EXPECT_TRUE(pedido.body.empty());
            continue;
        }
        EXPECT_EQ(pedido.get_header_value("Content-Type"), "application/json") << caso.Recurso;
        EXPECT_TRUE(pedido.params.empty()) << caso.Recurso;
        const json corpo = json::parse(pedido.body);
        // Reparsing with ordered_json and dumping again gives the compact form in the original key
        // order, so equality means the client sent no extra whitespace.
        EXPECT_EQ(corpo.dump(), pedido.body) << "compact: " << caso.Recurso;
        std::vector<std::string> chaves;
        for (auto item = corpo.begin(); item != corpo.end(); ++item)
            chaves.push_back(item.key());
        EXPECT_EQ(chaves, caso.Chaves) << caso.Recurso;
        if (corpo.contains("Cliente")) {
            // The key is set in the environment so that Descriptografar here opens the record with
            // the same key the program used to seal it.
            teste::TVariavelAmbiente chave("CORVANE_CHAVECRIPTOGRAFIA", FServico->opcoes().ChaveCriptografia);
            EXPECT_EQ(Descriptografar(corpo["Cliente"].get<std::string>()), cliente->getAsJson()) << caso.Recurso;
        }
    }
}

// Bodies that are not a proper envelope: HTML, an envelope without "data", a bare array, and an
// empty "data" for the configuration.
TEST_F(ServicoProtocolo, CorposDeRespostaQueNaoSaoEnvelope)
{
    TServidorEco eco(*FServico);
    teste::TVariavelAmbiente host("CORVANE_HOSTSERVICO", eco.host());
    const auto erroDe = [] {
        try {
            TDaoClienteApi::New()->GetClienteByCpfCnpj("52998224725");
        } catch (const ECorvane& erro) {
            return std::string(erro.what());
        }
        return std::string("sem erro");
    };
    eco.Resposta = "<html><body>Bad Gateway</body></html>";
    // A body that is not JSON at all makes the read throw the parse message.
    EXPECT_EQ(erroDe(), "Erro ao carregar dados do json.");
    eco.Resposta = R"({"success":false,"message":"Manutenção."})";
    EXPECT_EQ(erroDe(), "Chave \"data\" não encontrada no JSON.");
    std::string mensagem;
    // With no "data" the read throws, but ValidarCadastro returns false and passes the envelope's
    // "message" through.
    EXPECT_FALSE(TDaoClienteApi::New()->ValidarCadastro(*teste::clienteCadastro("52998224725", "x"), mensagem));
    EXPECT_EQ(mensagem, "Manutenção.");
    eco.Resposta = R"([1,2])";
    mensagem.clear();
    // A top-level array has no "message", so the call returns false and leaves the cleared text
    // empty.
    EXPECT_FALSE(TDaoClienteApi::New()->ValidarCadastro(*teste::clienteCadastro("52998224725", "x"), mensagem));
    EXPECT_EQ(mensagem, "");
    // A configuration whose "data" is empty: id 0 and empty texts.
    eco.Resposta = R"({"success":true,"message":"","data":[]})";
    // An empty "data" array yields a configuration with default values instead of an exception.
    const auto vazia = TDaoConfiguracoesApi::New()->GetConfiguracaoAtiva();
    EXPECT_EQ(vazia->IdConfiguracao, 0);
    EXPECT_EQ(vazia->Config, "");
}

// The client's handshake succeeds only with the server limited to 1.2; it fails against one
// requiring 1.3 and against one limited to 1.0 to 1.1.
TEST_F(ServicoProtocolo, SoTls12)
{
    struct Caso {
        int Minimo, Maximo;
        bool Aceito;
    };
    for (const auto& caso : {Caso{TLS1_3_VERSION, 0, false}, Caso{TLS1_VERSION, TLS1_1_VERSION, false},
                             Caso{TLS1_2_VERSION, TLS1_2_VERSION, true}}) {
        TServidorEco eco(*FServico, caso.Minimo, caso.Maximo);
        // The base URL is set directly, without CORVANE_HOSTSERVICO; "/x" is an arbitrary path
        // that the ".*" route accepts.
        auto pedido = TRestUtils::New();
        pedido->addBaseUrl(eco.host() + "/x");
        if (caso.Aceito)
            EXPECT_NO_THROW(pedido->execute()) << caso.Minimo;
        else
            EXPECT_THROW(pedido->execute(), ERestUtils) << caso.Minimo;
    }
}

TEST_F(ServicoProtocolo, FormularioCookiesAdaptadorDeTabelaETempoLimite)
{
    TServidorEco eco(*FServico);
    // A POST without a body of its own sends its GET-or-POST parameters as a form.
    TRestUtils::New()
        ->addBaseUrl(eco.host())
        .addResource("form")
        .addMethod(TRESTRequestMethod::rmPOST)
        .addParam(TRESTRequestParameterKind::pkGETorPOST, "a", "1 2")
        .addParam(TRESTRequestParameterKind::pkCOOKIE, "sessao", "xyz")
        .addHeader("X-Teste", "um")
        .addHeader("x-teste", "dois")
        .execute();
    const auto formulario = eco.ultima();
    // The space in "1 2" is encoded as %20 in the form body, not as '+'.
    EXPECT_EQ(formulario.body, "a=1%202");
    EXPECT_EQ(formulario.get_header_value("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(formulario.get_header_value("Cookie"), "sessao=xyz");
    // The two header names differ only in case; the later one replaces the earlier, so a single
    // X-Teste with "dois" is sent.
    EXPECT_EQ(formulario.get_header_value_count("X-Teste"), 1u);
    EXPECT_EQ(formulario.get_header_value("X-Teste"), "dois");

    eco.Resposta = R"({"data":{"itens":[{"a":"1","b":2},{"a":"3","c":null}]}})";
    TTabelaDados tabela;
    auto pedido = TRestUtils::New();
    pedido->addBaseUrl(eco.host() + "/tabela").addDataSetAdapter(tabela, "data.itens").execute();
    // Columns follow the order of first appearance across rows: "a" and "b" from the first item,
    // then "c" from the second.
    EXPECT_EQ(tabela.Colunas, (std::vector<std::string>{"a", "b", "c"}));
    ASSERT_EQ(tabela.Linhas.size(), 2u);
    EXPECT_EQ(tabela.valor(0, "b"), "2");
    EXPECT_EQ(tabela.valor(1, "a"), "3");
    // Item 1 has no "b", so its value reads as an empty text.
    EXPECT_EQ(tabela.valor(1, "b"), "");
    EXPECT_EQ(pedido->getJsonObjectResponse()["data"]["itens"].size(), 2u);
    // The response's top level is an object, so asking for it as an array throws ECorvane.
    EXPECT_THROW(pedido->getJsonArrayResponse(), ECorvane);

    eco.Atraso = std::chrono::milliseconds(1500);
    auto lento = TRestUtils::New();
    lento->addBaseUrl(eco.host() + "/lento").setTimeOut(300);
    // The 1500 ms delay outlasts the timeout of 300 set above, so execute() throws ERestUtils.
    EXPECT_THROW(lento->execute(), ERestUtils);
}

TEST_F(ServicoProtocolo, CertificadoNaoConfiavelRecusado)
{
    TServicoTeste outro;
    for (const std::string& ca : {std::string(), outro.ca().string()}) {
        teste::TVariavelAmbiente semCA("CORVANE_ARQUIVOCA", ca);
        EXPECT_THROW(TDaoConfiguracoesApi::New()->GetConfiguracaoAtiva(), ERestUtils) << ca;
        std::string mensagem;
        EXPECT_THROW(TDaoClienteApi::New()->ValidarSenha("52998224725", gerarMD5("x"), mensagem), ERestUtils);
    }
}

TEST_F(ServicoProtocolo, CredenciaisErradasRecusadasPeloServico)
{
    // One unrelated password and one that is the right one with a character appended, so a prefix
    // match would not pass.
    for (const std::string& senha : {std::string("senha-errada-123"), FServico->opcoes().SenhaApiBasic + "x"}) {
        teste::TVariavelAmbiente errada("CORVANE_SENHAAPIBASIC", senha);
        auto dao = TDaoConfiguracoesApi::New();
        const auto configuracao = dao->GetConfiguracaoAtiva();
        EXPECT_EQ(dao->StatusCode(), 401);
        EXPECT_FALSE(dao->GetSucessFromResponse());
        EXPECT_EQ(configuracao->Config, "");
        std::string mensagem;
        EXPECT_FALSE(TDaoClienteApi::New()->ValidarSenha("52998224725", gerarMD5("x"), mensagem));
        EXPECT_EQ(mensagem, "Não autorizado: usuário ou senha da API inválidos.");
    }
}

// Raw requests with the right credentials: the stand-in answers each with an envelope.
TEST_F(ServicoProtocolo, RequisicoesRuinsRecebemEnvelopeDeErro)
{
    const std::string autorizacao = "Basic " + codificarBase64("API_CORVANE:" + FServico->opcoes().SenhaApiBasic);
    // Sends a raw body with the right credentials set by hand, bypassing the DAO's own
    // serialization, and returns the response so that status and content can be read afterwards.
    const auto enviar = [&](const std::string& aRecurso, const std::string& aCorpo) {
        auto pedido = TRestUtils::New();
        pedido->addBaseUrl(FServico->url() + "/Clientes")
            .addResource(aRecurso)
            .addMethod(TRESTRequestMethod::rmPOST)
            .addHeader("Authorization", autorizacao)
            .addBody(aCorpo, "application/json")
            .execute();
        return pedido->getRestResponse();
    };
    struct Caso {
        std::string Recurso, Corpo;
        int Status;
        std::string Mensagem;
    };
    // In order: truncated JSON, a non-object, a missing key, text that does not decrypt, a key of
    // the wrong type, an unknown resource, and a 2 MB body over the 1 MB limit.
    const Caso casos[] = {
        {"ValidarCadastro", "{\"Operacao\":", 400, "Requisição inválida: o corpo não é um JSON válido."},
        {"ValidarCadastro", "[]", 400, "Requisição inválida: o corpo deve ser um objeto JSON."},
        {"ValidarCadastro", R"({"Operacao":"I"})", 400,
         "Requisição inválida: a chave \"Cliente\" é obrigatória e deve ser texto."},
        {"ValidarCadastro", R"({"Operacao":"I","Cliente":"ZZ12"})", 400,
         "Requisição inválida: o texto criptografado não pôde ser aberto."},
        {"ValidarSenha", R"({"CpfCnpj":12})", 400,
         "Requisição inválida: a chave \"CpfCnpj\" é obrigatória e deve ser texto."},
        {"Inexistente", "{}", 404, "Operação não encontrada."},
        {"ValidarCadastro", std::string(2 * 1024 * 1024, ' '), 413,
         "Requisição inválida: o corpo excede o tamanho máximo de 1 MB."},
    };
    for (const auto& caso : casos) {
        const auto resposta = enviar(caso.Recurso, caso.Corpo);
        EXPECT_EQ(resposta.StatusCode, caso.Status) << caso.Mensagem;
        // Parsing without exceptions returns a discarded value on bad input, so the ASSERT below
        // reports the raw content instead of aborting with an exception.
        const json envelope = json::parse(resposta.Content, nullptr, false);
        ASSERT_TRUE(envelope.is_object()) << resposta.Content;
        EXPECT_EQ(envelope["success"], false);
        EXPECT_EQ(envelope["message"], caso.Mensagem);
    }
    {
        // A record sealed with another key does not open either.
        teste::TVariavelAmbiente outraChave("CORVANE_CHAVECRIPTOGRAFIA", std::string("OUTRA CHAVE"));
        const json corpo{{"Operacao", "I"},
                         {"Cliente", teste::clienteCadastro("52998224725", "segredo1")->getAsJsonCrypt()}};
        EXPECT_EQ(enviar("ValidarCadastro", corpo.dump()).StatusCode, 400);
    }
    // Still serving.
    EXPECT_EQ(TDaoClienteApi::New()->GetClienteByCpfCnpj("52998224725")->IdCliente, 0);
}

// With TentativasCodigo equal to 3, for example, the first two wrong codes give the plain message
// and the third gives the exceeded one; after that even the right code is refused until a new code
// is requested.
TEST_F(ServicoProtocolo, CodigoTentadoDemaisRecusado)
{
    auto cliente = teste::clienteCadastro(teste::gerarCpf(211), "segredo1");
    std::string mensagem;
    ASSERT_TRUE(TDaoClienteApi::New()->ValidarCadastro(*cliente, mensagem)) << mensagem;
    const std::string certo = FServico->ultimoCodigo(cliente->Email);
    // The wrong code is "000000" unless that happens to be the mailed one, so it never matches by
    // chance.
    const std::string errado = certo == "000000" ? "000001" : "000000";
    for (int i = 1; i < FServico->opcoes().TentativasCodigo; ++i) {
        EXPECT_FALSE(TDaoClienteApi::New()->ValidarCodigoEmailECadastrar(cliente, errado, mensagem));
        EXPECT_EQ(mensagem, "Código de validação inválido.");
    }
    EXPECT_FALSE(TDaoClienteApi::New()->ValidarCodigoEmailECadastrar(cliente, errado, mensagem));
    EXPECT_EQ(mensagem, "Código de validação inválido. Número de tentativas excedido: solicite um novo código.");
    EXPECT_FALSE(TDaoClienteApi::New()->ValidarCodigoEmailECadastrar(cliente, certo, mensagem));
    EXPECT_EQ(mensagem, "Número de tentativas excedido. Solicite um novo código.");
    // A new code works again.
    ASSERT_TRUE(TDaoClienteApi::New()->SolicitarCodigoValidacaoEmail(*cliente));
    EXPECT_TRUE(
        TDaoClienteApi::New()->ValidarCodigoEmailECadastrar(cliente, FServico->ultimoCodigo(cliente->Email), mensagem))
        << mensagem;
}

TEST(ServicoCodigos, CodigoExpiradoRecusado)
{
    teste::TOpcoesServico opcoes;
    opcoes.ValidadeCodigoSegundos = 1;
    TServicoTeste servico(opcoes);
    teste::TProgramaApontado programa(servico);
    auto cliente = teste::clienteCadastro(teste::gerarCpf(221), "segredo1");
    std::string mensagem;
    ASSERT_TRUE(TDaoClienteApi::New()->ValidarCadastro(*cliente, mensagem)) << mensagem;
    const std::string codigo = servico.ultimoCodigo(cliente->Email);
    // 2100 ms leaves a margin over the one-second lifetime, so the code is surely expired when it
    // is tried.
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));
    EXPECT_FALSE(TDaoClienteApi::New()->ValidarCodigoEmailECadastrar(cliente, codigo, mensagem));
    EXPECT_EQ(mensagem, "Código de validação expirado. Solicite um novo código.");
}

} // namespace
} // namespace corvane
