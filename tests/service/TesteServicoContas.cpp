// The client against the stand-in over HTTPS on loopback: sign-up, login check, recovery,
// address, the configuration refresh and the CEP lookup.
#include "ApoioServico.h"
#include "aplicacao/Config.RegistroConfig.h"
#include "aplicacao/Control.Principal.h"
#include "app/uFuncoesUteis.h"
#include "config/SPED.Config.h"
#include "config/Xml.Config.h"
#include "service/Dao.ClienteApi.h"
#include "service/Dao.ConfiguracoesApi.h"
#include "service/Dao.ProdutoApi.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

using teste::TServicoTeste;

using ServicoContas = teste::TTesteComServico;

TEST_F(ServicoContas, ClienteDesconhecidoVemComIdZero)
{
    // An unknown CPF comes back as a record with IdCliente 0 rather than a failure, while
    // ValidarSenha returns false with the service's message.
    const auto cliente = TDaoClienteApi::New()->GetClienteByCpfCnpj(teste::gerarCpf(11));
    EXPECT_EQ(cliente->IdCliente, 0);
    std::string mensagem;
    EXPECT_FALSE(TDaoClienteApi::New()->ValidarSenha(teste::gerarCpf(11), gerarMD5("qualquer"), mensagem));
    EXPECT_EQ(mensagem, "CPF/CNPJ não cadastrado.");
}

TEST_F(ServicoContas, CadastroPorCodigoEnviadoLeituraPorCadaChave)
{
    const std::string cpf = teste::gerarCpf(101);
    auto cliente = teste::clienteCadastro(cpf, "segredo1");
    std::string mensagem;
    // ValidarCadastro only opens a pending sign-up. The service mails a six-digit code, which
    // ultimoCodigo reads back for that email.
    ASSERT_TRUE(TDaoClienteApi::New()->ValidarCadastro(*cliente, mensagem)) << mensagem;
    const std::string primeiro = FServico->ultimoCodigo(cliente->Email);
    ASSERT_EQ(primeiro.size(), 6u);
    // A second sign-up of the same CPF mails a new code; only that one is valid.
    ASSERT_TRUE(TDaoClienteApi::New()->ValidarCadastro(*cliente, mensagem)) << mensagem;
    const std::string segundo = FServico->ultimoCodigo(cliente->Email);
    // The two codes can come out equal, so the first one is checked as refused only when it
    // differs from the second.
    if (segundo != primeiro) {
        EXPECT_FALSE(TDaoClienteApi::New()->ValidarCodigoEmailECadastrar(cliente, primeiro, mensagem));
        EXPECT_EQ(mensagem, "Código de validação inválido.");
    }
    const TCliente* enviado = cliente.get();
    // ValidarCodigoEmailECadastrar takes the unique_ptr by reference and replaces the record with
    // the one the service returns, hence the pointer comparison.
    ASSERT_TRUE(TDaoClienteApi::New()->ValidarCodigoEmailECadastrar(cliente, segundo, mensagem)) << mensagem;
    EXPECT_NE(cliente.get(), enviado);
    EXPECT_GT(cliente->IdCliente, 0);
    EXPECT_EQ(cliente->Ativo, "S");
    // The returned record is active with Ativo "S", carries no password and keeps the CPF that was
    // sent.
    EXPECT_EQ(cliente->Senha, "");
    EXPECT_EQ(cliente->Cpf_Cnpj, cpf);

    const int id = cliente->IdCliente;
    // The same customer is found by id, by CPF, by email and by phone.
    EXPECT_EQ(TDaoClienteApi::New()->GetClienteById(id)->Cpf_Cnpj, cpf);
    EXPECT_EQ(TDaoClienteApi::New()->GetClienteByCpfCnpj(cpf)->IdCliente, id);
    EXPECT_EQ(TDaoClienteApi::New()->GetClienteByEmail(cliente->Email)->IdCliente, id);
    EXPECT_EQ(TDaoClienteApi::New()->GetClienteByTelefone(cliente->Telefone)->IdCliente, id);

    auto repetido = teste::clienteCadastro(cpf, "segredo1");
    // Once a customer is registered, a new sign-up with the same CPF, or with another CPF and the
    // same email, is refused with the service's message.
    EXPECT_FALSE(TDaoClienteApi::New()->ValidarCadastro(*repetido, mensagem));
    EXPECT_EQ(mensagem, "CPF/CNPJ já cadastrado.");
    auto mesmoEmail = teste::clienteCadastro(teste::gerarCpf(102), "segredo1");
    mesmoEmail->Email = cliente->Email;
    EXPECT_FALSE(TDaoClienteApi::New()->ValidarCadastro(*mesmoEmail, mensagem));
    EXPECT_EQ(mensagem, "Email já cadastrado.");
}

