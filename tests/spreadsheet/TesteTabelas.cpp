// The pure pieces of the workbook bridge: column letters, number formats by type, addresses,
// date serials and date-format detection.
#include "app/Comum.Erros.h"
#include "spreadsheet/Comum.ExcelUtils.h"
#include "spreadsheet/Planilha.Comum.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

TEST(LetraColuna, NumeracaoBijetivaDeBase26)
{
    const std::pair<int, const char*> casos[] = {
        {1, "A"},   {2, "B"},    {26, "Z"},    {27, "AA"},   {28, "AB"},     {52, "AZ"},
        {53, "BA"}, {702, "ZZ"}, {703, "AAA"}, {728, "AAZ"}, {16384, "XFD"}, {0, ""},
    };
    // Bijective base 26 has no zero digit: 27 is 1×26+1, so AA; 702 is 26×26+26, so ZZ; 16384
    // gives XFD, the last column; 0 gives an empty string.
    for (const auto& [numero, letras] : casos)
        EXPECT_EQ(letraColuna(numero), letras) << numero;
}

TEST(FormatoPorTipo, TextoDoTipoViraFormatoNaNotacaoDaPasta)
{
    struct Caso {
        const char* Tipo;
        int Tamanho;
        TTypeCell Esperado;
        const char* Formato;
    };
    const Caso casos[] = {
        {"STRING", 0, TTypeCell::cString, "@"},
        {"string", 5, TTypeCell::cString, "@"},
        {"INTEGER", 0, TTypeCell::cInteger, "0"},
        {"Integer", 3, TTypeCell::cInteger, "0"},
        {"FLOAT", 2, TTypeCell::cFloat, "#,##0.00"},
        {"float", 3, TTypeCell::cFloat, "#,##0.000"},
        {"Float", 0, TTypeCell::cFloat, "#,##0"},
        {"FLOAT", -1, TTypeCell::cFloat, "#,##0"},
        {"DATE", 0, TTypeCell::cNone, ""},
        {"RTF", 0, TTypeCell::cNone, ""},
        {"", 0, TTypeCell::cNone, ""},
        {"FLOATS", 2, TTypeCell::cNone, ""},
    };
    // Type names match in any case, but only whole, so FLOATS is not a float; DATE and RTF get no
    // number format. Only the float format uses the size, as decimals after #,##0, and a size of
    // zero or below gives none.
    for (const auto& caso : casos) {
        EXPECT_EQ(tipoCelula(caso.Tipo), caso.Esperado) << caso.Tipo;
        EXPECT_EQ(formatoNumeroTipo(tipoCelula(caso.Tipo), caso.Tamanho), caso.Formato) << caso.Tipo;
    }
}

TEST(Faixa, EnderecosNaNotacaoA1)
{
    struct Caso {
        const char* Endereco;
        int64_t L1, L2;
        int C1, C2;
    };
    const Caso casos[] = {
        {"A1:A1", 1, 1, 1, 1},
        {"C2:C5000", 2, 5000, 3, 3},
        {"A1:K1", 1, 1, 1, 11},
        {"$B$3:$D$9", 3, 9, 2, 4},
        {"AA10", 10, 10, 27, 27},
        {"D9:B3", 3, 9, 2, 4},
        {"c:c", 1, planilha::MaximoLinhas, 3, 3},
        {"2:4", 2, 4, 1, planilha::MaximoColunas},
        {"XFD1048576", planilha::MaximoLinhas, planilha::MaximoLinhas, planilha::MaximoColunas,
         planilha::MaximoColunas},
    };
    // Dollar signs are ignored, a single cell gives equal ends, a reversed range like D9:B3 is put
    // in order, a lowercase column c:c spans every row, and rows 2:4 span every column.
    for (const auto& caso : casos) {
        const auto faixa = planilha::lerFaixa(caso.Endereco);
        EXPECT_EQ(faixa.LinhaInicial, caso.L1) << caso.Endereco;
        EXPECT_EQ(faixa.LinhaFinal, caso.L2) << caso.Endereco;
        EXPECT_EQ(faixa.ColunaInicial, caso.C1) << caso.Endereco;
        EXPECT_EQ(faixa.ColunaFinal, caso.C2) << caso.Endereco;
    }
    // Refused: row 0, column XFE past the last, row 1048577 past the last, a missing end, digits
    // before letters and a wrong separator; the error names the text it rejected.
    for (const char* invalido : {"", "A", "1", "A0", "A1:", "XFE1", "A1048577", "A1:B", "1A", "A1;B2"}) {
        try {
            planilha::lerFaixa(invalido);
            ADD_FAILURE() << "aceitou " << invalido;
        } catch (const ECorvane& erro) {
            EXPECT_NE(std::string(erro.what()).find(invalido), std::string::npos) << erro.what();
        }
    }
}

