// The SPED layout loader: the sealed Data/Config.ini, the developer copy, kind selection, failures.
#include "InterfaceRoteirizada.h"
#include "PastaTemporaria.h"
#include "VariavelAmbiente.h"
#include "app/Comum.Erros.h"
#include "app/Comum.Plataforma.h"
#include "app/uFuncoesUteis.h"
#include "config/SPED.Config.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

using teste::TVariavelAmbiente;

// Four layouts: EFD_ICMS once, "ECD" twice with different blocks, and "ecd" in lowercase. No
// layout is named ECF or EFD_CONTRIB, which lets tests check a missing kind.
const char* const kDocumento = R"({"EfdConfiguracoes": [
  {"NOME": "EFD_ICMS", "BLOCOS": [{"NOME": "0000"}, {"NOME": "C100"}, {"NOME": "9999"}]},
  {"NOME": "ECD", "BLOCOS": [{"NOME": "I010"}]},
  {"NOME": "ecd", "BLOCOS": [{"NOME": "minusculo"}]},
  {"NOME": "ECD", "BLOCOS": [{"NOME": "0000"}, {"NOME": "I050"}], "IDS": [{"NOME_COLUNA": "ID_CNPJ", "Numero": 7}]}
]})";

// A program folder of its own, the test key, and the scripted user interface.
class SpedConfig : public ::testing::Test {
protected:
    // Every test starts with no debugger simulated, so the loader reads only the sealed file and
    // asks nothing. Tests that need developer mode switch it on themselves.
    void SetUp() override { simularDepurador(false); }
    void TearDown() override { simularDepurador(std::nullopt); }

    // The suffix is appended after the ciphertext without encryption. This is how trailing line
    // breaks in the sealed file are tested.
    void selar(const std::string& aTexto, const std::string& aSufixo = "") const
    {
        FPrograma.escrever("Data/Config.ini", Criptografar(aTexto) + aSufixo);
    }
    // Builds a new loader on each call, so each call reads the file again. The developer-mode test
    // counts one question per call.
    std::vector<std::string> blocos(TTipoConfig aTipo) const { return TSpedConfig::New(aTipo)->GetListaBlocos(); }

    // Members initialize in declaration order, so both folders must be declared before the
    // variables below that read their paths.
    teste::TPastaTemporaria FPrograma;
    teste::TPastaTemporaria FDesenvolvimento;
    TVariavelAmbiente FHome{"CORVANE_HOME", FPrograma.caminho().string()};
    TVariavelAmbiente FChave{"CORVANE_CHAVECRIPTOGRAFIA", std::string("CHAVE DE TESTE 123")};
    TVariavelAmbiente FPastaDev{"CORVANE_PASTACONFIGDESENVOLVIMENTO", FDesenvolvimento.caminho().string()};
    teste::TInterfaceInstalada FInterface;
};

TEST_F(SpedConfig, SelecionaOTipoPeloNomeExatoEOUltimoVence)
{
    selar(kDocumento);
    EXPECT_EQ(blocos(TTipoConfig::configEfdICMS), (std::vector<std::string>{"0000", "C100", "9999"}));
    // Two layouts named "ECD": the later one; "ecd" is never taken for it.
    EXPECT_EQ(blocos(TTipoConfig::configECD), (std::vector<std::string>{"0000", "I050"}));
    // A kind absent from the document gives an empty block list and no message or question.
    EXPECT_TRUE(blocos(TTipoConfig::configECF).empty());
    EXPECT_TRUE(FInterface->Mensagens.empty());
    EXPECT_TRUE(FInterface->Perguntas.empty());
}

TEST_F(SpedConfig, SemOTipoNaoHaLayout)
{
    selar(kDocumento);
    // EFD_CONTRIB has no layout in kDocumento, so GetConfig returns nullptr and the object list is
    // empty.
    const auto config = TSpedConfig::New(TTipoConfig::configEFDContribuicoes);
    EXPECT_EQ(config->GetConfig(), nullptr);
    EXPECT_TRUE(config->GetListaObjetosBlocos().empty());
}

TEST_F(SpedConfig, GetConfigEntregaUmaCopiaIndependente)
{
    selar(kDocumento);
    const auto config = TSpedConfig::New(TTipoConfig::configECD);
    auto copia = config->GetConfig();
    ASSERT_NE(copia, nullptr);
    EXPECT_EQ(copia->NOME, "ECD");
    ASSERT_EQ(copia->IDS.size(), 1u);
    EXPECT_EQ(copia->IDS[0]->Numero, 7);
    // The copy's first block is renamed and its list cleared. The loader must still report both
    // blocks of the last "ECD", starting with "0000".
    copia->BLOCOS[0]->NOME = "alterado";
    copia->BLOCOS.clear();
    ASSERT_EQ(config->GetListaObjetosBlocos().size(), 2u);
    EXPECT_EQ(config->GetListaObjetosBlocos()[0]->NOME, "0000");
    EXPECT_EQ(config->GetConfig()->BLOCOS.size(), 2u);
}

TEST_F(SpedConfig, ArquivoSeladoComQuebraDeLinhaFinal)
{
    // CR, LF and spaces after the ciphertext must not stop the three EFD_ICMS blocks from loading,
    // and no message appears.
    selar(kDocumento, "\r\n \n");
    EXPECT_EQ(blocos(TTipoConfig::configEfdICMS).size(), 3u);
    EXPECT_TRUE(FInterface->Mensagens.empty());
}

