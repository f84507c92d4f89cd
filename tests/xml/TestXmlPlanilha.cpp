// Writing the flattened documents into the worksheet: cell conversion by type, column formats from
// the first row, the header, blocks of 100 sheet rows and rows wider or narrower than the first.
#include "AuxiliarXml.h"
#include "ExcelMemoria.h"
#include "InterfaceRoteirizada.h"
#include "xml/Xml.XmlToExcel.Planilha.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace corvane {
namespace {

using teste::TExcelMemoria;
using teste::textoCelula;
using teste::TInterfaceInstalada;
using teste::TProgressoGravado;

// A column built by hand in the reader's form; the type defaults to STRING and the size to 0.
TColunaXml coluna(std::string_view aCabecalho, TValorXml aValor, std::string_view aTipo = "STRING",
                  int32_t aTamanho = 0)
{
    TColunaXml resultado;
    resultado.Cabecalho = aCabecalho;
    resultado.Valor = std::move(aValor);
    resultado.Tipo = aTipo;
    resultado.Tamanho = aTamanho;
    return resultado;
}

// One document per element of aLinhasPorDocumento, each row holding the given columns.
TListaXml listaCom(const std::vector<std::vector<std::vector<TColunaXml>>>& aDocumentos)
{
    TListaXml lista;
    for (const auto& linhas : aDocumentos) {
        auto xml = std::make_unique<TXml>();
        for (const auto& colunas : linhas) {
            TLinhaXml linha;
            linha.Colunas = colunas;
            // Rows go in through AddLinha, not straight into Linhas; Escrita takes the sheet
            // height from the list's ContLinhas.
            lista.AddLinha(*xml, std::move(linha));
        }
        // The document joins the list only after its rows.
        lista.Xmls.push_back(std::move(xml));
    }
    return lista;
}

// One document with aLinhas rows of two columns (a counter and a FLOAT value).
TListaXml listaDeLinhas(int aLinhas)
{
    std::vector<std::vector<TColunaXml>> linhas;
    for (int i = 1; i <= aLinhas; ++i)
        linhas.push_back({coluna("det", i), coluna("vProd", std::to_string(i) + ".5", "FLOAT", 2)});
    return listaCom({linhas});
}

struct Escrita {
    // The documents written one by one, as the import does, with the formats reaching the last row.
    explicit Escrita(const TListaXml& aLista)
    {
        const TAndamento andamento(&Progresso, &Progresso);
        // The sheet is told the document count and its height up front: ContLinhas data rows plus
        // the header, e.g. 2 rows give 3.
        TPlanilhaXml planilha(Excel, andamento, static_cast<int64_t>(aLista.Xmls.size()), aLista.ContLinhas + 1);
        int64_t numero = 0;
        for (const auto& xml : aLista.Xmls) {
            // Each document is copied before escreverDocumento, so aLista stays as built;
            // documents are numbered from 1.
            TXml documento = *xml;
            planilha.escreverDocumento(documento, ++numero);
        }
        // terminar is called once, after the last document.
        planilha.terminar();
    }
    std::string celula(int64_t aLinha, int aColuna)
    {
        // Reads sheet 1 and returns the tagged text from textoCelula, e.g. n:2.5.
        return textoCelula(Excel.getWorkSheetCellValue(1, aLinha, aColuna));
    }
    std::vector<std::string> chamadas(const std::string& aPrefixo) const
    {
        std::vector<std::string> filtradas;
        std::copy_if(Excel.Chamadas.begin(), Excel.Chamadas.end(), std::back_inserter(filtradas),
                     [&](const std::string& c) { return c.rfind(aPrefixo, 0) == 0; });
        return filtradas;
    }

