// Reading workbooks that other programs wrote: openpyxl from scratch, a hand-made package with
// the format's less common forms, long sheets read in blocks, and broken files.
#include "ApoioPlanilhas.h"
#include "PastaTemporaria.h"
#include "app/Comum.Erros.h"
#include "spreadsheet/Comum.ExcelUtils.h"
#include "spreadsheet/Planilha.Leitor.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

using teste::TPastaTemporaria;

// T yields the text alternative and V an empty cell, for the expected matrices.
TValorCelula T(const char* aTexto)
{
    return std::string(aTexto);
}
const TValorCelula V = std::monostate{};

// The whole used range of a sheet.
TMatrizValores lerPlanilha(IExcelUtils& aExcel, int aPlanilha)
{
    // Reads every row of the sheet in one getValue call.
    return aExcel.getWorkSheetUsedRange(aPlanilha)->getValue(1, aExcel.getCountWorkSheetRows(aPlanilha));
}

TEST(LeituraPlanilha, PastaCriadaPeloOpenpyxl)
{
    TPastaTemporaria pasta;
    const auto arquivo = pasta / "openpyxl.xlsx";
    const auto arquivo1904 = pasta / "openpyxl-1904.xlsx";
    // Needs Python with openpyxl. A non-zero status fails the test and shows the script's output.
    // The second workbook uses the 1904 calendar.
    const auto resultado = teste::executarPython(R"(
import datetime, openpyxl
from openpyxl.utils.datetime import CALENDAR_MAC_1904
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Dados"
ws.append(["REG", "DT", "VL", "QTD", "DTHR", "OK", "FORM"])
ws.append(["C100", datetime.date(2024, 2, 1), 1234.56, 7, datetime.datetime(2024, 3, 5, 13, 45), True, "=1+1"])
ws.append(["C100", 45323, 0.1, -3, None, False])
ws["B2"].number_format = "dd/mm/yyyy"
ws["E2"].number_format = "yyyy-mm-dd hh:mm"
ws["B3"].number_format = "mm-dd-yy"
ws["C3"].number_format = "0.00%"
primeira = wb.create_sheet("Primeira", 0)
primeira["B2"] = "só B2"
wb.save(")" + arquivo.string() + R"(")
wb = openpyxl.Workbook()
wb.epoch = CALENDAR_MAC_1904
wb.active.title = "Mac"
wb.active["A1"] = datetime.date(2024, 2, 1)
wb.active["A1"].number_format = "dd/mm/yyyy"
wb.active["B1"] = 43861
wb.save(")" + arquivo1904.string() + R"(")
)");
    ASSERT_EQ(resultado.Status, 0) << resultado.Saida;

    auto excel = TExcelUtils::New();
    excel->Open(arquivo.string());
    ASSERT_EQ(excel->getCountSheets(), 2);
    // "Primeira" was inserted at index 0, so it is listed first. Its only cell, B2, makes the read
    // area A1:B2.
    EXPECT_EQ(excel->getWorkSheetName(1), "Primeira");
    EXPECT_EQ(excel->getWorkSheetName(2), "Dados");
    EXPECT_EQ(excel->getCountWorkSheetRows(1), 2);
    EXPECT_EQ(excel->getCountWorkSheetColumns(1), 2);
    teste::compararBloco(lerPlanilha(*excel, 1), {{V, V}, {V, T("só B2")}}, "Primeira");
    EXPECT_EQ(excel->getCountWorkSheetColumns(2), 7);
    teste::compararBloco(lerPlanilha(*excel, 2),
                         {
                             {T("REG"), T("DT"), T("VL"), T("QTD"), T("DTHR"), T("OK"), T("FORM")},
                             // A date-time keeps its date; a formula without a cached value is empty.
                             {T("C100"), TDataCelula{2024, 2, 1}, 1234.56, 7.0, TDataCelula{2024, 3, 5}, T("TRUE"), V},
                             // A serial number under a date style is a date; a percentage is not.
                             {T("C100"), TDataCelula{2024, 2, 1}, 0.1, -3.0, V, T("FALSE"), V},
                         },
                         "Dados");

    // Reopening on the same object replaces the workbook. The 1904 epoch still yields 2024-02-01,
    // and B1 has no date format so it stays a number.
    excel->Open(arquivo1904.string());
    teste::compararBloco(lerPlanilha(*excel, 1), {{TDataCelula{2024, 2, 1}, 43861.0}}, "1904");
}

