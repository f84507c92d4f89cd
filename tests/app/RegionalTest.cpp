// pt-BR number forms with thousands grouping; the fiscal documents' ISO dates.
#include "app/Comum.Regional.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

TEST(Regional, FormatarNumeroComMilhares)
{
    struct TCaso {
        double valor;
        int casas;
        const char* esperado;
    };
    // Thousands are grouped with '.' and decimals follow ','. -0.001 rounds to 0,00 and loses its
    // sign.
    const TCaso casos[] = {
        {0, 2, "0,00"},           {12.5, 2, "12,50"},       {123, 0, "123"},
        {1234, 0, "1.234"},       {1234.56, 2, "1.234,56"}, {-1234567.5, 2, "-1.234.567,50"},
        {-123456, 0, "-123.456"}, {-0.001, 2, "0,00"},      {1000000, 3, "1.000.000,000"},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(formatarNumeroBR(caso.valor, caso.casas, true), caso.esperado) << caso.valor;
    // Without the third argument, no grouping separator is written.
    EXPECT_EQ(formatarNumeroBR(1234567.5, 2), "1234567,50");
}

// The documents' dates keep the time as written (the offset left out); anything malformed is no date.
TEST(Regional, LerDataIso)
{
    struct TCaso {
        const char* texto;
        bool lida;
        TDataCelula esperada;
    };
    // The fourth field is seconds since midnight: 10:20:30 is 10*3600 + 20*60 + 30 = 37230, and
    // 10:20 is 37200. Fractional seconds and the offset are dropped. A one-digit month, hour 25,
    // offset "-3:00" or a bare trailing '.' make the text unreadable.
    const TCaso casos[] = {
        {"2024-05-13", true, {2024, 5, 13}},
        {"2024-05-13T10:20:30-03:00", true, {2024, 5, 13, 37230}},
        {"2024-05-13T10:20-03:00", true, {2024, 5, 13, 37200}},
        {"2024-05-13T10:20:30.125Z", true, {2024, 5, 13, 37230}},
        {"2024-02-30", false, {}},
        {"2024-5-13", false, {}},
        {"2024-05-13T25:00:00", false, {}},
        {"2024-05-13T10:20:30-3:00", false, {}},
        {"2024-05-13T10:20:30.", false, {}},
        {"", false, {}},
    };
    for (const auto& caso : casos) {
        TDataCelula data;
        EXPECT_EQ(lerDataIso(caso.texto, data), caso.lida) << caso.texto;
        // The output value is compared only when reading succeeded; after a failure its contents
        // are not checked.
        if (caso.lida) {
            EXPECT_EQ(data, caso.esperada) << caso.texto;
        }
    }
}

} // namespace
} // namespace corvane
