// Workbook → SPED text against an in-memory workbook and small layouts written here.
#include "TestEfdExcelApoio.h"

#include "InterfaceRoteirizada.h"
#include "PastaTemporaria.h"
#include "app/Comum.Codificacao.h"
#include "sped/SPED.Efd.Excel.Escrita.h"
#include "sped/SPED.Efd.Excel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <regex>
#include <set>

namespace corvane::teste {
namespace {

using Tipo = TTipoImportacaoEfdExcel;

// EFD ICMS-IPI in miniature: block 0 with a participant list, an empty block B, block C with
// documents whose amounts are the sums of their C190 lines, and block 9.
std::string layoutEfd()
{
    // Columns are listed in the order their fields stand on the text line. A column given by name
    // alone takes the TColunaLayout defaults. h0000 below repeats these same names as the workbook
    // header.
    const std::vector<TColunaLayout> c0000{
        {"REG"}, {"COD_VER"}, {"COD_FIN"}, {"DT_INI", "DATE"}, {"DT_FIN", "DATE"}, {"NOME"}, {"CNPJ"},
        {"CPF"}, {"UF"},      {"IE"}};
    // The C100's VL_DOC and VL_ICMS are rewritten from its children: each child column whose
    // TotalizaPai names one of them adds into it. In planilhaPadrao, document 1's workbook values
    // of 999 and 999 become 200+150 = 350,00 and 36+9 = 45,00, taken from its two C190 rows.
    TColunaLayout vlDoc{"VL_DOC", "FLOAT", 2};
    vlDoc.TotalizaNoFilho = true;
    TColunaLayout vlIcms{"VL_ICMS", "FLOAT", 2};
    vlIcms.TotalizaNoFilho = true;
    TColunaLayout vlOpr{"VL_OPR", "FLOAT", 2};
    vlOpr.TotalizaPai = "VL_DOC";
    // C190 has its own VL_ICMS, and this is the column that feeds the C100 column of the same
    // name. The C170's VL_ITEM has no TotalizaPai, so item amounts never reach the document.
    TColunaLayout vlIcmsItem{"VL_ICMS", "FLOAT", 2};
    vlIcmsItem.TotalizaPai = "VL_ICMS";
    // Optional columns at the end of a record are dropped from the text when empty. P1, with both
    // empty, gives "|0150|P1|FORNECEDOR|". P2, whose CNPJ is filled, keeps the empty COD_PAIS
    // between two bars.
    TColunaLayout codPais{"COD_PAIS"};
    codPais.Opcional = true;
    TColunaLayout cnpj{"CNPJ"};
    cnpj.Opcional = true;
    // Each record is given as name, parent, columns and roles, and an empty parent puts it at the
    // top. ID_CNPJ and ID_DT_INI are the identification columns that open every sheet row. The
    // "fechamentoChave" records get their line counts from the conversion, not from the workbook.
    // Block B is declared but no sheet of planilhaPadrao feeds it, so no B001 or B990 line is
    // written.
    return layoutJson("EFD_ICMS", {{"ID_CNPJ", 7, "STRING"}, {"ID_DT_INI", 4, "DATE"}},
                      {{"0000", "", c0000, {"abertura", "atualizacao"}},
                       {"0001", "0000", {{"REG"}, {"IND_MOV"}}, {"atualizacao"}},
                       {"0150", "0001", {{"REG"}, {"COD_PART"}, {"NOME"}, codPais, cnpj}},
                       {"0990", "", {{"REG"}, {"QTD_LIN"}}, {"fechamentoChave"}},
                       {"B001", "", {{"REG"}, {"IND_DAD"}}, {"chave", "atualizacao"}},
                       {"B990", "", {{"REG"}, {"QTD_LIN"}}, {"fechamentoChave"}},
                       {"C001", "", {{"REG"}, {"IND_MOV"}}, {"chave", "atualizacao"}},
                       {"C100",
                        "C001",
                        {{"REG"}, {"IND_OPER"}, {"COD_SIT"}, {"NUM_DOC"}, {"DT_DOC", "DATE"}, vlDoc, vlIcms},
                        {"atualizacao"}},
                       {"C170", "C100", {{"REG"}, {"NUM_ITEM"}, {"VL_ITEM", "FLOAT", 2}}},
                       {"C190", "C100", {{"REG"}, {"CFOP"}, vlOpr, vlIcmsItem}, {"atualizacao"}},
                       {"C191", "C190", {{"REG"}, {"VL_FCP", "FLOAT", 2}}},
                       {"C990", "", {{"REG"}, {"QTD_LIN"}}, {"fechamentoChave"}},
                       {"9001", "", {{"REG"}, {"IND_MOV"}}, {"chave", "atualizacao"}},
                       {"9900", "9001", {{"REG"}, {"REG_BLC"}, {"QTD_REG_BLC"}}},
                       {"9990", "", {{"REG"}, {"QTD_LIN"}}, {"fechamentoChave"}},
                       {"9999", "", {{"REG"}, {"QTD_LIN"}}, {"fechamento", "fechamentoChave"}}});
}

// These are the header names per record, in layout order. cabecalho joins the ids' names and those
// of the record chain into one header row. A C190 sheet therefore has 2+2+7+4 = 15 columns, and
// its VL_OPR falls at index 13.
const std::vector<std::string> h0000{"REG",  "COD_VER", "COD_FIN", "DT_INI", "DT_FIN",
                                     "NOME", "CNPJ",    "CPF",     "UF",     "IE"};
const std::vector<std::string> hIds{"ID_CNPJ", "ID_DT_INI"};
const std::vector<std::string> h0001{"REG", "IND_MOV"};
// The optional COD_PAIS and CNPJ are part of the header even when a row leaves them empty.
const std::vector<std::string> h0150{"REG", "COD_PART", "NOME", "COD_PAIS", "CNPJ"};
const std::vector<std::string> hC001{"REG", "IND_MOV"};
const std::vector<std::string> hC100{"REG", "IND_OPER", "COD_SIT", "NUM_DOC", "DT_DOC", "VL_DOC", "VL_ICMS"};
const std::vector<std::string> hC170{"REG", "NUM_ITEM", "VL_ITEM"};
const std::vector<std::string> hC190{"REG", "CFOP", "VL_OPR", "VL_ICMS"};

// This is the default CNPJ for both the identification and the 0000 line. It comes back as the
// first part of the generated file name.
const char* const kCnpj = "11222333000181";

// These are the two identification cells that open each row. Rows with the same pair go to the
// same text file, and errors show the pair as |11222333000181|01012024|.
std::vector<TValorCelula> ids(const char* aCnpj = kCnpj)
{
    return {T(aCnpj), D(2024, 1, 1)};
}
// The name holds Ç and Ã so the Windows-1252 encoding can be checked. CPF is an empty cell and
// comes out as "||" between CNPJ and UF.
std::vector<TValorCelula> r0000(const char* aCnpj = kCnpj, const char* aNome = "EMPRESA ÇÃO")
{
    return {T("0000"), T("017"), T("0"), D(2024, 1, 1), D(2024, 1, 31), T(aNome), T(aCnpj), V(), T("SP"), T("123456")};
}
std::vector<TValorCelula> r0001()
{
    return {T("0001"), T("0")};
}
std::vector<TValorCelula> rC001(const char* aIndMov = "0")
{
    return {T("C001"), T(aIndMov)};
}
// Every document is dated 15/01/2024, written as 15012024. The amounts are cells, so a test can
// pass an empty cell, a number or a text.
std::vector<TValorCelula> rC100(const char* aCodSit, const char* aNum, TValorCelula aVlDoc, TValorCelula aVlIcms)
{
    return {T("C100"), T("0"), T(aCodSit), T(aNum), D(2024, 1, 15), aVlDoc, aVlIcms};
}
std::vector<TValorCelula> rC170(const char* aItem, double aValor)
{
    return {T("C170"), T(aItem), N(aValor)};
}
std::vector<TValorCelula> rC190(const char* aCfop, TValorCelula aOpr, TValorCelula aIcms)
{
    return {T("C190"), T(aCfop), aOpr, aIcms};
}

// The workbook the text import makes of one small EFD file.
void planilhaPadrao(TExcelFalso& aExcel, const char* aCnpj = kCnpj)
{
    // Later tests reach these sheets as Planilhas[0] to [4] in the order they are made here: 0000,
    // 0150, C100, C170, C190. PlanilhaDeContinuacaoLeComoUma asserts that index 3 is C170.
    auto& s0000 = aExcel.planilha("0000");
    s0000.Linhas = {cabecalho({hIds, h0000}), juntar({ids(aCnpj), r0000(aCnpj)})};
    auto& s0150 = aExcel.planilha("0150");
    // The 0150 rows repeat the 0000 and 0001 fields, because 0150 hangs from 0001, which hangs
    // from 0000. The repeated ancestors come out as one line each in the text.
    s0150.Linhas = {
        cabecalho({hIds, h0000, h0001, h0150}),
        juntar({ids(aCnpj), r0000(aCnpj), r0001(), {T("0150"), T("P1"), T("FORNECEDOR"), V(), V()}}),
        juntar({ids(aCnpj), r0000(aCnpj), r0001(), {T("0150"), T("P2"), T("CLIENTE"), V(), T("11111111000191")}})};
    auto& sC100 = aExcel.planilha("C100");
    // The C100 sheet holds only document 2, which is cancelled (COD_SIT 02) and has no children.
    // Its 10 and 1.8 are therefore written as given, 10,00 and 1,80.
    sC100.Linhas = {cabecalho({hIds, hC001, hC100}), juntar({ids(aCnpj), rC001(), rC100("02", "2", N(10), N(1.8))})};
    // Document 1 appears only as the parent part of the C170 and C190 rows. Its identical fields
    // on both sheets make it a single record, and its 999 placeholders are replaced by the sums of
    // its C190 rows.
    const auto doc1 = rC100("00", "1", N(999), N(999));
    auto& sC170 = aExcel.planilha("C170");
    sC170.Linhas = {cabecalho({hIds, hC001, hC100, hC170}), juntar({ids(aCnpj), rC001(), doc1, rC170("1", 200)}),
                    juntar({ids(aCnpj), rC001(), doc1, rC170("2", 150)})};
    auto& sC190 = aExcel.planilha("C190");
    sC190.Linhas = {cabecalho({hIds, hC001, hC100, hC190}),
                    juntar({ids(aCnpj), rC001(), doc1, rC190("5102", N(200), N(36))}),
                    juntar({ids(aCnpj), rC001(), doc1, rC190("5405", N(150), N(9))})};
}

// This is the expected text of planilhaPadrao, in UTF-8 once linhas() has decoded it. The counts
// are recomputed: 0990 is 5 (0000, 0001, two 0150 and itself) and C990 is 8. There are thirteen
// 9900 lines: twelve record types plus 9900 itself. 9990 is 16 (9001, the thirteen 9900 lines,
// itself and 9999), and 9999 is 29, the number of entries here.
const std::vector<std::string> kTextoPadrao{
    "|0000|017|0|01012024|31012024|EMPRESA ÇÃO|11222333000181||SP|123456|",
    "|0001|0|",
    "|0150|P1|FORNECEDOR|",
    "|0150|P2|CLIENTE||11111111000191|",
    "|0990|5|",
    // Block B has no line at all: no "B990" either.
    "|C001|0|",
    // The C100 sheet comes before C170 in the workbook, so document 2 now precedes document 1.
    "|C100|0|02|2|15012024|10,00|1,80|",
    "|C100|0|00|1|15012024|350,00|45,00|",
    "|C170|1|200,00|",
    "|C170|2|150,00|",
    "|C190|5102|200,00|36,00|",
    "|C190|5405|150,00|9,00|",
    "|C990|8|",
    "|9001|0|",
    "|9900|0000|1|",
    "|9900|0001|1|",
    "|9900|0150|2|",
    "|9900|0990|1|",
    "|9900|C001|1|",
    "|9900|C100|2|",
    "|9900|C170|2|",
    "|9900|C190|2|",
    "|9900|C990|1|",
    "|9900|9001|1|",
    "|9900|9990|1|",
    "|9900|9999|1|",
    "|9900|9900|13|",
    "|9990|16|",
    "|9999|29|",
};

// The text is split on CR LF only, so a lone LF stays inside a line. Anything after the last CR LF
// is kept with "<sem CR LF>" appended, so a file not ending in CR LF fails any comparison. Empty
// text gives no lines.
std::vector<std::string> linhasDe(const std::string& aTexto)
{
    std::vector<std::string> linhas;
    std::size_t inicio = 0;
    for (std::size_t fim; (fim = aTexto.find("\r\n", inicio)) != std::string::npos; inicio = fim + 2)
        linhas.push_back(aTexto.substr(inicio, fim - inicio));
    if (inicio < aTexto.size())
        linhas.push_back(aTexto.substr(inicio) + "<sem CR LF>");
    return linhas;
}

// Each test gets a fresh temporary folder, an empty workbook file in it and a fake Excel that
// serves the sheets. FExcel->Aberto shows which path the importer opened.
class EfdExcel : public ::testing::Test {
protected:
    // The interface is installed for the fixture's lifetime. Its Mensagens and FiltrosArquivo
    // record what the importer asked it to show.
    TInterfaceInstalada FInterface;
    TPastaTemporaria FPasta;
    std::shared_ptr<TExcelFalso> FExcel = std::make_shared<TExcelFalso>();
    // Only this path matters: the rows come from FExcel, and arquivosNaPasta skips this file.
    std::filesystem::path FPlanilha = FPasta.escrever("planilha.xlsx", "");
    // These are the files the last conversion wrote. When the conversion threw, they are the ones
    // the importer reported before the exception left.
    std::vector<std::string> FGerados;
    TResultadoConversao FResultado;
    // An empty value leaves the texts beside the workbook, as RegeneraContagensETotaisDeUmArquivo
    // checks.
    std::string FPastaSaida;
    // Of the last failure erro() saw.
    TCategoriaErro FCategoria = TCategoriaErro::Interno;
    // This is where the last failure points: file, sheet, row, column and field.
    TLocalErro FLocal;

