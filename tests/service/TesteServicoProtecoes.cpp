// What the stand-in refuses within the protocol the program speaks: a password reset by anyone but
// the one who validated the code, unbounded guessing of codes and passwords, a customer's record or
// address reached by whoever holds the shipped API password, forged log lines, and release names
// that lead out of releases/.
#include "ApoioServico.h"
#include "ClienteBruto.h"
#include "app/uFuncoesUteis.h"
#include "service/Dao.ClienteApi.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

namespace corvane {
namespace {

using teste::requisitar;

constexpr const char* kMuitasTentativas = "Muitas tentativas. Aguarde e tente novamente mais tarde.";

// Small bounds, so that each is reached in a few requests.
class ServicoProtecoes : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        teste::TOpcoesServico opcoes;
        opcoes.Adicionais = "CodigosPorCpf=3\nCodigosPorEndereco=20\nErrosPorCpf=4\nErrosPorEndereco=8\n"
                            "RedefinicaoSegundos=2\n";
        FServico = std::make_unique<teste::TServicoTeste>(opcoes);
    }
    static void TearDownTestSuite() { FServico.reset(); }
    static inline std::unique_ptr<teste::TServicoTeste> FServico;
    teste::TProgramaApontado FPrograma{*FServico};
};

// Owner's recovery from 127.0.0.1; another address that knows the CPF tries to set its own password.
TEST_F(ServicoProtecoes, RedefinicaoSoDoEnderecoQueValidouOCodigoUmaVezEPoucoDepois)
{
    const std::string cpf = teste::gerarCpf(401);
    const auto cliente = teste::cadastrar(*FServico, teste::clienteCadastro(cpf, "antiga123"));
    ASSERT_TRUE(TDaoClienteApi::New()->SolicitarCodigoRecuperacao(*cliente));
    ASSERT_TRUE(TDaoClienteApi::New()->ValidarCodigoRecuperacao(*cliente, FServico->ultimoCodigo(cliente->Email)));

    const auto invasor = requisitar(*FServico, "127.0.0.2", "/Api-Corvane/Clientes/RedefinirSenha",
                                    teste::corpoCliente(cpf, "NovaSenha", gerarMD5("invasor1")));
    EXPECT_FALSE(invasor.Sucesso);
    EXPECT_EQ(invasor.Mensagem, "Valide o código de recuperação antes de redefinir a senha.");

    std::string mensagem;
    EXPECT_TRUE(TDaoClienteApi::New()->RedefinirSenha(*cliente, gerarMD5("nova12345"), mensagem)) << mensagem;
    EXPECT_FALSE(TDaoClienteApi::New()->RedefinirSenha(*cliente, gerarMD5("outra1234"), mensagem)) << "uma vez só";
    EXPECT_TRUE(TDaoClienteApi::New()->ValidarSenha(cpf, gerarMD5("nova12345"), mensagem));
    EXPECT_FALSE(TDaoClienteApi::New()->ValidarSenha(cpf, gerarMD5("invasor1"), mensagem));

    // A code accepted too long ago no longer opens a reset.
    ASSERT_TRUE(TDaoClienteApi::New()->SolicitarCodigoRecuperacao(*cliente));
    ASSERT_TRUE(TDaoClienteApi::New()->ValidarCodigoRecuperacao(*cliente, FServico->ultimoCodigo(cliente->Email)));
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    EXPECT_FALSE(TDaoClienteApi::New()->RedefinirSenha(*cliente, gerarMD5("tarde1234"), mensagem));
    EXPECT_EQ(mensagem, "Valide o código de recuperação antes de redefinir a senha.");
}

TEST_F(ServicoProtecoes, CodigosPedidosPorCpfSaoLimitados)
{
    const auto cliente = teste::cadastrar(*FServico, teste::clienteCadastro(teste::gerarCpf(411), "segredo1"));
    // The sign-up mailed one code already; two recovery codes reach the bound of three.
    EXPECT_TRUE(TDaoClienteApi::New()->SolicitarCodigoRecuperacao(*cliente));
    EXPECT_TRUE(TDaoClienteApi::New()->SolicitarCodigoRecuperacao(*cliente));
    const auto mails = FServico->emails().size();
    EXPECT_FALSE(TDaoClienteApi::New()->SolicitarCodigoRecuperacao(*cliente));
    const auto outro = requisitar(*FServico, "127.0.0.3", "/Api-Corvane/Clientes/SolicitarCodigoRecuperacao",
                                  teste::corpoCliente(cliente->Cpf_Cnpj));
    EXPECT_EQ(outro.Status, 429) << "o limite é do CPF, de qualquer endereço";
    EXPECT_EQ(outro.Mensagem, kMuitasTentativas);
    EXPECT_EQ(FServico->emails().size(), mails) << "nenhum e-mail a mais";
}

