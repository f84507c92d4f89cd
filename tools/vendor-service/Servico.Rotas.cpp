#include "Servico.h"

#include "Servico.Certificados.h"
#include "app/Comum.Erros.h"
#include "app/Comum.Plataforma.h"
#include "app/uFuncoesUteis.h"
#include "service/uApiConfig.h"

#include <httplib.h>
#include <openssl/ssl.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace corvane::servico {
namespace {

using json = nlohmann::ordered_json;

constexpr std::size_t kCorpoMaximo = 1024 * 1024;

// The postal codes the stand-in knows, answered as the public lookup answers them.
struct TCep {
    const char* Cep;
    const char* Logradouro;
    const char* Bairro;
    const char* Localidade;
    const char* Uf;
    const char* Ibge;
};
const TCep kCeps[] = {
    {"01001-000", "Praça da Sé", "Sé", "São Paulo", "SP", "3550308"},
    {"20040-020", "Avenida Rio Branco", "Centro", "Rio de Janeiro", "RJ", "3304557"},
    {"30130-010", "Praça Sete de Setembro", "Centro", "Belo Horizonte", "MG", "3106200"},
    {"70040-010", "Esplanada dos Ministérios", "Zona Cívico-Administrativa", "Brasília", "DF", "5300108"},
    {"80010-000", "Praça Tiradentes", "Centro", "Curitiba", "PR", "4106902"},
};

void responder(httplib::Response& aResposta, int aStatus, const TEnvelope& aEnvelope)
{
    const json corpo{{"success", aEnvelope.Sucesso}, {"message", aEnvelope.Mensagem}, {"data", aEnvelope.Dados}};
    aResposta.status = aStatus;
    aResposta.set_content(corpo.dump(-1, ' ', false, json::error_handler_t::replace),
                          "application/json; charset=utf-8");
}

TEnvelope recusa(const std::string& aMensagem)
{
    return TEnvelope{false, aMensagem, json::array()};
}

json lerCorpo(const httplib::Request& aRequisicao)
{
    const json corpo = json::parse(aRequisicao.body, nullptr, false);
    if (corpo.is_discarded())
        throw ERequisicao(400, "Requisição inválida: o corpo não é um JSON válido.");
    if (!corpo.is_object())
        throw ERequisicao(400, "Requisição inválida: o corpo deve ser um objeto JSON.");
    return corpo;
}

std::string agoraUtc()
{
    const std::time_t agora = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&agora, &utc);
    char texto[32];
    std::strftime(texto, sizeof texto, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return texto;
}

std::string lerLayout(const std::filesystem::path& aArquivo)
{
    const std::string texto = lerBytesArquivo(aArquivo);
    if (!json::accept(texto))
        throw ELayout("O layout \"" + aArquivo.string() + "\" não é um JSON válido.");
    return texto;
}

// Blanks, control characters and backslashes of a path as \xNN: one request is always one log line
// of five fields.
std::string escaparParaLog(const std::string& aTexto)
{
    static const char* const kHex = "0123456789ABCDEF";
    std::string escapado;
    for (const unsigned char c : aTexto) {
        if (c <= 0x20 || c == 0x7F || c == '\\')
            escapado += std::string("\\x") + kHex[c >> 4] + kHex[c & 0xF];
        else
            escapado += static_cast<char>(c);
    }
    return escapado;
}

// A release's name: one path segment of plain characters, not hidden.
bool nomeDeVersao(const std::string& aNome)
{
    if (aNome.empty() || aNome.size() > 255 || aNome.front() == '.')
        return false;
    return std::all_of(aNome.begin(), aNome.end(),
                       [](unsigned char c) { return std::isalnum(c) || c == '.' || c == '-' || c == '_'; });
}

// Workers enough that the few connections an address may hold never starve the others.
constexpr std::size_t kTrabalhadores = 64;

std::mutex& travaLog()
{
    static std::mutex trava;
    return trava;
}

} // namespace