// A package as other writers make them: prefixed names, parts under other names and folders,
// sheets listed in another order than their parts, shared strings with rich runs and phonetic
// hints, cells and rows without references, no declared area, every cell type.
std::map<std::string, std::string> pacoteFeitoAMao()
{
    // Every element uses the x: prefix, so the reader must resolve names by namespace rather than
    // by prefix.
    const std::string ns = R"( xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main")"
                           R"( xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")";
    const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    // The workbook target is absolute and the shared strings target climbs out of xl and back in.
    // "Texto & Cia" points at folha2 through rB, so sheet order comes from the workbook, not from
    // part names. The styles map xf 1 to 164, xf 2 to 165, xf 3 to built-in 14 and xf 4 to
    // built-in 20. In folha2 the first row and its cells have no references, so they fall at row 1
    // from column A. The C4 cell without a reference follows B4, and the styled empty H5 extends
    // the columns to 8.
    return {
        {"[Content_Types].xml",
         R"(<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>)"},
        {"_rels/.rels",
         R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
         R"(<Relationship Id="r1" Type=")" +
             rel + R"(officeDocument" Target="/xl/livro.xml"/></Relationships>)"},
        {"xl/livro.xml",
         R"(<?xml version="1.0"?><x:workbook)" + ns +
             R"(><x:workbookPr date1904="false"/><x:sheets>)"
             R"(<x:sheet name="Texto &amp; Cia" sheetId="1" r:id="rB"/><x:sheet name="Vazia" sheetId="2" r:id="rA"/>)"
             R"(</x:sheets></x:workbook>)"},
        {"xl/_rels/livro.xml.rels",
         R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
         R"(<Relationship Id="rA" Type=")" +
             rel +
             R"(worksheet" Target="planilhas/folha1.xml"/>)"
             R"(<Relationship Id="rB" Type=")" +
             rel +
             R"(worksheet" Target="planilhas/folha2.xml"/>)"
             R"(<Relationship Id="rS" Type=")" +
             rel +
             R"(sharedStrings" Target="../xl/textos.xml"/>)"
             R"(<Relationship Id="rE" Type=")" +
             rel + R"(styles" Target="estilos.xml"/></Relationships>)"},
        {"xl/textos.xml",
         R"(<?xml version="1.0"?><x:sst)" + ns +
             R"(><x:si><x:t>simples</x:t></x:si>)"
             R"(<x:si><x:r><x:t>ri</x:t></x:r><x:r><x:rPr><x:b/></x:rPr><x:t xml:space="preserve">co </x:t></x:r>)"
             R"(<x:rPh sb="0" eb="1"><x:t>FONETICA</x:t></x:rPh></x:si>)"
             R"(<x:si><x:t>linha_x000D_quebra _x005F_x0041_</x:t></x:si><x:si><x:t></x:t></x:si></x:sst>)"},
        {"xl/estilos.xml",
         R"(<?xml version="1.0"?><x:styleSheet)" + ns +
             R"(><x:numFmts count="2">)"
             R"(<x:numFmt numFmtId="164" formatCode="[$-416]d/m/yy;@"/><x:numFmt numFmtId="165" formatCode="&quot;dia&quot; 0"/>)"
             R"(</x:numFmts><x:cellStyleXfs count="1"><x:xf numFmtId="14"/></x:cellStyleXfs><x:cellXfs count="5">)"
             R"(<x:xf numFmtId="0"/><x:xf numFmtId="164"/><x:xf numFmtId="165"/><x:xf numFmtId="14"/><x:xf numFmtId="20"/>)"
             R"(</x:cellXfs></x:styleSheet>)"},
        {"xl/planilhas/folha1.xml",
         R"(<?xml version="1.0"?><x:worksheet)" + ns + R"(><x:dimension ref="A1"/><x:sheetData/></x:worksheet>)"},
        {"xl/planilhas/folha2.xml",
         R"(<?xml version="1.0"?><x:worksheet)" + ns +
             R"(><x:sheetData>)"
             R"(<x:row><x:c t="s"><x:v>0</x:v></x:c><x:c t="s"><x:v>1</x:v></x:c><x:c t="s"><x:v>2</x:v></x:c>)"
             R"(<x:c t="s"><x:v>3</x:v></x:c></x:row>)"
             R"(<x:row r="3"><x:c r="A3" s="1"><x:v>45323.75</x:v></x:c><x:c r="B3" s="2"><x:v>45323</x:v></x:c>)"
             R"(<x:c r="C3" s="3"><x:v>1</x:v></x:c><x:c r="D3" s="4"><x:v>0.5</x:v></x:c>)"
             R"(<x:c r="F3" t="e"><x:v>#N/A</x:v></x:c></x:row>)"
             R"(<x:row r="4"><x:c r="A4" t="str"><x:f>A1&amp;"x"</x:f><x:v>simplesx</x:v></x:c>)"
             R"(<x:c r="B4" t="d"><x:v>2024-02-01T00:00:00</x:v></x:c><x:c t="b"><x:v>0</x:v></x:c>)"
             R"(<x:c r="E4" t="inlineStr"><x:is><x:t>em linha</x:t></x:is></x:c></x:row>)"
             R"(<x:row r="5"><x:c r="H5" s="3"/></x:row></x:sheetData></x:worksheet>)"},
    };
}

