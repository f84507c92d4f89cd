// The account controllers' own checks, which answer before any request: the service is pointed at a
// closed port, so a request made by mistake would fail and show in the result.
#include "VariavelAmbiente.h"
#include "account/Control.Cadastro.h"
#include "account/Control.Cliente.h"
#include "account/Control.RedefinirSenha.h"
#include "aplicacao/Control.Principal.h"
#include "service/Comum.Model.DadosCidade.h"
#include "service/Model.Cliente.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

// Each test owns the variable, so it is set for that test only and restored afterwards.
class ServicoFechado : public ::testing::Test {
protected:
    // Nothing listens on port 1 of the loopback.
    teste::TVariavelAmbiente FHost{"CORVANE_HOSTSERVICO", "https://127.0.0.1:1"};
};

// A record that passes Validar(1). Each case below changes only some of its fields.
std::unique_ptr<TCliente> clienteValido()
{
    auto cliente = std::make_unique<TCliente>();
    cliente->NomeCliente = "Maria da Silva";
    cliente->Email = "maria@exemplo.com.br";
    cliente->Telefone = "(11) 98765-4321";
    cliente->Cpf_Cnpj = "52998224725";
    cliente->Senha = "segredo1";
    return cliente;
}

TEST_F(ServicoFechado, ValidarConfereCamposNaOrdem)
{
    struct TCaso {
        const char* descricao;
        std::function<void(TCliente&)> alterar;
        bool valido;
        std::string mensagem;
    };
    // The header line; each missing field is then listed as " - Name \r\n", in the order Nome,
    // E-mail, Telefone, Cpf / Cnpj.
    const std::string obrigatorios = "Campos obrigatórios não informados.\r\n";
    const TCaso casos[] = {
        {"completo", [](TCliente&) {}, true, ""},
        {"sem email e telefone",
         [](TCliente& c) {
             c.Email.clear();
             c.Telefone.clear();
         },
         false, obrigatorios + " - E-mail \r\n - Telefone \r\n"},
        {"vazio",
         [](TCliente& c) {
             c.NomeCliente.clear();
             c.Email.clear();
             c.Telefone.clear();
             c.Cpf_Cnpj.clear();
         },
         false, obrigatorios + " - Nome \r\n - E-mail \r\n - Telefone \r\n - Cpf / Cnpj \r\n"},
        {"senha de 5", [](TCliente& c) { c.Senha = "12345"; }, false,
         "A senha não tem o tamanho mínimo de 6 caracteres."},
        {"senha de 6", [](TCliente& c) { c.Senha = "123456"; }, true, ""},
        {"senha de 50", [](TCliente& c) { c.Senha = std::string(50, 'x'); }, true, ""},
        {"senha de 51", [](TCliente& c) { c.Senha = std::string(51, 'x'); }, false, "A senha excede o tamanho máximo."},
        // Characters, not bytes: six accented letters are six.
        {"senha de 6 acentuadas", [](TCliente& c) { c.Senha = "áéíóúç"; }, true, ""},
        {"telefone fixo", [](TCliente& c) { c.Telefone = "(11) 3456-7890"; }, true, ""},
        {"telefone incompleto", [](TCliente& c) { c.Telefone = "(11) 9"; }, false, "Telefone inválido."},
        {"email sem domínio", [](TCliente& c) { c.Email = "maria@exemplo.c"; }, false, "E-mail inválido."},
        {"13 dígitos", [](TCliente& c) { c.Cpf_Cnpj = "5299822472512"; }, false, "Cpf/Cnpj inválido."},
        {"CPF errado", [](TCliente& c) { c.Cpf_Cnpj = "52998224726"; }, false, "CPF inválido."},
        {"CNPJ errado", [](TCliente& c) { c.Cpf_Cnpj = "11222333000182"; }, false, "CNPJ inválido."},
        {"CNPJ certo", [](TCliente& c) { c.Cpf_Cnpj = "11222333000181"; }, true, ""},
    };
    // A fresh record for each case, so no case inherits another's changes.
    for (const auto& caso : casos) {
        auto cliente = clienteValido();
        caso.alterar(*cliente);
        std::string mensagem;
        EXPECT_EQ(TControlCliente::New(cliente.get())->Validar(1, mensagem), caso.valido) << caso.descricao;
        EXPECT_EQ(mensagem, caso.mensagem) << caso.descricao;
    }
    // Other kinds pass at once, whatever the record holds.
    std::string mensagem;
    // An empty record passes with kind 2, and the message stays empty.
    EXPECT_TRUE(TControlCliente::New(std::make_unique<TCliente>())->Validar(2, mensagem));
    EXPECT_TRUE(mensagem.empty());
}

