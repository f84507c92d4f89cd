// The sealed defaults the build lays down beside the programs: they open with the configured key
// to the committed documents and load through the program's own loaders and the command line.
#include "LayoutsTeste.h"

#include "InterfaceRoteirizada.h"
#include "PastaTemporaria.h"
#include "VariavelAmbiente.h"
#include "app/Comum.Plataforma.h"
#include "config/Xml.Config.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace corvane::teste {
namespace {

// The Data folder beside the built programs, where the sealed Config.ini and Config2.ini are laid
// down.
const std::filesystem::path kPastaDados = std::filesystem::path(CORVANE_BIN_DIR) / "Data";

class LayoutsSelados : public ::testing::Test {
protected:
    // Each test runs with simularDepurador(false), and TearDown resets it with std::nullopt so no
    // test leaves it set.
    void SetUp() override { simularDepurador(false); }
    void TearDown() override { simularDepurador(std::nullopt); }

    // The built programs' folder, with its Corvane.ini and its key; no override of the key.
    TVariavelAmbiente FHome{"CORVANE_HOME", std::string(CORVANE_BIN_DIR)};
    // Members are built in declaration order, so FHome and FChave exist before FInterface is
    // constructed.
    TVariavelAmbiente FChave{"CORVANE_CHAVECRIPTOGRAFIA", std::nullopt};
    TInterfaceInstalada FInterface;
};

TEST_F(LayoutsSelados, AbremNosDocumentosDoRepositorio)
{
    // Config.ini must open to the SPED document, and Config2.ini to the XML one.
    EXPECT_TRUE(lerArquivoSelado((kPastaDados / "Config.ini").string()) ==
                lerBytes(pastaLayouts() / "sped-layouts.json"));
    EXPECT_TRUE(lerArquivoSelado((kPastaDados / "Config2.ini").string()) ==
                lerBytes(pastaLayouts() / "xml-layouts.json"));
}

TEST_F(LayoutsSelados, CarregamPeloTSpedConfig)
{
    for (const auto& esperado : tiposEsperados()) {
        SCOPED_TRACE(esperado.Nome);
        const auto config = TSpedConfig::New(esperado.Tipo);
        const auto layout = config->GetConfig();
        ASSERT_NE(layout, nullptr);
        EXPECT_EQ(layout->NOME, esperado.Nome);
        // The list the program offers must be every record of the kind in the document, across all
        // versions, not only the newest.
        EXPECT_EQ(config->GetListaBlocos(), registrosDoDocumento(esperado.Tipo));
    }
    // Checked once after every kind has loaded, so a message from any of them fails the test.
    EXPECT_TRUE(FInterface->Mensagens.empty());
}

TEST_F(LayoutsSelados, CarregamPeloCarregadorXml)
{
    const std::pair<TTipoConfigXml, const char*> tipos[] = {
        {TTipoConfigXml::configNFE, "NFE"}, {TTipoConfigXml::configCTE, "CTE"}, {TTipoConfigXml::configNFSE, "NFSE"}};
    for (const auto& [tipo, nome] : tipos) {
        const auto layout = TXmlLayouConfig::New(tipo)->GetConfig();
        ASSERT_NE(layout, nullptr) << nome;
        EXPECT_EQ(layout->NOME, nome);
        EXPECT_FALSE(layout->TAGS.empty()) << nome;
    }
    EXPECT_TRUE(FInterface->Mensagens.empty());
}

TEST_F(LayoutsSelados, LinhaDeComandoListaOsRegistrosDeCadaTipo)
{
    const std::pair<const char*, TTipoConfig> tipos[] = {{"efd-icms", TTipoConfig::configEfdICMS},
                                                         {"efd-contrib", TTipoConfig::configEFDContribuicoes},
                                                         {"ecf", TTipoConfig::configECF},
                                                         {"ecd", TTipoConfig::configECD}};
    for (const auto& [opcao, tipo] : tipos) {
        SCOPED_TRACE(opcao);
        const std::string comando = std::string("'") + CORVANE_CLI + "' layout listar '" +
                                    (kPastaDados / "Config.ini").string() + "' -t " + opcao;
        // pclose is the deleter, so the pipe is closed on every way out, a failing ASSERT
        // included.
        std::unique_ptr<FILE, int (*)(FILE*)> saida(popen(comando.c_str(), "r"), pclose);
        ASSERT_TRUE(saida);
        std::string texto;
        char bloco[4096];
        // Reads until fread returns 0, collecting the whole output.
        for (std::size_t lidos; (lidos = std::fread(bloco, 1, sizeof bloco, saida.get())) > 0;)
            texto.append(bloco, lidos);

        // The command must print one record name per line, in document order, each ending in a
        // newline.
        std::string esperado;
        for (const auto& nome : registrosDoDocumento(tipo))
            esperado += nome + "\n";
        EXPECT_EQ(texto, esperado);
    }
}

} // namespace
} // namespace corvane::teste
