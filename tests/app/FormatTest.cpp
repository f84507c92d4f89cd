// Input masks and value formatting.
#include "app/Comum.Format.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

// An edit box as the windows will pass it.
class TCaixa final : public ITextoEditavel {
public:
    // A minimal ITextoEditavel that keeps its text in a string, so formatar can read and rewrite
    // it as it would an edit box.
    explicit TCaixa(std::string aTexto) : FTexto(std::move(aTexto)) {}
    std::string texto() const override { return FTexto; }
    void setTexto(const std::string& aTexto) override { FTexto = aTexto; }

private:
    std::string FTexto;
};

// Wraps the text in a box, runs formatar with the numeric type and the extra argument, and returns
// what the box holds afterwards. This lets each case fit on one table line.
std::string formatado(const std::string& aTexto, int aTipo, const std::string& aExtra = "")
{
    TCaixa caixa(aTexto);
    formatar(&caixa, aTipo, aExtra);
    return caixa.texto();
}

TEST(Format, FormatarPorTipo)
{
    // The type is a plain int, so the table can also hold 12 and -1, which leave the text
    // unchanged. The extra field is the state code for type 2, the mask for type 6 and the
    // currency prefix for type 8.
    struct TCaso {
        int tipo;
        const char* texto;
        const char* extra;
        const char* esperado;
    };
    // Type 5 picks its mask by digit count after stripping. For example, "(31) 32145-678" strips
    // to 3132145678, which is ten digits, so it gets the landline form "(31) 3214-5678". Type 7
    // reads the digits as cents: "5" gives 0,05 and "" gives 0,00.
    const TCaso casos[] = {
        {0, "11222333000181", "", "11.222.333/0001-81"},
        {0, "112223330001819", "", "11.222.333/0001-81"},    // surplus digits disappear
        {0, "11.222.333/0001-81", "", "11.222.333/0001-81"}, // an already masked text is stripped first
        {1, "52998224725", "", "529.982.247-25"},
        {1, "123456789", "", "123.456.789"}, // no trailing hyphen
        {2, "123456789012", "SP", "123.456.789.012"},
        {2, "123456789012", "sp", ""}, // the state code is exact
        {2, "123456789", "XX", ""},
        {2, "0623079040081", "MG", "062.307.904/0081"},
        {2, "12345678", "RS", "123/45678"},
        {3, "52998224725", "", "529.982.247-25"},
        {3, "112223330001", "", "11.222.333/0001"}, // 12 digits: the CNPJ mask
        {3, "11222333000181", "", "11.222.333/0001-81"},
        {4, "1133334444", "", "(11) 3333-4444"},
        {5, "11987654321", "", "(11) 98765-4321"},
        {5, "3132145678", "", "(31) 3214-5678"}, // ten digits: a landline
        {5, "(31) 32145-678", "", "(31) 3214-5678"},
        {5, "119876", "", "(11) 9876"},
        {5, "1", "", "(1"},
        {6, "123456", "##-##.##", "12-34.56"},
        {6, "123", "", ""},
        {7, "123456", "", "1.234,56"},
        {7, "", "", "0,00"},
        {7, "5", "", "0,05"},
        {7, "123456789012345678", "", "1.234.567.890.123.456,78"},
        {8, "5", "", "R$ 0,05"},
        {8, "123456", "US$", "US$ 1.234,56"},
        {9, "01310100", "", "01.310-100"},
        {10, "31022023", "", ""},           // 31 February
        {10, "29022024", "", "29/02/2024"}, // leap year
        {10, "29022023", "", ""},
        {10, "2902", "", "29/02"},
        {10, "290220241234", "", "29/02/2024"}, // only the first 8 digits
        {11, "1234567", "", "1.234,567"},
        {11, "", "", "0,000"},
        {12, "(11) 9876", "", "(11) 9876"}, // beyond 11: unchanged
        {-1, "a-1", "", "a-1"},
    };
    // On failure, the message shows the type and the input, since several rows share an expected
    // value.
    for (const auto& caso : casos)
        EXPECT_EQ(formatado(caso.texto, caso.tipo, caso.extra), caso.esperado)
            << "tipo " << caso.tipo << ", \"" << caso.texto << "\"";
}