TEST_F(ServicoContas, CadastroInvalidoERecusadoComAMensagemDoServico)
{
    auto semNome = teste::clienteCadastro(teste::gerarCpf(103), "segredo1");
    semNome->NomeCliente.clear();
    std::string mensagem;
    EXPECT_FALSE(TDaoClienteApi::New()->ValidarCadastro(*semNome, mensagem));
    // The service's text comes through unchanged, CRLF-separated list of missing fields included.
    EXPECT_EQ(mensagem, "Campos obrigatórios não informados.\r\n - Nome \r\n");
    auto senhaCurta = teste::clienteCadastro(teste::gerarCpf(104), "12345");
    EXPECT_FALSE(TDaoClienteApi::New()->ValidarCadastro(*senhaCurta, mensagem));
    // A five-character password is refused, since six is the minimum.
    EXPECT_EQ(mensagem, "A senha não tem o tamanho minimo de 6 caracteres.");
    std::unique_ptr<TCliente> semPendente = teste::clienteCadastro(teste::gerarCpf(105), "segredo1");
    // With no pending sign-up for this CPF, asking for a new email code fails and so does
    // confirming any code.
    EXPECT_FALSE(TDaoClienteApi::New()->SolicitarCodigoValidacaoEmail(*semPendente));
    EXPECT_FALSE(TDaoClienteApi::New()->ValidarCodigoEmailECadastrar(semPendente, "123456", mensagem));
    EXPECT_EQ(mensagem, "Não há cadastro pendente para este CPF/CNPJ.");
}

TEST_F(ServicoContas, SenhaConferidaPeloDigesto)
{
    const std::string cpf = teste::gerarCpf(111);
    // teste::cadastrar runs the whole sign-up and returns the registered customer.
    teste::cadastrar(*FServico, teste::clienteCadastro(cpf, "Senha Forte 9"));
    std::string mensagem;
    // The client sends the MD5 digest of the password. The exact digest passes, a change of case
    // in the password fails, and the plain password sent in place of a digest fails too.
    EXPECT_TRUE(TDaoClienteApi::New()->ValidarSenha(cpf, gerarMD5("Senha Forte 9"), mensagem)) << mensagem;
    EXPECT_FALSE(TDaoClienteApi::New()->ValidarSenha(cpf, gerarMD5("senha forte 9"), mensagem));
    EXPECT_EQ(mensagem, "senha inválida.");
    EXPECT_FALSE(TDaoClienteApi::New()->ValidarSenha(cpf, "Senha Forte 9", mensagem));
}

TEST_F(ServicoContas, RecuperacaoDeSenhaPorCodigo)
{
    const std::string cpf = teste::gerarCpf(121);
    const auto cliente = teste::cadastrar(*FServico, teste::clienteCadastro(cpf, "antiga123"));
    auto dao = TDaoClienteApi::New();
    std::string mensagem;
    // No new password before a recovery code was accepted.
    EXPECT_FALSE(TDaoClienteApi::New()->RedefinirSenha(*cliente, gerarMD5("nova12345"), mensagem));
    EXPECT_EQ(mensagem, "Valide o código de recuperação antes de redefinir a senha.");
    ASSERT_TRUE(TDaoClienteApi::New()->SolicitarCodigoRecuperacao(*cliente));
    const std::string codigo = FServico->ultimoCodigo(cliente->Email);
    // The wrong code is chosen so that it always differs from the real one, even when the real one
    // is "000000".
    EXPECT_FALSE(TDaoClienteApi::New()->ValidarCodigoRecuperacao(*cliente, codigo == "000000" ? "000001" : "000000"));
    ASSERT_TRUE(TDaoClienteApi::New()->ValidarCodigoRecuperacao(*cliente, codigo));
    // Used once: the same code is refused afterwards.
    EXPECT_FALSE(TDaoClienteApi::New()->ValidarCodigoRecuperacao(*cliente, codigo));
    mensagem.clear();
    // mensagem is cleared first so the check shows that success itself sets "Senha redefinida.".
    EXPECT_TRUE(TDaoClienteApi::New()->RedefinirSenha(*cliente, gerarMD5("nova12345"), mensagem));
    EXPECT_EQ(mensagem, "Senha redefinida.");
    // One accepted code allows one reset only, so a second RedefinirSenha fails.
    EXPECT_FALSE(TDaoClienteApi::New()->RedefinirSenha(*cliente, gerarMD5("outra12345"), mensagem));
    EXPECT_TRUE(TDaoClienteApi::New()->ValidarSenha(cpf, gerarMD5("nova12345"), mensagem));
    EXPECT_FALSE(TDaoClienteApi::New()->ValidarSenha(cpf, gerarMD5("antiga123"), mensagem));
    auto desconhecido = teste::clienteCadastro(teste::gerarCpf(122), "x");
    // Asking for recovery for a CPF that was never registered fails.
    EXPECT_FALSE(TDaoClienteApi::New()->SolicitarCodigoRecuperacao(*desconhecido));
}

