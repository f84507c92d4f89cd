#pragma once
// The main window's controller, shared by the window and the account pages: the start-up
// decision, the local customer record, the configuration refresh and the postal-code lookup.
// One controller serves one operation; it owns the current customer record.
#include "aplicacao/Config.Model.h"
#include "service/Comum.Model.DadosCidade.h"
#include "service/Model.Cliente.h"

#include <memory>
#include <string>

namespace corvane {

class IControlPrincipal {
public:
    virtual ~IControlPrincipal() = default;
    // The login: CPF or CNPJ (mask allowed) checked locally, the customer read, the MD5 digest of
    // aSenha checked by the service, then the configuration refresh. A refusal answers false with
    // its message; errors of the service or of the files propagate.
    virtual bool ValidarLoginUsuario(const std::string& aCpfCnpj, const std::string& aSenha,
                                     std::string& aMensagem) = 0;
    // True when Data/Data.ini holds a customer (id not 0).
    virtual bool ValidarClienteLocal() = 0;
    // Refresh for the customer with this CPF or CNPJ (mask allowed): reads the customer, the
    // active configuration and the product "CORVANE" and writes Data.ini, Config.ini and
    // Config2.ini. Any failure: false with its message in aMensagem (kMensagemSemConexao when the
    // service cannot be reached, else "Falha ao carregar os dados."), files untouched.
    virtual bool AtualizarConfig(const std::string& aCpfCnpj, std::string& aMensagem) = 0;
    // The same for a customer record at hand, which the controller takes; errors propagate.
    virtual bool AtualizarConfig(std::unique_ptr<TCliente> aCliente, std::string& aMensagem) = 0;
    // A copy of the local customer record.
    virtual std::unique_ptr<TArquivoConfig> getDadosConfig() = 0;
    // The address of an eight-digit CEP (TBuscaCep); a transport failure raises.
    virtual std::unique_ptr<TDadosCidade> getDadosCidade(const std::string& aCep) = 0;
    // Compares the version the service declares current with the program's own; when they differ
    // (as texts) and the user agrees, starts the updater with the release's link and returns true:
    // the program then ends. A service failure raises.
    virtual bool ValidarVersaoSistema() = 0;
};

// The system version the service declares current, and where its release is.
struct TVersaoDisponivel {
    std::string Versao;
    std::string Link;
};
// Asks the service (a worker may call it); a service failure raises.
TVersaoDisponivel versaoDisponivel();
// When aDisponivel differs from the running version (as texts), asks the user, naming both
// versions, and on yes starts the updater: true when it was started (the program then ends).
bool oferecerAtualizacao(const TVersaoDisponivel& aDisponivel);

// Starts Brevantor from the program's folder with aLink as its one argument and returns without
// waiting. False, with the reason shown and logged, when it cannot be started.
bool iniciarAtualizador(const std::string& aLink);

class TControlPrincipal final : public IControlPrincipal {
public:
    static std::shared_ptr<IControlPrincipal> New();

    bool ValidarLoginUsuario(const std::string& aCpfCnpj, const std::string& aSenha, std::string& aMensagem) override;
    bool ValidarClienteLocal() override;
    bool AtualizarConfig(const std::string& aCpfCnpj, std::string& aMensagem) override;
    bool AtualizarConfig(std::unique_ptr<TCliente> aCliente, std::string& aMensagem) override;
    std::unique_ptr<TArquivoConfig> getDadosConfig() override;
    std::unique_ptr<TDadosCidade> getDadosCidade(const std::string& aCep) override;
    bool ValidarVersaoSistema() override;

private:
    TControlPrincipal() : FCliente(std::make_unique<TCliente>()) {}
    // The refresh proper for FCliente; errors propagate.
    bool gravarConfiguracao();

    std::unique_ptr<TCliente> FCliente;
};

} // namespace corvane