TServico::TServico(const std::filesystem::path& aPasta, const std::filesystem::path& aLayouts)
    : FPasta(aPasta), FCaixa(aPasta / "caixa-de-saida"), FLog(aPasta / "corvane-servico.log")
{
    std::filesystem::create_directories(FPasta);
    std::filesystem::create_directories(FCaixa);
    std::filesystem::create_directories(FPasta / "releases");
    FConfig = lerOuCriarConfiguracao(FPasta / "corvane-servico.ini");
    const auto certificados = prepararCertificados(FPasta);
    FBanco = std::make_unique<TBanco>(FPasta / "corvane-servico.db");
    FEventos = std::make_unique<TRegistroEventos>(
        std::max({FConfig.JanelaTentativasSegundos, FConfig.SessaoSegundos, FConfig.RedefinicaoSegundos}));
    // Sealed once: every answer hands out the same texts.
    FConfigSelada = selar(lerLayout(aLayouts / "sped-layouts.json"));
    FConfig2Selada = selar(lerLayout(aLayouts / "xml-layouts.json"));

    auto servidor = std::make_unique<httplib::SSLServer>(certificados.Certificado.c_str(), certificados.Chave.c_str());
    if (!servidor->is_valid())
        throw EEntradaSaida("Não foi possível carregar o certificado do serviço em \"" + FPasta.string() + "\".");
    SSL_CTX_set_min_proto_version(servidor->ssl_context(), TLS1_2_VERSION);
    FVigia = std::make_unique<TVigiaConexoes>(servidor->ssl_context(),
                                              TLimitesConexao{std::chrono::seconds(FConfig.PrazoHandshakeSegundos),
                                                              std::chrono::seconds(FConfig.PrazoRequisicaoSegundos),
                                                              FConfig.ConexoesPorEndereco});
    servidor->new_task_queue = [] { return new httplib::ThreadPool(kTrabalhadores); };
    FServidor = std::move(servidor);
    registrarRotas();
}

TServico::~TServico() = default;

std::filesystem::path TServico::arquivoCA() const
{
    return FPasta / "ca.pem";
}

std::string TServico::url() const
{
    return "https://127.0.0.1:" + std::to_string(FPorta) + "/Api-Corvane";
}

int TServico::vincular(int aPorta)
{
    FPorta = aPorta == 0 ? FServidor->bind_to_any_port("127.0.0.1")
                         : (FServidor->bind_to_port("127.0.0.1", aPorta) ? aPorta : -1);
    if (FPorta <= 0)
        throw EEntradaSaida("Não foi possível escutar em 127.0.0.1:" + std::to_string(aPorta) + ".");
    return FPorta;
}

void TServico::servir()
{
    FServidor->listen_after_bind();
}

void TServico::parar()
{
    FServidor->stop();
}

std::string TServico::selar(const std::string& aTexto) const
{
    return Criptografar(aTexto, FConfig.ChaveCriptografia);
}

std::string TServico::abrirSelado(const std::string& aSelado) const
{
    try {
        return Descriptografar(aSelado, FConfig.ChaveCriptografia);
    } catch (const std::exception&) {
        throw ERequisicao(400, "Requisição inválida: o texto criptografado não pôde ser aberto.");
    }
}

bool TServico::autorizado(const httplib::Request& aRequisicao) const
{
    const std::string cabecalho = aRequisicao.get_header_value("Authorization");
    const std::string prefixo = "Basic ";
    if (cabecalho.size() <= prefixo.size() || cabecalho.compare(0, prefixo.size(), prefixo) != 0)
        return false;
    std::string credenciais;
    try {
        credenciais = decodificarBase64(cabecalho.substr(prefixo.size()));
    } catch (const std::exception&) {
        return false;
    }
    const auto doisPontos = credenciais.find(':');
    if (doisPontos == std::string::npos)
        return false;
    const bool usuario = textosIguaisTempoConstante(credenciais.substr(0, doisPontos), "API_CORVANE");
    const bool senha = textosIguaisTempoConstante(credenciais.substr(doisPontos + 1), FConfig.SenhaApiBasic);
    return usuario && senha;
}

