// The text cipher and the sealing built on it.
#include "InterfaceRoteirizada.h"
#include "VariavelAmbiente.h"
#include "app/Comum.Crypt.h"
#include "app/Comum.Erros.h"
#include "app/uFuncoesUteis.h"

#include <gtest/gtest.h>

#include <set>

namespace corvane {
namespace {

// Worked out by hand with the key "AB" (codes 65, 66) and the seed byte 0x10:
//   'H' (72):  ((16 + 72) mod 255) xor 65 = 88 xor 65 = 25            → 19
//   'i' (105): ((25 + 105) mod 255) xor 66 = 130 xor 66 = 192         → C0
//   'z' (122): ((192 + 122) mod 255) xor 65 = 59 xor 65 = 122         → 7A  (key wraps to 'A')
TEST(Criptografia, CifraPeloAlgoritmoComSementeFixa)
{
    EXPECT_EQ(CriptografiaComSemente("Hiz", "AB", 0x10), "1019C07A");
}

// Deciphering walks the same steps back; the last pair exercises "f − prev + 255" (59 < 192).
TEST(Criptografia, DecifraOVetorFeitoAMao)
{
    EXPECT_EQ(Criptografia('D', "1019C07A", "AB"), "Hiz");
    // Capital or small hexadecimal digits alike.
    EXPECT_EQ(Criptografia('D', "1019c07a", "AB"), "Hiz");
    // A final lone digit is a one-digit value: 0xC xor 66 = 78, 78 − 25 = 53 = '5'.
    EXPECT_EQ(Criptografia('D', "1019C", "AB"), "H5");
}

TEST(Criptografia, TextoVazioDaVazioNosDoisModos)
{
    EXPECT_EQ(Criptografia('C', "", "AB"), "");
    EXPECT_EQ(Criptografia('D', "", "AB"), "");
}

TEST(Criptografia, TextoSeladoInvalidoFalha)
{
    for (const std::string selado : {"A", "1F", "10G9", "10 9", "1019C0Z"})
        EXPECT_THROW(Criptografia('D', selado, "AB"), ECorvane) << selado;
}

TEST(Criptografia, ChaveAusenteFalhaComMensagem)
{
    try {
        Criptografia('C', "abc", "");
        FAIL() << "sem chave";
    } catch (const ECorvane& erro) {
        EXPECT_NE(std::string(erro.what()).find("ChaveCriptografia"), std::string::npos);
    }
}

// The cipher runs on the login worker, where the user-interface port may not be reached.
TEST(Criptografia, NaoChamaAInterface)
{
    teste::TInterfaceInstalada ui;
    CriptografiaComSemente("abcdef", "AB", 7);
    EXPECT_EQ(ui->EventosProcessados, 0);
}

// Sealing uses the installation's key; the tests set a short one of their own.
class Selagem : public ::testing::Test {
protected:
    teste::TVariavelAmbiente FChave{"CORVANE_CHAVECRIPTOGRAFIA", std::string("AB")};
};

// "a" → Base64 "YQ==" → seed 0x00 and key "AB":
//   'Y' 89 → 89 xor 65 = 24 (18); 'Q' 81 → 105 xor 66 = 43 (2B);
//   '=' 61 → 104 xor 65 = 41 (29); '=' 61 → 102 xor 66 = 36 (24).
TEST_F(Selagem, AbreUmTextoSeladoFeitoAMao)
{
    EXPECT_EQ(Descriptografar("00182B2924"), "a");
}

TEST_F(Selagem, UmCaractereSelaEmDezDigitos)
{
    const std::string selado = Criptografar("a");
    EXPECT_EQ(selado.size(), 10u);
    EXPECT_EQ(selado.find_first_not_of("0123456789ABCDEF"), std::string::npos) << selado;
    EXPECT_EQ(Criptografia('D', selado), "YQ==");
}

TEST_F(Selagem, SelarDuasVezesDaTextosDiferentesQueAbremIgual)
{
    // One seed byte in 256: eight draws all alike would mean no fresh seed at all.
    std::set<std::string> selados;
    for (int i = 0; i < 8; ++i) {
        const std::string selado = Criptografar("{\"NOME\": \"ECD\"}");
        EXPECT_EQ(Descriptografar(selado), "{\"NOME\": \"ECD\"}");
        selados.insert(selado);
    }
    EXPECT_GT(selados.size(), 1u);
}

TEST_F(Selagem, TextoAcentuadoVoltaIgual)
{
    const std::string texto = "Escrituração Contábil – ação, pão, ñ, €";
    EXPECT_EQ(Descriptografar(Criptografar(texto)), texto);
}

TEST_F(Selagem, Base64AcimaDe76CaracteresCifraOCRLF)
{
    // 60 bytes → 80 Base64 characters → 76, CR LF, 4.
    const std::string texto(60, 'x');
    const std::string selado = Criptografar(texto);
    EXPECT_EQ(selado.size(), 2u + 2u * 82u);
    const std::string base64 = Criptografia('D', selado);
    ASSERT_EQ(base64.size(), 82u);
    EXPECT_EQ(base64.substr(76, 2), "\r\n");
    EXPECT_EQ(base64.find('\r', 78), std::string::npos);
    EXPECT_EQ(Descriptografar(selado), texto);
}

TEST_F(Selagem, TextoVazio)
{
    EXPECT_EQ(Criptografar(""), "");
    EXPECT_EQ(Descriptografar(""), "");
}

TEST_F(Selagem, TextoQueNaoAbreFalha)
{
    EXPECT_THROW(Descriptografar("1F"), ECorvane);
    EXPECT_THROW(Descriptografar("XYZ1"), ECorvane);
    // Hexadecimal, but not the sealed form of any Base64 text.
    EXPECT_THROW(Descriptografar("00FFFFFFFF"), ECorvane);
}

} // namespace
} // namespace corvane
