// The one-pass sheet reader on the XML forms other programs write: the rows it streams carry the
// same values the block reader gives, and XML it cannot trust is refused naming the file.
#include "ApoioPlanilhas.h"
#include "PastaTemporaria.h"
#include "app/Comum.Erros.h"
#include "spreadsheet/Comum.ExcelUtils.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace corvane {
namespace {

using teste::TPastaTemporaria;

const std::string& Ns = teste::NsPlanilha;

// A workbook of one sheet "F" (sheet part aFolha, inside <worksheet>), two shared strings and a
// date style (s="1").
std::map<std::string, std::string> pacote(const std::string& aFolha)
{
    auto partes = teste::pacoteUmaFolha(
        aFolha, "<sst" + Ns + "><si><t>um</t></si><si><r><t>do</t></r><r><rPr><b/></rPr><t>is</t></r></si></sst>");
    auto& relacoes = partes["xl/_rels/workbook.xml.rels"];
    relacoes.insert(relacoes.rfind("</Relationships>"),
                    R"(<Relationship Id="rE" Type="http://schemas.openxmlformats.org/officeDocument/2006/)"
                    R"(relationships/styles" Target="e.xml"/>)");
    partes["xl/e.xml"] =
        "<styleSheet" + Ns + R"(><cellXfs count="2"><xf numFmtId="0"/><xf numFmtId="14"/></cellXfs></styleSheet>)";
    return partes;
}

// Rows as the stream hands them: row number, then each cell as a TValorCelula.
struct TLinhasLidas final : ILeitorLinhas {
    int64_t Total = -1;
    std::vector<std::pair<int64_t, std::vector<TValorCelula>>> Linhas;
    void totalLinhas(int64_t aLinhas) override { Total = aLinhas; }
    void linha(int64_t aLinha, const TCelulaVista* aCelulas, std::size_t aQuantidade) override
    {
        std::vector<TValorCelula> valores;
        for (std::size_t i = 0; i < aQuantidade; ++i) {
            const TCelulaVista& c = aCelulas[i];
            using TTipo = TCelulaVista::TTipo;
            valores.push_back(c.Tipo == TTipo::vTexto    ? TValorCelula(std::string(c.Texto))
                              : c.Tipo == TTipo::vNumero ? TValorCelula(c.Numero)
                              : c.Tipo == TTipo::vData   ? TValorCelula(c.Data)
                                                         : TValorCelula());
        }
        Linhas.emplace_back(aLinha, std::move(valores));
    }
};

TLinhasLidas lerEmFluxo(const std::filesystem::path& aArquivo)
{
    auto excel = TExcelUtils::New();
    excel->Open(aArquivo.string());
    TLinhasLidas lidas;
    excel->lerLinhas(1, lidas);
    return lidas;
}

TEST(VarredorPlanilha, FormasDoXmlDaoOsMesmosValoresQueALeituraEmBlocos)
{
    const TValorCelula V;
    const auto T = [](const char* aTexto) { return TValorCelula(std::string(aTexto)); };
    struct TCaso {
        const char* Nome;
        std::string Celulas; // inside <row r="1">
        std::vector<TValorCelula> Esperado;
    };
    const std::vector<TCaso> casos = {
        {"entidades e referências",
         R"(<c r="A1" t="inlineStr"><is><t>a&lt;b&amp;c&gt;&quot;&apos;&#65;&#x42;</t></is></c>)",
         {T("a<b&c>\"'AB")}},
        {"CDATA e comentários",
         R"(<c r="A1" t="str"><!-- x --><v><![CDATA[<cru> & ]]>fim</v></c><?pi x?>)",
         {T("<cru> & fim")}},
        {"fim de linha normalizado",
         "<c r=\"A1\" t=\"inlineStr\"><is><t>l1\r\nl2\rl3&#13;</t></is></c>",
         {T("l1\nl2\nl3\r")}},
        {"espaços entre marcas e atributos",
         "\n  <c  r = 'B1'\n t='inlineStr' ><is>\n<t xml:space=\"preserve\"> x </t></is></c>\n",
         {V, T(" x ")}},
        {"sem referência, compartilhados e ricos",
         R"(<c t="s"><v>0</v></c><c t="s"><v> 1 </v></c><c><v>2.5</v></c>)",
         {T("um"), T("dois"), 2.5}},
        {"fonética fora do texto",
         R"(<c r="A1" t="inlineStr"><is><r><t>ka</t></r><rPh sb="0" eb="1"><t>KA</t></rPh><r><t>na</t></r></is></c>)",
         {T("kana")}},
        {"acentos e escapes", R"(<c r="A1" t="inlineStr"><is><t>ação _x0041_ €</t></is></c>)", {T("ação A €")}},
        {"tipos",
         R"(<c r="A1" t="b"><v>1</v></c><c r="B1" t="e"><v>#N/A</v></c><c r="C1" t="d"><v>2024-03-01</v></c><c r="D1" s="1"><v>45352</v></c><c r="E1" s="1"/>)",
         {T("TRUE"), T("#N/A"), TDataCelula{2024, 3, 1}, TDataCelula{2024, 3, 1}}},
        {"prefixos",
         R"(<x:c xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main" r="C1"><x:v>7</x:v></x:c>)",
         {V, V, 7.0}},
    };
    TPastaTemporaria pasta;
    for (const auto& caso : casos) {
        const auto arquivo = pasta / "forma.xlsx";
        teste::criarPacote(arquivo, pacote(R"(<sheetData><row r="1">)" + caso.Celulas + "</row></sheetData>"));
        const TLinhasLidas lidas = lerEmFluxo(arquivo);
        ASSERT_EQ(lidas.Linhas.size(), 1u) << caso.Nome;
        EXPECT_EQ(lidas.Linhas[0].first, 1) << caso.Nome;
        std::vector<TValorCelula> esperado = caso.Esperado;
        esperado.resize(lidas.Linhas[0].second.size());
        teste::compararBloco({lidas.Linhas[0].second}, {esperado}, caso.Nome);
        // The block reader gives the same row.
        auto excel = TExcelUtils::New();
        excel->Open(arquivo.string());
        auto bloco = excel->getWorkSheetUsedRange(1)->getValue(1, 1);
        bloco[0].resize(esperado.size());
        teste::compararBloco(bloco, {esperado}, std::string(caso.Nome) + " (blocos)");
    }
}

