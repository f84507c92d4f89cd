#pragma once
// The customer controller: field validation, the password check of the login, the recovery and
// e-mail-code requests, the password reset and the address update, each on the customer record it
// is given. Created for one operation and dropped after it.
#include <memory>
#include <string>

namespace corvane {

class TCliente;
class TClienteEnderecos;

class IControlCliente {
public:
    virtual ~IControlCliente() = default;
    virtual bool AtualizarEndereco(std::string& aMensagem) = 0;
    virtual bool SolicitarCodigoRecuperacao() = 0;
    virtual bool SolicitarCodigoValidacaoEmail() = 0;
    // aOperacao 0 also asks the service whether CPF/CNPJ, e-mail or telephone are taken; 1 does not;
    // any other kind passes at once.
    virtual bool Validar(int aOperacao, std::string& aMensagem) = 0;
    virtual bool ValidarCodigoRecuperacao(const std::string& aCodigoRecuperacao) = 0;
    // Sends only the MD5 digest of aSenha.
    virtual bool RedefinirSenha(const std::string& aSenha, std::string& aMensagem) = 0;
    // The service compares the MD5 digest of aSenha with the one it keeps.
    virtual bool ValidarUsuario(const std::string& aSenha, std::string& aMensagem) = 0;
};

class TControlCliente final : public IControlCliente {
public:
    // Works on the caller's record, which stays the caller's; a null record gives the controller one
    // of its own.
    explicit TControlCliente(TCliente* aCliente);
    // Works on a record the controller owns from now on.
    explicit TControlCliente(std::unique_ptr<TCliente> aCliente);
    ~TControlCliente() override;

    static std::shared_ptr<IControlCliente> New(TCliente* aCliente);
    static std::shared_ptr<IControlCliente> New(std::unique_ptr<TCliente> aCliente);

    bool AtualizarEndereco(std::string& aMensagem) override;
    bool SolicitarCodigoRecuperacao() override;
    bool SolicitarCodigoValidacaoEmail() override;
    bool Validar(int aOperacao, std::string& aMensagem) override;
    bool ValidarCodigoRecuperacao(const std::string& aCodigoRecuperacao) override;
    bool RedefinirSenha(const std::string& aSenha, std::string& aMensagem) override;
    bool ValidarUsuario(const std::string& aSenha, std::string& aMensagem) override;

    bool ValidarEndereco(const TClienteEnderecos& aEndereco, std::string& aMensagem);
    bool ValidarCpfCnpj(const std::string& aCpfCnpj, std::string& aMensagem);

private:
    bool validarTamanhoSenha(const std::string& aSenha, std::string& aMensagem);

    std::unique_ptr<TCliente> FClienteProprio;
    TCliente* FCliente;
};

} // namespace corvane