TEST(LeituraPlanilha, PacoteComAsFormasMenosComunsDoFormato)
{
    TPastaTemporaria pasta;
    const auto arquivo = pasta / "feito-a-mao.xlsx";
    teste::criarPacote(arquivo, pacoteFeitoAMao());

    auto excel = TExcelUtils::New();
    excel->Open(arquivo.string());
    ASSERT_EQ(excel->getCountSheets(), 2);
    // The sheet name comes from the XML with its entity resolved.
    EXPECT_EQ(excel->getWorkSheetName(1), "Texto & Cia");
    EXPECT_EQ(excel->getWorkSheetName(2), "Vazia");
    // Without a declared area the cells are counted, a formatted empty one included.
    EXPECT_EQ(excel->getCountWorkSheetRows(1), 5);
    EXPECT_EQ(excel->getCountWorkSheetColumns(1), 8);
    // The rich string joins its runs, keeps the preserved trailing space and drops the phonetic
    // run. The error cell reads as its text, and the cached value of the string formula is used.
    teste::compararBloco(lerPlanilha(*excel, 1),
                         {
                             {T("simples"), T("rico "), T("linha\rquebra _x0041_"), V, V, V, V, V},
                             {V, V, V, V, V, V, V, V},
                             // d/m/yy is a date, "dia" 0 is not; built-in 14 is a date, built-in 20 (h:mm) a time.
                             {TDataCelula{2024, 2, 1}, 45323.0, TDataCelula{1900, 1, 1}, 0.5, V, T("#N/A"), V, V},
                             {T("simplesx"), TDataCelula{2024, 2, 1}, T("FALSE"), V, T("em linha"), V, V, V},
                             {V, V, V, V, V, V, V, V},
                         },
                         "Texto & Cia");
    // An empty sheet uses A1, as in the spreadsheet.
    EXPECT_EQ(excel->getCountWorkSheetRows(2), 1);
    EXPECT_EQ(excel->getCountWorkSheetColumns(2), 1);
    teste::compararBloco(lerPlanilha(*excel, 2), {{V}}, "Vazia");
}

// Column C is empty on every seventh row and otherwise a date whose month is 1 + row % 12, so
// every month from 1 to 12 appears.
TEST(LeituraPlanilha, PlanilhaLongaLidaEmBlocosDeUmaSoVez)
{
    // Enough rows for the sheet part to come in many inflated stretches.
    constexpr int64_t Linhas = 5000;
    TPastaTemporaria pasta;
    const auto arquivo = pasta / "longa.xlsx";
    {
        auto excel = TExcelUtils::New();
        excel->AddWorkBook().AddSheet("longa");
        for (int64_t inicio = 1; inicio <= Linhas; inicio += 100) {
            TMatrizValores bloco;
            for (int64_t linha = inicio; linha < inicio + 100; ++linha)
                bloco.push_back({static_cast<double>(linha), "texto da linha " + std::to_string(linha),
                                 linha % 7 == 0
                                     ? TValorCelula{}
                                     : TValorCelula{TDataCelula{2024, 1 + static_cast<int>(linha % 12), 1}}});
            excel->setSheetRange(bloco, inicio, inicio + 99, 3);
        }
        excel->Save(arquivo.string(), xlOpenXMLWorkbook);
    }
    auto excel = TExcelUtils::New();
    excel->Open(arquivo.string());
    ASSERT_EQ(excel->getCountWorkSheetRows(1), Linhas);
    auto faixa = excel->getWorkSheetUsedRange(1);
    for (int64_t inicio = 1; inicio <= Linhas; inicio += 100) {
        const auto bloco = faixa->getValue(inicio, inicio + 99);
        for (int64_t k = 0; k < 100; ++k) {
            const int64_t linha = inicio + k;
            const TValorCelula data =
                linha % 7 == 0 ? TValorCelula{} : TValorCelula{TDataCelula{2024, 1 + static_cast<int>(linha % 12), 1}};
            // Values are compared through their descriptions, and FAIL stops the test at the first
            // bad row, so one failure is reported instead of thousands.
            if (teste::descrever(bloco[k][0]) != teste::descrever(static_cast<double>(linha)) ||
                teste::descrever(bloco[k][1]) != "\"texto da linha " + std::to_string(linha) + "\"" ||
                teste::descrever(bloco[k][2]) != teste::descrever(data))
                FAIL() << "linha " << linha << ": " << teste::descrever(bloco[k][0]) << " "
                       << teste::descrever(bloco[k][1]) << " " << teste::descrever(bloco[k][2]);
        }
    }
    // All fifty blocks were read in one pass from the top.
    EXPECT_EQ(dynamic_cast<const planilha::IContagemLeituras&>(*faixa).leiturasDoInicio(), 1);
}