    // Each call builds a new importer over FExcel and the given layout, so one conversion inherits
    // nothing from an earlier one in the same test. It returns true when at least one text file
    // was written.
    bool converter(Tipo aTipo = Tipo::tEfdICMS, const std::string& aLayout = layoutEfd(),
                   const TAndamento& aAndamento = TAndamento())
    {
        auto fontes = fontesFalsas(FExcel, aLayout);
        fontes.PastaSaida = FPastaSaida;
        auto importador = TEfdExcel::New(aTipo, fontes);
        FGerados.clear();
        try {
            FResultado = importador->converter(FPlanilha.string(), aAndamento);
        } catch (...) {
            // On any exception, the importer's own list of files is taken before rethrowing. Tests
            // of stopping and failing can then check that the list is empty.
            FGerados = importador->getArquivosGerados();
            throw;
        }
        FGerados = FResultado.Gravados;
        // A conversion shows nothing: its warnings are returned.
        EXPECT_TRUE(FInterface->Mensagens.empty());
        return !FGerados.empty();
    }

    // This runs converter and expects an ECorvane, keeping its category and location and returning
    // its message. A conversion that succeeds is recorded as a test failure and returns an empty
    // message. Exceptions of other types pass through uncaught.
    std::string erro(Tipo aTipo = Tipo::tEfdICMS, const std::string& aLayout = layoutEfd(),
                     const TAndamento& aAndamento = TAndamento())
    {
        try {
            converter(aTipo, aLayout, aAndamento);
        } catch (const ECorvane& e) {
            FCategoria = e.categoria();
            FLocal = e.local();
            return e.what();
        }
        ADD_FAILURE() << "a conversão não falhou";
        return {};
    }

    // This reads the generated file at position aArquivo and decodes it from Windows-1252 to
    // UTF-8, so expectations can hold Ç and Ã. at() throws when fewer files were written.
    std::vector<std::string> linhas(std::size_t aArquivo = 0)
    {
        return linhasDe(windows1252ParaUtf8(lerBytes(FGerados.at(aArquivo))));
    }

    // Files in the folder besides the workbook.
    std::vector<std::string> arquivosNaPasta() const
    {
        // This lists the folder's contents. Failing tests use it to check that neither the text
        // nor any temporary part of it remains.
        std::vector<std::string> nomes;
        for (const auto& item : std::filesystem::directory_iterator(FPasta.caminho()))
            if (item.path() != FPlanilha)
                nomes.push_back(item.path().filename().string());
        return nomes;
    }
};

// The file name is CNPJ, IE, DT_INI, DT_FIN and COD_FIN from the 0000 line, joined by hyphens,
// then 32 hexadecimal digits. With no output folder, the file goes beside the workbook.
TEST_F(EfdExcel, RegeneraContagensETotaisDeUmArquivo)
{
    planilhaPadrao(*FExcel);
    ASSERT_TRUE(converter());
    ASSERT_EQ(FGerados.size(), 1u);
    EXPECT_EQ(linhas(), kTextoPadrao);
    const auto nome = std::filesystem::path(FGerados[0]).filename().string();
    EXPECT_TRUE(std::regex_match(nome, std::regex("11222333000181-123456-20240101-20240131-0-[0-9A-F]{32}\\.txt")))
        << nome;
    EXPECT_EQ(std::filesystem::path(FGerados[0]).parent_path(), FPasta.caminho());
    EXPECT_EQ(FExcel->Aberto, FPlanilha.string());
}

TEST_F(EfdExcel, GravaWindows1252ComCrLfAteOFim)
{
    planilhaPadrao(*FExcel);
    ASSERT_TRUE(converter());
    const std::string bytes = lerBytes(FGerados.at(0));
    // In Windows-1252, Ç and Ã are the single bytes C7 and C3.
    EXPECT_NE(bytes.find("|EMPRESA \xC7\xC3O|"), std::string::npos);
    // The last 11 bytes are the 9 characters of "|9999|29|" plus CR LF, so the final line also
    // ends in a break.
    EXPECT_EQ(bytes.substr(bytes.size() - 11), "|9999|29|\r\n");
    // Every LF must follow a CR, and there must be one break per expected line, 29 in all.
    std::size_t quebras = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] == '\n') {
            ++quebras;
            EXPECT_EQ(bytes[i - 1], '\r');
        }
    EXPECT_EQ(quebras, kTextoPadrao.size());
}

