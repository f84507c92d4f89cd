// The XML layout loader: the sealed Data/Config2.ini, the developer copy, the choice of the layout
// of one kind and the copies it hands out.
#include "InterfaceRoteirizada.h"
#include "PastaTemporaria.h"
#include "app/Comum.Erros.h"
#include "app/Comum.Plataforma.h"
#include "app/uFuncoesUteis.h"
#include "config/Xml.Config.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

namespace corvane {
namespace {

using teste::TInterfaceInstalada;
using teste::TPastaTemporaria;

// Points the program folder and the developer folder at temporary folders, with a test key.
class XmlConfigLoader : public testing::Test {
protected:
    // Data must exist before selar writes Data/Config2.ini into it. Each variable goes through
    // definir so TearDown can restore it.
    void SetUp() override
    {
        std::filesystem::create_directories(FPrograma.caminho() / "Data");
        definir("CORVANE_HOME", FPrograma.caminho().string());
        definir("CORVANE_PASTACONFIGDESENVOLVIMENTO", FDesenvolvimento.caminho().string());
        definir("CORVANE_CHAVECRIPTOGRAFIA", "CHAVE XML DE TESTE 42");
        simularDepurador(false);
    }
    void TearDown() override
    {
        // Restores each variable to its earlier value, or removes it if it had none, using POSIX
        // setenv and unsetenv.
        for (const auto& [nome, valor] : FAnteriores)
            valor ? setenv(nome.c_str(), valor->c_str(), 1) : unsetenv(nome.c_str());
        simularDepurador(std::nullopt);
    }
    void definir(const std::string& aNome, const std::string& aValor)
    {
        // The getenv result is copied into a std::string before setenv runs, because a later
        // setenv can invalidate the returned pointer.
        const char* anterior = std::getenv(aNome.c_str());
        FAnteriores.emplace_back(aNome, anterior ? std::optional<std::string>(anterior) : std::nullopt);
        setenv(aNome.c_str(), aValor.c_str(), 1);
    }
    void selar(const std::string& aJson) const { FPrograma.escrever("Data/Config2.ini", Criptografar(aJson)); }
    // A new loader each call, so each call reads the file and, in developer mode, asks again. It
    // yields nullopt when there is no layout of that kind.
    std::optional<std::string> tagIdDe(TTipoConfigXml aTipo) const
    {
        const auto layout = TXmlLayouConfig::New(aTipo)->GetConfig();
        return layout ? std::optional(layout->TAG_ID) : std::nullopt;
    }

    TPastaTemporaria FPrograma;
    TPastaTemporaria FDesenvolvimento;
    TInterfaceInstalada FInterface;
    std::vector<std::pair<std::string, std::optional<std::string>>> FAnteriores;
};

// Layouts are chosen by exact name and the last one wins: "nfe" and "NFSE " with a trailing space
// never match.
TEST_F(XmlConfigLoader, EscolheOUltimoLayoutDeCadaTipoPeloNomeExato)
{
    selar(R"({"Layout": [
        {"NOME": "NFE", "TAG_ID": "primeiro"}, {"NOME": "nfe", "TAG_ID": "minusculo"},
        {"NOME": "CTE", "TAG_ID": "cte"}, {"NOME": "NFE", "TAG_ID": "segundo"}, {"NOME": "NFSE ", "TAG_ID": "espaco"}]})");
    EXPECT_EQ(tagIdDe(TTipoConfigXml::configNFE), "segundo");
    EXPECT_EQ(tagIdDe(TTipoConfigXml::configCTE), "cte");
    EXPECT_EQ(tagIdDe(TTipoConfigXml::configNFSE), std::nullopt);
    EXPECT_TRUE(FInterface->Mensagens.empty());
    EXPECT_TRUE(FInterface->Perguntas.empty());
}