// The first three packages open, but reading their first sheet must throw ECorvane naming both the
// file and the sheet. They hold rows out of order, a shared string index past the four defined,
// and XML cut mid-element.
TEST(LeituraPlanilha, ArquivosQueNaoSaoPlanilhasOuEstaoQuebrados)
{
    TPastaTemporaria pasta;
    auto pacote = pacoteFeitoAMao();
    std::map<std::string, std::map<std::string, std::string>> quebrados;
    quebrados["fora-de-ordem.xlsx"] = pacote;
    quebrados["fora-de-ordem.xlsx"]["xl/planilhas/folha2.xml"] =
        R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)"
        R"(<row r="3"><c r="A3"><v>1</v></c></row><row r="2"><c r="A2"><v>2</v></c></row></sheetData></worksheet>)";
    quebrados["texto-inexistente.xlsx"] = pacote;
    quebrados["texto-inexistente.xlsx"]["xl/planilhas/folha2.xml"] =
        R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)"
        R"(<row r="1"><c r="A1" t="s"><v>99</v></c></row></sheetData></worksheet>)";
    quebrados["xml-truncado.xlsx"] = pacote;
    quebrados["xml-truncado.xlsx"]["xl/planilhas/folha2.xml"] =
        R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData><row r="1"><c r="A1")";
    for (const auto& [nome, partes] : quebrados) {
        teste::criarPacote(pasta / nome, partes);
        auto excel = TExcelUtils::New();
        excel->Open((pasta / nome).string());
        try {
            lerPlanilha(*excel, 1);
            ADD_FAILURE() << nome;
        } catch (const ECorvane& erro) {
            const std::string mensagem = erro.what();
            EXPECT_NE(mensagem.find(nome), std::string::npos) << mensagem;
            EXPECT_NE(mensagem.find("Texto & Cia"), std::string::npos) << mensagem;
        }
    }

    // The remaining files must already fail in Open: a zip with no workbook, plain text, an .xls
    // made of eight fixed bytes and filler, and a zip start followed by a few bytes. The error
    // message must name the file.
    teste::criarPacote(pasta / "sem-livro.xlsx", {{"qualquer.txt", "nada"}});
    pasta.escrever("texto.xlsx", "REG|0000|\n");
    pasta.escrever("quebrado.xls", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(600, 'x'));
    pasta.escrever("zip-truncado.xlsx", std::string("PK\x03\x04", 4) + "resto");
    for (const char* nome : {"nao-existe.xlsx", "sem-livro.xlsx", "texto.xlsx", "quebrado.xls", "zip-truncado.xlsx"}) {
        auto excel = TExcelUtils::New();
        try {
            excel->Open((pasta / nome).string());
            ADD_FAILURE() << nome;
        } catch (const ECorvane& erro) {
            EXPECT_NE(std::string(erro.what()).find(nome), std::string::npos) << erro.what();
        }
    }

    teste::criarPacote(pasta / "boa.xlsx", pacote);
    auto excel = TExcelUtils::New();
    excel->Open((pasta / "boa.xlsx").string());
    // Sheets are numbered from 1, so 3 is past the two sheets and 0 is invalid. A block whose end
    // precedes its start also throws.
    EXPECT_THROW(excel->getWorkSheetName(3), ECorvane);
    EXPECT_THROW(excel->getCountWorkSheetRows(0), ECorvane);
    EXPECT_THROW(excel->getWorkSheetUsedRange(1)->getValue(5, 4), ECorvane);
}

} // namespace
} // namespace corvane