// The last C170 row moves to a sheet C170_2, placed right after C170 with the same header. The
// text stays the same, so a sheet named with a "_2" suffix is read as the rest of C170.
TEST_F(EfdExcel, PlanilhaDeContinuacaoLeComoUma)
{
    planilhaPadrao(*FExcel);
    auto& c170 = FExcel->Planilhas[3];
    ASSERT_EQ(c170.Nome, "C170");
    TPlanilhaFalsa continuacao{"C170_2", {c170.Linhas[0], c170.Linhas[2]}};
    c170.Linhas.pop_back();
    FExcel->Planilhas.insert(FExcel->Planilhas.begin() + 4, continuacao);
    ASSERT_TRUE(converter());
    EXPECT_EQ(linhas(), kTextoPadrao);
}

// A row whose two identification cells are empty is skipped even when data follows them. A row
// with no cells at all is skipped too.
TEST_F(EfdExcel, LinhasSemIdentificacaoSaoIgnoradas)
{
    planilhaPadrao(*FExcel);
    auto& c170 = FExcel->Planilhas[3].Linhas;
    c170.push_back(juntar({{V(), V()}, {T("lixo"), T("qualquer")}}));
    c170.push_back({});
    ASSERT_TRUE(converter());
    EXPECT_EQ(linhas(), kTextoPadrao);
}

TEST_F(EfdExcel, LeBlocosDeCemLinhasDaFaixaUsada)
{
    planilhaPadrao(*FExcel);
    auto& s0150 = FExcel->Planilhas[1].Linhas;
    // resize(2) keeps the header and P1 and drops P2. The 248 new rows, P3 to P250, bring the
    // sheet to 250 rows, which are read as rows 1–100, 101–200 and 201–250.
    s0150.resize(2);
    for (int i = 0; i < 248; ++i) {
        const std::string codigo = "P" + std::to_string(i + 3);
        s0150.push_back(juntar({ids(), r0000(), r0001(), {T("0150"), T(codigo), T("X"), V(), V()}}));
    }
    ASSERT_EQ(s0150.size(), 250u);
    ASSERT_TRUE(converter());
    std::vector<std::tuple<std::string, int64_t, int64_t>> leituras0150;
    for (const auto& leitura : FExcel->Leituras)
        if (std::get<0>(leitura) == "0150")
            leituras0150.push_back(leitura);
    const decltype(leituras0150) esperado{{"0150", 1, 100}, {"0150", 101, 200}, {"0150", 201, 250}};
    EXPECT_EQ(leituras0150, esperado);
    // Index 3 is P3, after 0000, 0001 and P1, and index 250 is P250. 0990 counts 0000, 0001, the
    // 249 participants and itself: 252.
    const auto texto = linhas();
    EXPECT_EQ(texto.at(3), "|0150|P3|X|");
    EXPECT_EQ(texto.at(250), "|0150|P250|X|");
    EXPECT_EQ(texto.at(251), "|0990|252|");
    EXPECT_NE(std::find(texto.begin(), texto.end(), "|9900|0150|249|"), texto.end());
}

TEST_F(EfdExcel, DoisArquivosNaPlanilhaDaoDoisTextos)
{
    planilhaPadrao(*FExcel);
    TExcelFalso outro;
    planilhaPadrao(outro, "99888777000166");
    // Each of the second workbook's sheets, without its header row, is appended to the matching
    // sheet. Every sheet then mixes rows of two identifications.
    for (std::size_t i = 0; i < FExcel->Planilhas.size(); ++i) {
        auto& linhasOutro = outro.Planilhas[i].Linhas;
        auto& destino = FExcel->Planilhas[i].Linhas;
        destino.insert(destino.end(), linhasOutro.begin() + 1, linhasOutro.end());
    }
    ASSERT_TRUE(converter());
    ASSERT_EQ(FGerados.size(), 2u);
    EXPECT_EQ(linhas(0), kTextoPadrao);
    auto esperado = kTextoPadrao;
    esperado[0] = "|0000|017|0|01012024|31012024|EMPRESA ÇÃO|99888777000166||SP|123456|";
    EXPECT_EQ(linhas(1), esperado);
    const auto nome = [](const std::string& aCaminho) { return std::filesystem::path(aCaminho).filename().string(); };
    // The first 15 characters of a name are the 14-digit CNPJ and its hyphen. From character 42 on
    // (14+1+6+1+8+1+8+1+1+1) only the 32 hex digits and ".txt" remain, and these must differ
    // between the two files.
    EXPECT_EQ(nome(FGerados[0]).substr(0, 15), "11222333000181-");
    EXPECT_EQ(nome(FGerados[1]).substr(0, 15), "99888777000166-");
    EXPECT_NE(nome(FGerados[0]).substr(42), nome(FGerados[1]).substr(42)); // own identifiers
}

TEST_F(EfdExcel, CodSitDeCancelamentoMantemOsValoresDaPlanilha)
{
    // "02" to "05" keep the workbook's amounts; any other situation sums the C190 lines.
    for (const char* situacao : {"00", "01", "02", "03", "04", "05", "06", "08"}) {
        SCOPED_TRACE(situacao);
        // A new fake workbook is made for each situation, with only the 0000 and C190 sheets. The
        // text therefore has no 0001 line, and the C100 lands at index 3, after 0000, 0990 and
        // C001.
        FExcel = std::make_shared<TExcelFalso>();
        FExcel->planilha("0000").Linhas = {cabecalho({hIds, h0000}), juntar({ids(), r0000()})};
        const auto doc = rC100(situacao, "7", N(77.7), N(7.77));
        // The second C190's VL_OPR is the text "5,5", which still counts as 5.5. The sums are
        // 10+5.5 = 15,50 and 1+0.5 = 1,50.
        FExcel->planilha("C190").Linhas = {cabecalho({hIds, hC001, hC100, hC190}),
                                           juntar({ids(), rC001(), doc, rC190("5102", N(10), N(1))}),
                                           juntar({ids(), rC001(), doc, rC190("5405", T("5,5"), N(0.5))})};
        ASSERT_TRUE(converter());
        const bool mantem = std::set<std::string>{"02", "03", "04", "05"}.count(situacao) > 0;
        const std::string valores = mantem ? "|77,70|7,77|" : "|15,50|1,50|";
        EXPECT_EQ(linhas().at(3), std::string("|C100|0|") + situacao + "|7|15012024" + valores);
    }
}

TEST_F(EfdExcel, TotalizaPaiVazioContaZeroEEscreveZeroFormatado)
{
    FExcel->planilha("0000").Linhas = {cabecalho({hIds, h0000}), juntar({ids(), r0000()})};
    // The document leaves both totals empty. A child with an empty total counts as 0 in the sum
    // but is written as 0,00, so the document gets 10+0 and 0+2.5.
    const auto doc = rC100("00", "1", V(), V());
    FExcel->planilha("C190").Linhas = {cabecalho({hIds, hC001, hC100, hC190}),
                                       juntar({ids(), rC001(), doc, rC190("5102", N(10), V())}),
                                       juntar({ids(), rC001(), doc, rC190("5405", T(""), N(2.5))})};
    ASSERT_TRUE(converter());
    const auto texto = linhas();
    EXPECT_EQ(texto.at(3), "|C100|0|00|1|15012024|10,00|2,50|");
    EXPECT_EQ(texto.at(4), "|C190|5102|10,00|0,00|");
    EXPECT_EQ(texto.at(5), "|C190|5405|0,00|2,50|");
}

TEST_F(EfdExcel, TotalVazioNaPlanilhaFicaVazioSeOsFilhosSomamZero)
{
    // As the C100 of an NFC-e carries its ST and IPI amounts: empty, over C190 lines of zero.
    FExcel->planilha("0000").Linhas = {cabecalho({hIds, h0000}), juntar({ids(), r0000()})};
    // Document 1 has empty totals over children that are all zero. Document 2 has a number 0 and a
    // text "0,00" over the same children.
    const auto vazio = rC100("00", "1", V(), V());
    const auto zero = rC100("00", "2", N(0), T("0,00"));
    FExcel->planilha("C190").Linhas = {
        cabecalho({hIds, hC001, hC100, hC190}), juntar({ids(), rC001(), vazio, rC190("5102", N(0), N(0))}),
        juntar({ids(), rC001(), zero, rC190("5102", N(0), N(0))}),
        juntar({ids(), rC001(), rC100("00", "3", V(), V()), rC190("5102", N(0), N(0.01))})};
    ASSERT_TRUE(converter());
    const auto texto = linhas();
    EXPECT_EQ(texto.at(3), "|C100|0|00|1|15012024|||");
    EXPECT_EQ(texto.at(5), "|C100|0|00|2|15012024|0,00|0,00|");
    EXPECT_EQ(texto.at(7), "|C100|0|00|3|15012024||0,01|");
}