TEST(Format, EntrarESairDaCaixaDeCelular)
{
    TCaixa caixa("(11) 98765-4321");
    // Removing the mask and formatting again must give back the same text, as a box does when it
    // gains and loses focus.
    removerFormatacao(&caixa);
    EXPECT_EQ(caixa.texto(), "11987654321");
    formatar(&caixa, TTipoFormato::tfCelular);
    EXPECT_EQ(caixa.texto(), "(11) 98765-4321");
}

TEST(Format, ControleQueNaoTemTextoFicaComoEsta)
{
    // Passes only if neither call crashes or throws when given no control.
    formatar(nullptr, TTipoFormato::tfCPF);
    removerFormatacao(nullptr);
}

TEST(Format, AplicarMascara)
{
    // A literal in the mask is written only while input characters remain. So "" gives "", "ab"
    // stops before the '/', and the phone mask with "1" would give "(1".
    EXPECT_EQ(aplicarMascara("(##) #####-####", "11987654321"), "(11) 98765-4321");
    EXPECT_EQ(aplicarMascara("(##) #####-####", ""), "");
    EXPECT_EQ(aplicarMascara("", "123"), "");
    EXPECT_EQ(aplicarMascara("##/##", "ab"), "ab");
    // A '#' takes a whole character, never half of one.
    EXPECT_EQ(aplicarMascara("#-#", "çã"), "ç-ã");
}

TEST(Format, RemoverMascara)
{
    // Only digits survive, so the currency prefix and the separators all drop out.
    EXPECT_EQ(removerMascara("529.982.247-25"), "52998224725");
    EXPECT_EQ(removerMascara("R$ 1.234,56"), "123456");
    EXPECT_EQ(removerMascara("abc"), "");
}

TEST(Format, MascarasDeInscricaoEstadualPorEstado)
{
    // Fifteen digits, more than any mask needs. Each state's mask takes only as many digits as it
    // has placeholders, so AL keeps 9. A state code must match exactly in capitals, and "" or "Sp"
    // gives "".
    const std::string d = "123456789012345";
    struct TCaso {
        const char* estado;
        const char* esperado;
    };
    const TCaso casos[] = {
        {"AC", "12.345.678/901-23"},
        {"AL", "123456789"},
        {"AP", "123456789"},
        {"ES", "123456789"},
        {"MA", "123456789"},
        {"MS", "123456789"},
        {"PI", "123456789"},
        {"AM", "12.345.678-9"},
        {"GO", "12.345.678-9"},
        {"RN", "12.345.678-9"},
        {"BA", "123456-78"},
        {"CE", "12345678-9"},
        {"PB", "12345678-9"},
        {"RR", "12345678-9"},
        {"DF", "12345678901-23"},
        {"MT", "1234567890-1"},
        {"MG", "123.456.789/0123"},
        {"PA", "12-345678-9"},
        {"PR", "12345678-90"},
        {"PE", "12.3.456.7890123-4"},
        {"RJ", "12.345.67-8"},
        {"RS", "123/4567890"},
        {"RO", "123.45678-9"},
        {"SC", "123.456.789"},
        {"SP", "123.456.789.012"},
        {"SE", "123456789-0"},
        {"TO", "12345678901"},
        {"", ""},
        {"Sp", ""},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(mascaraInscricaoEstadual(d, caso.estado), caso.esperado) << caso.estado;
}

TEST(Format, ValoresETextosQueNaoSaoNumero)
{
    // Non-digits are dropped and leading zeros vanish: "000123" is 123 cents, which is 1,23. Day
    // and month zero make "00002024" no date, while a text too short to check comes back as it
    // was.
    EXPECT_EQ(formatarValor("abc"), "0,00");
    EXPECT_EQ(formatarValor("000123"), "1,23");
    EXPECT_EQ(formatarValorTresCasas("1"), "0,001");
    EXPECT_EQ(formatarValorTresCasas("1000000000"), "1.000.000,000");
    EXPECT_EQ(formatarData(""), "");
    EXPECT_EQ(formatarData("1"), "1");
    EXPECT_EQ(formatarData("00002024"), "");
}

} // namespace
} // namespace corvane
