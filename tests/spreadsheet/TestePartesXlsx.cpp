// Each .xlsx part reader alone, on a package holding only its part: what it takes from the part
// and what it leaves out.
#include "ApoioPlanilhas.h"
#include "PastaTemporaria.h"
#include "spreadsheet/Planilha.EstilosXlsx.h"
#include "spreadsheet/Planilha.LivroXlsx.h"
#include "spreadsheet/Planilha.RelacoesXlsx.h"
#include "spreadsheet/Planilha.TextosXlsx.h"

#include "app/Comum.Erros.h"

#include <gtest/gtest.h>

namespace corvane::planilha {
namespace {

// Each test gets its own temporary folder; pacote writes a package holding just one part under the
// fixed name pacote.xlsx, the name the refusal test looks for in the message, and opens it as a
// TPacoteZip shared with the reader under test.
class PartesXlsx : public ::testing::Test {
protected:
    teste::TPastaTemporaria FPasta;

    std::shared_ptr<TPacoteZip> pacote(const std::string& aParte, const std::string& aXml)
    {
        const auto arquivo = FPasta / "pacote.xlsx";
        teste::criarPacote(arquivo, {{aParte, aXml}});
        return std::make_shared<TPacoteZip>(arquivo.string());
    }
};

TEST_F(PartesXlsx, RelacoesComAlvosResolvidosSemAsExternas)
{
    const std::string tipo = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    const auto partes = pacote(
        "xl/_rels/workbook.xml.rels",
        R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
        R"(<Relationship Id="r1" Type=")" +
            tipo +
            R"(worksheet" Target="worksheets/sheet1.xml"/>)"
            R"(<Relationship Id="r2" Type=")" +
            tipo +
            R"(styles" Target="./../xl/./estilos.xml"/>)"
            R"(<Relationship Id="r3" Type=")" +
            tipo +
            R"(sharedStrings" Target="/outra/textos.xml"/>)"
            R"(<Relationship Id="r4" Type=")" +
            tipo +
            R"(hyperlink" Target="https://x" TargetMode="External"/>)"
            R"(<Relationship Id="r5" Type=")" +
            tipo + R"(worksheet"/></Relationships>)");
    // Of five relationships, r4 is external and r5 has no target, so three come back. Targets
    // resolve against the folder of xl/workbook.xml: worksheets/sheet1.xml becomes
    // xl/worksheets/sheet1.xml, ./../xl/./estilos.xml collapses to xl/estilos.xml, and a target
    // starting with a slash is taken from the package root without it.
    const auto relacoes = lerRelacoes(partes, "xl/workbook.xml");
    ASSERT_EQ(relacoes.size(), 3u);
    EXPECT_EQ(relacoes[0].Id, "r1");
    EXPECT_EQ(relacoes[0].Tipo, tipo + "worksheet");
    EXPECT_EQ(relacoes[0].Alvo, "xl/worksheets/sheet1.xml");
    EXPECT_EQ(relacoes[1].Alvo, "xl/estilos.xml");
    EXPECT_EQ(relacoes[2].Alvo, "outra/textos.xml");

    // The relations part sits in a _rels folder beside the part, with .rels appended; the empty
    // name stands for the package itself. A part with no relations part gives an empty list, not
    // an error.
    EXPECT_EQ(relacoesDaParte("xl/workbook.xml"), "xl/_rels/workbook.xml.rels");
    EXPECT_EQ(relacoesDaParte(""), "_rels/.rels");
    EXPECT_TRUE(lerRelacoes(partes, "xl/worksheets/sheet1.xml").empty()) << "sem parte de relações, nenhuma";
}