TEST_F(EfdExcel, LinhaRepetidaDeUmFilhoSomaUmaSoVezNoPai)
{
    // A C190 with two C191 children stands on two rows; the C100 counts it once.
    FExcel->planilha("0000").Linhas = {cabecalho({hIds, h0000}), juntar({ids(), r0000()})};
    const auto doc = rC100("00", "1", V(), V());
    // The C191 sheet is the only data sheet. The C190 stands on two rows because it has two
    // children, so adding both rows would give the C100 20,00 and 3,60.
    const auto c190 = rC190("5102", N(10), N(1.8));
    FExcel->planilha("C191").Linhas = {cabecalho({hIds, hC001, hC100, hC190, {"REG", "VL_FCP"}}),
                                       juntar({ids(), rC001(), doc, c190, {T("C191"), N(0.1)}}),
                                       juntar({ids(), rC001(), doc, c190, {T("C191"), N(0.2)}})};
    ASSERT_TRUE(converter());
    const auto texto = linhas();
    EXPECT_EQ(texto.at(3), "|C100|0|00|1|15012024|10,00|1,80|");
    EXPECT_EQ(texto.at(4), "|C190|5102|10,00|1,80|");
    EXPECT_EQ(texto.at(5), "|C191|0,10|");
    EXPECT_EQ(texto.at(6), "|C191|0,20|");
}

TEST_F(EfdExcel, SemPlanilhaDeAberturaNenhumArquivoEErro)
{
    planilhaPadrao(*FExcel);
    // With sheet 0000 removed, no row finds an opening record. The message names the "0000" sheet,
    // and the folder stays empty.
    FExcel->Planilhas.erase(FExcel->Planilhas.begin());
    const std::string mensagem = erro();
    EXPECT_NE(mensagem.find("Nenhum arquivo SPED encontrado"), std::string::npos) << mensagem;
    EXPECT_NE(mensagem.find("\"0000\""), std::string::npos) << mensagem;
    EXPECT_TRUE(arquivosNaPasta().empty());
}

TEST_F(EfdExcel, PlanilhaDeAberturaDepoisDeOutraComDadosEErro)
{
    planilhaPadrao(*FExcel);
    // After the swap, C170 is first and 0000 is fourth. The message names C170, the sheet with
    // data that was read before the opening one.
    std::swap(FExcel->Planilhas[0], FExcel->Planilhas[3]);
    EXPECT_EQ(erro(), "Erro na leitura do Excel: \r\nA planilha \"0000\" deve vir antes da planilha \"C170\".");
    EXPECT_TRUE(arquivosNaPasta().empty());
}

TEST_F(EfdExcel, ErrosDeLeituraNomeiamPlanilhaLinhaEColuna)
{
    struct TCaso {
        const char* Descricao;
        std::function<void(TExcelFalso&)> Estragar;
        std::string Esperado;
        // Where: sheet, row, column (from 1) and field.
        std::string Planilha;
        int64_t Linha;
        int Coluna;
        std::string Campo;
    };
    // Cell indices follow the sheet layouts. In C170 and C190, index 13 is VL_ITEM or VL_OPR,
    // after 2 ids, 2 C001 and 7 C100 columns. In 0150, index 16 is NOME. In C170, index 3 is
    // C001's IND_MOV and index 0 is ID_CNPJ. Record errors give a row and a column letter counted
    // from 1 with an empty Campo. Field errors carry a numbered tag and the field name.
    const std::vector<TCaso> casos{
        {"registro fora do layout",
         [](TExcelFalso& e) {
             // Row 3 of C170 keeps the ids and C001 but puts an unknown record where C100 begins,
             // at index 4, which is column E.
             e.Planilhas[3].Linhas[2] = juntar({ids(), rC001(), {T("C1X0"), T("1")}});
         },
         "Erro na leitura do Excel: \r\nPlanilha: C170, Linha: 3, Coluna: E\r\n"
         "Erro:Registro \"C1X0\" não encontrado no layout EFD_ICMS.",
         "C170", 3, 5, ""},
        {"tipo de registro vazio",
         [](TExcelFalso& e) {
             // The C001 REG cell at index 2, column C, is left empty.
             e.Planilhas[3].Linhas[2] = juntar({ids(), {V(), T("1")}});
         },
         "Erro na leitura do Excel: \r\nPlanilha: C170, Linha: 3, Coluna: C\r\n"
         "Erro:Tipo de registro vazio no layout EFD_ICMS.",
         "C170", 3, 3, ""},
        {"planilha de registro sem layout",
         [](TExcelFalso& e) {
             // A sheet named after no layout record still has its first columns read as the
             // identification. Its first row is taken as the header, and "c", under ID_DT_INI, is
             // not a date.
             e.planilha("Z999").Linhas = {linhaTexto({"Z999", "a", "b"}), linhaTexto({"Z999", "c", "d"})};
         },
         "Erro na leitura do Excel: \r\n[01] - Planilha: Z999, Coluna ID_DT_INI\r\n"
         "Erro:Linha 2: \"c\" não é uma data válida (dd/mm/aaaa).",
         "Z999", 2, 2, "ID_DT_INI"},
        // A text in an amount column is written as it stands, unless no SPED field can hold it.
        {"delimitador numa coluna de valor", [](TExcelFalso& e) { e.Planilhas[3].Linhas[1][13] = T("12|5"); },
         "Erro na leitura do Excel: \r\n[02] - Planilha: C170, Coluna: VL_ITEM\r\n"
         "Erro:Linha 2: o caractere \"|\" separa os campos do arquivo SPED e não pode fazer parte de um valor.",
         "C170", 2, 14, "VL_ITEM"},
        {"quebra de linha num totalizador", [](TExcelFalso& e) { e.Planilhas[4].Linhas[2][13] = T("1\n2"); },
         "Erro na leitura do Excel: \r\n[02] - Planilha: C190, Coluna: VL_OPR\r\n"
         "Erro:Linha 3: o caractere de controle U+000A (quebra de linha) não pode ser gravado num campo do "
         "arquivo SPED.",
         "C190", 3, 14, "VL_OPR"},
        {"caractere fora do Windows-1252",
         [](TExcelFalso& e) { e.Planilhas[1].Linhas[2][16] = T("CLIENTE \xE2\x86\x92 SP"); },
         "Erro na leitura do Excel: \r\n[02] - Planilha: 0150, Coluna: NOME\r\n"
         "Erro:Linha 3: o caractere \"\xE2\x86\x92\" (U+2192) não existe na codificação Windows-1252 dos arquivos "
         "SPED.",
         "0150", 3, 17, "NOME"},
        {"registro de abertura de bloco diferente no mesmo arquivo",
         [](TExcelFalso& e) { e.Planilhas[3].Linhas[2][3] = T("1"); },
         "Erro na leitura do Excel: \r\nPlanilha: C170, Linha: 3, Coluna: C\r\n"
         "Erro:O registro \"C001\" desta linha difere do registro \"C001\" de outras linhas do mesmo arquivo "
         "(identificação |11222333000181|01012024|); um arquivo SPED tem um só registro \"C001\".",
         "C170", 3, 3, ""},
        {"identificação de arquivo sem registro de abertura",
         [](TExcelFalso& e) { e.Planilhas[3].Linhas[2][0] = T("00000000000000"); },
         "Erro na leitura do Excel: \r\nPlanilha: C170, Linha: 3, Coluna: C\r\n"
         "Erro:Nenhum registro \"0000\" com a identificação |00000000000000|01012024| foi lido antes desta linha.",
         "C170", 3, 3, ""},
    };
    // Every case must fail as bad input, point at the workbook file and leave the folder empty.
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Descricao);
        FExcel = std::make_shared<TExcelFalso>();
        planilhaPadrao(*FExcel);
        caso.Estragar(*FExcel);
        EXPECT_EQ(erro(), caso.Esperado);
        EXPECT_EQ(FCategoria, TCategoriaErro::DadosEntrada);
        EXPECT_EQ(FLocal.Arquivo, FPlanilha.string());
        EXPECT_EQ(FLocal.Planilha, caso.Planilha);
        EXPECT_EQ(FLocal.LinhaPlanilha, caso.Linha);
        EXPECT_EQ(FLocal.Coluna, caso.Coluna);
        EXPECT_EQ(FLocal.Campo, caso.Campo);
        EXPECT_TRUE(arquivosNaPasta().empty());
    }
}

