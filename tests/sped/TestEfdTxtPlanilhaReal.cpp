// The workbook written by the real component holds what the import meant to write: read back by our
// reader and by openpyxl, both must find the sheets, cells, types and formats of the same import
// run against the memory workbook.
#include "TestEfdTxtApoio.h"

#include "config/SPED.Config.h"

#include <gtest/gtest.h>

#include <map>

namespace corvane::teste {
namespace {

using nlohmann::json;

// The import with the real workbook component; returns the saved workbook.
std::filesystem::path importarDeVerdade(TTipoImportacaoEfdTXT aTipo, const std::vector<std::string>& aArquivos,
                                        int64_t aCapacidade = capacidadePlanilhaPadrao)
{
    // Each layout the converter asks for is built from one JSON text, so the real import and the
    // memory import in TImportacaoTeste can read the same layouts.
    TFontesImportacao fontes;
    const std::string layouts = layoutsTeste().dump();
    // The lambda captures the text by value, so it still holds it after this function returns,
    // whenever the converter calls it.
    fontes.CarregarLayout = [layouts](TTipoConfig aTipoConfig) {
        return TSpedConfig::NewDeTexto(aTipoConfig, layouts);
    };
    const auto resultado = TEfdTXT::New(aTipo, fontes, aCapacidade)->converter(aArquivos, TAndamento());
    // One import of any number of files must save exactly one workbook.
    EXPECT_EQ(resultado.Gravados.size(), 1u);
    // If nothing was saved, the empty path makes the exists assertion in compararLeituras fail
    // instead of this function throwing.
    return resultado.Gravados.empty() ? std::filesystem::path() : std::filesystem::path(resultado.Gravados.front());
}

// Callers pass 1-based column numbers (c + 1), and the result is joined with the 1-based row to
// make a reference such as "A1".
std::string letra(int aColuna)
{
    return letraColuna(aColuna);
}

const json& folhaJson(const json& aPasta, const std::string& aNome)
{
    // This is a linear search by name. A missing sheet throws, so the test fails instead of going
    // on with a reference to nothing.
    for (const auto& folha : aPasta.at("sheets"))
        if (folha.at("name") == aNome)
            return folha;
    throw std::runtime_error("planilha ausente: " + aNome);
}

json celulaJson(const json& aFolha, const std::string& aReferencia)
{
    // The cell is returned by value, or a null json when the reference is absent; callers check
    // is_null before reading it.
    for (const auto& celula : aFolha.at("cells"))
        if (celula.at("ref") == aReferencia)
            return celula;
    return nullptr;
}

// Both readers find exactly the memory workbook's sheets and cells.
void compararLeituras(const TExcelMemoria& aEsperado, const std::filesystem::path& aPlanilha)
{
    // A failed ASSERT returns from this void function, so neither reader runs on a file that is
    // not there.
    ASSERT_TRUE(std::filesystem::exists(aPlanilha)) << aPlanilha;

    const auto nossas = lerComNossoLeitor(aPlanilha);
    ASSERT_EQ(nossas.size(), aEsperado.Planilhas.size());
    for (std::size_t p = 0; p < nossas.size(); ++p) {
        const auto& esperada = aEsperado.Planilhas[p];
        SCOPED_TRACE(esperada.Nome);
        EXPECT_EQ(nossas[p].Nome, esperada.Nome);
        // Only the row count must match. A read row may be shorter than the expected one.
        ASSERT_EQ(nossas[p].Linhas.size(), esperada.Linhas.size());
        for (std::size_t l = 0; l < esperada.Linhas.size(); ++l)
            for (std::size_t c = 0; c < esperada.Linhas[l].size(); ++c) {
                // A read row that is shorter counts as empty in its missing cells, so a reader
                // that drops trailing empty cells still matches.
                const TValorCelula lido = c < nossas[p].Linhas[l].size() ? nossas[p].Linhas[l][c] : TValorCelula();
                // The failure message names the cell: c = 0 and l = 0 print as "A1".
                EXPECT_EQ(textoCelula(lido), textoCelula(esperada.Linhas[l][c])) << letra(int(c) + 1) << l + 1;
            }
    }

    const json pasta = lerComOpenpyxl(aPlanilha);
    ASSERT_EQ(pasta["sheets"].size(), aEsperado.Planilhas.size());
    for (std::size_t p = 0; p < aEsperado.Planilhas.size(); ++p) {
        const auto& esperada = aEsperado.Planilhas[p];
        const json& folha = pasta["sheets"][p];
        SCOPED_TRACE(esperada.Nome);
        EXPECT_EQ(folha["name"], esperada.Nome);
        std::map<std::string, std::string> celulas;
        for (const auto& celula : folha["cells"]) {
            const std::string tipo = celula["type"];
            // Numbers go through the same textoCelula as the expected values, and dates get the
            // "d:" prefix, so both sides produce comparable text.
            std::string valor = tipo == "number" ? textoCelula(celula["value"].get<double>())
                                : tipo == "date" ? "d:" + celula["value"].get<std::string>()
                                                 : celula["value"].get<std::string>();
            celulas[celula["ref"]] = valor;
        }
        std::map<std::string, std::string> esperadas;
        // Empty expected cells are left out of the map, so the maps match only if openpyxl reports
        // no cell for them.
        for (std::size_t l = 0; l < esperada.Linhas.size(); ++l)
            for (std::size_t c = 0; c < esperada.Linhas[l].size(); ++c)
                if (!std::holds_alternative<std::monostate>(esperada.Linhas[l][c]))
                    esperadas[letra(int(c) + 1) + std::to_string(l + 1)] = textoCelula(esperada.Linhas[l][c]);
        EXPECT_EQ(celulas, esperadas);
    }
}

// This file has CRLF line endings and bytes above 0x7F in the 0000 name, a non-numeric C170 amount
// ("abc"), and a Z999 record that has no layout.
const char* const arquivoA = "|0000|01012024|A\xC7\xC3O COM\xC9RCIO|11111111000191|\r\n"
                             "|C001|0|\r\n"
                             "|C100|1|05012024|1000,50|\r\n"
                             "|C170|1|600,25|\r\n"
                             "|C170|2|abc|\r\n"
                             "|C100|2|06012024|50,00|\r\n"
                             "|Z999|texto livre|0,5|\r\n"
                             "|9999|8|\r\n";
// This file has LF line endings, an empty last field, and the characters &, < and > in a name.
const char* const arquivoB = "|0000|01022024|JOÃO & FILHOS <LTDA>||\n"
                             "|C001|0|\n"
                             "|C100|3|31022024|1,5|\n"
                             "|9999|4|\n";

TEST(EfdTxtPlanilhaReal, BothReadersFindWhatTheImportWrote)
{
    TPastaTemporaria pasta;
    const std::vector<std::string> arquivos = {pasta.escrever("a.txt", arquivoA).string(),
                                               pasta.escrever("b.txt", arquivoB).string()};
    TImportacaoTeste esperado(TTipoImportacaoEfdTXT::EfdICMS);
    ASSERT_TRUE(esperado.importar(arquivos));
    // The workbook that the memory import saved is deleted, so only the real import's file is read
    // below.
    std::filesystem::remove(esperado.Excel->SalvoEm);
    EXPECT_EQ(esperado.Excel->nomes(), (std::vector<std::string>{"0000", "C100", "C170", "Z999"}));

    const auto planilha = importarDeVerdade(TTipoImportacaoEfdTXT::EfdICMS, arquivos);
    compararLeituras(*esperado.Excel, planilha);

    const json pasta_ = lerComOpenpyxl(planilha);
    const json& c170 = folhaJson(pasta_, "C170");
    // Freezing at A2 keeps the header row in view.
    EXPECT_EQ(c170["frozen"], "A2");
    // The filter covers the header and the data below it.
    EXPECT_EQ(c170["auto_filter"], "A1:P3");
    // Column by column: number format and alignment of the data, header bold, size 10, centred.
    const std::vector<std::pair<std::string, std::string>> colunas = {
        {"@", "center"}, {"dd/mm/yyyy", "center"}, {"@", "center"},          {"dd/mm/yyyy", "center"},
        {"@", "center"}, {"@", "center"},          {"@", "center"},          {"@", "center"},
        {"@", "center"}, {"@", "center"},          {"dd/mm/yyyy", "center"}, {"#,##0.00", "right"},
        {"@", "center"}, {"0", "center"},          {"#,##0.00", "right"},    {"#,##0", "right"}};
    // The 16 columns run from A to P. The filter ends at row 3 because arquivoA has two C170 lines
    // below the header.
    for (std::size_t i = 0; i < colunas.size(); ++i) {
        const std::string l = letra(int(i) + 1);
        const json cabecalho = celulaJson(c170, l + "1");
        ASSERT_FALSE(cabecalho.is_null()) << l;
        EXPECT_TRUE(cabecalho["bold"].get<bool>()) << l;
        EXPECT_EQ(cabecalho["size"], 10.0) << l;
        EXPECT_EQ(cabecalho["horizontal"], "center") << l;
        const json dado = celulaJson(c170, l + "2");
        ASSERT_FALSE(dado.is_null()) << l;
        EXPECT_EQ(dado["number_format"], colunas[i].first) << l;
        EXPECT_EQ(dado["horizontal"], colunas[i].second) << l;
        EXPECT_EQ(dado["size"], 10.0) << l;
    }
    // A record type without layout: no header, no format, nothing frozen.
    const json& z999 = folhaJson(pasta_, "Z999");
    EXPECT_TRUE(z999["frozen"].is_null());
    EXPECT_FALSE(celulaJson(z999, "A1")["bold"].get<bool>());
    // Without a layout, "0,5" stays text and is not converted to a number.
    EXPECT_EQ(celulaJson(z999, "C1")["value"], "0,5");
}

TEST(EfdTxtPlanilhaReal, SplitSheetsReadBackWithTheirHeaderCopies)
{
    TPastaTemporaria pasta;
    std::string texto = "|0000|GRANDE|\n";
    // Eight X records after the 0000 record, followed by the 9999 trailer.
    for (int n = 1; n <= 8; ++n)
        texto += "|X|" + std::to_string(n) + "|\n";
    const std::vector<std::string> arquivos = {pasta.escrever("grande.txt", texto + "|9999|10|\n").string()};
    // A capacity of 4 counts the copied header: each sheet holds 3 data rows, so the 8 rows split
    // 3 + 3 + 2 into X, X_2 and X_3.
    TImportacaoTeste esperado(TTipoImportacaoEfdTXT::EFDContribuicoes, layoutsTeste(), 4);
    ASSERT_TRUE(esperado.importar(arquivos));
    std::filesystem::remove(esperado.Excel->SalvoEm);
    EXPECT_EQ(esperado.Excel->nomes(), (std::vector<std::string>{"0000", "X", "X_2", "X_3"}));
    // The real import gets the same capacity, so its sheets split at the same rows.
    compararLeituras(*esperado.Excel, importarDeVerdade(TTipoImportacaoEfdTXT::EFDContribuicoes, arquivos, 4));
}

} // namespace
} // namespace corvane::teste