// A missing file, unsealed JSON, and two hex digits each give exactly one error message and no
// layout.
TEST_F(XmlConfigLoader, ArquivoAusenteOuQueNaoAbreMostraUmErroENaoDaLayout)
{
    const struct {
        const char* Nome;
        std::optional<std::string> Conteudo;
    } casos[] = {
        {"ausente", std::nullopt}, {"texto claro", std::string(R"({"Layout": []})")}, {"só dois dígitos", "A1"}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        std::filesystem::remove(FPrograma / "Data/Config2.ini");
        if (caso.Conteudo)
            FPrograma.escrever("Data/Config2.ini", *caso.Conteudo);
        FInterface->Mensagens.clear();
        EXPECT_EQ(tagIdDe(TTipoConfigXml::configNFE), std::nullopt);
        ASSERT_EQ(FInterface->Mensagens.size(), 1u);
        EXPECT_EQ(FInterface->Mensagens[0].Tipo, TTipoMensagem::tmErro);
        const std::string& texto = FInterface->Mensagens[0].Texto;
        EXPECT_EQ(texto.rfind("Falha ao carregar o arquivo de configurações.\r\n", 0), 0u) << texto;
        // The message must carry a detail after its fixed first line.
        EXPECT_GT(texto.size(), std::string("Falha ao carregar o arquivo de configurações.\r\n").size());
    }
}

// Unlike a missing or unreadable file, sealed text with broken JSON gives no layout and shows no
// message.
TEST_F(XmlConfigLoader, JsonMalFormadoNaoDaLayoutESemMensagem)
{
    selar(R"({"Layout": [{"NOME": "NFE")");
    EXPECT_EQ(tagIdDe(TTipoConfigXml::configNFE), std::nullopt);
    EXPECT_TRUE(FInterface->Mensagens.empty());
}

// A root that is an array is not swallowed: the exception leaves New.
TEST_F(XmlConfigLoader, RaizQueNaoEObjetoChegaAQuemCriouOCarregador)
{
    selar(R"([{"NOME": "NFE"}])");
    EXPECT_THROW(TXmlLayouConfig::New(TTipoConfigXml::configNFE), ECorvane);
}

TEST_F(XmlConfigLoader, ModoDesenvolvedorPerguntaEUsaACopiaSemSelo)
{
    selar(R"({"Layout": [{"NOME": "NFE", "TAG_ID": "selado"}]})");
    // The developer copy starts with a UTF-8 byte order mark and must still be read.
    FDesenvolvimento.escrever("Config2.ini", "\xEF\xBB\xBF{\"Layout\": [{\"NOME\": \"NFE\", \"TAG_ID\": \"claro\"}]}");
    simularDepurador(true);

    // Answers are used in order, one per New: no reads the plain copy, then yes reads the sealed
    // file.
    FInterface->Respostas = {false, true};
    EXPECT_EQ(tagIdDe(TTipoConfigXml::configNFE), "claro");
    EXPECT_EQ(tagIdDe(TTipoConfigXml::configNFE), "selado");
    ASSERT_EQ(FInterface->Perguntas.size(), 2u);
    EXPECT_EQ(FInterface->Perguntas[0].rfind("Deseja usar dados Criptografados?", 0), 0u);
    EXPECT_TRUE(FInterface->Mensagens.empty());
}

TEST_F(XmlConfigLoader, CopiaSobreviveAoCarregadorENaoMudaOOriginal)
{
    selar(R"({"Layout": [{"NOME": "CTE", "TAGS": [{"DS_TAG": "ide", "ATRIBUTOS": [{"NOME_ATRIBUTO": "nCT"}]}]}]})");
    auto carregador = TXmlLayouConfig::New(TTipoConfigXml::configCTE);
    auto copia = carregador->GetConfig();
    ASSERT_TRUE(copia);
    // Changing a nested attribute in the copy must not reach the loader's own layout, which is
    // checked on a fresh GetConfig.
    copia->TAGS[0]->Atributos[0]->NomeAtributo = "mudado";
    EXPECT_EQ(carregador->GetConfig()->TAGS[0]->Atributos[0]->NomeAtributo, "nCT");
    // The copy must stay readable after its loader is destroyed.
    carregador.reset();
    EXPECT_EQ(copia->TAGS[0]->DsTag, "ide");
}

TEST(XmlConfigDeTexto, CarregaDeUmTextoClaro)
{
    const auto config = TXmlLayouConfig::NewDeTexto(TTipoConfigXml::configNFSE,
                                                    R"({"Layout": [{"NOME": "NFSE", "TAG_ID": "infNFSe"}]})");
    ASSERT_TRUE(config->GetConfig());
    EXPECT_EQ(config->GetConfig()->TAG_ID, "infNFSe");
    // An object without "Layout" gives no layout.
    EXPECT_FALSE(TXmlLayouConfig::NewDeTexto(TTipoConfigXml::configNFE, "{}")->GetConfig());
}

} // namespace
} // namespace corvane