// A record none of whose ancestors the text had (a C100 and its items before any C001) comes back
// in its place in its block.
TEST_F(EfdExcel, RegistroSemAncestralVoltaNoSeuLugar)
{
    // Two empty cells stand where the C001 fields would be, so these rows name a C100 without any
    // C001.
    const std::vector<TValorCelula> semC001{V(), V()};
    // In one pass the C100 stands alone on the C100 sheet. In the other it carries a C170 child on
    // the C170 sheet.
    for (const bool comFilho : {false, true}) {
        SCOPED_TRACE(comFilho);
        FExcel = std::make_shared<TExcelFalso>();
        planilhaPadrao(*FExcel);
        auto esperado = kTextoPadrao;
        if (comFilho) {
            FExcel->Planilhas[3].Linhas.push_back(
                juntar({ids(), semC001, rC100("02", "9", N(1), N(1)), rC170("1", 5)}));
            // The lines are inserted at index 12, after the last C190 and before C990, so the
            // orphan joins the end of block C.
            esperado.insert(esperado.begin() + 12, {"|C100|0|02|9|15012024|1,00|1,00|", "|C170|1|5,00|"});
        } else {
            FExcel->Planilhas[2].Linhas.push_back(juntar({ids(), semC001, rC100("02", "9", N(1), N(1))}));
            esperado.insert(esperado.begin() + 12, "|C100|0|02|9|15012024|1,00|1,00|");
        }
        ASSERT_TRUE(converter());
        const auto texto = linhas();
        // Counted in block C, whose closing line follows it, and in the totals.
        const int mais = comFilho ? 2 : 1;
        // Every line after the insertion moves down by mais. C990 counts 8+mais, the 9900 line for
        // C100 (index 19 before the insertion) says 3, and 9999 becomes 29+mais. The 9900 count
        // for 9900 stays 13, since no record type is added.
        esperado[12 + mais] = "|C990|" + std::to_string(8 + mais) + "|";
        esperado[19 + mais] = "|9900|C100|3|";
        if (comFilho)
            esperado[20 + mais] = "|9900|C170|3|";
        esperado.back() = "|9999|" + std::to_string(29 + mais) + "|";
        EXPECT_EQ(texto, esperado);
    }
}

TEST_F(EfdExcel, ValidaSomenteComFilhoNaoJuntaRegistrosSemFilhos)
{
    // The flag is set on C100 inside the parsed layout JSON, under EfdConfiguracoes[0].BLOCOS, and
    // the edited dump is passed to converter.
    auto layout = nlohmann::json::parse(layoutEfd());
    for (auto& bloco : layout["EfdConfiguracoes"][0]["BLOCOS"])
        if (bloco["NOME"] == "C100")
            bloco["VALIDA_SOMENTE_COM_FILHO"] = true;
    planilhaPadrao(*FExcel);
    // A second, identical cancelled document on its own row stays a record of its own.
    FExcel->Planilhas[2].Linhas.push_back(FExcel->Planilhas[2].Linhas[1]);
    ASSERT_TRUE(converter(Tipo::tEfdICMS, layout.dump()));
    const auto texto = linhas();
    // Both copies stand at indices 6 and 7, before document 1, and C990 counts 9 instead of 8.
    EXPECT_EQ(texto.at(6), "|C100|0|02|2|15012024|10,00|1,80|");
    EXPECT_EQ(texto.at(7), "|C100|0|02|2|15012024|10,00|1,80|");
    EXPECT_EQ(texto.at(8), "|C100|0|00|1|15012024|350,00|45,00|");
    EXPECT_EQ(texto.at(13), "|C990|9|");

    // Without the flag, and without the rows' line numbers, the two identical rows are one record,
    // and the user is told.
    FExcel = std::make_shared<TExcelFalso>();
    planilhaPadrao(*FExcel);
    FExcel->Planilhas[2].Linhas.push_back(FExcel->Planilhas[2].Linhas[1]);
    ASSERT_TRUE(converter());
    EXPECT_EQ(linhas(), kTextoPadrao);
    const auto& avisos = FResultado.Avisos;
    const auto juncao = std::find_if(avisos.begin(), avisos.end(), [](const std::string& aAviso) {
        // rfind with position 0 can match only at the start. The warning must therefore begin with
        // this text, with the merged rows listed after a line break.
        return aAviso.rfind("1 linha repete um registro igual do mesmo registro pai e foi gravada com ele como um só "
                            "registro; está sem número na coluna LINHA_ARQUIVO",
                            0) == 0;
    });
    ASSERT_NE(juncao, avisos.end());
    EXPECT_NE(juncao->find("\nplanilha C100, linha 3"), std::string::npos) << *juncao;
}

// Each row ends with its record's line number in the text: two equal C100 lines stay two records,
// and every C170 and C190 goes under the last one before it. A workbook made before that column
// existed merges them, as it always did, and says which rows it merged.
TEST_F(EfdExcel, RegistrosIguaisFicamSeparadosPeloNumeroDaLinha)
{
    // The two C100 rows are equal and leave the totals empty, so only LINHA_ARQUIVO can tell them
    // apart.
    const auto doc = rC100("00", "1", V(), V());
    for (const bool comNumero : {true, false}) {
        SCOPED_TRACE(comNumero);
        // cab adds the LINHA_ARQUIVO header and em adds the row's line number, both only when
        // comNumero is set.
        const auto cab = [&](std::vector<TValorCelula> aLinha) {
            if (comNumero)
                aLinha.push_back(T("LINHA_ARQUIVO"));
            return aLinha;
        };
        const auto em = [&](std::vector<TValorCelula> aLinha, double aNumero) {
            if (comNumero)
                aLinha.push_back(N(aNumero));
            return aLinha;
        };
        FExcel = std::make_shared<TExcelFalso>();
        FExcel->planilha("0000").Linhas = {cab(cabecalho({hIds, h0000})), em(juntar({ids(), r0000()}), 1)};
        FExcel->planilha("C100").Linhas = {cab(cabecalho({hIds, hC001, hC100})), em(juntar({ids(), rC001(), doc}), 3),
                                           em(juntar({ids(), rC001(), doc}), 6)};
        FExcel->planilha("C170").Linhas = {
            cab(cabecalho({hIds, hC001, hC100, hC170})), em(juntar({ids(), rC001(), doc, rC170("1", 10)}), 4),
            em(juntar({ids(), rC001(), doc, rC170("1", 20)}), 7), em(juntar({ids(), rC001(), doc, rC170("2", 30)}), 8)};
        FExcel->planilha("C190").Linhas = {cab(cabecalho({hIds, hC001, hC100, hC190})),
                                           em(juntar({ids(), rC001(), doc, rC190("5102", N(10), N(1))}), 5),
                                           em(juntar({ids(), rC001(), doc, rC190("5102", N(50), N(2))}), 9)};
        ASSERT_TRUE(converter());
        const auto texto = linhas();
        if (comNumero) {
            const std::vector<std::string> esperado{"|C001|0|",
                                                    "|C100|0|00|1|15012024|10,00|1,00|",
                                                    "|C170|1|10,00|",
                                                    "|C190|5102|10,00|1,00|",
                                                    "|C100|0|00|1|15012024|50,00|2,00|",
                                                    "|C170|1|20,00|",
                                                    "|C170|2|30,00|",
                                                    "|C190|5102|50,00|2,00|",
                                                    "|C990|9|"};
            EXPECT_EQ(std::vector<std::string>(texto.begin() + 2, texto.begin() + 11), esperado);
        } else {
            // Merged, a single C100 sums both C190 rows: 10+50 = 60,00 and 1+2 = 3,00. C990 counts
            // C001, the one C100, three C170, two C190 and itself, which is 8. The two C190 rows
            // differ in their amounts, so both stay.
            EXPECT_EQ(texto.at(3), "|C100|0|00|1|15012024|60,00|3,00|");
            EXPECT_EQ(texto.at(9), "|C990|8|");
        }
        // Besides the totals filled in from the children (the workbook left them empty).
        std::vector<std::string> juncoes;
        // Only the part after the first line break is kept, the list of merged rows. With numbers,
        // no merge warning may appear.
        for (const auto& aviso : FResultado.Avisos)
            if (aviso.find("repete um registro igual") != std::string::npos)
                juncoes.push_back(aviso.substr(aviso.find('\n') + 1));
        EXPECT_EQ(juncoes, comNumero ? std::vector<std::string>{} : std::vector<std::string>{"planilha C100, linha 3"});
    }
}

