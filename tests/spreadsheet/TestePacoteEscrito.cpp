// The package our writer makes, part by part, where readers other than ours are strict: every cell
// with its reference, texts in a shared strings part (counts right, repeated texts reused, parts a
// streaming reader needs placed before the sheets), sheet names quoted in the defined names.
#include "PastaTemporaria.h"
#include "spreadsheet/Comum.ExcelUtils.h"
#include "spreadsheet/Planilha.Leitor.h"
#include "spreadsheet/Planilha.NomesDefinidos.h"

#include <gtest/gtest.h>

#include <zip.h>

#include <regex>
#include <set>

namespace corvane {
namespace {

using teste::TPastaTemporaria;

struct TPacote {
    std::vector<std::string> Nomes;
    std::map<std::string, std::string> Partes;
};

TPacote lerPacote(const std::filesystem::path& aArquivo)
{
    int erro = 0;
    zip_t* zip = zip_open(aArquivo.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &erro);
    if (!zip)
        throw std::runtime_error("pacote ilegível: " + std::to_string(erro));
    TPacote pacote;
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
        zip_stat_t estado;
        zip_stat_index(zip, static_cast<zip_uint64_t>(i), 0, &estado);
        std::string dados(estado.size, '\0');
        zip_file_t* parte = zip_fopen_index(zip, static_cast<zip_uint64_t>(i), 0);
        zip_fread(parte, dados.data(), dados.size());
        zip_fclose(parte);
        pacote.Nomes.push_back(estado.name);
        pacote.Partes[estado.name] = std::move(dados);
    }
    zip_discard(zip);
    return pacote;
}

size_t contar(const std::string& aTexto, const std::string& aTrecho)
{
    size_t n = 0;
    for (size_t i = aTexto.find(aTrecho); i != std::string::npos; i = aTexto.find(aTrecho, i + 1))
        ++n;
    return n;
}

uint64_t atributoNumerico(const std::string& aXml, const std::string& aNome)
{
    std::smatch achado;
    if (!std::regex_search(aXml, achado, std::regex(" " + aNome + "=\"([0-9]+)\"")))
        throw std::runtime_error("sem o atributo " + aNome);
    return std::stoull(achado[1]);
}

TEST(PacoteEscrito, CelulasComReferenciaTextosCompartilhadosENomesCitados)
{
    // Rows of a constant code, a distinct text per row (more than the cache of recent texts
    // holds), a long repeated text and a number; sheets named the ways names need quoting or not.
    constexpr int64_t Linhas = 5000;
    const std::string longo(60, 'x');
    const std::vector<std::string> nomes = {"0000", "C100", "Aba 1", "Plano", "D'Ávila"};
    TPastaTemporaria pasta;
    const auto caminho = pasta.caminho() / "pasta.xlsx";
    {
        auto excel = TExcelUtils::New();
        excel->AddWorkBook();
        for (const auto& nome : nomes) {
            excel->AddSheet(nome);
            excel->setColumnsAutoFilter("A1:D1");
            TMatrizValores bloco;
            bloco.push_back({std::string("REG"), std::string("TEXTO"), std::string("LONGO"), std::string("VALOR")});
            for (int64_t i = 1; i < Linhas; ++i)
                bloco.push_back({nome, nome + " número " + std::to_string(i), longo, static_cast<double>(i) / 4});
            excel->setSheetRange(bloco, 1, Linhas, 4);
        }
        excel->Save(caminho.string(), xlOpenXMLWorkbook);
    }
    const TPacote pacote = lerPacote(caminho);

    // Every cell carries its reference, and that reference names its own row.
    uint64_t celulasTexto = 0;
    std::set<uint64_t> indices;
    for (size_t i = 1; i <= nomes.size(); ++i) {
        const std::string& folha = pacote.Partes.at("xl/worksheets/sheet" + std::to_string(i) + ".xml");
        EXPECT_EQ(contar(folha, "<c "), static_cast<size_t>(Linhas * 4)) << nomes[i - 1];
        EXPECT_EQ(contar(folha, "<c r=\""), static_cast<size_t>(Linhas * 4)) << nomes[i - 1];
        const std::regex linha("<row r=\"([0-9]+)\"[^>]*>(.*?)</row>");
        const std::regex celula("<c r=\"([A-Z]+)([0-9]+)\"[^>]*?( t=\"s\")?>(?:<v>([0-9]+)</v>)?");
        for (auto l = std::sregex_iterator(folha.begin(), folha.end(), linha); l != std::sregex_iterator(); ++l) {
            const std::string corpo = (*l)[2];
            std::string esperada = "A";
            for (auto c = std::sregex_iterator(corpo.begin(), corpo.end(), celula); c != std::sregex_iterator(); ++c) {
                ASSERT_EQ((*c)[1].str() + "|" + (*c)[2].str(), esperada + "|" + (*l)[1].str());
                esperada[0] = static_cast<char>(esperada[0] + 1);
                if ((*c)[3].matched) {
                    ++celulasTexto;
                    indices.insert(std::stoull((*c)[4]));
                }
            }
        }
    }

    // The shared strings: count is the cells that refer to it, uniqueCount its entries; a short
    // text repeated row after row is stored once, a long one each time; every index exists.
    const std::string& textos = pacote.Partes.at("xl/sharedStrings.xml");
    const uint64_t entradas = contar(textos, "<si>");
    EXPECT_EQ(atributoNumerico(textos, "count"), celulasTexto);
    EXPECT_EQ(atributoNumerico(textos, "uniqueCount"), entradas);
    EXPECT_EQ(contar(textos, "<t>Plano</t>"), 1u);
    EXPECT_EQ(contar(textos, "<t>" + longo + "</t>"), nomes.size() * (Linhas - 1));
    EXPECT_EQ(contar(textos, "<t>Plano número 4999</t>"), 1u);
    ASSERT_FALSE(indices.empty());
    EXPECT_LT(*indices.rbegin(), entradas);

    // Declared, related, and placed before the first sheet with the workbook and the styles.
    EXPECT_NE(pacote.Partes.at("[Content_Types].xml").find("PartName=\"/xl/sharedStrings.xml\""), std::string::npos);
    EXPECT_NE(pacote.Partes.at("xl/_rels/workbook.xml.rels").find("Target=\"sharedStrings.xml\""), std::string::npos);
    const auto posicao = [&](const std::string& aNome) {
        return std::find(pacote.Nomes.begin(), pacote.Nomes.end(), aNome) - pacote.Nomes.begin();
    };
    for (const char* parte : {"xl/sharedStrings.xml", "xl/workbook.xml", "xl/styles.xml"})
        EXPECT_LT(posicao(parte), posicao("xl/worksheets/sheet1.xml")) << parte;

    // The autofilter's defined names, sheets quoted where the name needs it.
    const std::string& livro = pacote.Partes.at("xl/workbook.xml");
    for (const char* esperado : {">'0000'!$A$1:$D$5000<", ">'C100'!$A$1:$D$5000<", ">'Aba 1'!$A$1:$D$5000<",
                                 ">Plano!$A$1:$D$5000<", ">'D''Ávila'!$A$1:$D$5000<"})
        EXPECT_NE(livro.find(esperado), std::string::npos) << esperado << "\n" << livro;

    // And our reader reads the texts back through the shared strings.
    const auto lida = planilha::abrirPasta(caminho.string());
    const auto ultima = lida->faixaUsada(4)->getValue(Linhas, Linhas);
    EXPECT_EQ(std::get<std::string>(ultima[0][0]), "Plano");
    EXPECT_EQ(std::get<std::string>(ultima[0][1]), "Plano número 4999");
    EXPECT_EQ(std::get<std::string>(ultima[0][2]), longo);
}

TEST(PacoteEscrito, NomeDePlanilhaEmFormula)
{
    const struct {
        const char* Nome;
        const char* Esperado;
    } casos[] = {
        {"Plano", "Plano"},     {"C170_2x", "'C170_2x'"},
        {"ABCD1", "ABCD1"},     {"_Dados.1", "_Dados.1"},
        {"0000", "'0000'"},     {"9900", "'9900'"},
        {"C100", "'C100'"},     {"XFD1048576", "'XFD1048576'"},
        {"C170_2", "'C170_2'"}, {"R", "'R'"},
        {"c", "'c'"},           {"RC", "'RC'"},
        {"R1C1", "'R1C1'"},     {"r12", "'r12'"},
        {"TRUE", "'TRUE'"},     {"false", "'false'"},
        {"Aba 1", "'Aba 1'"},   {"Ação", "'Ação'"},
        {"a-b", "'a-b'"},       {"D'Ávila", "'D''Ávila'"},
        {"x!y", "'x!y'"},       {".oculta", "'.oculta'"},
        {"RCX", "RCX"},         {"Resumo", "Resumo"},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(planilha::nomeEmFormula(caso.Nome), caso.Esperado) << caso.Nome;
}

TEST(PacoteEscrito, NomesDefinidosReescritosComAPlanilhaCitada)
{
    const std::vector<std::string> planilhas = {"0000", "A&B", "Plano"};
    const std::string abre = R"(<definedName name="_xlnm._FilterDatabase" localSheetId=")";
    const struct {
        std::string Xml;
        std::string Esperado;
    } casos[] = {
        {abre + R"(0" hidden="1">0000!$A$1:$Z$2</definedName>)",
         abre + R"(0" hidden="1">'0000'!$A$1:$Z$2</definedName>)"},
        {abre + R"(1" hidden="1">'A&amp;B'!$A$1:$B$9</definedName>)",
         abre + R"(1" hidden="1">'A&amp;B'!$A$1:$B$9</definedName>)"},
        {abre + R"(2" hidden="1">Plano!$A$1:$B$9</definedName>)",
         abre + R"(2" hidden="1">Plano!$A$1:$B$9</definedName>)"},
        // Print titles: two areas.
        {R"(<definedName name="_xlnm.Print_Titles" localSheetId="0">0000!$A:$A,0000!$1:$1</definedName>)",
         R"(<definedName name="_xlnm.Print_Titles" localSheetId="0">'0000'!$A:$A,'0000'!$1:$1</definedName>)"},
        // Names of the workbook, or of a sheet that does not exist, are left alone.
        {R"(<definedName name="Total">0000!$A$1</definedName>)",
         R"(<definedName name="Total">0000!$A$1</definedName>)"},
        {abre + R"(7" hidden="1">X!$A$1</definedName>)", abre + R"(7" hidden="1">X!$A$1</definedName>)"},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(planilha::corrigirNomesDefinidos("<definedNames>" + caso.Xml + "</definedNames>", planilhas),
                  "<definedNames>" + caso.Esperado + "</definedNames>");
}

} // namespace
} // namespace corvane