TEST(SerialDeData, Sistema1900ComOFalso29DeFevereiroESistema1904)
{
    struct Caso {
        TDataCelula Data;
        double Serial;
    };
    const Caso casos[] = {
        {{1900, 1, 1}, 1},     {{1900, 2, 28}, 59},    {{1900, 3, 1}, 61},        {{1999, 12, 31}, 36525},
        {{2024, 2, 1}, 45323}, {{2024, 2, 29}, 45351}, {{9999, 12, 31}, 2958465},
    };
    // The 1900 system counts a day that never existed, so serial 59 is followed by 61, and 60
    // itself is refused below; 2958465 is the last serial accepted. The fraction of a serial is
    // the time of day and is dropped.
    for (const auto& caso : casos) {
        EXPECT_EQ(planilha::serialDeData(caso.Data), caso.Serial) << caso.Serial;
        TDataCelula lida;
        ASSERT_TRUE(planilha::dataDeSerial(caso.Serial, false, lida)) << caso.Serial;
        EXPECT_EQ(lida, caso.Data) << caso.Serial;
        // A time of day on the serial keeps the date.
        ASSERT_TRUE(planilha::dataDeSerial(caso.Serial + 0.99, false, lida));
        EXPECT_EQ(lida, caso.Data) << caso.Serial;
    }
    TDataCelula lida;
    // In the 1904 system serial 0 is a day, while in the 1900 system it is refused; the same day
    // reads 45323 in 1900 and 43861 in 1904, 1462 apart.
    ASSERT_TRUE(planilha::dataDeSerial(0, true, lida));
    EXPECT_EQ(lida, (TDataCelula{1904, 1, 1}));
    ASSERT_TRUE(planilha::dataDeSerial(43861, true, lida));
    EXPECT_EQ(lida, (TDataCelula{2024, 2, 1}));
    // No date: before the epoch, the phantom day, beyond 9999.
    for (double serial : {0.0, 0.5, -3.0, 60.0, 2958466.0})
        EXPECT_FALSE(planilha::dataDeSerial(serial, false, lida)) << serial;
}

TEST(FormatoDeData, DiaMesAnoForaDeAspasEColchetes)
{
    const std::pair<const char*, bool> casos[] = {
        {"dd/mm/yyyy", true},     {"d-mmm-yy", true},
        {"mmm-yy", true},         {"mmmm", true},
        {"yyyy\\-mm\\-dd", true}, {"[$-416]dd/mm/yyyy;@", true},
        {"DD/MM/YYYY", true},     {"dd/mm/yyyy hh:mm:ss", true},
        {"General", false},       {"0.00", false},
        {"#,##0.00", false},      {"@", false},
        {"[Red]0.00", false},     {"\"day \"0", false},
        {"h:mm", false},          {"mm:ss", false},
        {"[h]:mm:ss", false},     {"0.00_)", false},
        {"\\d0", false},          {"0;[Red]\"d\"0", false},
    };
    // Only d, m or y outside quotes, brackets and backslash escapes make a date, in either case,
    // so [$-416] is skipped before dd. h:mm and mm:ss read as times, not dates, while a time after
    // a date part still counts as a date.
    for (const auto& [codigo, ehData] : casos)
        EXPECT_EQ(planilha::formatoEhData(codigo), ehData) << codigo;
    // Built-in format numbers are judged by number alone, with no format code to read.
    for (int id : {14, 15, 16, 17, 22, 30, 57})
        EXPECT_TRUE(planilha::formatoInternoEhData(id)) << id;
    for (int id : {0, 1, 2, 4, 10, 18, 20, 21, 45, 46, 47, 49})
        EXPECT_FALSE(planilha::formatoInternoEhData(id)) << id;
}

} // namespace
} // namespace corvane