TEST_F(ServicoContas, EnderecoAtualizado)
{
    const std::string cpf = teste::gerarCpf(131);
    auto cliente = teste::cadastrar(*FServico, teste::clienteCadastro(cpf, "segredo1"));
    // The sign-up's empty address, now filled in.
    ASSERT_EQ(cliente->ClienteEnderecos.size(), 1u);
    auto& endereco = *cliente->ClienteEnderecos[0];
    endereco.CEP = "01001000";
    endereco.Endereco = "Praça da Sé";
    endereco.Numero = "100";
    endereco.Cidade = "São Paulo";
    endereco.UF = "SP";
    // AtualizarEndereco sends the filled address. Reading the customer back shows the stored
    // fields, and Idcliente tied to the customer's id.
    EXPECT_TRUE(TDaoClienteApi::New()->AtualizarEndereco(*cliente));
    const auto lido = TDaoClienteApi::New()->GetClienteByCpfCnpj(cpf);
    ASSERT_EQ(lido->ClienteEnderecos.size(), 1u);
    EXPECT_EQ(lido->ClienteEnderecos[0]->Numero, "100");
    EXPECT_EQ(lido->ClienteEnderecos[0]->Cidade, "São Paulo");
    EXPECT_EQ(lido->ClienteEnderecos[0]->Idcliente, cliente->IdCliente);
}

TEST_F(ServicoContas, RefreshGravaOsTresArquivosQueOsImportadoresCarregam)
{
    const std::string cpf = teste::gerarCpf(141);
    teste::cadastrar(*FServico, teste::clienteCadastro(cpf, "segredo1"));
    // The active configuration is fetched first, to be compared with the files the refresh writes.
    const auto configuracao = TDaoConfiguracoesApi::New()->GetConfiguracaoAtiva();
    std::string mensagem;
    // Masked and bare digits reach the service as the same customer.
    const std::string mascarado =
        cpf.substr(0, 3) + "." + cpf.substr(3, 3) + "." + cpf.substr(6, 3) + "-" + cpf.substr(9);
    // The masked form NNN.NNN.NNN-NN is built from the 11 digits, and the refresh with it must
    // succeed.
    ASSERT_TRUE(TControlPrincipal::New()->AtualizarConfig(mascarado, mensagem)) << mensagem;
    const auto& pasta = FPrograma.pasta();
    // Config and Config2 are stored byte for byte as the service sent them.
    EXPECT_EQ(teste::lerBytes(pasta / "Data/Config.ini"), configuracao->Config);
    EXPECT_EQ(teste::lerBytes(pasta / "Data/Config2.ini"), configuracao->Config2);
    // The Config value is the sealed text of the layouts file in the source tree.
    EXPECT_EQ(Descriptografar(configuracao->Config), teste::lerBytes(CORVANE_SOURCE_DIR "/layouts/sped-layouts.json"));
    const auto dados = TControlPrincipal::New()->getDadosConfig();
    EXPECT_EQ(dados->Cpf_Cnpj, cpf);
    EXPECT_EQ(dados->VersaoConfiguracao, configuracao->Versao);
    EXPECT_EQ(dados->IdConfiguracao, configuracao->IdConfiguracao);
    EXPECT_EQ(dados->DescricaoProduto, "Corvane");
    // After the refresh the local record has the CPF, the configuration id and version, the
    // product description from the service, and Status "A".
    EXPECT_EQ(dados->Status, "A");
    EXPECT_TRUE(TControlPrincipal::New()->ValidarClienteLocal());
    // The importers read what the refresh installed.
    EXPECT_FALSE(TSpedConfig::New(TTipoConfig::configEfdICMS)->GetListaBlocos().empty());
    EXPECT_NE(TXmlLayouConfig::New(TTipoConfigXml::configNFE)->GetConfig(), nullptr);
    // Nothing was shown to the user during the refresh or the loads.
    EXPECT_TRUE(FPrograma.interface().Mensagens.empty());
}

