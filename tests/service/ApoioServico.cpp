#include "ApoioServico.h"

#include "service/Dao.ClienteApi.h"

#include <stdexcept>

namespace corvane::teste {

std::string gerarCpf(unsigned aSemente)
{
    std::string cpf = std::to_string(100000000u + aSemente % 899999999u);
    for (int tamanho = 9; tamanho <= 10; ++tamanho) {
        int soma = 0;
        for (int i = 0; i < tamanho; ++i)
            soma += (cpf[static_cast<std::size_t>(i)] - '0') * (tamanho + 1 - i);
        const int resto = soma % 11;
        cpf += static_cast<char>('0' + (resto < 2 ? 0 : 11 - resto));
    }
    return cpf;
}

std::string emailDe(const std::string& aCpf)
{
    return "cliente" + aCpf + "@exemplo.com.br";
}

std::unique_ptr<TCliente> clienteCadastro(const std::string& aCpf, const std::string& aSenha)
{
    auto cliente = std::make_unique<TCliente>();
    cliente->NomeCliente = "Cliente De Teste " + aCpf;
    cliente->Email = emailDe(aCpf);
    cliente->Telefone = "(11) 9" + aCpf.substr(1, 4) + "-" + aCpf.substr(5, 4);
    cliente->Cpf_Cnpj = aCpf;
    cliente->Senha = aSenha;
    cliente->ClienteEnderecos.push_back(std::make_unique<TClienteEnderecos>());
    return cliente;
}

std::unique_ptr<TCliente> cadastrar(const TServicoTeste& aServico, std::unique_ptr<TCliente> aCliente)
{
    std::string mensagem;
    if (!TDaoClienteApi::New()->ValidarCadastro(*aCliente, mensagem))
        throw std::runtime_error("ValidarCadastro recusado: " + mensagem);
    const std::string codigo = aServico.ultimoCodigo(aCliente->Email);
    if (!TDaoClienteApi::New()->ValidarCodigoEmailECadastrar(aCliente, codigo, mensagem))
        throw std::runtime_error("ValidarCodigoEmailECadastrar recusado: " + mensagem);
    return aCliente;
}

} // namespace corvane::teste
