// File names made from data: only safe characters, and never a path outside the chosen folder.
#include "app/Comum.Erros.h"
#include "app/Comum.FileUtils.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace corvane {
namespace {

TEST(NomeSeguro, ParteGuardaSoLetrasDigitosHifenESublinhado)
{
    // Each character other than an ASCII letter, digit, '-' or '_' becomes one '_'. "../" gives
    // three, so four of them give twelve. A non-ASCII letter such as 'ã' gives a single '_', and
    // an embedded NUL is replaced too.
    const std::vector<std::pair<std::string, std::string>> casos = {
        {"11222333000181", "11222333000181"},
        {"EFD_ICMS-020", "EFD_ICMS-020"},
        {"/tmp/x/evil", "_tmp_x_evil"},
        {"../../../../tmp/x/rel", "____________tmp_x_rel"},
        {"..\\..\\win", "______win"},
        {"C:evil", "C_evil"},
        {std::string("12\0"
                     "34",
                     5),
         "12_34"},
        {"a\r\nb|c", "a__b_c"},
        {"São Paulo", "S_o_Paulo"},
        {"", ""},
    };
    for (const auto& [valor, esperado] : casos)
        EXPECT_EQ(parteNomeArquivo(valor), esperado) << valor;
}

TEST(NomeSeguro, CaminhoFicaDentroDaPasta)
{
    // The folder is normalised: a trailing slash, "." and "x/.." are all resolved. A relative
    // folder is taken from the current directory.
    EXPECT_EQ(caminhoNaPasta("/saida", "a.txt"), std::filesystem::path("/saida/a.txt"));
    EXPECT_EQ(caminhoNaPasta("/saida/", "a.txt"), std::filesystem::path("/saida/a.txt"));
    EXPECT_EQ(caminhoNaPasta("/saida/./x/..", "a.txt"), std::filesystem::path("/saida/a.txt"));
    EXPECT_EQ(caminhoNaPasta("/", "a.txt"), std::filesystem::path("/a.txt"));
    EXPECT_EQ(caminhoNaPasta("saida", "a.txt"), std::filesystem::current_path() / "saida" / "a.txt");
}

TEST(NomeSeguro, CaminhoQueSairiaDaPastaRecusado)
{
    // A name is refused if it has either kind of separator, is empty, is "." or "..", or has an
    // embedded NUL, even when the result would stay inside /saida.
    const std::vector<std::string> nomes = {
        "/tmp/x/evil.txt",         "../rel.txt", "a/../../b.txt", "sub/a.txt", "..\\win.txt", "", ".", "..",
        std::string("a\0b.txt", 7)};
    for (const auto& nome : nomes)
        EXPECT_THROW(caminhoNaPasta("/saida", nome), ECorvane) << nome;
}

} // namespace
} // namespace corvane