// A text in a date or amount column (an indicator where a malformed record had its amount) comes
// back as it stands, adds nothing to its parent's total, and the user is told where it is.
TEST_F(EfdExcel, TextoEmColunaDeDataOuValorVoltaComoEstaComAviso)
{
    planilhaPadrao(*FExcel);
    // Row 1 of C170 (document 1's item 1) gets "C" in VL_ITEM. Row 2 of C190 (CFOP 5405) gets "x"
    // in VL_OPR. Document 2's DT_DOC gets a date written with hyphens.
    FExcel->Planilhas[3].Linhas[1][13] = T("C");
    FExcel->Planilhas[4].Linhas[2][13] = T("x");
    FExcel->Planilhas[2].Linhas[1][8] = T("15-01-2024");
    ASSERT_TRUE(converter());
    const auto texto = linhas();
    EXPECT_EQ(texto.at(6), "|C100|0|02|2|15-01-2024|10,00|1,80|");
    // Document 1's VL_DOC is now only 200, because the "x" adds nothing. Its VL_ICMS still sums
    // 36+9.
    EXPECT_EQ(texto.at(7), "|C100|0|00|1|15012024|200,00|45,00|");
    EXPECT_EQ(texto.at(8), "|C170|1|C|");
    EXPECT_EQ(texto.at(11), "|C190|5405|x|9,00|");
    // One warning lists all three cells with sheet, row, record and field. The other is about
    // totals that were recomputed.
    ASSERT_EQ(FResultado.Avisos.size(), 2u);
    EXPECT_EQ(FResultado.Avisos[0],
              "3 valores não são datas ou números válidos e foram gravados no arquivo como texto, como estavam na "
              "planilha:\nplanilha C100, linha 2, registro C100, campo DT_DOC: \"15-01-2024\"\nplanilha C170, "
              "linha 2, registro C170, campo VL_ITEM: \"C\"\nplanilha C190, linha 3, registro C190, campo VL_OPR: "
              "\"x\"");
    // The second is the rewritten totals'.
    EXPECT_NE(FResultado.Avisos[1].find("recalculad"), std::string::npos) << FResultado.Avisos[1];
}

TEST_F(EfdExcel, SemArquivoEscolhidoRetornaFalsoESemLayoutEErroDeLayout)
{
    auto importador = TEfdExcel::New(Tipo::tEfdICMS, fontesFalsas(FExcel, layoutEfd()));
    // With no file chosen, importarExcel returns false after asking for one with the Excel filter,
    // and no workbook is opened.
    EXPECT_FALSE(importador->importarExcel(nullptr, nullptr));
    ASSERT_EQ(FInterface->FiltrosArquivo.size(), 1u);
    EXPECT_EQ(FInterface->FiltrosArquivo[0], "Arquivos de Excel|*.xls;*.xlsx");
    EXPECT_TRUE(FExcel->Aberto.empty());

    planilhaPadrao(*FExcel);
    erro(Tipo::tECF); // the document holds only EFD_ICMS
    // Asking for ECF against this layout fails with category Layout. Aberto is still empty, so the
    // workbook was never opened.
    EXPECT_EQ(FCategoria, TCategoriaErro::Layout);
    EXPECT_TRUE(FExcel->Aberto.empty());
    EXPECT_TRUE(arquivosNaPasta().empty());
}

TEST_F(EfdExcel, PedidoDeParadaRemoveOsTextosJaGravados)
{
    // Stopped as the text file is being written: neither it nor its part written aside stays.
    planilhaPadrao(*FExcel);
    // The stop is requested from inside the status callback when writing of the first file is
    // announced, so the conversion stops mid-write.
    std::stop_source parar;
    struct TParar final : ITextoStatus {
        std::stop_source& Parar;
        explicit TParar(std::stop_source& aParar) : Parar(aParar) {}
        void setTexto(const std::string& aTexto) override
        {
            if (aTexto == "Gerando Arquivos 1 de 1...")
                Parar.request_stop();
        }
        void setVisivel(bool) override {}
    } status(parar);
    // The call passes no progress bar, only the status hook and the stop token. erro expects the
    // stop to come out as an ECorvane of category Cancelado.
    erro(Tipo::tEfdICMS, layoutEfd(), TAndamento(nullptr, &status, parar.get_token()));
    EXPECT_EQ(FCategoria, TCategoriaErro::Cancelado);
    EXPECT_TRUE(FGerados.empty());
    EXPECT_TRUE(arquivosNaPasta().empty());
}

TEST_F(EfdExcel, PastaDeSaidaRecebeOsTextos)
{
    planilhaPadrao(*FExcel);
    // The output folder must already exist. FalhaAoGravarNaoDeixaArquivo shows that a missing one
    // gives an input/output error.
    std::filesystem::create_directory(FPasta / "saida");
    FPastaSaida = (FPasta / "saida").string();
    ASSERT_TRUE(converter());
    ASSERT_EQ(FGerados.size(), 1u);
    EXPECT_EQ(std::filesystem::path(FGerados[0]).parent_path(), FPasta / "saida");
    EXPECT_EQ(linhas(), kTextoPadrao);
}

TEST_F(EfdExcel, FalhaAoGravarNaoDeixaArquivo)
{
    planilhaPadrao(*FExcel);
    // This folder is never created, so writing fails. The message names the path, and no partial
    // file is left beside the workbook.
    FPastaSaida = (FPasta / "nao-existe").string();
    const std::string mensagem = erro();
    EXPECT_EQ(FCategoria, TCategoriaErro::EntradaSaida);
    EXPECT_NE(mensagem.find("nao-existe"), std::string::npos) << mensagem;
    EXPECT_TRUE(arquivosNaPasta().empty());
}

TEST_F(EfdExcel, StatusEProgressoAcompanhamALeituraEAGravacao)
{
    // One object serves as both progress bar and status text. It records every text and the last
    // maximum and value.
    struct TRegistro : IBarraProgresso, ITextoStatus {
        std::vector<std::string> Textos;
        int64_t Maximo = 0, Valor = 0;
        void setMaximo(int64_t a) override { Maximo = a; }
        void setValor(int64_t a) override { Valor = a; }
        void setVisivel(bool) override {}
        void setTexto(const std::string& a) override { Textos.push_back(a); }
    } registro;
    planilhaPadrao(*FExcel);
    ASSERT_TRUE(converter(Tipo::tEfdICMS, layoutEfd(), TAndamento(&registro, &registro)));
    const auto tem = [&](const std::string& aTexto) {
        return std::find(registro.Textos.begin(), registro.Textos.end(), aTexto) != registro.Textos.end();
    };
    EXPECT_TRUE(tem("Iniciando a Importação..."));
    // C170 is the fourth of the five sheets of planilhaPadrao.
    EXPECT_TRUE(tem("Importando planilha [C170] 4 de 5"));
    EXPECT_TRUE(tem("Importando planilha [C170] 4 de 5 [ 1 de 3 ]"));
    EXPECT_TRUE(tem("Gerando Arquivos 1 de 1..."));
    EXPECT_EQ(registro.Maximo, 16); // one file times the layout's record types
    // At the end, the value has reached the maximum.
    EXPECT_EQ(registro.Valor, 16);
}

// ECF: block 9's opening and the 9900 lines' version and table id come from the workbook, and
// "9990" counts from "9001" to itself.
std::string layoutEcf()
{
    // The ECF identification has only ID_CNPJ. 0001 hangs from 0000 while C040 and C050 hang from
    // C001, so those sheets carry no 0000 fields. The 9900 record adds VERSAO and ID_TAB_DIN.
    return layoutJson("ECF", {{"ID_CNPJ", 4, "STRING"}},
                      {{"0000",
                        "",
                        {{"REG"}, {"NOME_ESC"}, {"COD_VER"}, {"CNPJ"}, {"DT_INI", "DATE"}, {"DT_FIN", "DATE"}},
                        {"abertura", "atualizacao"}},
                       {"0001", "0000", {{"REG"}, {"IND_DAD"}}},
                       {"0990", "", {{"REG"}, {"QTD_LIN"}}, {"fechamentoChave"}},
                       {"C001", "", {{"REG"}, {"IND_DAD"}}, {"chave", "atualizacao"}},
                       {"C040", "C001", {{"REG"}, {"HASH"}}},
                       {"C050", "C001", {{"REG"}, {"COD"}}},
                       {"C990", "", {{"REG"}, {"QTD_LIN"}}, {"fechamentoChave"}},
                       {"9001", "", {{"REG"}, {"IND_DAD"}}, {"chave", "atualizacao"}},
                       {"9900", "9001", {{"REG"}, {"REG_BLC"}, {"QTD_REG_BLC"}, {"VERSAO"}, {"ID_TAB_DIN"}}},
                       {"9990", "", {{"REG"}, {"QTD_LIN"}}, {"fechamentoChave"}},
                       {"9999", "", {{"REG"}, {"QTD_LIN"}}, {"fechamento", "fechamentoChave"}}});
}