TEST(VarredorPlanilha, UmaPassadaComLinhasEsparsasECelulasQueAtravessamOsTrechos)
{
    // Long texts put cell boundaries across the inflated pieces; rows 2 and 4 hold nothing.
    std::string folha = R"(<dimension ref="A1:C3005"/><sheetData>)";
    for (int linha = 1; linha <= 3005; ++linha) {
        if (linha == 2 || linha == 4)
            continue;
        const std::string texto(static_cast<size_t>(50 + linha % 97), static_cast<char>('a' + linha % 26));
        folha += "<row r=\"" + std::to_string(linha) + "\"><c r=\"A" + std::to_string(linha) + "\"><v>" +
                 std::to_string(linha) + "</v></c><c r=\"C" + std::to_string(linha) + "\" t=\"inlineStr\"><is><t>" +
                 texto + "&amp;</t></is></c></row>";
    }
    folha += "</sheetData>";
    TPastaTemporaria pasta;
    teste::criarPacote(pasta / "longa.xlsx", pacote(folha));
    const TLinhasLidas lidas = lerEmFluxo(pasta / "longa.xlsx");
    EXPECT_EQ(lidas.Total, 3005);
    ASSERT_EQ(lidas.Linhas.size(), 3003u);
    for (const auto& [linha, valores] : lidas.Linhas) {
        const std::string texto(static_cast<size_t>(50 + linha % 97), static_cast<char>('a' + linha % 26));
        ASSERT_EQ(valores.size(), 3u) << linha;
        ASSERT_EQ(teste::descrever(valores[0]), teste::descrever(static_cast<double>(linha)));
        ASSERT_EQ(teste::descrever(valores[2]), teste::descrever(texto + "&")) << linha;
    }
}

TEST(VarredorPlanilha, XmlQueNaoSeLeComSegurancaERecusado)
{
    const std::vector<std::pair<const char*, std::string>> casos = {
        {"marca trocada", R"(<sheetData><row r="1"><c r="A1"><v>1</c></v></row></sheetData>)"},
        {"entidade desconhecida", R"(<sheetData><row r="1"><c r="A1" t="str"><v>&nbsp;</v></c></row></sheetData>)"},
        {"caractere proibido", R"(<sheetData><row r="1"><c r="A1" t="str"><v>&#0;</v></c></row></sheetData>)"},
        {"atributo sem aspas", R"(<sheetData><row r="1"><c r=A1><v>1</v></c></row></sheetData>)"},
        {"truncado", R"(<sheetData><row r="1"><c r="A1"><v>1</v>)"},
    };
    TPastaTemporaria pasta;
    for (const auto& [nome, folha] : casos) {
        const auto arquivo = pasta / "ruim.xlsx";
        teste::criarPacote(arquivo, pacote(folha));
        try {
            lerEmFluxo(arquivo);
            ADD_FAILURE() << nome;
        } catch (const ECorvane& erro) {
            const std::string mensagem = erro.what();
            EXPECT_NE(mensagem.find(arquivo.string()), std::string::npos) << nome << ": " << mensagem;
            EXPECT_NE(mensagem.find("XML inválido"), std::string::npos) << nome << ": " << mensagem;
        }
    }
    // A DOCTYPE could declare entities that expand without end: refused before any row.
    const auto arquivo = pasta / "doctype.xlsx";
    auto partes = pacote("<sheetData/>");
    partes["xl/f.xml"] = R"(<!DOCTYPE w [<!ENTITY a "aaaa">]><worksheet)" + Ns + "><sheetData/></worksheet>";
    teste::criarPacote(arquivo, partes);
    EXPECT_THROW(lerEmFluxo(arquivo), ECorvane);
}

} // namespace
} // namespace corvane