TEST_F(ServicoFechado, ValidarEndereco)
{
    TClienteEnderecos completo;
    completo.CEP = "01310100";
    completo.Endereco = "Avenida Paulista";
    completo.Numero = "1000";
    completo.Bairro = "Bela Vista";
    completo.Cidade = "São Paulo";
    completo.UF = "SP";

    // The controller is built with no record, so ValidarEndereco works from its argument alone.
    TControlCliente controle(nullptr);
    std::string mensagem;
    EXPECT_TRUE(controle.ValidarEndereco(completo, mensagem)) << mensagem;

    TClienteEnderecos cepCurto = completo;
    // Seven digits; a CEP needs eight.
    cepCurto.CEP = "0131010";
    EXPECT_FALSE(controle.ValidarEndereco(cepCurto, mensagem));
    EXPECT_EQ(mensagem, "CEP inválido.");

    TClienteEnderecos mascarado = completo;
    // The mask's hyphen is ignored, which leaves eight digits.
    mascarado.CEP = "01310-100";
    EXPECT_TRUE(controle.ValidarEndereco(mascarado, mensagem));

    // An empty address lists every field, in a fixed order.
    EXPECT_FALSE(controle.ValidarEndereco(TClienteEnderecos{}, mensagem));
    EXPECT_EQ(mensagem, "Campos obrigatórios não informados.\r\n - Endereço/CEP \r\n - Endereço \r\n"
                        " - Endereço/Número \r\n - Endereço/Bairro \r\n - Endereço/Cidade \r\n - Endereço/UF \r\n");

    // Updating needs an address; one that fails the check is not sent.
    std::string falha;
    // A record with no address throws instead of returning false.
    EXPECT_THROW(TControlCliente::New(clienteValido())->AtualizarEndereco(falha), std::exception);
    auto cliente = clienteValido();
    cliente->ClienteEnderecos.push_back(std::make_unique<TClienteEnderecos>(cepCurto));
    // The check fails before any request is made. A request to the closed port would have given a
    // different failure.
    EXPECT_FALSE(TControlCliente::New(cliente.get())->AtualizarEndereco(falha));
    EXPECT_EQ(falha, "CEP inválido.");
}

TEST_F(ServicoFechado, CadastroMontaORegistro)
{
    auto controle = TControlCadastro::New();
    TDadosCidade cidade;
    cidade.Cep = "01310-100";
    cidade.Endereco = "Avenida Paulista";
    cidade.Complemento = "até 1000";
    cidade.Numero = "900";
    cidade.Bairro = "Bela Vista";
    cidade.Cidade = "São Paulo";
    cidade.UF = "SP";
    // The setters chain. Masks are removed from the CPF and the CEP, while the phone is kept as
    // typed.
    controle->SetNomeCliente("Maria")
        .SetEmail("maria@exemplo.com.br")
        .SetTelefone("(11) 98765-4321")
        .SetCpf_Cnpj("529.982.247-25")
        .SetSenha("Segredo1")
        .SetEndereco(cidade);
    const TCliente& cliente = controle->GetCliente();
    EXPECT_EQ(cliente.Telefone, "(11) 98765-4321");
    EXPECT_EQ(cliente.Cpf_Cnpj, "52998224725");
    EXPECT_EQ(cliente.Senha, "Segredo1");
    ASSERT_EQ(cliente.ClienteEnderecos.size(), 1u);
    EXPECT_EQ(cliente.ClienteEnderecos[0]->CEP, "01310100");
    EXPECT_EQ(cliente.ClienteEnderecos[0]->Complemento, "até 1000");
    EXPECT_EQ(cliente.ClienteEnderecos[0]->Numero, "900");
    EXPECT_EQ(cliente.ClienteEnderecos[0]->UF, "SP");

    // Passwords that differ only in letter case do not match; nothing is sent.
    std::string mensagem;
    // The repeat differs only in letter case, so the check is case-sensitive.
    controle->SetSenhaRepete("segredo1");
    EXPECT_FALSE(controle->ValidarCadastro(mensagem));
    EXPECT_EQ(mensagem, "A senha não confere.");

    mensagem.clear();
    // An empty code is refused without reaching the service.
    EXPECT_FALSE(controle->ValidarCodigoEmailECadastrar("", mensagem));
    EXPECT_EQ(mensagem, "Código de validação inválido.");
}

TEST_F(ServicoFechado, LoginRecusaCpfCnpjInvalidoSemRequisicao)
{
    const struct {
        const char* cpfCnpj;
        const char* mensagem;
    } casos[] = {
        {"5299822472512", "Cpf/Cnpj inválido."},  {"529.982.247-26", "CPF inválido."}, {"52998224726", "CPF inválido."},
        {"11.222.333/0001-82", "CNPJ inválido."}, {"", "Cpf/Cnpj inválido."},
    };
    for (const auto& caso : casos) {
        std::string mensagem;
        EXPECT_FALSE(TControlPrincipal::New()->ValidarLoginUsuario(caso.cpfCnpj, "segredo1", mensagem));
        EXPECT_EQ(mensagem, caso.mensagem) << caso.cpfCnpj;
    }
}

TEST_F(ServicoFechado, RecuperacaoRecusaAntesDaRequisicao)
{
    auto controle = TControlRecuperarSenha::New();
    std::string mensagem;
    // A number made only of mask characters counts as nothing typed.
    EXPECT_FALSE(controle->SolicitarCodigoRecuperacao("...-/", mensagem));
    EXPECT_EQ(mensagem, "Cpf/Cnpj não informado.");
    EXPECT_FALSE(controle->ValidarCodigoRecuperacao("", mensagem));
    EXPECT_EQ(mensagem, "Informe o código de validação.");
    EXPECT_FALSE(controle->RedefinirSenha("segredo1", "Segredo1", mensagem));
    EXPECT_EQ(mensagem, "A senha não confere.");
    EXPECT_FALSE(controle->RedefinirSenha("12345", "12345", mensagem));
    EXPECT_EQ(mensagem, "A senha não tem o tamanho mínimo de 6 caracteres.");
    const std::string longa(51, 'y');
    EXPECT_FALSE(controle->RedefinirSenha(longa, longa, mensagem));
    EXPECT_EQ(mensagem, "A senha excede o tamanho máximo.");

    // With the service down, each step reports its own failure.
    EXPECT_FALSE(controle->SolicitarCodigoRecuperacao("529.982.247-25", mensagem));
    EXPECT_EQ(mensagem, "Falha ao solicitar código de recuperação.");
}

} // namespace
} // namespace corvane
