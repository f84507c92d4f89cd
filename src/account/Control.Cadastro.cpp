#include "account/Control.Cadastro.h"

#include "app/Comum.Format.h"
#include "app/uFuncoesUteis.h"
#include "service/Comum.Model.DadosCidade.h"
#include "service/Dao.ClienteApi.h"
#include "service/Model.Cliente.h"

namespace corvane {

TControlCadastro::TControlCadastro() : FCliente(std::make_unique<TCliente>())
{
    FCliente->ClienteEnderecos.push_back(std::make_unique<TClienteEnderecos>());
}

TControlCadastro::~TControlCadastro()
{
    apagarTexto(FSenhaRepete);
}

std::shared_ptr<IControlCadastro> TControlCadastro::New()
{
    return std::make_shared<TControlCadastro>();
}

IControlCadastro& TControlCadastro::SetNomeCliente(const std::string& aNomeCliente)
{
    FCliente->NomeCliente = aNomeCliente;
    return *this;
}

IControlCadastro& TControlCadastro::SetEmail(const std::string& aEmail)
{
    FCliente->Email = aEmail;
    return *this;
}

IControlCadastro& TControlCadastro::SetTelefone(const std::string& aTelefone)
{
    FCliente->Telefone = aTelefone;
    return *this;
}

IControlCadastro& TControlCadastro::SetCpf_Cnpj(const std::string& aCpf_Cnpj)
{
    FCliente->Cpf_Cnpj = removerMascara(aCpf_Cnpj);
    return *this;
}

IControlCadastro& TControlCadastro::SetSenha(const std::string& aSenha)
{
    apagarTexto(FCliente->Senha);
    FCliente->Senha = aSenha;
    return *this;
}

IControlCadastro& TControlCadastro::SetSenhaRepete(const std::string& aSenhaRepete)
{
    apagarTexto(FSenhaRepete);
    FSenhaRepete = aSenhaRepete;
    return *this;
}

IControlCadastro& TControlCadastro::SetEndereco(const TDadosCidade& aDadosEndereco)
{
    auto& endereco = *FCliente->ClienteEnderecos.front();
    endereco.CEP = removerMascara(aDadosEndereco.Cep);
    endereco.Endereco = aDadosEndereco.Endereco;
    endereco.Complemento = aDadosEndereco.Complemento;
    endereco.Numero = aDadosEndereco.Numero;
    endereco.Bairro = aDadosEndereco.Bairro;
    endereco.Cidade = aDadosEndereco.Cidade;
    endereco.UF = aDadosEndereco.UF;
    return *this;
}

TCliente& TControlCadastro::GetCliente()
{
    return *FCliente;
}

bool TControlCadastro::ValidarCadastro(std::string& aMensagem)
{
    if (FCliente->Senha != FSenhaRepete) {
        aMensagem = "A senha não confere.";
        return false;
    }
    const bool valido = TDaoClienteApi::New()->ValidarCadastro(*FCliente, aMensagem);
    if (!valido && aMensagem.empty())
        aMensagem = "Não foi possível realizar o cadastro.";
    return valido;
}

bool TControlCadastro::ValidarCodigoEmailECadastrar(const std::string& aCodigo, std::string& aMensagem)
{
    if (aCodigo.empty()) {
        aMensagem = "Código de validação inválido.";
        return false;
    }
    const bool cadastrado = TDaoClienteApi::New()->ValidarCodigoEmailECadastrar(FCliente, aCodigo, aMensagem);
    if (cadastrado)
        apagarTexto(FSenhaRepete);
    return cadastrado;
}

bool TControlCadastro::ReenviarCodigoEmail()
{
    return TDaoClienteApi::New()->SolicitarCodigoValidacaoEmail(*FCliente);
}

} // namespace corvane