TEST_F(SpedConfig, FalhaDeLeituraMostraUmErroComODetalhe)
{
    struct TCaso {
        const char* nome;
        const char* conteudo; // null: no file at all
        const char* detalhe;  // a piece of the detail line
    };
    const TCaso casos[] = {
        {"arquivo ausente", nullptr, "Config.ini"},
        {"dois dígitos", "1F", "Texto criptografado inválido."},
        {"dígito não hexadecimal", "10G9A0", "hexadecimal"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // The previous case's file is removed first. std::filesystem::remove returns false without
        // throwing when there is no file.
        std::filesystem::remove(FPrograma / "Data/Config.ini");
        if (caso.conteudo)
            FPrograma.escrever("Data/Config.ini", caso.conteudo);
        // Messages from earlier cases are dropped, so the count of one belongs to this case.
        FInterface->Mensagens.clear();
        const auto config = TSpedConfig::New(TTipoConfig::configEfdICMS);
        EXPECT_EQ(config->GetConfig(), nullptr);
        EXPECT_TRUE(config->GetListaBlocos().empty());
        ASSERT_EQ(FInterface->Mensagens.size(), 1u);
        const auto& mensagem = FInterface->Mensagens[0];
        EXPECT_EQ(mensagem.Tipo, TTipoMensagem::tmErro);
        EXPECT_EQ(mensagem.Titulo, "Erro");
        const std::string inicio = "Falha ao carregar o arquivo de configurações.\r\n";
        // rfind with position 0 is a starts-with check on the fixed first line.
        ASSERT_EQ(mensagem.Texto.rfind(inicio, 0), 0u) << mensagem.Texto;
        // The detail is searched only after the first line, so it must appear in the detail part.
        EXPECT_NE(mensagem.Texto.find(caso.detalhe, inicio.size()), std::string::npos) << mensagem.Texto;
    }
}

TEST_F(SpedConfig, TextoQueNaoEObjetoJsonPropagaErro)
{
    // An array, a bare string and a truncated object each make New throw ECorvane rather than show
    // a message.
    for (const std::string texto : {"[1, 2]", "\"EFD_ICMS\"", "{\"EfdConfiguracoes\": ["}) {
        selar(texto);
        EXPECT_THROW(TSpedConfig::New(TTipoConfig::configEfdICMS), ECorvane) << texto;
    }
}

TEST_F(SpedConfig, ArquivoVazioNaoTemLayoutNemErro)
{
    // An empty file, written without sealing, gives no layout and no message.
    FPrograma.escrever("Data/Config.ini", "");
    EXPECT_EQ(TSpedConfig::New(TTipoConfig::configEfdICMS)->GetConfig(), nullptr);
    EXPECT_TRUE(FInterface->Mensagens.empty());
}

TEST_F(SpedConfig, ModoDesenvolvedorRespondendoNaoLeACopiaSemSelo)
{
    simularDepurador(true);
    selar(R"({"EfdConfiguracoes": [{"NOME": "EFD_ICMS", "BLOCOS": [{"NOME": "selado"}]}]})");
    FDesenvolvimento.escrever("Config.ini",
                              R"({"EfdConfiguracoes": [{"NOME": "EFD_ICMS", "BLOCOS": [{"NOME": "claro"}]}]})");

    // Answering no makes the loader read the plain copy in the developer folder. The question text
    // must match exactly, including CRLF.
    FInterface->Respostas = {false};
    EXPECT_EQ(blocos(TTipoConfig::configEfdICMS), std::vector<std::string>{"claro"});
    ASSERT_EQ(FInterface->Perguntas.size(), 1u);
    EXPECT_EQ(FInterface->Perguntas[0], "Deseja usar dados Criptografados?\r\n");

    // Answering yes reads the sealed file. The question list is not cleared, so it now holds two
    // entries.
    FInterface->Respostas = {true};
    EXPECT_EQ(blocos(TTipoConfig::configEfdICMS), std::vector<std::string>{"selado"});
    EXPECT_EQ(FInterface->Perguntas.size(), 2u);
}

TEST_F(SpedConfig, NewDeTextoLeOLayoutEmTextoClaro)
{
    // Reads the layout from plain text given directly, with no file involved. Text that is not an
    // object throws.
    const auto config = TSpedConfig::NewDeTexto(TTipoConfig::configEfdICMS, kDocumento);
    EXPECT_EQ(config->GetListaBlocos(), (std::vector<std::string>{"0000", "C100", "9999"}));
    EXPECT_THROW(TSpedConfig::NewDeTexto(TTipoConfig::configEfdICMS, "[]"), ECorvane);
}

// These strings are the exact names a layout's NOME must carry to be picked for each kind.
TEST(TipoConfig, NomesDosTipos)
{
    EXPECT_EQ(nomeTipoConfig(TTipoConfig::configEfdICMS), "EFD_ICMS");
    EXPECT_EQ(nomeTipoConfig(TTipoConfig::configEFDContribuicoes), "EFD_CONTRIB");
    EXPECT_EQ(nomeTipoConfig(TTipoConfig::configECF), "ECF");
    EXPECT_EQ(nomeTipoConfig(TTipoConfig::configECD), "ECD");
}

} // namespace
} // namespace corvane
