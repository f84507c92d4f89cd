// A workbook written the way the importers write theirs (formats per column range, then rows in
// blocks of 100), read back by an independent reader (openpyxl) and by our own reader.
#include "ApoioPlanilhas.h"
#include "PastaTemporaria.h"
#include "spreadsheet/Comum.ExcelUtils.h"
#include "spreadsheet/Planilha.Leitor.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

using nlohmann::json;
using teste::celulaJson;
using teste::folhaJson;

// Wraps text so each literal in the row lists below enters TValorCelula as its std::string
// alternative.
TValorCelula T(const std::string& aTexto)
{
    return aTexto;
}

// Tipo is handed both to setColumnNumberFormatbyType and to tipoCelula, and Tamanho is the size
// argument. The expectations below show FLOAT with 2 giving "#,##0.00", "float" with 0 giving
// "#,##0", INTEGER giving "0", STRING "@" and RTF "General".
struct TColuna {
    std::string Nome;
    std::string Tipo;
    int Tamanho;
};

// Formats as the importers set them, then the rows in blocks of 100.
void escreverComoImportador(IExcelUtils& aExcel, const std::string& aNome, const std::vector<TColuna>& aColunas,
                            const TMatrizValores& aLinhas)
{
    aExcel.AddSheet(aNome);
    // Sheet rows are the header plus one per data row: three data rows give 4, and 250 give 251.
    const int64_t linhas = static_cast<int64_t>(aLinhas.size()) + 1;
    const int colunas = static_cast<int>(aColunas.size());
    for (int i = 1; i <= colunas; ++i) {
        const auto letra = letraColuna(i);
        const auto& coluna = aColunas[i - 1];
        // Each column gets a bold header cell, and its data range runs from row 2 to the last
        // written row.
        aExcel.setColumnBold(letra + "1:" + letra + "1", true);
        const auto dados = letra + "2:" + letra + std::to_string(linhas);
        // Float columns are right-aligned and every other type is centred, which is what the
        // openpyxl checks expect per column.
        aExcel.setColumnNumberFormatbyType(dados, coluna.Tipo, coluna.Tamanho)
            .setColumnFontSize(dados, 10)
            .setColumnHorizontalAlignment(dados, tipoCelula(coluna.Tipo) == TTypeCell::cFloat ? xlRight : xlCenter);
    }
    // The header range runs from A1 to the last column's letter, for example A1:G1 for seven
    // columns.
    const auto cabecalho = "A1:" + letraColuna(colunas) + "1";
    aExcel.setColumnsAutoFilter(cabecalho)
        .setColumnFontSize(cabecalho, 10)
        .setColumnHorizontalAlignment(cabecalho, xlCenter);
    TMatrizValores bloco;
    int64_t primeira = 1;
    // Row 1 is the header made from the column names. Sheet row n takes aLinhas[n - 2], because
    // data starts on row 2.
    for (int64_t linha = 1; linha <= linhas; ++linha) {
        if (linha == 1) {
            std::vector<TValorCelula> nomes;
            for (const auto& coluna : aColunas)
                nomes.push_back(coluna.Nome);
            bloco.push_back(nomes);
        } else {
            bloco.push_back(aLinhas[linha - 2]);
        }
        // A block is flushed when it reaches 100 rows or at the last row. For 251 rows that gives
        // 1-100, 101-200 and 201-251, and primeira moves past each flushed block.
        if (bloco.size() == 100 || linha == linhas) {
            aExcel.setSheetRange(bloco, primeira, linha, colunas);
            bloco.clear();
            primeira = linha + 1;
        }
    }
    // Autofit runs after all rows are written, so widths can account for every value.
    aExcel.setSheetAutoFit();
}

// The lower-case "float" still gets number format and right alignment in the checks below.
const std::vector<TColuna> Colunas0000 = {
    {"ID_CNPJ", "STRING", 0}, {"REG", "STRING", 0},  {"DT_INI", "DATE", 0}, {"VL_DOC", "FLOAT", 2},
    {"QTD", "float", 0},      {"COD", "INTEGER", 0}, {"TXT", "RTF", 0},
};