TEST_F(EfdExcel, EcfLevaVersaoETabelaDas9900DaPlanilha)
{
    // The dates 19/09/2020 and 18/09/2021 become 19092020 and 18092021 in the 0000 line, and
    // 20200919_20210918 in the file name.
    const std::vector<TValorCelula> id{T("32352670087420")};
    const std::vector<TValorCelula> abertura{T("0000"),           T("LECF"),      T("0008"),
                                             T("32352670087420"), D(2020, 9, 19), D(2021, 9, 18)};
    const std::vector<std::string> hAbertura{"REG", "NOME_ESC", "COD_VER", "CNPJ", "DT_INI", "DT_FIN"};
    FExcel->planilha("0000").Linhas = {cabecalho({{"ID_CNPJ"}, hAbertura}), juntar({id, abertura})};
    FExcel->planilha("0001").Linhas = {cabecalho({{"ID_CNPJ"}, hAbertura, {"REG", "IND_DAD"}}),
                                       juntar({id, abertura, {T("0001"), T("0")}})};
    const std::vector<TValorCelula> c001{T("C001"), T("0")};
    FExcel->planilha("C040").Linhas = {cabecalho({{"ID_CNPJ"}, {"REG", "IND_DAD"}, {"REG", "HASH"}}),
                                       juntar({id, c001, {T("C040"), T("ABC")}})};
    FExcel->planilha("C050").Linhas = {cabecalho({{"ID_CNPJ"}, {"REG", "IND_DAD"}, {"REG", "COD"}}),
                                       juntar({id, c001, {T("C050"), T("1")}}),
                                       juntar({id, c001, {T("C050"), T("2")}})};
    const std::vector<TValorCelula> r9001{T("9001"), T("0")};
    auto l9900 = [&](const char* aTipo, const char* aQtd, const char* aVersao, const char* aTabela) {
        return juntar({id, r9001, linhaTexto({"9900", aTipo, aQtd, aVersao, aTabela})});
    };
    // The sheet's QTD_REG_BLC values are not kept: C040's "7" comes out as 1 and 9900's "99" as
    // 11. Only VERSAO and ID_TAB_DIN are taken, matched by REG_BLC. Types absent from the sheet
    // get empty ones.
    FExcel->planilha("9900").Linhas = {
        cabecalho({{"ID_CNPJ"}, {"REG", "IND_DAD"}, {"REG", "REG_BLC", "QTD_REG_BLC", "VERSAO", "ID_TAB_DIN"}}),
        l9900("0000", "1", "", ""), l9900("C040", "7", "0008", "TAB_C040"), l9900("C050", "2", "0003", ""),
        l9900("9900", "99", "", "")};
    ASSERT_TRUE(converter(Tipo::tECF, layoutEcf()));
    // 0990 counts 0000, 0001 and itself. C990 counts C001, C040, the two C050 and itself. 9999 is
    // the 22 lines.
    const std::vector<std::string> esperado{
        "|0000|LECF|0008|32352670087420|19092020|18092021|",
        "|0001|0|",
        "|0990|3|",
        "|C001|0|",
        "|C040|ABC|",
        "|C050|1|",
        "|C050|2|",
        "|C990|5|",
        "|9001|0|",
        "|9900|0000|1|||",
        "|9900|0001|1|||",
        "|9900|0990|1|||",
        "|9900|C001|1|||",
        "|9900|C040|1|0008|TAB_C040|",
        "|9900|C050|2|0003||",
        "|9900|C990|1|||",
        "|9900|9001|1|||",
        "|9900|9990|1|||",
        "|9900|9999|1|||",
        "|9900|9900|11|||",
        "|9990|13|", // 9001, eleven 9900 lines and 9990 itself
        "|9999|22|",
    };
    EXPECT_EQ(linhas(), esperado);
    const auto nome = std::filesystem::path(FGerados.at(0)).filename().string();
    EXPECT_TRUE(std::regex_match(nome, std::regex("SPEDECF_32352670087420_20200919_20210918_[0-9A-F]{32}\\.txt")))
        << nome;
}

// ECD: rich text spread over several physical lines, one workbook row per line.
std::string layoutEcd()
{
    // ARQ_RTF is typed RTF. J800 gets "J800FIM" as an extra argument, the same value the test
    // below places in IND_FIM_RTF on the last row of each record.
    TColunaLayout arq{"ARQ_RTF", "RTF"};
    return layoutJson(
        "ECD", {{"ID_CNPJ", 6, "STRING"}},
        {{"0000",
          "",
          {{"REG"}, {"LECD"}, {"DT_INI", "DATE"}, {"DT_FIN", "DATE"}, {"NOME"}, {"CNPJ"}, {"IND_FIN_ESC"}},
          {"abertura", "atualizacao"}},
         {"0990", "", {{"REG"}, {"QTD_LIN"}}, {"fechamentoChave"}},
         {"I001", "", {{"REG"}, {"IND_DAD"}}, {"chave", "atualizacao"}},
         {"I990", "", {{"REG"}, {"QTD_LIN"}}, {"fechamentoChave"}},
         {"J001", "", {{"REG"}, {"IND_DAD"}}, {"chave", "atualizacao"}},
         {"J005", "J001", {{"REG"}, {"ID_DEM"}}, {"atualizacao"}},
         {"J800", "J005", {{"REG"}, {"TIPO_DOC"}, {"DESC_RTF"}, {"HASH_RTF"}, arq, {"IND_FIM_RTF"}}, {}, "J800FIM"},
         {"J990", "", {{"REG"}, {"QTD_LIN"}}, {"fechamentoChave"}},
         {"9001", "", {{"REG"}, {"IND_DAD"}}, {"chave", "atualizacao"}},
         {"9900", "9001", {{"REG"}, {"REG_BLC"}, {"QTD_REG_BLC"}}},
         {"9990", "", {{"REG"}, {"QTD_LIN"}}, {"fechamentoChave"}},
         {"9999", "", {{"REG"}, {"QTD_LIN"}}, {"fechamento", "fechamentoChave"}}});
}

TEST_F(EfdExcel, EcdTextoRicoEmVariasLinhasContaComoUmRegistro)
{
    const std::vector<TValorCelula> id{T("11222333000181")};
    const std::vector<std::string> hAbertura{"REG", "LECD", "DT_INI", "DT_FIN", "NOME", "CNPJ", "IND_FIN_ESC"};
    FExcel->planilha("0000").Linhas = {
        cabecalho({{"ID_CNPJ"}, hAbertura}),
        juntar(
            {id, {T("0000"), T("LECD"), D(2023, 1, 1), D(2023, 12, 31), T("EMPRESA"), T("11222333000181"), T("0")}})};
    const std::vector<TValorCelula> j001{T("J001"), T("0")};
    const std::vector<TValorCelula> j005{T("J005"), T("1")};
    // Each row is one physical line of the RTF text. The rows of one record repeat TIPO_DOC and
    // HASH_RTF, and only the last row holds J800FIM.
    auto j800 = [&](const char* aTipo, const char* aHash, const char* aTexto, const char* aFim) {
        return juntar({id, j001, j005, linhaTexto({"J800", aTipo, "NOTAS", aHash, aTexto, aFim})});
    };
    FExcel->planilha("J800").Linhas = {
        cabecalho({{"ID_CNPJ"},
                   {"REG", "IND_DAD"},
                   {"REG", "ID_DEM"},
                   {"REG", "TIPO_DOC", "DESC_RTF", "HASH_RTF", "ARQ_RTF", "IND_FIM_RTF"}}),
        j800("010", "H1", "{\\rtf1 primeira", ""),
        j800("010", "H1", "segunda", ""),
        j800("010", "H1", "terceira}", "J800FIM"),
        j800("099", "H2", "{\\rtf1 uma linha}", "J800FIM"),
        j800("011", "H3", "{\\rtf1 outra", ""),
        j800("011", "H3", "fim}", "J800FIM"),
    };
    ASSERT_TRUE(converter(Tipo::tECD, layoutEcd()));
    // A continuation row is written as a bare line, with no leading bar or REG, and the record's
    // remaining fields follow the last piece. 9999 is 21 although 24 physical lines are written,
    // because the three continuation lines are counted nowhere.
    const std::vector<std::string> esperado{
        "|0000|LECD|01012023|31122023|EMPRESA|11222333000181|0|",
        "|0990|2|",
        "|J001|0|",
        "|J005|1|",
        "|J800|010|NOTAS|H1|{\\rtf1 primeira",
        "segunda",
        "terceira}|J800FIM|",
        "|J800|099|NOTAS|H2|{\\rtf1 uma linha}|J800FIM|",
        "|J800|011|NOTAS|H3|{\\rtf1 outra",
        "fim}|J800FIM|",
        "|J990|6|", // J001, J005, three J800 records and J990: continuation lines are no records
        "|9001|0|",
        "|9900|0000|1|",
        "|9900|0990|1|",
        "|9900|J001|1|",
        "|9900|J005|1|",
        "|9900|J800|3|",
        "|9900|J990|1|",
        "|9900|9001|1|",
        "|9900|9990|1|",
        "|9900|9999|1|",
        "|9900|9900|10|",
        "|9990|13|",
        "|9999|21|",
    };
    EXPECT_EQ(linhas(), esperado);
    const auto nome = std::filesystem::path(FGerados.at(0)).filename().string();
    EXPECT_TRUE(std::regex_match(nome, std::regex("SPEDECD_11222333000181_20230101_20231231_0_[0-9A-F]{32}\\.txt")))
        << nome;
}

