// Validators, identifiers, the version text and the log.
#include "InterfaceRoteirizada.h"
#include "PastaTemporaria.h"
#include "VariavelAmbiente.h"
#include "app/Comum.Erros.h"
#include "app/uFuncoesUteis.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>

namespace corvane {
namespace {

TEST(Validadores, Cpf)
{
    // A CPF must be exactly 11 characters. The check digits are verified, but a CPF made of one
    // repeated digit is accepted, unlike the CNPJ below.
    struct TCaso {
        const char* texto;
        bool valido;
    };
    const TCaso casos[] = {
        {"52998224725", true},
        {"12345678909", true},
        {"01234567890", true},
        {"52998224735", false}, // first check digit wrong
        {"52998224726", false}, // second check digit wrong
        {"11111111111", true},  // one repeated digit is not rejected
        {"00000000000", true},
        {"5299822472", false},   // ten digits
        {"529982247250", false}, // twelve
        {"", false},
        {"529.982.247-25", false}, // the mask makes it 14 characters
    };
    for (const auto& caso : casos)
        EXPECT_EQ(verificarCpf(caso.texto), caso.valido) << caso.texto;
}

TEST(Validadores, CpfComCaractereQueNaoEDigitoFalhaNaConversao)
{
    // A non-digit character of the right length raises ECorvane instead of returning false,
    // because the digits are converted before they are checked.
    EXPECT_THROW(verificarCpf("5299822472X"), ECorvane);
    EXPECT_THROW(verificarCpf("529982247 5"), ECorvane);
}

TEST(Validadores, Cnpj)
{
    struct TCaso {
        const char* texto;
        bool valido;
    };
    // CNPJ input is filtered to its digits first, so the mask is accepted. Fourteen equal digits
    // are rejected even when their check digits would agree.
    const TCaso casos[] = {
        {"11222333000181", true},
        {"11.222.333/0001-81", true}, // the mask is filtered
        {"19131243000197", true},
        {"00000000000191", true},
        {"11222333000191", false}, // first check digit wrong
        {"11222333000182", false}, // second check digit wrong
        {"11111111111111", false}, // fourteen equal digits
        {"00000000000000", false},
        {"11.111.111/1111-11", false},
        {"1122233300018", false},   // thirteen digits
        {"112223330001810", false}, // fifteen
        {"", false},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(verificarCnpj(caso.texto), caso.valido) << caso.texto;
}

TEST(Validadores, CpfCnpjPeloTamanhoComMensagem)
{
    struct TCaso {
        const char* texto;
        bool valido;
        const char* mensagem;
    };
    // The length of the raw text picks the check: 11 characters means CPF, 14 means CNPJ, and any
    // other length gets the generic message. A masked CPF is 14 characters long, so it is judged
    // as a CNPJ and fails.
    const TCaso casos[] = {
        {"52998224725", true, ""},
        {"52998224726", false, "CPF inválido."},
        {"11222333000181", true, ""},
        {"11222333000182", false, "CNPJ inválido."},
        {"529.982.247-25", false, "CNPJ inválido."}, // a masked CPF has the length of a CNPJ
        {"123", false, "Cpf/Cnpj inválido."},
        {"", false, "Cpf/Cnpj inválido."},
    };
    for (const auto& caso : casos) {
        // The message starts as "anterior" to show that every call overwrites it, even with ""
        // when the document is valid.
        std::string mensagem = "anterior";
        EXPECT_EQ(verificarCpfCnpj(caso.texto, mensagem), caso.valido) << caso.texto;
        EXPECT_EQ(mensagem, caso.mensagem) << caso.texto;
    }
}

TEST(Validadores, Email)
{
    // The whole text must match. A trailing newline, a non-ASCII letter, a doubled '@' or a
    // top-level domain of one letter all fail.
    for (const char* valido : {"ana@exemplo.com.br", "a.b_c%d+e-f@sub-dominio.io", "X@Y.ORG"})
        EXPECT_TRUE(verificarEmail(valido)) << valido;
    for (const char* invalido : {"", "ana@exemplo.c", "ana@exemplo", "@exemplo.com", "ana exemplo@x.com", "ana@@x.com",
                                 "ana@exemplo.com\n", "joão@exemplo.com"})
        EXPECT_FALSE(verificarEmail(invalido)) << invalido;
}

TEST(Validadores, Celular)
{
    // The area code in parentheses is optional and may be followed by a space. A number with no
    // hyphen, or a bare area code without parentheses, fails. Not every number that begins with 9
    // passes, as "(11) 95765-4321" shows.
    for (const char* valido :
         {"(11) 98765-4321", "(11)98765-4321", "98765-4321", "(21) 96543-2100", "(21) 996543-2100"})
        EXPECT_TRUE(verificarCelular(valido)) << valido;
    for (const char* invalido : {"", "3333-4444", "9876-5432", "(11) 3333-4444", "(11) 95765-4321", "11 98765-4321",
                                 "(11) 987654321", "(11) 98765-4321\n", "(1) 98765-4321"})
        EXPECT_FALSE(verificarCelular(invalido)) << invalido;
}

TEST(Validadores, Telefone)
{
    struct TCaso {
        const char* texto;
        bool valido;
    };
    // Ten or eleven digits, masked or not, with an area code. An area code that starts with 0, or
    // "(10)", is refused, as are a country prefix, extra text and nine-digit numbers that do not
    // begin with 9.
    const TCaso casos[] = {
        {"(11) 98765-4321", true},
        {"11987654321", true},
        {"(31) 3214-5678", true},
        {"3132145678", true},
        {"(61) 5432-1098", true},
        {"(11) 9", false},
        {"", false},
        {"(11) 8765-4321", false},
        {"(11) 88765-4321", false},
        {"(01) 98765-4321", false},
        {"(10) 3214-5678", false},
        {"98765-4321", false},
        {"(11) 98765-43210", false},
        {"+55 11 98765-4321", false},
        {"(31) 3214-5678 r.2", false},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(verificarTelefone(caso.texto), caso.valido) << caso.texto;
}

TEST(Validadores, Cep)
{
    // Separators are ignored, and only a count of exactly eight digits passes.
    EXPECT_TRUE(verificarCep("01310-100"));
    EXPECT_TRUE(verificarCep("01310100"));
    EXPECT_TRUE(verificarCep("01.310-100"));
    EXPECT_FALSE(verificarCep("0131010"));
    EXPECT_FALSE(verificarCep("013101000"));
    EXPECT_FALSE(verificarCep(""));
}

TEST(Validadores, SomenteNumeros)
{
    // Only ASCII 0 to 9 are kept. '²' is a digit to Unicode but is dropped here.
    EXPECT_EQ(somenteNumeros("(11) 98765-4321"), "11987654321");
    EXPECT_EQ(somenteNumeros("a1²b2ção3"), "123");
    EXPECT_EQ(somenteNumeros(""), "");
}

TEST(Validadores, MascararEmail)
{
    struct TCaso {
        const char* texto;
        const char* mascarado;
    };
    // All but the last two characters before the first '@' become '*'. A local part of two
    // characters or fewer stays as it is, and a text without '@' is returned whole.
    const TCaso casos[] = {
        {"abcdefghij@exemplo.com", "********ij@exemplo.com"},
        {"abc@exemplo.com", "*bc@exemplo.com"},
        {"ab@exemplo.com", "ab@exemplo.com"},
        {"a@exemplo.com", "a@exemplo.com"},
        {"@exemplo.com", "@exemplo.com"},
        {"sem-arroba", "sem-arroba"},
        {"abcd@x@y.com", "**cd@x@y.com"}, // the first '@' splits; the rest stays as it is
        {"joão@x.com", "**ão@x.com"},     // characters, not bytes
    };
    for (const auto& caso : casos)
        EXPECT_EQ(mascararEmail(caso.texto), caso.mascarado) << caso.texto;
}

TEST(Identificadores, GerarIdentificadorSao32HexMaiusculosNovosACadaVez)
{
    // Fifty draws must all match the 32-hex-digit uppercase form and all differ.
    std::set<std::string> vistos;
    for (int i = 0; i < 50; ++i) {
        const std::string id = gerarIdentificador();
        EXPECT_TRUE(std::regex_match(id, std::regex("[0-9A-F]{32}"))) << id;
        vistos.insert(id);
    }
    EXPECT_EQ(vistos.size(), 50u);
}

TEST(Identificadores, GerarMD5)
{
    // Well-known MD5 digests written in uppercase hexadecimal.
    EXPECT_EQ(gerarMD5(""), "D41D8CD98F00B204E9800998ECF8427E");
    EXPECT_EQ(gerarMD5("abc"), "900150983CD24FB0D6963F7D28E17F72");
    EXPECT_EQ(gerarMD5("The quick brown fox jumps over the lazy dog"), "9E107D9D372BB6826BD81D3542A419D6");
    // Outside ASCII every character is one '?', whatever its UTF-8 length.
    EXPECT_EQ(gerarMD5("ação"), gerarMD5("a??o"));
    EXPECT_EQ(gerarMD5("ação"), "B4A84869C331443BCBBB49FF63DCA3AA");
}

TEST(Identificadores, VersaoSistemaQuatroNumeros)
{
    // Only the form is checked: four numbers separated by dots.
    EXPECT_TRUE(std::regex_match(versaoSistema(), std::regex(R"(\d+\.\d+\.\d+\.\d+)"))) << versaoSistema();
}

// Points CORVANE_HOME at a temporary folder and sets a known key, so the log can be read back and
// unsealed. FPrograma is declared before FHome, and it must be, because members are built in
// declaration order and FHome reads its path.
class Log : public ::testing::Test {
protected:
    std::vector<std::string> linhas() const
    {
        // Reads the raw log file and splits it at newlines. Each element is one sealed entry.
        std::istringstream texto(teste::lerBytes(FPrograma / "Data/log.txt"));
        std::vector<std::string> resultado;
        for (std::string linha; std::getline(texto, linha);)
            resultado.push_back(linha);
        return resultado;
    }

    teste::TPastaTemporaria FPrograma;
    teste::TVariavelAmbiente FHome{"CORVANE_HOME", FPrograma.caminho().string()};
    teste::TVariavelAmbiente FChave{"CORVANE_CHAVECRIPTOGRAFIA", std::string("CHAVE DE TESTE 123")};
    teste::TInterfaceInstalada FInterface;
};

TEST_F(Log, CadaChamadaAcrescentaUmaLinhaSeladaComDataEHora)
{
    // gravarLog does not create the Data folder, so the test creates it first.
    std::filesystem::create_directories(FPrograma / "Data");
    gravarLog("Falha ao consultar o CEP.");
    gravarLog("segunda");
    const auto gravadas = linhas();
    ASSERT_EQ(gravadas.size(), 2u);
    const std::regex carimbo(R"(\[\d{2}/\d{2}/\d{4} \d{2}:\d{2}:\d{2}\] )");
    EXPECT_TRUE(std::regex_match(gravadas[0], std::regex("[0-9A-F]+"))) << gravadas[0];
    const std::string primeira = Descriptografar(gravadas[0]);
    EXPECT_TRUE(std::regex_search(primeira, carimbo, std::regex_constants::match_continuous)) << primeira;
    // The stamp "[dd/mm/yyyy hh:mm:ss] " is 1+10+1+8+1+1 = 22 characters long, so the logged text
    // starts at offset 22.
    EXPECT_EQ(primeira.substr(22), "Falha ao consultar o CEP.");
    EXPECT_EQ(Descriptografar(gravadas[1]).substr(22), "segunda");
    EXPECT_TRUE(FInterface->Mensagens.empty());
}

TEST_F(Log, FalhaViraMensagemSimplesSemExcecao)
{
    // No Data folder.
    EXPECT_NO_THROW(gravarLog("x"));
    ASSERT_EQ(FInterface->Mensagens.size(), 1u);
    EXPECT_EQ(FInterface->Mensagens[0].Tipo, TTipoMensagem::tmSimples);
    EXPECT_EQ(FInterface->Mensagens[0].Texto.rfind("Erro ao gravar no log: ", 0), 0u) << FInterface->Mensagens[0].Texto;
    EXPECT_FALSE(std::filesystem::exists(FPrograma / "Data/log.txt"));

    // No key to seal with: still a message, nothing raised, nothing written in clear.
    std::filesystem::create_directories(FPrograma / "Data");
    // An empty key makes sealing fail. The log must then show a second message and either write
    // nothing or write no plain text.
    teste::TVariavelAmbiente semChave{"CORVANE_CHAVECRIPTOGRAFIA", std::string()};
    EXPECT_NO_THROW(gravarLog("senha=segredo"));
    EXPECT_EQ(FInterface->Mensagens.size(), 2u);
    EXPECT_FALSE(std::filesystem::exists(FPrograma / "Data/log.txt") &&
                 teste::lerBytes(FPrograma / "Data/log.txt").find("segredo") != std::string::npos);
}

} // namespace
} // namespace corvane
