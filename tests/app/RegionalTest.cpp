// pt-BR number forms with thousands grouping.
#include "Comum.Regional.h"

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
    const TCaso casos[] = {
        {0, 2, "0,00"},          {12.5, 2, "12,50"},          {123, 0, "123"},
        {1234, 0, "1.234"},      {1234.56, 2, "1.234,56"},    {-1234567.5, 2, "-1.234.567,50"},
        {-123456, 0, "-123.456"}, {-0.001, 2, "0,00"},        {1000000, 3, "1.000.000,000"},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(formatarNumeroBR(caso.valor, caso.casas, true), caso.esperado) << caso.valor;
    EXPECT_EQ(formatarNumeroBR(1234567.5, 2), "1234567,50");
}

} // namespace
} // namespace corvane