// The rows mix leading-zero text, a CRLF text, dates, doubles, an int64, an empty text, absent
// values, and a text shaped like an escape sequence that must come back unchanged.
TMatrizValores linhas0000()
{
    return {
        {T("00123456000199"), T("0000"), TDataCelula{2024, 2, 1}, 1234.56, 3.0, T("0123"),
         T("Ação e pão\r\nsegunda linha de um texto bem mais longo")},
        {T("00123456000199"), T("0000"), TDataCelula{1999, 12, 31}, -0.5, int64_t{1500000}, T("7"), T("")},
        {T("98765432000110"), T("0000"), std::monostate{}, std::monostate{}, 0.0, T("_x0041_ ç"), T("fim")},
    };
}

// Two hundred fifty data rows plus the header make 251, so the sheet crosses two 100-row block
// edges.
TMatrizValores linhasC170()
{
    TMatrizValores linhas;
    for (int i = 1; i <= 250; ++i)
        linhas.push_back({T("C170"), static_cast<double>(i) + 0.25, T("item " + std::to_string(i))});
    return linhas;
}

// What a reader must give back for the sheets written above, header row included.
TMatrizValores esperado0000()
{
    // Readers give int64 values back as doubles and empty texts back as empty cells, so the
    // expectation converts both. The header row comes first.
    TMatrizValores linhas{{}};
    for (const auto& coluna : Colunas0000)
        linhas[0].push_back(coluna.Nome);
    for (auto linha : linhas0000()) {
        for (auto& valor : linha) {
            if (const auto* inteiro = std::get_if<int64_t>(&valor))
                valor = static_cast<double>(*inteiro);
            if (const auto* texto = std::get_if<std::string>(&valor); texto && texto->empty())
                valor = std::monostate{};
        }
        linhas.push_back(linha);
    }
    return linhas;
}

TMatrizValores esperadoC170()
{
    TMatrizValores linhas{{T("REG"), T("VL"), T("DESCR")}};
    for (const auto& linha : linhasC170())
        linhas.push_back(linha);
    return linhas;
}

// Row 1 was written with two values into three columns, so its third cell reads as empty.
const TMatrizValores EsperadoZ999 = {{T("Z999"), T("1"), std::monostate{}}, {T("Z999"), T("2"), T("extra")}};

// Every sheet of the workbook, as our reader gives it, read in blocks of 100 rows. LibreOffice
// keeps line breaks inside a cell as LF alone (aSoLF).
void conferirComNossoLeitor(const std::filesystem::path& aArquivo, bool aSoLF = false)
{
    auto excel = TExcelUtils::New();
    excel->Open(aArquivo.string());
    ASSERT_EQ(excel->getCountSheets(), 3);
    const std::pair<const char*, TMatrizValores> folhas[] = {
        {"0000", esperado0000()}, {"C170", esperadoC170()}, {"Z999", EsperadoZ999}};
    for (int i = 1; i <= 3; ++i) {
        const auto& [nome, esperadoOriginal] = folhas[i - 1];
        // The table is const, so a copy is adjusted. When aSoLF is set, erasing the '\r' at each
        // "\r\n" leaves the LF alone.
        auto esperado = esperadoOriginal;
        for (auto& linha : esperado)
            for (auto& valor : linha)
                if (auto* texto = std::get_if<std::string>(&valor); texto && aSoLF)
                    for (size_t p; (p = texto->find("\r\n")) != std::string::npos;)
                        texto->erase(p, 1);
        const std::string onde = aArquivo.filename().string() + " " + nome;
        EXPECT_EQ(excel->getWorkSheetName(i), nome);
        // The row count includes the header, for example 4 for "0000" and 251 for "C170".
        ASSERT_EQ(excel->getCountWorkSheetRows(i), static_cast<int64_t>(esperado.size())) << onde;
        ASSERT_EQ(excel->getCountWorkSheetColumns(i), static_cast<int>(esperado[0].size())) << onde;
        auto faixa = excel->getWorkSheetUsedRange(i);
        TMatrizValores lido;
        // Reads in blocks of 100 rows, and the last block is clipped to the range end, so for C170
        // the blocks are 1-100, 101-200 and 201-251.
        for (int64_t inicio = 1; inicio <= faixa->getCountRows(); inicio += 100) {
            const auto bloco = faixa->getValue(inicio, std::min(inicio + 99, faixa->getCountRows()));
            lido.insert(lido.end(), bloco.begin(), bloco.end());
        }
        teste::compararBloco(lido, esperado, onde);
    }
}