TEST_F(ServicoContas, LoginDoControlePrincipalContraOServico)
{
    const std::string cpf = teste::gerarCpf(151);
    teste::cadastrar(*FServico, teste::clienteCadastro(cpf, "segredo1"));
    const auto& pasta = FPrograma.pasta();
    std::string mensagem;
    // ValidarLoginUsuario takes the plain password. An unknown CPF and a wrong password are
    // refusals with their own messages ("Senha inválida." here is capitalized, unlike the DAO's),
    // and neither writes Data.ini.
    EXPECT_FALSE(TControlPrincipal::New()->ValidarLoginUsuario(teste::gerarCpf(152), "segredo1", mensagem));
    EXPECT_EQ(mensagem, "CPF/CNPJ não cadastrado.");
    EXPECT_FALSE(TControlPrincipal::New()->ValidarLoginUsuario(cpf, "errada1", mensagem));
    EXPECT_EQ(mensagem, "Senha inválida.");
    EXPECT_FALSE(std::filesystem::exists(pasta / "Data/Data.ini"));
    // A successful login writes the local record, whose CPF is then read back.
    ASSERT_TRUE(TControlPrincipal::New()->ValidarLoginUsuario(cpf, "segredo1", mensagem)) << mensagem;
    EXPECT_EQ(TControlPrincipal::New()->getDadosConfig()->Cpf_Cnpj, cpf);
    // An unreachable service is an error, never a refusal of the customer or the password.
    teste::TVariavelAmbiente semCA("CORVANE_ARQUIVOCA", std::string());
    // With CORVANE_ARQUIVOCA emptied, the HTTPS call fails and ValidarLoginUsuario throws
    // ERestUtils instead of returning false.
    EXPECT_THROW(TControlPrincipal::New()->ValidarLoginUsuario(cpf, "segredo1", mensagem), ERestUtils);
}

TEST_F(ServicoContas, ConfiguracaoEProduto)
{
    const auto configuracao = TDaoConfiguracoesApi::New()->GetConfiguracaoAtiva();
    // Values the test service serves for the active configuration. The download link is built from
    // the service's own host.
    EXPECT_EQ(configuracao->VersaoSistema, "1.0.0.0");
    EXPECT_EQ(configuracao->LinkDownloadSistema, FServico->host() + "/releases/Corvane.zip");
    EXPECT_EQ(configuracao->Ativo, "S");
    const auto produto = TDaoProdutoApi::New()->GetProdutoBySigla("CORVANE");
    EXPECT_EQ(produto->Sigla, "CORVANE");
    EXPECT_GT(produto->IdProduto, 0);
    // An unknown sigla gives a record with IdProduto 0, not an error.
    EXPECT_EQ(TDaoProdutoApi::New()->GetProdutoBySigla("OUTRO")->IdProduto, 0);
}

TEST_F(ServicoContas, BuscaDeCep)
{
    const auto controle = TControlPrincipal::New();
    // For a known CEP, getDadosCidade fills the neighbourhood, city and UF and leaves Numero
    // empty.
    const auto se = controle->getDadosCidade("01001000");
    EXPECT_TRUE(se->CepValido);
    EXPECT_EQ(se->Bairro, "Sé");
    EXPECT_EQ(se->Cidade, "São Paulo");
    EXPECT_EQ(se->UF, "SP");
    EXPECT_EQ(se->Numero, "");
    // An unknown CEP, a too-short one and one with a letter all come back with CepValido false and
    // no city.
    for (const char* cep : {"99999999", "123", "0100100a"}) {
        const auto dados = controle->getDadosCidade(cep);
        EXPECT_FALSE(dados->CepValido) << cep;
        EXPECT_EQ(dados->Cidade, "") << cep;
    }
}

TEST_F(ServicoContas, ArquivosDeVersaoServidosSemLogin)
{
    teste::TPastaTemporaria origem;
    // A 300000-byte body, which must arrive whole and with a Content-Length equal to its size.
    const std::string conteudo(300000, 'z');
    std::filesystem::create_directories(FServico->pasta() / "releases");
    std::filesystem::copy_file(origem.escrever("Corvane.zip", conteudo), FServico->pasta() / "releases/Corvane.zip",
                               std::filesystem::copy_options::overwrite_existing);
    auto pedido = TRestUtils::New();
    pedido->addBaseUrl(FServico->host() + "/releases/Corvane.zip").setRequestAccept("*/*").execute();
    const auto& resposta = pedido->getRestResponse();
    EXPECT_EQ(resposta.StatusCode, 200);
    EXPECT_EQ(resposta.Content, conteudo);
    bool comTamanho = false;
    for (const auto& [nome, valor] : resposta.Headers)
        comTamanho |= (nome == "Content-Length" && valor == std::to_string(conteudo.size()));
    EXPECT_TRUE(comTamanho);
    auto fora = TRestUtils::New();
    // A percent-encoded ".." must not reach the service's files outside releases, and any status
    // other than 200 passes.
    fora->addBaseUrl(FServico->host() + "/releases/%2e%2e/corvane-servico.ini").execute();
    EXPECT_NE(fora->getRestResponse().StatusCode, 200);
}

} // namespace
} // namespace corvane
