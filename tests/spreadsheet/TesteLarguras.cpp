// Column widths: how wide a value looks under its format, alone, without writing a workbook.
#include "spreadsheet/Planilha.Larguras.h"

#include <gtest/gtest.h>

namespace corvane::planilha {
namespace {

TEST(Larguras, NumeroPeloCodigoDoFormato)
{
    struct TCaso {
        const char* Formato;
        double Valor;
        double Largura;
    };
    const TCaso casos[]{
        {"", 1234.5, 6},          // general: its shortest text
        {"General", 1.0 / 3, 11}, // general: capped
        {"@", -12, 3},
        {"0", 1234.5, 4},              // rounded to the format: 1235
        {"0.00", 9.999, 5},            // rounds up into another digit: 10.00
        {"#,##0.00", 1234567.891, 12}, // 1,234,567.89
        {"#,##0.00", -1234567.891, 13},
        {"#,##0.00;[Red]-#,##0.00", 999, 6}, // only the first section counts
        {"\"R$ \"#,##0", 1000, 5},           // quoted text adds no digit
        {"dd/mm/yyyy", 45000, 5},            // no digit placeholder: general
        {"0.000000000000", 1, 14},           // more decimals than the fast path handles
        {"0", 1e20, 21},
    };
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(std::string(caso.Formato) + " " + std::to_string(caso.Valor));
        EXPECT_DOUBLE_EQ(larguraNumero(caso.Valor, medidaFormato(caso.Formato)), caso.Largura);
    }
}

TEST(Larguras, TextoPelaLinhaMaisLongaEmCaracteres)
{
    EXPECT_EQ(caracteresLinhaMaisLonga(""), 0u);
    EXPECT_EQ(caracteresLinhaMaisLonga("abc"), 3u);
    EXPECT_EQ(caracteresLinhaMaisLonga("ab\nabcde\nabc"), 5u);
    EXPECT_EQ(caracteresLinhaMaisLonga("ação\n"), 4u);
}

} // namespace
} // namespace corvane::planilha