// One line per request: time, address, method, path (never the query or the body), status.
void TServico::registrar(const httplib::Request& aRequisicao, const httplib::Response& aResposta)
{
    const std::string linha = agoraUtc() + " " + aRequisicao.remote_addr + " " + escaparParaLog(aRequisicao.method) +
                              " " + escaparParaLog(aRequisicao.path) + " " + std::to_string(aResposta.status) + "\n";
    std::lock_guard trava(travaLog());
    const int arquivo = ::open(FLog.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (arquivo >= 0) {
        [[maybe_unused]] const auto gravados = ::write(arquivo, linha.data(), linha.size());
        ::close(arquivo);
    }
}

TEnvelope TServico::getConfiguracaoAtiva() const
{
    const std::string link = FConfig.LinkDownloadSistema.empty()
                                 ? "https://127.0.0.1:" + std::to_string(FPorta) + "/releases/Corvane.zip"
                                 : FConfig.LinkDownloadSistema;
    const json registro{{"idConfiguracao", 1},
                        {"descricao", "Configuração padrão do Corvane"},
                        {"config", FConfigSelada},
                        {"config2", FConfig2Selada},
                        {"versao", FConfig.VersaoConfiguracao},
                        {"versaoSistema", FConfig.VersaoSistema},
                        {"linkDownloadSistema", link},
                        {"ativo", "S"}};
    return TEnvelope{true, "", json::array({registro})};
}

TEnvelope TServico::getProdutoBySigla(const httplib::Request& aRequisicao) const
{
    if (!aRequisicao.has_param("Sigla"))
        throw ERequisicao(400, "Requisição inválida: informe o parâmetro \"Sigla\".");
    if (aRequisicao.get_param_value("Sigla") != "CORVANE")
        return recusa("Produto não encontrado.");
    const json produto{{"idProduto", 1}, {"descricaoProduto", "Corvane"}, {"sigla", "CORVANE"}};
    return TEnvelope{true, "", json::array({produto})};
}

void TServico::registrarRotas()
{
    auto& s = *FServidor;
    s.set_payload_max_length(kCorpoMaximo);
    s.set_logger([this](const httplib::Request& aRequisicao, const httplib::Response& aResposta) {
        registrar(aRequisicao, aResposta);
        FVigia->respostaEnviada(aRequisicao.remote_addr, aRequisicao.remote_port);
    });
    s.set_pre_routing_handler([this](const httplib::Request& aRequisicao, httplib::Response& aResposta) {
        if (aRequisicao.path.rfind("/Api-Corvane/", 0) != 0 || autorizado(aRequisicao))
            return httplib::Server::HandlerResponse::Unhandled;
        aResposta.set_header("WWW-Authenticate", "Basic realm=\"Api-Corvane\"");
        responder(aResposta, 401, recusa("Não autorizado: usuário ou senha da API inválidos."));
        return httplib::Server::HandlerResponse::Handled;
    });
    // Errors the library answers by itself (a body too large, an unknown path) get an envelope too.
    s.set_error_handler([](const httplib::Request&, httplib::Response& aResposta) {
        if (!aResposta.body.empty())
            return;
        const int status = aResposta.status;
        responder(aResposta, status,
                  recusa(status == 413   ? "Requisição inválida: o corpo excede o tamanho máximo de 1 MB."
                         : status == 404 ? "Operação não encontrada."
                                         : "Requisição inválida (HTTP " + std::to_string(status) + ")."));
    });
    s.set_exception_handler([](const httplib::Request&, httplib::Response& aResposta, std::exception_ptr) {
        responder(aResposta, 500, recusa("Erro interno do serviço."));
    });

    using TOperacaoGet = TEnvelope (TServico::*)(const httplib::Request&);
    const auto get = [this, &s](const std::string& aCaminho, TOperacaoGet aOperacao) {
        s.Get(aCaminho, [this, aOperacao](const httplib::Request& aRequisicao, httplib::Response& aResposta) {
            FVigia->requisicaoRecebida(aRequisicao.remote_addr, aRequisicao.remote_port);
            try {
                responder(aResposta, 200, (this->*aOperacao)(aRequisicao));
            } catch (const ERequisicao& erro) {
                responder(aResposta, erro.Status, recusa(erro.what()));
            }
        });
    };
    using TOperacaoPost = TEnvelope (TServico::*)(const json&, const std::string&);
    const auto post = [this, &s](const std::string& aOperacao, TOperacaoPost aMetodo) {
        s.Post("/Api-Corvane/Clientes/" + aOperacao,
               [this, aMetodo](const httplib::Request& aRequisicao, httplib::Response& aResposta) {
                   FVigia->requisicaoRecebida(aRequisicao.remote_addr, aRequisicao.remote_port);
                   try {
                       responder(aResposta, 200, (this->*aMetodo)(lerCorpo(aRequisicao), aRequisicao.remote_addr));
                   } catch (const ERequisicao& erro) {
                       responder(aResposta, erro.Status, recusa(erro.what()));
                   }
               });
    };
    get("/Api-Corvane/Clientes/GetCliente", &TServico::getCliente);
    post("ValidarCadastro", &TServico::validarCadastro);
    post("SolicitarCodigoValidacaoEmail", &TServico::solicitarCodigoValidacaoEmail);
    post("ValidarCodigoEmailECadastrar", &TServico::validarCodigoEmailECadastrar);
    post("SolicitarCodigoRecuperacao", &TServico::solicitarCodigoRecuperacao);
    post("ValidarCodigoRecuperacao", &TServico::validarCodigoRecuperacao);
    post("RedefinirSenha", &TServico::redefinirSenha);
    post("AtualizarEndereco", &TServico::atualizarEndereco);
    post("ValidarSenha", &TServico::validarSenha);
    s.Get("/Api-Corvane/Configuracoes/GetConfiguracaoAtiva",
          [this](const httplib::Request&, httplib::Response& aResposta) {
              responder(aResposta, 200, getConfiguracaoAtiva());
          });
    s.Get("/Api-Corvane/Produtos/GetProdutoBySigla",
          [this](const httplib::Request& aRequisicao, httplib::Response& aResposta) {
              try {
                  responder(aResposta, 200, getProdutoBySigla(aRequisicao));
              } catch (const ERequisicao& erro) {
                  responder(aResposta, erro.Status, recusa(erro.what()));
              }
          });
    s.Get(R"(/ws/([^/]*)/json/?)", [](const httplib::Request& aRequisicao, httplib::Response& aResposta) {
        const std::string cep = somenteNumeros(aRequisicao.matches[1].str());
        if (cep.size() != 8 || cep != aRequisicao.matches[1].str()) {
            aResposta.status = 400;
            aResposta.set_content("Requisição inválida: o CEP deve ter 8 dígitos.", "text/plain; charset=utf-8");
            return;
        }
        for (const auto& c : kCeps) {
            if (somenteNumeros(c.Cep) == cep) {
                const json corpo{{"cep", c.Cep},       {"logradouro", c.Logradouro}, {"complemento", ""},
                                 {"bairro", c.Bairro}, {"localidade", c.Localidade}, {"uf", c.Uf},
                                 {"ibge", c.Ibge}};
                aResposta.set_content(corpo.dump(), "application/json; charset=utf-8");
                return;
            }
        }
        aResposta.set_content(R"({"erro":true})", "application/json; charset=utf-8");
    });
    // Release archives for the updater: files of DIR/releases, GET with their length, no login.
    s.Get(R"(/releases/(.*))", [this](const httplib::Request& aRequisicao, httplib::Response& aResposta) {
        FVigia->requisicaoRecebida(aRequisicao.remote_addr, aRequisicao.remote_port);
        servirVersao(aRequisicao, aResposta);
    });
}

void TServico::servirVersao(const httplib::Request& aRequisicao, httplib::Response& aResposta) const
{
    // The name as decoded: an encoded separator or NUL is no longer hidden in it.
    const std::string nome = aRequisicao.matches[1].str();
    const int pasta =
        nomeDeVersao(nome) ? ::open((FPasta / "releases").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
    // Never through a link: only a regular file that lies in the folder itself.
    const int arquivo = pasta < 0 ? -1 : ::openat(pasta, nome.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (pasta >= 0)
        ::close(pasta);
    struct stat dados {};
    if (arquivo < 0 || ::fstat(arquivo, &dados) != 0 || !S_ISREG(dados.st_mode)) {
        if (arquivo >= 0)
            ::close(arquivo);
        aResposta.status = 404;
        return;
    }
    const bool zip = nome.size() > 4 && nome.compare(nome.size() - 4, 4, ".zip") == 0;
    aResposta.set_content_provider(
        static_cast<std::size_t>(dados.st_size), zip ? "application/zip" : "application/octet-stream",
        [arquivo](std::size_t aInicio, std::size_t aTamanho, httplib::DataSink& aSaida) {
            char bloco[65536];
            const auto lidos = ::pread(arquivo, bloco, std::min(aTamanho, sizeof bloco), static_cast<off_t>(aInicio));
            return lidos > 0 && aSaida.write(bloco, static_cast<std::size_t>(lidos));
        },
        [arquivo](bool) { ::close(arquivo); });
}

} // namespace corvane::servico
