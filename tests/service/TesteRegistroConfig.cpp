// The local customer record Data/Data.ini and the three files of a configuration refresh.
#include "InterfaceRoteirizada.h"
#include "PastaTemporaria.h"
#include "VariavelAmbiente.h"
#include "aplicacao/Config.RegistroConfig.h"
#include "aplicacao/Control.Principal.h"
#include "app/Comum.Erros.h"
#include "app/uFuncoesUteis.h"
#include "service/Comum.RestUtils.h"
#include "service/Model.Cliente.h"
#include "service/Model.Configuracoes.h"
#include "service/Model.Produto.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace corvane {
namespace {

using teste::TVariavelAmbiente;

// Each test gets a temporary program folder named by CORVANE_HOME, a sealing key, a scripted
// interface that records the messages shown, and a customer, product and configuration filled in
// SetUp. FPrograma must stay declared before FHome, because members are built in declaration order
// and FHome reads its path.
class RegistroConfig : public ::testing::Test {
protected:
    void SetUp() override
    {
        FCliente.IdCliente = 42;
        FCliente.NomeCliente = "Ana Maria Souza";
        FCliente.Email = "ana@exemplo.com.br";
        FCliente.Telefone = "(11) 98765-4321";
        FCliente.Cpf_Cnpj = "52998224725";
        FProduto.IdProduto = 3;
        FProduto.DescricaoProduto = "Corvane Á";
        FConfig.IdConfiguracao = 5;
        FConfig.Versao = 17;
        FConfig.Config = "0A1B2C";
        FConfig.Config2 = "3D4E5F";
    }
    // Reads a file from the program's Data folder byte for byte, so sealed and raw contents can be
    // compared exactly.
    std::string ler(const std::string& aNome) const { return teste::lerBytes(FPrograma / ("Data/" + aNome)); }