// Wrong codes and wrong passwords count per CPF across codes: a new code brings no new tries, and
// once the bound is reached even the right one is refused.
TEST_F(ServicoProtecoes, CodigosEErrosDeSenhaTentadosSaoLimitados)
{
    const std::string cpf = teste::gerarCpf(421);
    const auto cliente = teste::cadastrar(*FServico, teste::clienteCadastro(cpf, "segredo1"));
    ASSERT_TRUE(TDaoClienteApi::New()->SolicitarCodigoRecuperacao(*cliente));
    const std::string codigo = FServico->ultimoCodigo(cliente->Email);
    const std::string errado = codigo == "000000" ? "000001" : "000000";
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(TDaoClienteApi::New()->ValidarCodigoRecuperacao(*cliente, errado));
    ASSERT_TRUE(TDaoClienteApi::New()->SolicitarCodigoRecuperacao(*cliente));
    EXPECT_FALSE(TDaoClienteApi::New()->ValidarCodigoRecuperacao(*cliente, FServico->ultimoCodigo(cliente->Email)))
        << "o código certo também é recusado depois do limite";

    std::string mensagem;
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(TDaoClienteApi::New()->ValidarSenha(cpf, gerarMD5("errada" + std::to_string(i)), mensagem));
    EXPECT_FALSE(TDaoClienteApi::New()->ValidarSenha(cpf, gerarMD5("segredo1"), mensagem));
    EXPECT_EQ(mensagem, kMuitasTentativas);

    // Per address: eight wrong passwords against other CPFs, then even a right one is refused there.
    const std::string outroCpf = teste::gerarCpf(422);
    teste::cadastrar(*FServico, teste::clienteCadastro(outroCpf, "segredo2"));
    const auto senha = [&](const std::string& aEndereco, const std::string& aCpf, const std::string& aSenha) {
        const std::string corpo = nlohmann::json{{"CpfCnpj", aCpf}, {"Senha", gerarMD5(aSenha)}}.dump();
        return requisitar(*FServico, aEndereco, "/Api-Corvane/Clientes/ValidarSenha", corpo);
    };
    for (unsigned i = 0; i < 8; ++i)
        EXPECT_FALSE(senha("127.0.0.4", teste::gerarCpf(430 + i), "qualquer1").Sucesso);
    const auto bloqueado = senha("127.0.0.4", outroCpf, "segredo2");
    EXPECT_EQ(bloqueado.Status, 429);
    EXPECT_EQ(bloqueado.Mensagem, kMuitasTentativas);
    EXPECT_TRUE(senha("127.0.0.5", outroCpf, "segredo2").Sucesso) << "outro endereço segue livre";
}

