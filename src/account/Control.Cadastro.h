#pragma once
// The sign-up: the record being registered, checked by the service, which mails a code; the code
// then completes the registration. The record lives here until the sign-up is complete.
#include <memory>
#include <string>

namespace corvane {

class TCliente;
class TDadosCidade;

class IControlCadastro {
public:
    virtual ~IControlCadastro() = default;
    virtual IControlCadastro& SetNomeCliente(const std::string& aNomeCliente) = 0;
    virtual IControlCadastro& SetEmail(const std::string& aEmail) = 0;
    // Kept as typed, with its mask.
    virtual IControlCadastro& SetTelefone(const std::string& aTelefone) = 0;
    // Kept as digits only.
    virtual IControlCadastro& SetCpf_Cnpj(const std::string& aCpf_Cnpj) = 0;
    virtual IControlCadastro& SetSenha(const std::string& aSenha) = 0;
    virtual IControlCadastro& SetSenhaRepete(const std::string& aSenhaRepete) = 0;
    virtual IControlCadastro& SetEndereco(const TDadosCidade& aDadosEndereco) = 0;
    // Still the controller's.
    virtual TCliente& GetCliente() = 0;
    virtual bool ValidarCadastro(std::string& aMensagem) = 0;
    virtual bool ValidarCodigoEmailECadastrar(const std::string& aCodigo, std::string& aMensagem) = 0;
    // Mails a new validation code for the pending sign-up (the earlier ones stop counting); false
    // when the service refuses or cannot be reached.
    virtual bool ReenviarCodigoEmail() = 0;
};

class TControlCadastro final : public IControlCadastro {
public:
    TControlCadastro();
    ~TControlCadastro() override;
    static std::shared_ptr<IControlCadastro> New();

    IControlCadastro& SetNomeCliente(const std::string& aNomeCliente) override;
    IControlCadastro& SetEmail(const std::string& aEmail) override;
    IControlCadastro& SetTelefone(const std::string& aTelefone) override;
    IControlCadastro& SetCpf_Cnpj(const std::string& aCpf_Cnpj) override;
    IControlCadastro& SetSenha(const std::string& aSenha) override;
    IControlCadastro& SetSenhaRepete(const std::string& aSenhaRepete) override;
    IControlCadastro& SetEndereco(const TDadosCidade& aDadosEndereco) override;
    TCliente& GetCliente() override;
    bool ValidarCadastro(std::string& aMensagem) override;
    bool ValidarCodigoEmailECadastrar(const std::string& aCodigo, std::string& aMensagem) override;
    bool ReenviarCodigoEmail() override;

private:
    std::unique_ptr<TCliente> FCliente;
    std::string FSenhaRepete;
};

} // namespace corvane