    TInterfaceInstalada Interface;
    TExcelMemoria Excel;
    TProgressoGravado Progresso;
};

// FLOAT is matched in any case and accepts a comma decimal, but text it cannot read whole, such as
// abc or 1.234,56, stays text; empty and null give an empty cell, and a counter becomes a number.
// DATE takes dd/mm/yyyy, d/m/yyyy, yyyy-mm-dd and date-times, dropping the offset and fractions
// and filling missing seconds with :00. Impossible dates or hours, a one-digit offset hour, a
// space separator, year 0001 and unpadded parts stay text. Other types keep the text, as 00123 and
// 12.5 under INTEGER show, and a counter under STRING becomes the text 7.
TEST(XmlPlanilha, ConversaoDaCelulaPeloTipo)
{
    const struct {
        TValorXml Valor;
        const char* Tipo;
        const char* Esperado;
    } casos[] = {
        {std::string("1234.56"), "FLOAT", "n:1234.56"},
        {std::string("1234.56"), "float", "n:1234.56"},
        {std::string("-0.5"), "FLOAT", "n:-0.5"},
        {std::string("1234,56"), "FLOAT", "n:1234.56"},
        {std::string("abc"), "FLOAT", "abc"},
        {std::string("1.234,56"), "FLOAT", "1.234,56"},
        {std::string(""), "FLOAT", ""},
        {std::monostate(), "FLOAT", ""},
        {int32_t(3), "FLOAT", "n:3"},
        {std::string("13/05/2024"), "DATE", "d:13/05/2024"},
        {std::string("1/5/2024"), "Date", "d:01/05/2024"},
        // The documents' own dates: the date, and the time as written (the offset left out).
        {std::string("2024-05-13"), "DATE", "d:13/05/2024"},
        {std::string("2024-05-13T10:20:30-03:00"), "DATE", "d:13/05/2024 10:20:30"},
        {std::string("2024-05-13T00:00:00+00:00"), "DATE", "d:13/05/2024 00:00:00"},
        {std::string("2024-05-13T23:59:59Z"), "DATE", "d:13/05/2024 23:59:59"},
        {std::string("2024-05-13T10:20:30.125-02:00"), "DATE", "d:13/05/2024 10:20:30"},
        {std::string("2024-05-13T10:20"), "DATE", "d:13/05/2024 10:20:00"},
        {std::string("2024-02-30T10:20:30-03:00"), "DATE", "2024-02-30T10:20:30-03:00"},
        {std::string("2024-05-13T24:00:00-03:00"), "DATE", "2024-05-13T24:00:00-03:00"},
        {std::string("2024-05-13T10:20:30-3:00"), "DATE", "2024-05-13T10:20:30-3:00"},
        {std::string("2024-05-13 10:20:30"), "DATE", "2024-05-13 10:20:30"},
        {std::string("0001-01-01"), "DATE", "0001-01-01"},
        {std::string("2024-5-13"), "DATE", "2024-5-13"},
        {std::string("31/02/2024"), "DATE", "31/02/2024"},
        {std::monostate(), "DATE", ""},
        {std::string("00123"), "STRING", "00123"},
        {std::string("12.5"), "INTEGER", "12.5"},
        {int32_t(7), "STRING", "7"},
        {std::monostate(), "STRING", ""},
        {std::string(""), "RTF", ""},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(std::string(caso.Tipo) + " " + caso.Esperado);
        EXPECT_EQ(textoCelula(converterCelula(coluna("c", caso.Valor, caso.Tipo))), caso.Esperado);
    }
}

// Only the first row of the first document sets the formats. Each column gets a bold header cell,
// then a number format with the type as written (Float keeps its case) and its size, font size 10
// and an alignment code over rows 2 to 3. After that come the filter, font and alignment over the
// header.
TEST(XmlPlanilha, FormatosDasColunasVemDaPrimeiraLinhaDoPrimeiroDocumento)
{
    const auto lista = listaCom({{{coluna("nNF", std::string("1")), coluna("vNF", std::string("2.5"), "Float", 2),
                                   coluna("dEmi", std::string("01/02/2024"), "DATE")}},
                                 {{coluna("x", std::string("1"), "FLOAT", 4)}}});
    Escrita escrita(lista);
    const std::vector<std::string> esperadas = {
        "setColumnBold(A1:A1,true)",
        "setColumnNumberFormatbyType(A2:A3,STRING,0)",
        "setColumnFontSize(A2:A3,10)",
        "setColumnHorizontalAlignment(A2:A3,-4108)",
        "setColumnBold(B1:B1,true)",
        "setColumnNumberFormatbyType(B2:B3,Float,2)",
        "setColumnFontSize(B2:B3,10)",
        "setColumnHorizontalAlignment(B2:B3,-4152)",
        "setColumnBold(C1:C1,true)",
        "setColumnNumberFormatbyType(C2:C3,DATE,0)",
        "setColumnFontSize(C2:C3,10)",
        "setColumnHorizontalAlignment(C2:C3,-4108)",
        "setColumnsAutoFilter(A1:C1)",
        "setColumnFontSize(A1:C1,10)",
        "setColumnHorizontalAlignment(A1:C1,-4108)",
        "setSheetRange(1,3,3)",
    };
    // The single data block, rows 1..3 over 3 columns, is written last, after every format.
    EXPECT_EQ(escrita.Excel.Chamadas, esperadas);
    EXPECT_EQ(escrita.celula(1, 2), "vNF");
    EXPECT_EQ(escrita.celula(2, 2), "n:2.5");
    EXPECT_EQ(escrita.celula(2, 3), "d:01/02/2024");
    // The second document's FLOAT is converted by its own type, in column A.
    EXPECT_EQ(escrita.celula(3, 1), "n:1");
}

// Column letters go past Z into two letters: column 27 is AA and column 30 is AD.
TEST(XmlPlanilha, CabecalhoDeTrintaColunasVaiDeAAteAD)
{
    std::vector<std::string> nomes;
    for (int i = 1; i <= 30; ++i)
        nomes.push_back("c" + std::to_string(i));
    std::vector<TColunaXml> colunas;
    for (const auto& nome : nomes)
        colunas.push_back(coluna(nome, std::string("v")));
    Escrita escrita(listaCom({{colunas}}));
    EXPECT_EQ(escrita.chamadas("setColumnsAutoFilter"), (std::vector<std::string>{"setColumnsAutoFilter(A1:AD1)"}));
    const auto negritos = escrita.chamadas("setColumnBold");
    // Index 26 is the 27th column.
    EXPECT_EQ(negritos[26], "setColumnBold(AA1:AA1,true)");
    EXPECT_EQ(negritos[29], "setColumnBold(AD1:AD1,true)");
    EXPECT_EQ(escrita.celula(1, 27), "c27");
}

// Blocks hold 100 sheet rows, header included. 150 data rows make 151 sheet rows, written as
// 1..100 and then 101..151. 99 rows fit exactly in one block, while 100 rows spill one row into a
// second block.
TEST(XmlPlanilha, BlocosDeCemLinhasDaPlanilha)
{
    const struct {
        int Linhas;
        std::vector<std::string> Faixas;
    } casos[] = {
        {1, {"setSheetRange(1,2,2)"}},
        {99, {"setSheetRange(1,100,2)"}},
        {100, {"setSheetRange(1,100,2)", "setSheetRange(101,101,2)"}},
        {150, {"setSheetRange(1,100,2)", "setSheetRange(101,151,2)"}},
        {199, {"setSheetRange(1,100,2)", "setSheetRange(101,200,2)"}},
        {250, {"setSheetRange(1,100,2)", "setSheetRange(101,200,2)", "setSheetRange(201,251,2)"}},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Linhas);
        const auto lista = listaDeLinhas(caso.Linhas);
        Escrita escrita(lista);
        EXPECT_EQ(escrita.chamadas("setSheetRange"), caso.Faixas);
        // The format range always runs from row 2 to the last data row, whatever the number of
        // blocks.
        EXPECT_EQ(escrita.chamadas("setColumnFontSize(A2:"),
                  (std::vector<std::string>{"setColumnFontSize(A2:A" + std::to_string(caso.Linhas + 1) + ",10)"}));
        EXPECT_EQ(escrita.celula(1, 1), "det");
        // The counter lands as plain text because its column type is STRING.
        EXPECT_EQ(escrita.celula(2, 1), "1");
        EXPECT_EQ(escrita.celula(caso.Linhas + 1, 1), std::to_string(caso.Linhas));
        EXPECT_EQ(escrita.celula(caso.Linhas + 1, 2), "n:" + std::to_string(caso.Linhas) + ".5");
        // The highest written row equals the data rows plus the header.
        EXPECT_EQ(escrita.Excel.getCountWorkSheetRows(1), caso.Linhas + 1);
    }
}