TEST_F(EfdExcel, NomeDoArquivoPorTipo)
{
    const std::vector<std::string> hAbertura{"REG", "COD_FIN", "DT_INI", "DT_FIN", "CNPJ", "CPF", "IE", "IND_FIN_ESC"};
    // The layout has only 0000 and 9999. The 0000 columns are filled below from hAbertura: DT_
    // columns as DATE, the rest as STRING.
    std::vector<TRegistroLayout> registros{{"0000", "", {}, {"abertura"}},
                                           {"9999", "", {{"REG"}, {"QTD_LIN"}}, {"fechamento", "fechamentoChave"}}};
    for (const auto& nome : hAbertura)
        registros[0].Colunas.push_back({nome, nome.rfind("DT_", 0) == 0 ? "DATE" : "STRING"});
    // Only the name prefix differs by type. EFD ICMS joins CPF, IE, the dates and COD_FIN with
    // hyphens. EFD Contribuições starts with PISCOFINS, with the dates before the CPF. ECF and ECD
    // start with SPEDECF or SPEDECD, and ECD adds IND_FIN_ESC "G".
    const struct {
        Tipo Importacao;
        const char* Nome;
        const char* Esperado;
    } casos[]{
        {Tipo::tEfdICMS, "EFD_ICMS", "99999999999-ISENTO-20240101-20240131-1-"},
        {Tipo::tEFDContribuicoes, "EFD_CONTRIB", "PISCOFINS_20240101_20240131_99999999999_"},
        {Tipo::tECF, "ECF", "SPEDECF_99999999999_20240101_20240131_"},
        {Tipo::tECD, "ECD", "SPEDECD_99999999999_20240101_20240131_G_"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        FExcel = std::make_shared<TExcelFalso>();
        FExcel->planilha("0000").Linhas = {
            cabecalho({{"ID_CPF"}, hAbertura}),
            juntar({{T("99999999999")},
                    {T("0000"), T("1"), D(2024, 1, 1), D(2024, 1, 31), V(), T("99999999999"), T("ISENTO"), T("G")}})};
        ASSERT_TRUE(converter(caso.Importacao, layoutJson(caso.Nome, {{"ID_CPF", 6, "STRING"}}, registros)));
        const auto nome = std::filesystem::path(FGerados.at(0)).filename().string();
        EXPECT_TRUE(std::regex_match(nome, std::regex(std::string(caso.Esperado) + "[0-9A-F]{32}\\.txt"))) << nome;
        EXPECT_EQ(linhas(), (std::vector<std::string>{"|0000|1|01012024|31012024||99999999999|ISENTO|G|", "|9999|2|"}));
        // Each case's text is removed, so the next case starts from a folder without it.
        std::filesystem::remove(FGerados.at(0));
    }
}

TEST(EfdExcelCelula, ConverteValoresPeloTipoDaColuna)
{
    // Each case gives a value, a column type, the decimals and the expected text. Type names match
    // in any case ("date", "Float"). Numbers in a DATE column read as Excel serial dates, whole or
    // with a time fraction: 45323 is 01/02/2024. FLOAT rounds to the given decimals, so 1234.6
    // with 0 gives 1235, and -0.001 gives 0,00 with no sign.
    const struct {
        TValorCelula Valor;
        const char* Tipo;
        int Tamanho;
        const char* Esperado;
    } casos[]{
        {V(), "DATE", 0, ""},
        {T(""), "FLOAT", 2, ""},
        {D(2024, 2, 1), "DATE", 0, "01022024"},
        {D(2024, 2, 1), "date", 0, "01022024"},
        {N(45323), "DATE", 0, "01022024"},
        {N(45323.75), "DATE", 0, "01022024"},
        {int64_t{45323}, "DATE", 0, "01022024"},
        {T("1/2/2024"), "DATE", 0, "01022024"},
        {N(1234.5), "FLOAT", 2, "1234,50"},
        {N(1234.6), "Float", 0, "1235"},
        {N(-0.001), "FLOAT", 2, "0,00"},
        {N(0.125), "FLOAT", 3, "0,125"},
        // Text already in the SPED file's own form is written as it is.
        {T("1234,5"), "FLOAT", 2, "1234,5"},
        {T("50000.00"), "FLOAT", 2, "50000.00"},
        {T("-7"), "FLOAT", 2, "-7"},
        {T("31022024"), "DATE", 0, "31022024"},
        {T("00000000"), "DATE", 0, "00000000"},
        // Other text that reads as an amount is written in the column's form.
        {T(" 1234,5"), "FLOAT", 2, "1234,50"},
        {int64_t{7}, "FLOAT", 2, "7,00"},
        {N(5102), "STRING", 0, "5102"},
        {N(1234.5), "STRING", 0, "1234,5"},
        {N(0.1 + 0.2), "", 0, "0,3"},
        {int64_t{123}, "INTEGER", 0, "123"},
        {D(2024, 2, 1), "STRING", 0, "01/02/2024"},
        {T("0150"), "INTEGER", 0, "0150"},
        {T("{\\rtf1 x}"), "RTF", 0, "{\\rtf1 x}"},
    };
    // STRING and typeless columns write a number in its shortest form with a decimal comma, so
    // 0.1+0.2 gives 0,3. A date in a STRING column comes out as dd/mm/yyyy.
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Esperado);
        EXPECT_EQ(converterValorCelula(caso.Valor, caso.Tipo, caso.Tamanho), caso.Esperado);
    }
    // "31/02/2024" is parsed and refused, while "31022024", already in SPED form, was returned
    // above as it stood. Seven digits, hyphenated ISO dates and letters are refused as dates.
    // Amounts with a thousands dot or two commas are refused as well.
    EXPECT_THROW(converterValorCelula(T("31/02/2024"), "DATE", 0), ECorvane);
    for (const char* texto : {"3102202", "2024-02-01", "abc"})
        EXPECT_THROW(converterValorCelula(T(texto), "DATE", 0), ECorvane) << texto;
    for (const char* texto : {"1.234,50", "1,2,3", "abc"})
        EXPECT_THROW(converterValorCelula(T(texto), "FLOAT", 2), ECorvane) << texto;
}

TEST(EfdExcelCelula, DatasForaDe1900A9999ENumerosNaoFinitosRecusados)
{
    // Serial 1 is 01/01/1900 and 2958465 is 31/12/9999, the ends of the accepted range. Zero,
    // negatives, serials past 9999, NaN and infinities are refused, as are dates before 1900 or
    // after 9999.
    EXPECT_EQ(converterValorCelula(N(1), "DATE", 0), "01011900");
    EXPECT_EQ(converterValorCelula(N(2958465), "DATE", 0), "31129999");
    const double infinito = std::numeric_limits<double>::infinity();
    const TValorCelula recusados[] = {N(std::nan("")), N(infinito),    N(-infinito),   N(1e300),
                                      N(35000000),     N(-5),          N(0),           int64_t{-5},
                                      D(1899, 12, 31), D(10000, 1, 1), T("01/01/1899")};
    for (std::size_t i = 0; i < std::size(recusados); ++i)
        EXPECT_THROW(converterValorCelula(recusados[i], "DATE", 0), ECorvane) << "caso " << i;
    // NaN and infinity are refused in any column type, not only in dates.
    for (const char* tipo : {"FLOAT", "STRING", "INTEGER"}) {
        EXPECT_THROW(converterValorCelula(N(std::nan("")), tipo, 2), ECorvane) << tipo;
        EXPECT_THROW(converterValorCelula(N(infinito), tipo, 2), ECorvane) << tipo;
    }
}

TEST(EfdExcelArquivoTexto, SoAparecePeloNomeFinalQuandoCompleto)
{
    using efdexcel::TArquivoTexto;
    TPastaTemporaria pasta;
    const auto destino = pasta / "saida.txt";
    std::filesystem::path temporario;
    {
        // While the file is open, the only file in the folder is the temporary one, and the
        // destination does not exist yet.
        TArquivoTexto arquivo(destino);
        arquivo.escrever("|0000|ação|\r\n");
        EXPECT_FALSE(std::filesystem::exists(destino));
        ASSERT_EQ(std::distance(std::filesystem::directory_iterator(pasta.caminho()), {}), 1);
        temporario = std::filesystem::directory_iterator(pasta.caminho())->path();
    }
    // Abandoned (as when a later step fails): nothing is left.
    EXPECT_FALSE(std::filesystem::exists(destino));
    EXPECT_FALSE(std::filesystem::exists(temporario));

    // An existing file stays untouched while a new text is written but not concluded, and it is
    // still untouched after that text is abandoned.
    pasta.escrever("saida.txt", "antigo");
    {
        TArquivoTexto arquivo(destino);
        arquivo.escrever("|0000|ação|\r\n");
        EXPECT_EQ(lerBytes(destino), "antigo");
    }
    EXPECT_EQ(lerBytes(destino), "antigo");
    {
        TArquivoTexto arquivo(destino);
        arquivo.escrever("|0000|ação|\r\n");
        // concluir puts the text under the final name, replacing the old file. The text is written
        // in Windows-1252, so ç and ã become E7 and E3, and no temporary file remains.
        arquivo.concluir();
    }
    EXPECT_EQ(lerBytes(destino), "|0000|a\xE7\xE3o|\r\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(pasta.caminho()), {}), 1);
}

} // namespace
} // namespace corvane::teste
