#pragma once
// The password recovery: the code mailed for a CPF/CNPJ, the code checked, the new password stored.
// The controller keeps the customer found by the first step for the two others.
#include <memory>
#include <string>

namespace corvane {

class TCliente;

class IControlRecuperarSenha {
public:
    virtual ~IControlRecuperarSenha() = default;
    virtual bool SolicitarCodigoRecuperacao(const std::string& aCpfCnpj, std::string& aMensagem) = 0;
    virtual bool ValidarCodigoRecuperacao(const std::string& aCodigoRecuperacao, std::string& aMensagem) = 0;
    virtual bool RedefinirSenha(const std::string& aSenha, const std::string& aSenhaRepete, std::string& aMensagem) = 0;
};

class TControlRecuperarSenha final : public IControlRecuperarSenha {
public:
    TControlRecuperarSenha();
    ~TControlRecuperarSenha() override;
    static std::shared_ptr<IControlRecuperarSenha> New();

    bool SolicitarCodigoRecuperacao(const std::string& aCpfCnpj, std::string& aMensagem) override;
    bool ValidarCodigoRecuperacao(const std::string& aCodigoRecuperacao, std::string& aMensagem) override;
    bool RedefinirSenha(const std::string& aSenha, const std::string& aSenhaRepete, std::string& aMensagem) override;

private:
    std::unique_ptr<TCliente> FCliente;
};

} // namespace corvane