// Rows from documents of 1, 3 and 2 plus the header make 7 sheet rows, all in one block. Progress
// takes one value per document and records its status text once, with the final count.
TEST(XmlPlanilha, TresDocumentosDeUmaTresEDuasLinhasCabemNumBloco)
{
    auto linha = [](const char* aNota, int aItem) {
        return std::vector<TColunaXml>{coluna("nNF", std::string(aNota)), coluna("det", aItem)};
    };
    auto lista =
        listaCom({{linha("1", 1)}, {linha("2", 1), linha("2", 2), linha("2", 3)}, {linha("3", 1), linha("3", 2)}});
    Escrita escrita(lista);
    EXPECT_EQ(escrita.chamadas("setSheetRange"), (std::vector<std::string>{"setSheetRange(1,7,2)"}));
    std::vector<std::string> notas;
    for (int i = 1; i <= 7; ++i)
        notas.push_back(escrita.celula(i, 1) + "/" + escrita.celula(i, 2));
    EXPECT_EQ(notas, (std::vector<std::string>{"nNF/det", "1/1", "2/1", "2/2", "2/3", "3/1", "3/2"}));
    EXPECT_EQ(escrita.Progresso.Valores, (std::vector<int64_t>{1, 2, 3}));
    EXPECT_EQ(escrita.Progresso.Textos, (std::vector<std::string>{"Movendo para planilha do Excel [3 de 3]..."}));
}

// The first row fixes the width at 3: the one-column row is padded with empty cells and the
// four-column row loses its last cell. Headers are not matched, so x lands under a.
TEST(XmlPlanilha, LinhasMaisCurtasFicamComCelulasVaziasEMaisLongasSaoCortadas)
{
    const auto lista =
        listaCom({{{coluna("a", std::string("1")), coluna("b", std::string("2")), coluna("c", std::string("3"))}},
                  {{coluna("x", std::string("4"))},
                   {coluna("a", std::string("5")), coluna("b", std::string("6")), coluna("c", std::string("7")),
                    coluna("d", std::string("8"))}}});
    Escrita escrita(lista);
    ASSERT_EQ(escrita.Excel.Blocos.size(), 1u);
    const auto& bloco = escrita.Excel.Blocos[0];
    // Blocos keeps the width declared for the range.
    EXPECT_EQ(bloco.Colunas, 3);
    std::vector<std::string> linhas;
    for (const auto& linha : bloco.Valores) {
        std::string texto;
        for (const auto& valor : linha)
            texto += "[" + textoCelula(valor) + "]";
        linhas.push_back(texto);
    }
    EXPECT_EQ(linhas, (std::vector<std::string>{"[a][b][c]", "[1][2][3]", "[4][][]", "[5][6][7]"}));
}

} // namespace
} // namespace corvane
