// Reading SPED text into per-record-type rows: parents, identification, runs, padding, rich text.
#include "TestEfdTxtApoio.h"

#include "app/Comum.Erros.h"

#include <gtest/gtest.h>

namespace corvane::teste {
namespace {

using TLinhas = std::vector<std::vector<std::string>>;

// "a|b|c" → one expected row.
std::vector<std::string> R(const std::string& aCampos)
{
    // Splits on every '|' and keeps empty fields, so "a||" gives {"a", "", ""} and a text without
    // '|' gives one field.
    std::vector<std::string> campos;
    std::size_t inicio = 0;
    for (;;) {
        const auto fim = aCampos.find('|', inicio);
        // On the last field fim is npos, and npos - inicio exceeds the remaining length, so substr
        // takes the rest of the text.
        campos.push_back(aCampos.substr(inicio, fim - inicio));
        if (fim == std::string::npos)
            return campos;
        inicio = fim + 1;
    }
}

// These are the identification columns that lead every exported row: the file's CNPJ and start
// date, followed by the 0000 fields. In the expected rows, "d:" marks a date cell and "n:" marks a
// number cell.
const std::string cabecalhoId = "ID_CNPJ|ID_DT_INI|REG|DT_INI|NOME|CNPJ";
const std::string idA = "11111111000191|d:2024-01-01|0000|d:2024-01-01|EMPRESA A|11111111000191";
// The final column of every row holds the record's line number in the text file.
const std::string linhaArquivo = "|LINHA_ARQUIVO";

const char* const arquivoEfd = "|0000|01012024|EMPRESA A|11111111000191|\r\n"
                               "|0001|0|\r\n"
                               "|0990|3|\r\n"
                               "|C001|0|\r\n"
                               "|C100|1|05012024|1000,50|\r\n"
                               "|C170|1|600,25|\r\n"
                               "|C175|600,25|\r\n"
                               "|C170|2|400,25|\r\n"
                               "|C190|5102|1000,50|\r\n"
                               "|C100|2|06012024|50,00|\r\n"
                               "|C990|9|\r\n"
                               "|C990|9|\r\n"
                               "|9001|0|\r\n"
                               "|9900|0000|1|\r\n"
                               "|9990|3|\r\n"
                               "|9999|15|\r\n";

TEST(EfdTxtLeitura, RowsCarryTheirAncestorsAndParentsWithChildrenLeaveTheirList)
{
    TPastaTemporaria pasta;
    TImportacaoTeste importacao(TTipoImportacaoEfdTXT::EfdICMS);
    ASSERT_TRUE(importacao.importar({pasta.escrever("efd.txt", arquivoEfd).string()}));

    // C001 and 9001 lost their only line to their children; 9900 is not exported for this kind;
    // closing-key records are not collected at all.
    EXPECT_EQ(importacao.Excel->nomes(), (std::vector<std::string>{"0000", "0001", "C100", "C170", "C175", "C190"}));

    // A parent of level 0 keeps its line. Every row ends with its record's line in the text.
    EXPECT_EQ(importacao.linhas("0000"), (TLinhas{R(cabecalhoId + linhaArquivo), R(idA + "|n:1")}));
    EXPECT_EQ(importacao.linhas("0001"),
              (TLinhas{R(cabecalhoId + "|REG|IND_MOV" + linhaArquivo), R(idA + "|0001|0|n:2")}));

    // The C100 columns are preceded by its parent C001's REG and IND_MOV, and every descendant of
    // C100 repeats all of them.
    const std::string cabecalhoC100 = cabecalhoId + "|REG|IND_MOV|REG|NUM_DOC|DT_DOC|VL_DOC";
    const std::string c100 = idA + "|C001|0|C100|1|d:2024-01-05|n:1000.5";
    // The first C100 had children and left; the later one without children stays.
    EXPECT_EQ(importacao.linhas("C100"),
              (TLinhas{R(cabecalhoC100 + linhaArquivo), R(idA + "|C001|0|C100|2|d:2024-01-06|n:50|n:10")}));
    // A level-3 parent with children leaves its list; the next one, without children, stays.
    EXPECT_EQ(importacao.linhas("C170"),
              (TLinhas{R(cabecalhoC100 + "|REG|NUM_ITEM|VL_ITEM" + linhaArquivo), R(c100 + "|C170|2|n:400.25|n:8")}));
    EXPECT_EQ(importacao.linhas("C175"), (TLinhas{R(cabecalhoC100 + "|REG|NUM_ITEM|VL_ITEM|REG|VL_OPR" + linhaArquivo),
                                                  R(c100 + "|C170|1|n:600.25|C175|n:600.25|n:7")}));
    EXPECT_EQ(importacao.linhas("C190"),
              (TLinhas{R(cabecalhoC100 + "|REG|CFOP|VL_OPR" + linhaArquivo), R(c100 + "|C190|5102|n:1000.5|n:9")}));
}

TEST(EfdTxtLeitura, ConsecutiveParentsGiveTheirChildrenTheRegisteredLine)
{
    struct TCaso {
        bool ComAtualizacao;
        std::vector<std::string> NumerosC100;
        std::string NumeroNoFilho;
    };
    // A parent updated line by line keeps its own row: the way back merges it with its children's.
    for (const TCaso& caso : {TCaso{false, {"1", "2"}, "1"}, TCaso{true, {"1", "2"}, "2"}}) {
        SCOPED_TRACE(caso.ComAtualizacao);
        auto layouts = layoutsTeste();
        // BLOCO_COM_ATUALIZACAO is a per-record flag in the layout. Here it is set on C100 only.
        blocoLayout(layouts, "EFD_ICMS", "C100")["BLOCO_COM_ATUALIZACAO"] = caso.ComAtualizacao;
        TPastaTemporaria pasta;
        TImportacaoTeste importacao(TTipoImportacaoEfdTXT::EfdICMS, layouts);
        ASSERT_TRUE(importacao.importar({pasta
                                             .escrever("efd.txt", "|0000|01012024|EMPRESA A|11111111000191|\n"
                                                                  "|C001|0|\n"
                                                                  "|C100|1|05012024|10,00|\n"
                                                                  "|C100|2|06012024|20,00|\n"
                                                                  "|C170|1|5,00|\n"
                                                                  "|9999|6|\n")
                                             .string()}));
        const auto c100 = importacao.linhas("C100");
        ASSERT_EQ(c100.size(), caso.NumerosC100.size() + 1);
        for (std::size_t i = 0; i < caso.NumerosC100.size(); ++i)
            EXPECT_EQ(c100[i + 1][9], caso.NumerosC100[i]);
        const auto c170 = importacao.linhas("C170");
        ASSERT_EQ(c170.size(), 2u);
        // The C170 row's column 9 is the NUM_DOC of the C100 line it was attached to.
        EXPECT_EQ(c170[1][9], caso.NumeroNoFilho);
    }
}

TEST(EfdTxtLeitura, TheClosingRecordEndsTheFileAndAFileWithoutItIsReadToItsEnd)
{
    struct TCaso {
        std::string Texto;
        std::vector<std::string> NumerosC100;
    };
    const std::string inicio = "|0000|01012024|EMPRESA A|11111111000191|\n|C001|0|\n|C100|1|05012024|10,00|\n";
    // First case: after 9999, even a line without '|' and an empty line are ignored, although the
    // same lines before 9999 end the import. Second case: with no 9999 and no final line end, the
    // last line is still read.
    for (const TCaso& caso : {TCaso{inicio + "|9999|4|\n|C100|2|05012024|10,00|\nqualquer coisa\n\n", {"1"}},
                              TCaso{inicio + "|C100|2|05012024|10,00|", {"1", "2"}}}) {
        TPastaTemporaria pasta;
        TImportacaoTeste importacao(TTipoImportacaoEfdTXT::EfdICMS);
        ASSERT_TRUE(importacao.importar({pasta.escrever("efd.txt", caso.Texto).string()}));
        const auto c100 = importacao.linhas("C100");
        ASSERT_EQ(c100.size(), caso.NumerosC100.size() + 1);
        for (std::size_t i = 0; i < caso.NumerosC100.size(); ++i)
            EXPECT_EQ(c100[i + 1][9], caso.NumerosC100[i]);
    }
}

TEST(EfdTxtLeitura, ShortLinesArePaddedAndEmptySurplusFieldsDropped)
{
    struct TCaso {
        std::string Linha;
        std::string Esperado;
    };
    const std::string prefixo = idA + "|C001|0|";
    for (const TCaso& caso : {
             TCaso{"|C100|7|", "C100|7|||n:3"},
             TCaso{"|C100|7", "C100|7|||n:3"},
             TCaso{"|C100|7|01022024|", "C100|7|d:2024-02-01||n:3"},
             TCaso{"|C100|7|01022024|1,5|||", "C100|7|d:2024-02-01|n:1.5|n:3"},
             TCaso{"|C100|7|01022024|1,5| |", "C100|7|d:2024-02-01|n:1.5|n:3"},
         }) {
        SCOPED_TRACE(caso.Linha);
        TPastaTemporaria pasta;
        TImportacaoTeste importacao(TTipoImportacaoEfdTXT::EfdICMS);
        ASSERT_TRUE(importacao.importar(
            {pasta.escrever("efd.txt", "|0000|01012024|EMPRESA A|11111111000191|\n|C001|0|\n" + caso.Linha + "\n")
                 .string()}));
        EXPECT_EQ(importacao.linhas("C100").at(1), R(prefixo + caso.Esperado));
    }
}

TEST(EfdTxtLeitura, ASurplusFieldWithDataEndsTheImportNamingFileLineRecordAndCounts)
{
    TPastaTemporaria pasta;
    TImportacaoTeste importacao(TTipoImportacaoEfdTXT::EfdICMS);
    const auto arquivo = pasta.escrever("outro_layout.txt", "|0000|01012024|EMPRESA A|11111111000191|\n"
                                                            "|C001|0|\n"
                                                            "|C100|1|05012024|10,00|X|\n");
    try {
        importacao.importar({arquivo.string()});
        FAIL() << "a linha com campo a mais foi aceita";
    } catch (const ECorvane& erro) {
        const std::string mensagem = erro.what();
        EXPECT_EQ(erro.categoria(), TCategoriaErro::DadosEntrada);
        EXPECT_EQ(erro.local().Arquivo, arquivo.string());
        EXPECT_EQ(erro.local().Linha, 3);
        EXPECT_EQ(erro.local().Registro, "C100");
        EXPECT_NE(mensagem.find("5 campos"), std::string::npos) << mensagem;
        EXPECT_NE(mensagem.find("prevê 4"), std::string::npos) << mensagem;
    }
    // No workbook is created, because reading fails before anything is written.
    EXPECT_EQ(importacao.Excel->Criacoes, 0);
}

TEST(EfdTxtLeitura, EachFileCarriesItsOwnIdentificationAndAnEmptyValueStaysAnEmptyCell)
{
    TPastaTemporaria pasta;
    TImportacaoTeste importacao(TTipoImportacaoEfdTXT::EfdICMS);
    // The files are read in the order given (a file dialog gives them in the order of their names).
    const auto b = pasta.escrever("b.txt", "|0000|01022024|EMPRESA B||\n|C001|0|\n|C100|2|05022024|20,00|\n|9999|4|\n");
    const auto a = pasta.escrever("a.txt", "|0000|01012024|EMPRESA A|11111111000191|\n|C001|0|\n"
                                           "|C100|1|05012024|10,00|\n|9999|4|\n");
    // a is passed first, so its rows come first. Line numbers restart with each file, which is why
    // both files show n:1 and n:3.
    ASSERT_TRUE(importacao.importar({a.string(), b.string()}));
    // Each file's 0000 line supplies the identification for that file's rows only.
    EXPECT_EQ(importacao.linhas("0000"), (TLinhas{R(cabecalhoId + linhaArquivo), R(idA + "|n:1"),
                                                  R("|d:2024-02-01|0000|d:2024-02-01|EMPRESA B||n:1")}));
    EXPECT_EQ(importacao.linhas("C100"),
              (TLinhas{R(cabecalhoId + "|REG|IND_MOV|REG|NUM_DOC|DT_DOC|VL_DOC" + linhaArquivo),
                       R(idA + "|C001|0|C100|1|d:2024-01-05|n:10|n:3"),
                       R("|d:2024-02-01|0000|d:2024-02-01|EMPRESA B||C001|0|C100|2|d:2024-02-05|n:20|n:3")}));
}

// In ECD, a text beginning with "{" runs over several physical lines until a line that carries the
// end marker field.
TEST(EfdTxtLeitura, EcdRichTextGivesOneRowPerPhysicalLine)
{
    TPastaTemporaria pasta;
    TImportacaoTeste importacao(TTipoImportacaoEfdTXT::ECD);
    ASSERT_TRUE(importacao.importar({pasta
                                         .escrever("ecd.txt", "|0000|LECD|01012023|31122023|EMPRESA|11222333000181|\r\n"
                                                              "|J800|010|NOTAS|H1|{\\rtf1 primeira\r\n"
                                                              "segunda linha\r\n"
                                                              "fim}|J800FIM|\r\n"
                                                              "|J800|020|DMPL|H2|{\\rtf1 outra\r\n"
                                                              "}|J800FIM|\r\n"
                                                              "|J801|001|TERMO|0|H3|{\\rtf1 curto}|J801FIM|\r\n"
                                                              "|9999|8|\r\n")
                                         .string()}));
    // The ECD identification has no ID_DT_INI column, and its ID_CNPJ comes from the 0000 CNPJ
    // field.
    const std::string id = "11222333000181|0000|LECD|d:2023-01-01|d:2023-12-31|EMPRESA|11222333000181|";
    // Each physical line becomes a row. The fields before the text repeat on every row, each row
    // takes its own line number, and only the last row carries J800FIM in IND_FIM_RTF.
    EXPECT_EQ(importacao.linhas("J800"),
              (TLinhas{R("ID_CNPJ|REG|LECD|DT_INI|DT_FIN|NOME|CNPJ|REG|TIPO_DOC|DESC_RTF|HASH_RTF|ARQ_RTF|IND_FIM_RTF" +
                         linhaArquivo),
                       R(id + "J800|010|NOTAS|H1|{\\rtf1 primeira||n:2"),
                       R(id + "J800|010|NOTAS|H1|segunda linha||n:3"), R(id + "J800|010|NOTAS|H1|fim}|J800FIM|n:4"),
                       R(id + "J800|020|DMPL|H2|{\\rtf1 outra||n:5"), R(id + "J800|020|DMPL|H2|}|J800FIM|n:6")}));
    // The marker on the record's first line: one row.
    EXPECT_EQ(importacao.linhas("J801").size(), 2u);
    EXPECT_EQ(importacao.linhas("J801").at(1).back(), "n:7");
    // end()[-2] is the cell just before the line number, that is, IND_FIM_RTF.
    EXPECT_EQ(importacao.linhas("J801").at(1).end()[-2], "J801FIM");
}

TEST(EfdTxtLeitura, RichTextOfAnyKindIsJoinedFromItsTextColumn)
{
    auto layouts = layoutsTeste();
    auto& c100 = blocoLayout(layouts, "EFD_ICMS", "C100");
    // An end marker set for C100 makes any C100 line without it continue on the next line.
    c100["IND_FIM_RTF"] = "C100FIM";
    // A plain text (no "{") in the third field: the fields before it lead every row.
    c100["COLUNAS"][2]["Tipo"] = "RTF";
    c100["COLUNAS"][3]["Tipo"] = "STRING";
    TPastaTemporaria pasta;
    TImportacaoTeste importacao(TTipoImportacaoEfdTXT::EfdICMS, layouts);
    ASSERT_TRUE(importacao.importar({pasta
                                         .escrever("efd.txt", "|0000|01012024|EMPRESA A|11111111000191|\n|C001|0|\n"
                                                              "|C100|1|primeira\nsegunda|C100FIM|\n|9999|4|\n")
                                         .string()}));
    const std::string prefixo = idA + "|C001|0|";
    EXPECT_EQ(importacao.linhas("C100"),
              (TLinhas{R(cabecalhoId + "|REG|IND_MOV|REG|NUM_DOC|DT_DOC|VL_DOC" + linhaArquivo),
                       R(prefixo + "C100|1|primeira||n:3"), R(prefixo + "C100|1|segunda|C100FIM|n:4")}));
}

TEST(EfdTxtLeitura, TotalsRecordsAreExportedOnlyForEcf)
{
    const std::string texto =
        "|0000|LECF|0008|32352670087420|\n|9001|0|\n|9900|0000|1|0008||\n|9900|9999|1|||\n|9999|5|\n";
    struct TCaso {
        TTipoImportacaoEfdTXT Tipo;
        bool Exportado;
    };
    auto layouts = layoutsTeste();
    // The same record types under the EFD kind.
    for (auto& layout : layouts["EfdConfiguracoes"])
        if (layout["NOME"] == "ECF")
            for (auto& outro : layouts["EfdConfiguracoes"])
                if (outro["NOME"] == "EFD_ICMS")
                    outro = nlohmann::json(layout), outro["NOME"] = "EFD_ICMS";
    for (const TCaso& caso : {TCaso{TTipoImportacaoEfdTXT::ECF, true}, TCaso{TTipoImportacaoEfdTXT::EfdICMS, false}}) {
        TPastaTemporaria pasta;
        TImportacaoTeste importacao(caso.Tipo, layouts);
        ASSERT_TRUE(importacao.importar({pasta.escrever("ecf.txt", texto).string()}));
        const auto nomes = importacao.Excel->nomes();
        EXPECT_EQ(std::find(nomes.begin(), nomes.end(), "9900") != nomes.end(), caso.Exportado);
        if (caso.Exportado) {
            // Row 2 is the second 9900. It carries its parent 9001, and its empty surplus fields
            // stay as empty cells.
            EXPECT_EQ(importacao.linhas("9900").at(2),
                      R("32352670087420|0000|LECF|0008|32352670087420|9001|0|9900|9999|1|||n:4"));
        }
    }
}

TEST(EfdTxtLeitura, RecordTypesWithoutLayoutAreKeptRawAfterTheOthers)
{
    TPastaTemporaria pasta;
    TImportacaoTeste importacao(TTipoImportacaoEfdTXT::EfdICMS);
    ASSERT_TRUE(importacao.importar({pasta
                                         .escrever("efd.txt", "|0000|01012024|EMPRESA A|11111111000191|\n"
                                                              "|Z999|01022024|1,50|\n"
                                                              "|Y111|a|\n"
                                                              "|Z999|x|y|z|\n"
                                                              "|C001|0|\n"
                                                              "|9999|6|\n")
                                         .string()}));
    // Record types without a layout come after the others, in order of first appearance, so Z999
    // comes before Y111.
    EXPECT_EQ(importacao.Excel->nomes(), (std::vector<std::string>{"0000", "C001", "Z999", "Y111"}));
    // No header, no conversion, no format; no field of a longer later line is lost.
    EXPECT_EQ(importacao.linhas("Z999"), (TLinhas{R("Z999|01022024|1,50|"), R("Z999|x|y|z")}));
    EXPECT_EQ(importacao.linhas("Y111"), (TLinhas{R("Y111|a")}));
    // A raw sheet gets only the autofit format.
    for (const auto& formato : importacao.Excel->planilha("Z999").Formatos)
        EXPECT_EQ(formato, "autoajuste");
}

TEST(EfdTxtLeitura, MalformedInputEndsTheImportNamingFileAndLine)
{
    struct TCaso {
        std::string Texto;
        int64_t Linha;
        std::string Trecho;
    };
    auto layouts = layoutsTeste();
    for (const TCaso& caso : {
             TCaso{"|0000|01012024|EMPRESA A|11111111000191|\n|C001|0|\n\n|9999|3|\n", 3, "tipo de registro"},
             TCaso{"|0000|01012024|EMPRESA A|11111111000191|\nC001 0\n", 2, "tipo de registro"},
             TCaso{"|0000|01012024|\n", 1, "ID_CNPJ"},
         }) {
        SCOPED_TRACE(caso.Texto);
        TPastaTemporaria pasta;
        TImportacaoTeste importacao(TTipoImportacaoEfdTXT::EfdICMS, layouts);
        const auto arquivo = pasta.escrever("ruim.txt", caso.Texto);
        try {
            importacao.importar({arquivo.string()});
            FAIL() << "aceito";
        } catch (const ECorvane& erro) {
            const std::string mensagem = erro.what();
            EXPECT_EQ(erro.categoria(), TCategoriaErro::DadosEntrada);
            EXPECT_EQ(erro.local().Arquivo, arquivo.string());
            EXPECT_EQ(erro.local().Linha, caso.Linha);
            EXPECT_NE(mensagem.find(caso.Trecho), std::string::npos) << mensagem;
        }
    }

    TPastaTemporaria pasta;
    TImportacaoTeste importacao(TTipoImportacaoEfdTXT::ECD);
    const auto arquivo = pasta.escrever("ecd.txt", "|0000|LECD|01012023|31122023|EMPRESA|11222333000181|\n"
                                                   "|J800|010|NOTAS|H1|{\\rtf1 sem fim\n"
                                                   "mais texto\n");
    try {
        importacao.importar({arquivo.string()});
        FAIL() << "aceito";
    } catch (const ECorvane& erro) {
        const std::string mensagem = erro.what();
        EXPECT_EQ(erro.local().Arquivo, arquivo.string());
        // The error points to the line where the unfinished text began, not to the last line read.
        EXPECT_EQ(erro.local().Linha, 2);
        EXPECT_NE(mensagem.find("J800FIM"), std::string::npos) << mensagem;
    }
}

TEST(EfdTxtLeitura, ALayoutWhoseParentsFormACycleStillEnds)
{
    auto layouts = layoutsTeste();
    // C100 descends from C001, so making C001 a child of C100 closes a cycle in the parent chain.
    // The import must still end and succeed.
    blocoLayout(layouts, "EFD_ICMS", "C001")["BLOCO_PAI"] = "C100";
    TPastaTemporaria pasta;
    TImportacaoTeste importacao(TTipoImportacaoEfdTXT::EfdICMS, layouts);
    EXPECT_TRUE(importacao.importar({pasta
                                         .escrever("efd.txt", "|0000|01012024|EMPRESA A|11111111000191|\n|C001|0|\n"
                                                              "|C100|1|05012024|10,00|\n|9999|4|\n")
                                         .string()}));
}

TEST(EfdTxtLeitura, AnAbsentParentLeavesItsColumnsEmptyAndTheRowKeepsItsShape)
{
    TPastaTemporaria pasta;
    TImportacaoTeste importacao(TTipoImportacaoEfdTXT::EfdICMS);
    // The first file's C170 comes before any C100; the second file has its C100.
    ASSERT_TRUE(importacao.importar(
        {pasta.escrever("a.txt", "|0000|01012024|EMPRESA A|11111111000191|\n|C001|0|\n|C170|1|5,00|\n|9999|4|\n")
             .string(),
         pasta
             .escrever("b.txt", "|0000|01022024|EMPRESA B|22222222000191|\n|C001|0|\n|C100|7|05022024|10,00|\n"
                                "|C170|1|6,00|\n|9999|5|\n")
             .string()}));
    const std::string idB = "22222222000191|d:2024-02-01|0000|d:2024-02-01|EMPRESA B|22222222000191";
    // File a's C170 has no C100 before it, so the four C100 columns stay empty but keep their
    // places. File b's C100 does not leak into file a's row.
    EXPECT_EQ(
        importacao.linhas("C170"),
        (TLinhas{R(cabecalhoId + "|REG|IND_MOV|REG|NUM_DOC|DT_DOC|VL_DOC|REG|NUM_ITEM|VL_ITEM" + linhaArquivo),
                 R(idA + "|C001|0|||||C170|1|n:5|n:3"), R(idB + "|C001|0|C100|7|d:2024-02-05|n:10|C170|1|n:6|n:4")}));
}

} // namespace
} // namespace corvane::teste