// By id and by address change, a customer is reached only from where it logged in lately.
TEST_F(ServicoProtecoes, ClientePorIdEEnderecoSoParaQuemEntrouDaqueleEndereco)
{
    const std::string cpf = teste::gerarCpf(441);
    const auto cliente = teste::cadastrar(*FServico, teste::clienteCadastro(cpf, "segredo1"));
    const std::string porId = "/Api-Corvane/Clientes/GetCliente?IdCliente=" + std::to_string(cliente->IdCliente);
    const std::string negado =
        "Acesso negado: entre com o CPF/CNPJ e a senha antes de consultar o cliente pelo código.";

    const auto estranho = requisitar(*FServico, "127.0.0.6", porId);
    EXPECT_EQ(estranho.Status, 403);
    EXPECT_EQ(estranho.Mensagem, negado);
    EXPECT_EQ(estranho.Corpo.find(cliente->Email), std::string::npos);
    const auto inexistente = requisitar(*FServico, "127.0.0.1", "/Api-Corvane/Clientes/GetCliente?IdCliente=999999");
    EXPECT_EQ(inexistente.Mensagem, negado) << "um id desconhecido não se distingue de um alheio";
    // Signed up from 127.0.0.1: the program's own client reads it there.
    EXPECT_EQ(TDaoClienteApi::New()->GetClienteById(cliente->IdCliente)->Cpf_Cnpj, cpf);

    const std::string atualizar = "/Api-Corvane/Clientes/AtualizarEndereco";
    const auto alheio = requisitar(*FServico, "127.0.0.6", atualizar, teste::corpoCliente(cpf));
    EXPECT_FALSE(alheio.Sucesso);
    EXPECT_EQ(alheio.Mensagem, "Acesso negado: entre com o CPF/CNPJ e a senha antes de alterar o endereço.");
    EXPECT_NE(TDaoClienteApi::New()->GetClienteByCpfCnpj(cpf)->ClienteEnderecos.at(0)->Endereco, "Rua do Invasor");

    const std::string login = nlohmann::json{{"CpfCnpj", cpf}, {"Senha", gerarMD5("segredo1")}}.dump();
    ASSERT_TRUE(requisitar(*FServico, "127.0.0.6", "/Api-Corvane/Clientes/ValidarSenha", login).Sucesso);
    EXPECT_TRUE(requisitar(*FServico, "127.0.0.6", atualizar, teste::corpoCliente(cpf)).Sucesso);
    EXPECT_EQ(requisitar(*FServico, "127.0.0.6", porId).Status, 200);
}

std::vector<std::string> linhasDoLog(const teste::TServicoTeste& aServico)
{
    std::ifstream arquivo(aServico.pasta() / "corvane-servico.log");
    std::vector<std::string> linhas;
    for (std::string linha; std::getline(arquivo, linha);)
        linhas.push_back(linha);
    return linhas;
}

TEST_F(ServicoProtecoes, CaminhoComControlesNaoForjaLinhasDoLog)
{
    requisitar(*FServico, "127.0.0.1", "/releases/x%0A2026-01-01T00:00:00Z%20127.0.0.9%20GET%20/falso%20200%0D%1B");
    const auto linhas = linhasDoLog(*FServico);
    const std::regex formato(R"([0-9TZ:-]+ [0-9.]+ [A-Z]+ \S+ [0-9]{3})");
    for (const auto& linha : linhas)
        EXPECT_TRUE(std::regex_match(linha, formato)) << linha;
    ASSERT_FALSE(linhas.empty());
    EXPECT_NE(linhas.back().find("/releases/x\\x0A2026"), std::string::npos) << linhas.back();
    EXPECT_NE(linhas.back().find("\\x0D\\x1B 404"), std::string::npos) << linhas.back();
}

// Only regular files directly in releases/: no link, no encoded separator or NUL, no hidden name.
TEST_F(ServicoProtecoes, VersoesSoArquivosComunsDaPasta)
{
    const auto pasta = FServico->pasta() / "releases";
    std::ofstream(pasta / "ok.txt") << "versão";
    std::filesystem::create_directories(pasta / "sub");
    std::ofstream(pasta / "sub" / "x.zip") << "dentro";
    std::filesystem::create_symlink("../corvane-servico.ini", pasta / "ligacao.zip");
    std::filesystem::create_symlink("ok.txt", pasta / "atalho.txt");
    EXPECT_EQ(requisitar(*FServico, "127.0.0.1", "/releases/ok.txt").Corpo, "versão");
    for (const char* caminho :
         {"/releases/ligacao.zip", "/releases/atalho.txt", "/releases/ok.txt%00.zip", "/releases/sub%2Fx.zip",
          "/releases/sub/x.zip", "/releases/%2e%2e%2fcorvane-servico.ini", "/releases/..%5Ccorvane-servico.ini",
          "/releases/.", "/releases/"}) {
        SCOPED_TRACE(caminho);
        const auto resposta = requisitar(*FServico, "127.0.0.1", caminho);
        EXPECT_EQ(resposta.Status, 404);
        EXPECT_EQ(resposta.Corpo.find(FServico->opcoes().SenhaApiBasic), std::string::npos);
    }
}

} // namespace
} // namespace corvane
