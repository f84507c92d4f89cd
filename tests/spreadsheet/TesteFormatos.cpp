// Cell formats alone: the rules of a sheet resolved per cell, each style created once in the
// workbook, dates shown as dates, without writing a workbook.
#include "app/Comum.Erros.h"
#include "spreadsheet/Comum.ExcelUtils.h"
#include "spreadsheet/Planilha.Formatos.h"

#include <gtest/gtest.h>
#include <xlsxwriter.h>

#include <memory>

namespace corvane::planilha {
namespace {

// Owns a libxlsxwriter workbook that is freed with lxw_workbook_free and never closed, so no file
// is written. Formatos is built from Workbook.get(), so Workbook must stay declared first: members
// are built in declaration order, and Formatos is destroyed before the workbook is freed.
struct TLivro {
    std::unique_ptr<lxw_workbook, void (*)(lxw_workbook*)> Workbook{workbook_new("formatos.xlsx"), lxw_workbook_free};
    TFormatosXlsx Formatos{Workbook.get()};
};

// Builds a rule whose only set field is its range, parsed by lerFaixa; callers then set just the
// style fields under test.
TRegraFormato regra(const char* aFaixa)
{
    TRegraFormato r;
    r.Faixa = lerFaixa(aFaixa);
    return r;
}

// Rules are added header, values, integers, so on overlapping cells the later rule wins field by
// field. Trace for B5: the header rule covers only row 1, valores sets "#,##0.00", and inteiros
// replaces it with "0" and adds centring. B1 keeps the header's bold and also gets valores'
// format.
TEST(Formatos, RegrasPosterioresValemSobreAsAnterioresNasSuasLinhas)
{
    TLivro livro;
    TRegrasFormato regras;
    auto cabecalho = regra("A1:C1");
    cabecalho.Negrito = true;
    auto valores = regra("B1:B10");
    valores.FormatoNumero = "#,##0.00";
    auto inteiros = regra("B5:B6");
    inteiros.FormatoNumero = "0";
    inteiros.Alinhamento = xlCenter;
    for (const auto& r : {cabecalho, valores, inteiros})
        regras.adicionar(r);

    struct TCaso {
        int64_t Linha;
        int Coluna;
        bool Negrito;
        const char* Formato; // nullptr: no number format
        bool Centro;
        // For example B2 answers the same for rows 2 to 4, because B1 adds bold and B5 starts the
        // integer rule.
        int64_t De, Ate; // the rows of the column where the same answer holds
    };
    const TCaso casos[]{
        {1, 1, true, nullptr, false, 1, 1},
        {1, 2, true, "#,##0.00", false, 1, 1},
        {2, 2, false, "#,##0.00", false, 2, 4},
        {5, 2, false, "0", true, 5, 6},
        {7, 2, false, "#,##0.00", false, 7, 10},
        {11, 2, false, nullptr, false, 11, MaximoLinhas},
        {3, 4, false, nullptr, false, 1, MaximoLinhas}, // a column without rules
    };
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(referenciaCelula(caso.Linha, caso.Coluna));
        const TFormatoResolvido& resolvido = regras.resolver(caso.Linha, caso.Coluna, livro.Formatos);
        EXPECT_EQ(resolvido.De, caso.De);
        EXPECT_EQ(resolvido.Ate, caso.Ate);
        EXPECT_EQ(resolvido.Estilo.Negrito.value_or(false), caso.Negrito);
        EXPECT_EQ(resolvido.Estilo.FormatoNumero.value_or(""), caso.Formato ? caso.Formato : "");
        // A cell with neither bold nor a number format must resolve to no lxw_format at all, so
        // the default style is used. Centro is only true together with "0", so it needs no term
        // here.
        const bool padrao = !caso.Negrito && !caso.Formato;
        ASSERT_EQ(resolvido.Formato == nullptr, padrao);
        if (padrao)
            continue;
        EXPECT_EQ(resolvido.Formato->bold != 0, caso.Negrito);
        EXPECT_STREQ(resolvido.Formato->num_format, caso.Formato ? caso.Formato : "");
        EXPECT_EQ(resolvido.Formato->text_h_align == LXW_ALIGN_CENTER, caso.Centro);
        // The cached xf index must be the one libxlsxwriter assigns to that same format.
        EXPECT_EQ(resolvido.IndiceXf, lxw_format_get_xf_index(resolvido.Formato));
    }
}

// Column 1 has already answered "no format" for row 2; adding a rule afterwards must still change
// the answer for row 3 of that column.
TEST(Formatos, RegraNovaValeParaOQueAColunaJaResolveu)
{
    TLivro livro;
    TRegrasFormato regras;
    EXPECT_EQ(regras.resolver(2, 1, livro.Formatos).Formato, nullptr);
    auto valores = regra("A2:A100");
    valores.FormatoNumero = "0.00";
    regras.adicionar(valores);
    const TFormatoResolvido& depois = regras.resolver(3, 1, livro.Formatos);
    ASSERT_NE(depois.Formato, nullptr);
    EXPECT_STREQ(depois.Formato->num_format, "0.00");
}

// Two sheets whose rules set the same bold and size 14, on different cells and in a different
// order of assignment, must get the very same lxw_format pointer. Changing only bold must produce
// a different one.
TEST(Formatos, CadaEstiloCriadoUmaVezNoLivro)
{
    TLivro livro;
    TRegrasFormato folha1, folha2;
    auto a = regra("A1:A1");
    a.Negrito = true;
    a.TamanhoFonte = 14;
    auto b = regra("C3:C3");
    b.TamanhoFonte = 14;
    b.Negrito = true;
    folha1.adicionar(a);
    folha2.adicionar(b);
    lxw_format* primeiro = folha1.resolver(1, 1, livro.Formatos).Formato;
    EXPECT_EQ(folha2.resolver(3, 3, livro.Formatos).Formato, primeiro);
    b.Negrito = false;
    TRegrasFormato folha3;
    folha3.adicionar(b);
    EXPECT_NE(folha3.resolver(3, 3, livro.Formatos).Formato, primeiro);
}

// formatoData derives a date format from the resolved style. Bold is kept, and a non-date number
// format is replaced by dd/mm/yyyy. A range format that is already a date is kept unless the time
// must show.
TEST(Formatos, DataApareceComoDataMantendoOResto)
{
    struct TCaso {
        const char* FormatoFaixa; // nullptr: none
        bool ComHora;
        const char* Esperado;
    };
    const TCaso casos[]{
        {nullptr, false, "dd/mm/yyyy"},
        {"#,##0.00", false, "dd/mm/yyyy"}, // a number format would show a serial number
        {"yyyy-mm-dd", false, "yyyy-mm-dd"},
        {"yyyy-mm-dd", true, "dd/mm/yyyy hh:mm:ss"}, // the time of day shows
    };
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(std::string(caso.FormatoFaixa ? caso.FormatoFaixa : "-") + (caso.ComHora ? " com hora" : ""));
        // A fresh workbook per case, so formats created by earlier cases cannot be reused.
        TLivro livro;
        TRegrasFormato regras;
        auto r = regra("A1:A5");
        r.Negrito = true;
        if (caso.FormatoFaixa)
            r.FormatoNumero = caso.FormatoFaixa;
        regras.adicionar(r);
        TFormatoResolvido& resolvido = regras.resolver(1, 1, livro.Formatos);
        lxw_format* data = resolvido.formatoData(caso.ComHora, livro.Formatos);
        ASSERT_NE(data, nullptr);
        EXPECT_STREQ(data->num_format, caso.Esperado);
        EXPECT_TRUE(data->bold);
        EXPECT_EQ(resolvido.indiceXfData(caso.ComHora, livro.Formatos), lxw_format_get_xf_index(data));
    }
}

