#pragma once
// The stand-in of the vendor's REST service: every operation the program calls, under
// "/Api-Corvane" with Basic authentication, plus the postal-code lookup "/ws/<cep>/json/" and the
// release archives "/releases/<file>" (both without authentication). HTTPS on 127.0.0.1 only.
#include "Servico.Banco.h"
#include "Servico.Conexoes.h"
#include "Servico.Configuracao.h"
#include "Servico.Eventos.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

namespace corvane {
class TCliente;
}

namespace corvane::servico {

// A request the stand-in refuses: the HTTP status and the envelope's message.
class ERequisicao : public std::runtime_error {
public:
    ERequisicao(int aStatus, const std::string& aMensagem) : std::runtime_error(aMensagem), Status(aStatus) {}
    int Status;
};

// What one answer carries: "success", "message" and "data".
struct TEnvelope {
    bool Sucesso = true;
    std::string Mensagem;
    nlohmann::ordered_json Dados = nlohmann::ordered_json::array();
};

class TServico {
public:
    // aPasta holds the database, the outbox, the certificates, the settings and releases/;
    // aLayouts the default layout documents (sped-layouts.json, xml-layouts.json).
    TServico(const std::filesystem::path& aPasta, const std::filesystem::path& aLayouts);
    ~TServico();

    // Binds 127.0.0.1:aPorta (0: a free port) and returns the port; raises ECorvane on failure.
    int vincular(int aPorta);
    // Serves until parar().
    void servir();
    void parar();

    std::filesystem::path arquivoCA() const;
    std::filesystem::path caixaSaida() const { return FCaixa; }
    std::string url() const;

private:
    void registrarRotas();
    bool autorizado(const httplib::Request& aRequisicao) const;
    void registrar(const httplib::Request& aRequisicao, const httplib::Response& aResposta);

    // Customer operations (Servico.Clientes.cpp); aEndereco is the client's address.
    TEnvelope getCliente(const httplib::Request& aRequisicao);
    TEnvelope validarCadastro(const nlohmann::ordered_json& aCorpo, const std::string& aEndereco);
    TEnvelope solicitarCodigoValidacaoEmail(const nlohmann::ordered_json& aCorpo, const std::string& aEndereco);
    TEnvelope validarCodigoEmailECadastrar(const nlohmann::ordered_json& aCorpo, const std::string& aEndereco);
    TEnvelope solicitarCodigoRecuperacao(const nlohmann::ordered_json& aCorpo, const std::string& aEndereco);
    TEnvelope validarCodigoRecuperacao(const nlohmann::ordered_json& aCorpo, const std::string& aEndereco);
    TEnvelope redefinirSenha(const nlohmann::ordered_json& aCorpo, const std::string& aEndereco);
    TEnvelope atualizarEndereco(const nlohmann::ordered_json& aCorpo, const std::string& aEndereco);
    TEnvelope validarSenha(const nlohmann::ordered_json& aCorpo, const std::string& aEndereco);
    // Release archives: regular files directly in releases/, nothing else.
    void servirVersao(const httplib::Request& aRequisicao, httplib::Response& aResposta) const;
    // Configuration, product, CEP (Servico.Rotas.cpp).
    TEnvelope getConfiguracaoAtiva() const;
    TEnvelope getProdutoBySigla(const httplib::Request& aRequisicao) const;

    // Helpers of the customer operations.
    std::string selar(const std::string& aTexto) const;
    std::string abrirSelado(const std::string& aSelado) const;
    // The sealed customer record of the body's "Cliente"; ERequisicao 400 when absent or unreadable.
    std::unique_ptr<TCliente> clienteSelado(const nlohmann::ordered_json& aCorpo) const;
    void criarCodigo(TBanco::TTransacao& t, const std::string& aCpfCnpj, char aFinalidade, const std::string& aEmail,
                     const std::string& aAssunto);
    // "" when the code is right (its row becomes aNovoEstado), else the refusal's message; a wrong
    // try is counted and the last allowed one spends the code.
    std::string conferirCodigo(TBanco::TTransacao& t, const std::string& aCpfCnpj, char aFinalidade,
                               const std::string& aCodigo, char aNovoEstado);
    // ERequisicao 429 when aTipo ("codigo", "erro-codigo", "erro-senha") reached its bound for the
    // CPF/CNPJ or the address; aContar counts this one too.
    void limitar(const std::string& aTipo, const std::string& aCpfCnpj, const std::string& aEndereco, bool aContar);
    void contar(const std::string& aTipo, const std::string& aCpfCnpj, const std::string& aEndereco);
    // Logins remembered per customer and address.
    void abrirSessao(const std::string& aCpfCnpj, const std::string& aEndereco);
    bool sessaoAberta(const std::string& aCpfCnpj, const std::string& aEndereco);

    std::filesystem::path FPasta;
    std::filesystem::path FCaixa;
    TConfiguracaoServico FConfig;
    std::unique_ptr<TBanco> FBanco;
    std::unique_ptr<TRegistroEventos> FEventos;
    // Outlives the server: its connections end (and leave the watcher) when the server goes.
    std::unique_ptr<TVigiaConexoes> FVigia;
    std::unique_ptr<httplib::Server> FServidor;
    std::string FConfigSelada;
    std::string FConfig2Selada;
    std::filesystem::path FLog;
    int FPorta = 0;
};

} // namespace corvane::servico