class IdaEVolta : public ::testing::Test {
protected:
    // Writes the workbook once for the whole suite and keeps openpyxl's JSON dump of it, so every
    // test reads the same file. The static raw pointers are released in TearDownTestSuite.
    static void SetUpTestSuite()
    {
        FPasta = new teste::TPastaTemporaria;
        auto excel = TExcelUtils::New();
        excel->AddWorkBook();
        escreverComoImportador(*excel, "0000", Colunas0000, linhas0000());
        escreverComoImportador(*excel, "C170", {{"REG", "STRING", 0}, {"VL", "FLOAT", 2}, {"DESCR", "STRING", 0}},
                               linhasC170());
        // A record type without layout: raw rows, no header, no formats.
        excel->AddSheet("Z999");
        // Rows 1 to 2 with three columns, even though the first row has only two values.
        excel->setSheetRange(TMatrizValores{{T("Z999"), T("1")}, {T("Z999"), T("2"), T("extra")}}, 1, 2, 3);
        excel->setSheetAutoFit();
        excel->Save(arquivo().string(), xlOpenXMLWorkbook);
        FJson = new json(teste::planilhaParaJson(arquivo()));
    }
    static void TearDownTestSuite()
    {
        delete FJson;
        delete FPasta;
    }
    static std::filesystem::path arquivo() { return *FPasta / "EFD_ICMS_01022024101010.xlsx"; }
    // The workbook opened and saved again by LibreOffice, once per format for the whole suite.
    static std::filesystem::path regravado(const std::string& aFormato)
    {
        const auto pasta = *FPasta / ("libreoffice-" + aFormato);
        auto convertido = pasta / arquivo().filename();
        convertido.replace_extension("." + aFormato);
        if (!std::filesystem::exists(convertido)) {
            std::filesystem::create_directories(pasta);
            convertido = teste::converterLibreOffice(arquivo(), aFormato, pasta);
        }
        return convertido;
    }

    static teste::TPastaTemporaria* FPasta;
    static json* FJson;
};

teste::TPastaTemporaria* IdaEVolta::FPasta = nullptr;
json* IdaEVolta::FJson = nullptr;

// Checks sheet order, then the header row of "0000". The frozen pane, the autofilter and the
// ignored-errors area cover the header plus 3 data rows, hence A1:G4.
TEST_F(IdaEVolta, OpenpyxlVeAsPlanilhasNaOrdemComCabecalhoFormatado)
{
    std::vector<std::string> nomes;
    for (const auto& folha : (*FJson)["sheets"])
        nomes.push_back(folha["name"]);
    EXPECT_EQ(nomes, (std::vector<std::string>{"0000", "C170", "Z999"}));

    const auto& folha = folhaJson(*FJson, "0000");
    EXPECT_EQ(folha["max_row"], 4);
    EXPECT_EQ(folha["max_column"], 7);
    EXPECT_EQ(folha["frozen"], "A2");
    EXPECT_EQ(folha["auto_filter"], "A1:G4");
    ASSERT_EQ(folha["ignored_errors"].size(), 1u);
    EXPECT_EQ(folha["ignored_errors"][0]["sqref"], "A1:G4");
    EXPECT_TRUE(folha["ignored_errors"][0]["number_stored_as_text"]);
    for (int i = 1; i <= 7; ++i) {
        const auto celula = celulaJson(folha, letraColuna(i) + "1");
        EXPECT_EQ(celula["value"], Colunas0000[i - 1].Nome);
        EXPECT_EQ(celula["type"], "text");
        EXPECT_TRUE(celula["bold"]);
        EXPECT_EQ(celula["size"], 10.0);
        EXPECT_EQ(celula["horizontal"], "center");
    }
}