TEST(Formatos, FonteMaiorENegritoAlargamAColuna)
{
    TLivro livro;
    TRegrasFormato regras;
    auto r = regra("A1:A1");
    r.TamanhoFonte = 22;
    r.Negrito = true;
    regras.adicionar(r);
    // Size 22 is twice the factor 1, and bold multiplies it by 1.1. Row 2 lies outside the rule,
    // so its factor is 1.
    EXPECT_DOUBLE_EQ(regras.resolver(1, 1, livro.Formatos).FatorLargura, 2 * 1.1);
    EXPECT_DOUBLE_EQ(regras.resolver(2, 1, livro.Formatos).FatorLargura, 1);
}

// Limits are checked when a rule is added, not when it is resolved. Both sizes and alignment 99
// throw EInterno, and the same TRegrasFormato stays usable after each throw.
TEST(Formatos, RecusaAlinhamentoDesconhecidoEFonteForaDosLimites)
{
    TRegrasFormato regras;
    for (double tamanho : {0.5, 410.0}) {
        auto r = regra("A1:A1");
        r.TamanhoFonte = tamanho;
        EXPECT_THROW(regras.adicionar(r), EInterno) << tamanho;
    }
    auto r = regra("A1:A1");
    r.Alinhamento = 99;
    EXPECT_THROW(regras.adicionar(r), EInterno);
}

} // namespace
} // namespace corvane::planilha