TEST_F(PartesXlsx, LivroDizAsFolhasEmOrdemEOSistemaDeDatas)
{
    // Whatever follows the sheet list is never read, however broken.
    TAnalisadorLivro livro(
        pacote("xl/workbook.xml",
               R"(<workbook xmlns:r="urn:r"><workbookPr date1904="1"/><sheets>)"
               R"(<sheet name="0000" sheetId="1" r:id="rA"/><sheet name="C100" sheetId="2" r:id="rB"/>)"
               R"(<sheet sheetId="3"/></sheets><definedNames><broken)"),
        "xl/workbook.xml");
    livro.analisarTudo();
    EXPECT_TRUE(livro.Sistema1904);
    // A sheet element without name or r:id still takes its place, with empty strings, so positions
    // in Folhas keep the workbook's order.
    ASSERT_EQ(livro.Folhas.size(), 3u);
    EXPECT_EQ(livro.Folhas[0].Nome, "0000");
    EXPECT_EQ(livro.Folhas[0].IdRelacao, "rA");
    EXPECT_EQ(livro.Folhas[1].Nome, "C100");
    EXPECT_EQ(livro.Folhas[2].Nome, "");
    EXPECT_EQ(livro.Folhas[2].IdRelacao, "");

    // date1904 given as false reads as not 1904, while the 1 above reads as 1904.
    TAnalisadorLivro sem1904(
        pacote("xl/workbook.xml", R"(<workbook><workbookPr date1904="false"/><sheets/></workbook>)"),
        "xl/workbook.xml");
    sem1904.analisarTudo();
    EXPECT_FALSE(sem1904.Sistema1904);
}

TEST_F(PartesXlsx, EstilosDeDataPeloFormatoProprioOuInterno)
{
    TAnalisadorEstilos estilos(
        pacote(
            "xl/styles.xml",
            R"(<styleSheet><numFmts><numFmt numFmtId="164" formatCode="dd/mm/yyyy"/><numFmt numFmtId="165" formatCode="#,##0.00"/>)"
            R"(<numFmt numFmtId="14" formatCode="0.00"/></numFmts>)"
            R"(<cellStyleXfs><xf numFmtId="164"/></cellStyleXfs>)"
            R"(<cellXfs><xf numFmtId="0"/><xf numFmtId="164"/><xf numFmtId="165"/><xf numFmtId="22"/><xf numFmtId="14"/><xf/></cellXfs>)"
            R"(<cellStyles><broken)"),
        "xl/styles.xml");
    // The vector has one entry per cellXfs record, six here; the cellStyleXfs record adds none.
    // Traced: 0 no; 164 is dd/mm/yyyy, yes; 165 is a number format, no; 22 is a built-in date,
    // yes; 14 is redefined, no; an xf without numFmtId, no.
    estilos.analisarTudo();
    // A workbook's own code for a built-in number replaces the built-in meaning (14 read as "0.00").
    EXPECT_EQ(estilos.estilosData(), (std::vector<bool>{false, true, false, true, false, false}));
}

TEST_F(PartesXlsx, TextosJuntamTrechosSemFoneticaEDecodificamEscapes)
{
    TAnalisadorTextos textos(
        pacote("xl/sharedStrings.xml",
               R"(<sst><si><t>simples</t></si>)"
               R"(<si><r><t>rico </t></r><r><rPr/><t>em trechos</t></r><rPh><t>FONETICA</t></rPh></si>)"
               R"(<si><t>linha_x000D_</t></si><si/></sst>)"),
        "xl/sharedStrings.xml");
    // Runs of one entry are joined, the phonetic rPh text is left out, _x000D_ decodes to a
    // carriage return, and an empty si still yields an entry so later indices stay aligned with
    // the cells that point at them.
    textos.analisarTudo();
    ASSERT_EQ(textos.Textos.size(), 4u);
    EXPECT_EQ(textos.Textos[0], "simples");
    EXPECT_EQ(textos.Textos[1], "rico em trechos");
    EXPECT_EQ(textos.Textos[2], "linha\r");
    EXPECT_EQ(textos.Textos[3], "");
}

TEST_F(PartesXlsx, TextoCompartilhadoGrandeDemaisERecusadoComOArquivo)
{
    // One byte over MaximoBytesCelula, the smallest size that must be refused; the error is
    // classed as input data and names the package file.
    const std::string grande(MaximoBytesCelula + 1, 'x');
    TAnalisadorTextos textos(pacote("xl/sharedStrings.xml", "<sst><si><t>" + grande + "</t></si></sst>"),
                             "xl/sharedStrings.xml");
    try {
        textos.analisarTudo();
        FAIL() << "leu";
    } catch (const ECorvane& erro) {
        EXPECT_EQ(erro.categoria(), TCategoriaErro::DadosEntrada);
        EXPECT_NE(std::string(erro.what()).find("pacote.xlsx"), std::string::npos) << erro.what();
    }
}

} // namespace
} // namespace corvane::planilha