// Cells keep their written type under their column format. F2 stays the text "0123" despite format
// "0", and E2's 3.0 reads back as 3.
TEST_F(IdaEVolta, OpenpyxlVeValoresTiposEFormatosDosDados)
{
    const auto& folha = folhaJson(*FJson, "0000");
    struct Caso {
        const char* Ref;
        json Valor;
        const char* Tipo;
        const char* Formato;
        const char* Alinhamento;
    };
    const Caso casos[] = {
        {"A2", "00123456000199", "text", "@", "center"},
        {"C2", "2024-02-01", "date", "dd/mm/yyyy", "center"},
        {"D2", 1234.56, "number", "#,##0.00", "right"},
        {"E2", 3, "number", "#,##0", "right"},
        {"F2", "0123", "text", "0", "center"},
        {"G2", "Ação e pão\r\nsegunda linha de um texto bem mais longo", "text", "General", "center"},
        {"C3", "1999-12-31", "date", "dd/mm/yyyy", "center"},
        {"D3", -0.5, "number", "#,##0.00", "right"},
        {"E3", 1500000, "number", "#,##0", "right"},
        {"E4", 0, "number", "#,##0", "right"},
        {"F4", "_x0041_ ç", "text", "0", "center"},
    };
    for (const auto& caso : casos) {
        const auto celula = celulaJson(folha, caso.Ref);
        ASSERT_FALSE(celula.is_null()) << caso.Ref;
        EXPECT_EQ(celula["value"], caso.Valor) << caso.Ref;
        EXPECT_EQ(celula["type"], caso.Tipo) << caso.Ref;
        EXPECT_EQ(celula["number_format"], caso.Formato) << caso.Ref;
        EXPECT_EQ(celula["horizontal"], caso.Alinhamento) << caso.Ref;
        EXPECT_EQ(celula["size"], 10.0) << caso.Ref;
        EXPECT_FALSE(celula["bold"]) << caso.Ref;
    }
    // Empty values stay empty cells.
    for (const char* vazia : {"G3", "C4", "D4"})
        EXPECT_TRUE(celulaJson(folha, vazia).is_null()) << vazia;
}

TEST_F(IdaEVolta, OpenpyxlVeLargurasAjustadasAoConteudo)
{
    const auto& larguras = folhaJson(*FJson, "0000")["column_widths"];
    for (int i = 1; i <= 7; ++i)
        ASSERT_TRUE(larguras.contains(letraColuna(i))) << i;
    // The widest line of the text, not the whole text; a long CNPJ over a short header.
    EXPECT_GT(larguras["G"].get<double>(), 35);
    EXPECT_LT(larguras["G"].get<double>(), 60);
    EXPECT_GT(larguras["A"].get<double>(), 13);
    EXPECT_LT(larguras["E"].get<double>(), larguras["A"].get<double>());
    EXPECT_GT(larguras["D"].get<double>(), larguras["E"].get<double>() - 3);

    const auto& semCabecalho = folhaJson(*FJson, "Z999");
    // Z999 was written raw, so it has no frozen pane and no filter, but autofit still gave all
    // three columns a width.
    EXPECT_TRUE(semCabecalho["frozen"].is_null());
    EXPECT_TRUE(semCabecalho["auto_filter"].is_null());
    EXPECT_EQ(celulaJson(semCabecalho, "A1")["value"], "Z999");
    EXPECT_EQ(celulaJson(semCabecalho, "C2")["value"], "extra");
    EXPECT_EQ(semCabecalho["column_widths"].size(), 3u);
}

