#include "account/Control.RedefinirSenha.h"

#include "account/Control.Cliente.h"
#include "app/Comum.Format.h"
#include "app/uFuncoesUteis.h"
#include "service/Dao.ClienteApi.h"
#include "service/Model.Cliente.h"

namespace corvane {

TControlRecuperarSenha::TControlRecuperarSenha() : FCliente(std::make_unique<TCliente>())
{
}

TControlRecuperarSenha::~TControlRecuperarSenha() = default;

std::shared_ptr<IControlRecuperarSenha> TControlRecuperarSenha::New()
{
    return std::make_shared<TControlRecuperarSenha>();
}

bool TControlRecuperarSenha::SolicitarCodigoRecuperacao(const std::string& aCpfCnpj, std::string& aMensagem)
{
    try {
        const std::string digitos = removerMascara(aCpfCnpj);
        if (digitos.empty()) {
            aMensagem = "Cpf/Cnpj não informado.";
            return false;
        }
        FCliente = std::make_unique<TCliente>();
        FCliente = TDaoClienteApi::New()->GetClienteByCpfCnpj(digitos);
        if (FCliente->IdCliente == 0) {
            aMensagem = "Cpf/Cnpj não localizado.";
            return false;
        }
        if (!TControlCliente::New(FCliente.get())->SolicitarCodigoRecuperacao())
            return false;
        aMensagem = "Código de recuperação enviado para " + mascararEmail(FCliente->Email) + ".";
        return true;
    } catch (const std::exception&) {
        aMensagem = "Falha ao solicitar código de recuperação.";
        return false;
    }
}

bool TControlRecuperarSenha::ValidarCodigoRecuperacao(const std::string& aCodigoRecuperacao, std::string& aMensagem)
{
    if (aCodigoRecuperacao.empty()) {
        aMensagem = "Informe o código de validação.";
        return false;
    }
    try {
        if (TControlCliente::New(FCliente.get())->ValidarCodigoRecuperacao(aCodigoRecuperacao))
            return true;
        aMensagem = "Código de recuperação inválido.";
    } catch (const std::exception&) {
        aMensagem = "Falha ao validar código de recuperação.";
    }
    return false;
}

bool TControlRecuperarSenha::RedefinirSenha(const std::string& aSenha, const std::string& aSenhaRepete,
                                            std::string& aMensagem)
{
    if (aSenha != aSenhaRepete) {
        aMensagem = "A senha não confere.";
        return false;
    }
    try {
        return TControlCliente::New(FCliente.get())->RedefinirSenha(aSenha, aMensagem);
    } catch (const std::exception&) {
        aMensagem = "Falha ao redefinir senha.";
        return false;
    }
}

} // namespace corvane