    teste::TPastaTemporaria FPrograma;
    TVariavelAmbiente FHome{"CORVANE_HOME", FPrograma.caminho().string()};
    TVariavelAmbiente FChave{"CORVANE_CHAVECRIPTOGRAFIA", std::string("CHAVE DE TESTE 123")};
    teste::TInterfaceInstalada FInterface;
    TCliente FCliente;
    TProduto FProduto;
    TConfiguracoes FConfig;
};

TEST_F(RegistroConfig, SemArquivoOClienteEZero)
{
    // With no Data.ini the record read has IdCLiente 0, and ValidarClienteLocal takes that as no
    // local customer without showing any message.
    EXPECT_EQ(TRegistroConfig::New()->GetDadosConfiguracao()->IdCLiente, 0);
    EXPECT_FALSE(TControlPrincipal::New()->ValidarClienteLocal());
    EXPECT_TRUE(FInterface->Mensagens.empty());
}

TEST_F(RegistroConfig, GravaSeladoCompactoSemBomELeDeVolta)
{
    // GravarDadosConfiguracao writes three files under Data: Data.ini sealed, and Config.ini and
    // Config2.ini holding FConfig's Config and Config2 unchanged.
    ASSERT_TRUE(TRegistroConfig::New()->GravarDadosConfiguracao(FCliente, FProduto, FConfig));
    const std::string selado = ler("Data.ini");
    ASSERT_FALSE(selado.empty());
    // The sealed file must not begin with a UTF-8 byte order mark.
    EXPECT_NE(selado.substr(0, 3), "\xEF\xBB\xBF");
    // The unsealed record is compact JSON with PascalCase keys in this fixed order. Status "A"
    // appears although the fixture never sets it, and FConfig.Versao is stored under
    // VersaoConfiguracao.
    EXPECT_EQ(Descriptografar(selado),
              R"({"IdCliente":42,"NomeCliente":"Ana Maria Souza","Email":"ana@exemplo.com.br",)"
              R"("Telefone":"(11) 98765-4321","Cpf_Cnpj":"52998224725","Status":"A","IdProduto":3,)"
              R"("DescricaoProduto":"Corvane Á","IdConfiguracao":5,"VersaoConfiguracao":17})");
    EXPECT_EQ(ler("Config.ini"), "0A1B2C");
    EXPECT_EQ(ler("Config2.ini"), "3D4E5F");

    // A fresh controller reads the file back, so the data round-trips through disk and not through
    // shared state.
    const auto controle = TControlPrincipal::New();
    EXPECT_TRUE(controle->ValidarClienteLocal());
    const auto dados = controle->getDadosConfig();
    EXPECT_EQ(dados->NomeCliente, "Ana Maria Souza");
    EXPECT_EQ(dados->VersaoConfiguracao, 17);
    EXPECT_EQ(dados->DescricaoProduto, "Corvane Á");
    // Nothing but the three files is left in Data/.
    int arquivos = 0;
    // Counting the directory entries shows that no temporary or leftover file remains beside the
    // three.
    for ([[maybe_unused]] const auto& item : std::filesystem::directory_iterator(FPrograma / "Data"))
        ++arquivos;
    EXPECT_EQ(arquivos, 3);
}

TEST_F(RegistroConfig, ChavesEmOutraCaixaEIdZero)
{
    // Keys in the stored record are matched ignoring case, as in the model loaders.
    FPrograma.escrever("Data/Data.ini", Criptografar(R"({"idcliente":9,"NOMECLIENTE":"X","versaoconfiguracao":2})"));
    auto dados = TRegistroConfig::New()->GetDadosConfiguracao();
    EXPECT_EQ(dados->IdCLiente, 9);
    EXPECT_EQ(dados->NomeCliente, "X");
    EXPECT_EQ(dados->VersaoConfiguracao, 2);
    FPrograma.escrever("Data/Data.ini", Criptografar(R"({"IdCliente":0,"NomeCliente":"X"})"));
    // A well-formed record whose IdCliente is 0 still counts as having no customer.
    EXPECT_FALSE(TControlPrincipal::New()->ValidarClienteLocal());
}

TEST_F(RegistroConfig, ArquivoInvalidoAvisaUmaVezEFicaSemCliente)
{
    // The bad inputs are text that was never sealed, a sealed JSON array and sealed truncated
    // JSON, and each must give exactly one alert with this text and no local customer.
    for (const std::string& lixo : {std::string("lixo que não é selado"), Criptografar("[1,2,3]"), Criptografar("{")}) {
        // Clearing the messages for each case makes the count of one apply to each bad input
        // alone.
        FInterface->Mensagens.clear();
        FPrograma.escrever("Data/Data.ini", lixo);
        EXPECT_FALSE(TControlPrincipal::New()->ValidarClienteLocal());
        ASSERT_EQ(FInterface->Mensagens.size(), 1u);
        EXPECT_EQ(FInterface->Mensagens[0].Tipo, TTipoMensagem::tmAlerta);
        EXPECT_EQ(FInterface->Mensagens[0].Texto, "Arquivo de Configuração inválido.\r\n");
    }
}

TEST_F(RegistroConfig, FalhaNoMeioDeixaOsTresArquivosComoEstavam)
{
    FPrograma.escrever("Data/Data.ini", "ANTIGO-DATA");
    FPrograma.escrever("Data/Config.ini", "ANTIGO-CONFIG");
    // A folder where Config2.ini should be: its rename fails after the first two were written.
    std::filesystem::create_directories(FPrograma / "Data/Config2.ini/ocupado");
    // The failure comes out as ECorvane, and Data.ini and Config.ini still hold their old bytes
    // afterwards, so the three files are replaced together or not at all.
    EXPECT_THROW(TRegistroConfig::New()->GravarDadosConfiguracao(FCliente, FProduto, FConfig), ECorvane);
    EXPECT_EQ(ler("Data.ini"), "ANTIGO-DATA");
    EXPECT_EQ(ler("Config.ini"), "ANTIGO-CONFIG");
    EXPECT_TRUE(std::filesystem::is_directory(FPrograma / "Data/Config2.ini/ocupado"));
    int arquivos = 0;
    for ([[maybe_unused]] const auto& item : std::filesystem::directory_iterator(FPrograma / "Data"))
        ++arquivos;
    // Three entries remain: the two old files and the blocking folder, so no temporary copies were
    // left behind.
    EXPECT_EQ(arquivos, 3);
}

TEST_F(RegistroConfig, ArquivosNovosQueFalhamNaoFicam)
{
    // With no earlier files and the first config file blocked, none of the new files may remain:
    // neither Data.ini nor Config2.ini exists afterwards.
    std::filesystem::create_directories(FPrograma / "Data/Config.ini/ocupado");
    EXPECT_THROW(TRegistroConfig::New()->GravarDadosConfiguracao(FCliente, FProduto, FConfig), ECorvane);
    EXPECT_FALSE(std::filesystem::exists(FPrograma / "Data/Data.ini"));
    EXPECT_FALSE(std::filesystem::exists(FPrograma / "Data/Config2.ini"));
}

TEST_F(RegistroConfig, ServicoForaDoArFalhaComMensagemEArquivosIntactos)
{
    // The host points at port 1 on loopback, where nothing is expected to answer.
    TVariavelAmbiente host("CORVANE_HOSTSERVICO", std::string("https://127.0.0.1:1"));
    TVariavelAmbiente senha("CORVANE_SENHAAPIBASIC", std::string("0123456789abcdef"));
    FPrograma.escrever("Data/Data.ini", "D");
    FPrograma.escrever("Data/Config.ini", "C1");
    FPrograma.escrever("Data/Config2.ini", "C2");
    std::string mensagem;
    // A masked CPF is accepted as input. When the connection fails, AtualizarConfig returns false
    // with kMensagemSemConexao and leaves all three files byte for byte as they were.
    EXPECT_FALSE(TControlPrincipal::New()->AtualizarConfig("529.982.247-25", mensagem));
    EXPECT_EQ(mensagem, kMensagemSemConexao);
    EXPECT_EQ(ler("Data.ini"), "D");
    EXPECT_EQ(ler("Config.ini"), "C1");
    EXPECT_EQ(ler("Config2.ini"), "C2");
}

} // namespace
} // namespace corvane