TEST_F(IdaEVolta, OpenpyxlVeTodasAsLinhasDosBlocos)
{
    const auto& folha = folhaJson(*FJson, "C170");
    EXPECT_EQ(folha["max_row"], 251);
    EXPECT_EQ(folha["auto_filter"], "A1:C251");
    // These rows sit on both sides of each 100-row block edge and at the last row. Row n holds
    // item n - 1 because row 1 is the header, so row 101 has 100.25.
    for (int linha : {2, 100, 101, 102, 200, 201, 251}) {
        const auto i = linha - 1;
        EXPECT_EQ(celulaJson(folha, "B" + std::to_string(linha))["value"], i + 0.25) << linha;
        EXPECT_EQ(celulaJson(folha, "C" + std::to_string(linha))["value"], "item " + std::to_string(i)) << linha;
    }
}

TEST_F(IdaEVolta, NossoLeitorDevolveValoresETiposDeCadaPlanilha)
{
    conferirComNossoLeitor(arquivo());
}

// LibreOffice writes shared strings, its own styles and number format ids.
TEST_F(IdaEVolta, RegravadaPeloLibreOfficeLidaPeloNossoLeitor)
{
    conferirComNossoLeitor(regravado("xlsx"), true);
}

TEST_F(IdaEVolta, XlsDoLibreOfficeLidoPelaFreeXL)
{
    conferirComNossoLeitor(regravado("xls"), true);
}

TEST_F(IdaEVolta, CelulaAvulsaEBlocosQueVoltamAtras)
{
    auto excel = TExcelUtils::New();
    excel->Open(arquivo().string());
    // The arguments are sheet, row and column. Row 150 of sheet 2 is data item 149, and row 2
    // column 3 of sheet 1 is the first DT_INI date.
    EXPECT_EQ(teste::descrever(excel->getWorkSheetCellValue(2, 150, 3)), "\"item 149\"");
    EXPECT_EQ(teste::descrever(excel->getWorkSheetCellValue(2, 150, 2)), "número 149.25");
    EXPECT_EQ(teste::descrever(excel->getWorkSheetCellValue(2, 5, 3)), "\"item 4\"");
    EXPECT_EQ(teste::descrever(excel->getWorkSheetCellValue(1, 2, 3)), "data 01/02/2024");
    // Outside the used range the spreadsheet answers with empty cells.
    EXPECT_EQ(teste::descrever(excel->getWorkSheetCellValue(2, 999, 1)), "<vazio>");
    EXPECT_EQ(teste::descrever(excel->getWorkSheetCellValue(2, 2, 40)), "<vazio>");

    auto faixa = excel->getWorkSheetUsedRange(2);
    // The used range exposes how many times reading restarted from the top of the sheet.
    const auto* contagem = dynamic_cast<const planilha::IContagemLeituras*>(faixa.get());
    ASSERT_NE(contagem, nullptr);
    const auto esperado = esperadoC170();
    // Forward in uneven steps streams the sheet once; the last block reaches past the end.
    for (int64_t inicio = 1; inicio <= 260; inicio += 37) {
        const auto bloco = faixa->getValue(inicio, inicio + 36);
        ASSERT_EQ(bloco.size(), 37u);
        for (int64_t k = 0; k < 37; ++k) {
            const auto linha = inicio + k;
            const TMatrizValores vazia{{std::monostate{}, std::monostate{}, std::monostate{}}};
            teste::compararBloco({bloco[k]}, linha <= 251 ? TMatrizValores{esperado[linha - 1]} : vazia,
                                 "C170 linha " + std::to_string(linha));
        }
    }
    // All forward blocks were served from a single pass.
    EXPECT_EQ(contagem->leiturasDoInicio(), 1);
    // Going back starts again from the top, and still gives the right rows.
    teste::compararBloco(faixa->getValue(100, 101), {esperado[99], esperado[100]}, "C170 de volta");
    // Asking for rows 100 to 101 after row 296 restarts the reading once more.
    EXPECT_EQ(contagem->leiturasDoInicio(), 2);
}

} // namespace
} // namespace corvane
