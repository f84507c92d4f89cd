// The SPED layout model: key matching, defaults, wrong JSON types and deep copies.
#include "config/SPED.Config.Model.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace corvane {
namespace {

using json = nlohmann::ordered_json;

// Builds a TCOLUNAS from default state and fills it from one JSON text. json::parse throws on
// malformed text, so each caller here passes well-formed JSON. Parsing as ordered_json keeps
// object keys in written order; the repeated-key test below depends on that.
TCOLUNAS coluna(const std::string& aJson)
{
    TCOLUNAS resultado;
    resultado.lerJson(json::parse(aJson));
    return resultado;
}

// Same helper for TBLOCOS. Each call starts from a default-constructed block, so a field the text
// does not fill shows its default.
TBLOCOS bloco(const std::string& aJson)
{
    TBLOCOS resultado;
    resultado.lerJson(json::parse(aJson));
    return resultado;
}

// Covers each level of the model in one document: the root list EfdConfiguracoes, one layout with
// its IDS and BLOCOS, and one block with two COLUNAS. Each JSON key lands in a field spelled
// differently, for example BLOCO_PAI in BLOCOPAI and IND_FIM_RTF in INDFIMRTF.
TEST(SpedConfigModel, DocumentoCompletoPreencheTudo)
{
    TMainConfig config;
    config.lerJson(json::parse(R"({"EfdConfiguracoes": [{
        "NOME": "EFD_ICMS",
        "IDS": [{"NOME_COLUNA": "ID_CNPJ", "Numero": 7, "Tipo": "STRING"}],
        "BLOCOS": [{
            "NOME": "C100", "BLOCO_PAI": "C001", "NIVEL": 2, "IND_FIM_RTF": "FIM",
            "BLOCO_ABERTURA": true, "BLOCO_ABERTURA_CHAVE": true, "BLOCO_FECHAMENTO": true,
            "BLOCO_FECHAMENTO_CHAVE": true, "BLOCO_COM_ATUALIZACAO": true, "VALIDA_SOMENTE_COM_FILHO": true,
            "COLUNAS": [
                {"NOME_COLUNA": "REG", "Numero": 1, "Tipo": "STRING"},
                {"NOME_COLUNA": "VL_DOC", "Numero": 12, "Tamanho": 2, "Tipo": "FLOAT", "TOTALIZA_NO_FILHO": true,
                 "TOTALIZA_PAI": true, "NOME_COLUNA_TOTALIZA": "VL_TOT", "Total": 1.5, "OPCIONAL": true}
            ]}]
    }]})"));
    // ASSERT rather than EXPECT, so a wrong size ends the test before [0] indexes an empty vector.
    ASSERT_EQ(config.EfdConfiguracoes.size(), 1u);
    // The lists hold owning pointers, so elements are dereferenced. The references stay valid
    // while config lives.
    const auto& efd = *config.EfdConfiguracoes[0];
    EXPECT_EQ(efd.NOME, "EFD_ICMS");
    ASSERT_EQ(efd.IDS.size(), 1u);
    EXPECT_EQ(efd.IDS[0]->NomeColuna, "ID_CNPJ");
    ASSERT_EQ(efd.BLOCOS.size(), 1u);
    const auto& c100 = *efd.BLOCOS[0];
    EXPECT_EQ(c100.NOME, "C100");
    EXPECT_EQ(c100.BLOCOPAI, "C001");
    EXPECT_EQ(c100.NIVEL, 2);
    EXPECT_EQ(c100.INDFIMRTF, "FIM");
    // Six flags share one check, so a failure does not say which flag was left false.
    EXPECT_TRUE(c100.BLOCOABERTURA && c100.BLOCOABERTURACHAVE && c100.BLOCOFECHAMENTO && c100.BlocoFechamentoChave &&
                c100.BlocoComAtualizacao && c100.ValidaSomenteComFilho);
    ASSERT_EQ(c100.COLUNAS.size(), 2u);
    EXPECT_EQ(c100.COLUNAS[0]->NomeColuna, "REG");
    const auto& valor = *c100.COLUNAS[1];
    EXPECT_EQ(valor.NomeColuna, "VL_DOC");
    EXPECT_EQ(valor.Numero, 12);
    EXPECT_EQ(valor.Tamanho, 2);
    EXPECT_EQ(valor.Tipo, "FLOAT");
    EXPECT_TRUE(valor.TotalizaNoFilho && valor.TotalizaPai && valor.Opcional);
    EXPECT_EQ(valor.NomeColunaTotaliza, "VL_TOT");
    EXPECT_DOUBLE_EQ(valor.Total, 1.5);
}

// Keys of the second kind match in any letter case; those of the first only as written.
TEST(SpedConfigModel, ChavesSemDistincaoDeCaixa)
{
    // Each spelling builds a text such as {"nUmErO": 5}. The streamed chave names the failing
    // spelling in the test output.
    for (const char* chave : {"Numero", "NUMERO", "numero", "nUmErO"})
        EXPECT_EQ(coluna(std::string(R"({")") + chave + R"(": 5})").Numero, 5) << chave;
    // The text also has "tipo" and "total" in lowercase, but only Tamanho is checked here; the
    // next two lines check those keys alone.
    EXPECT_EQ(coluna(R"({"TAMANHO": 3, "tipo": "DATE", "total": 2.5})").Tamanho, 3);
    EXPECT_EQ(coluna(R"({"tipo": "DATE"})").Tipo, "DATE");
    EXPECT_DOUBLE_EQ(coluna(R"({"TOTAL": 2.5})").Total, 2.5);
    EXPECT_EQ(bloco(R"({"nome": "C100", "nivel": 3})").NOME, "C100");
    EXPECT_EQ(bloco(R"({"Nivel": 3})").NIVEL, 3);
    TEfdConfiguracoes efd;
    // The layout's NOME also accepts a mixed-case key, as blocks do at the lines above.
    efd.lerJson(json::parse(R"({"Nome": "ECD"})"));
    EXPECT_EQ(efd.NOME, "ECD");
}

TEST(SpedConfigModel, ChavesExatasSoComACaixaCerta)
{
    // Each key here is an exact key written in the wrong case. Every field must keep its default:
    // empty text or false.
    const auto c = coluna(R"({"nome_coluna": "REG", "Totaliza_No_Filho": true, "totaliza_pai": true,
                              "Nome_Coluna_Totaliza": "X", "opcional": true})");
    EXPECT_EQ(c.NomeColuna, "");
    EXPECT_FALSE(c.TotalizaNoFilho || c.TotalizaPai || c.Opcional);
    EXPECT_EQ(c.NomeColunaTotaliza, "");

    const auto b = bloco(R"({"bloco_pai": "C001", "Bloco_Abertura": true, "bloco_abertura_chave": true,
                             "bloco_fechamento": true, "Bloco_Fechamento_Chave": true, "bloco_com_atualizacao": true,
                             "valida_somente_com_filho": true, "ind_fim_rtf": "FIM", "colunas": [{"Numero": 1}]})");
    EXPECT_EQ(b.BLOCOPAI, "");
    EXPECT_FALSE(b.BLOCOABERTURA || b.BLOCOABERTURACHAVE || b.BLOCOFECHAMENTO || b.BlocoFechamentoChave ||
                 b.BlocoComAtualizacao || b.ValidaSomenteComFilho);
    EXPECT_EQ(b.INDFIMRTF, "");
    // The lowercase "colunas" holds a valid column, yet COLUNAS stays empty. List keys are exact
    // keys too.
    EXPECT_TRUE(b.COLUNAS.empty());

    TEfdConfiguracoes efd;
    efd.lerJson(json::parse(R"({"blocos": [{"NOME": "0000"}], "ids": [{"Numero": 1}]})"));
    EXPECT_TRUE(efd.BLOCOS.empty() && efd.IDS.empty());
    TMainConfig config;
    // Even the root key is case-sensitive: "efdConfiguracoes" with a lowercase e leaves the list
    // empty.
    config.lerJson(json::parse(R"({"efdConfiguracoes": [{"NOME": "ECD"}]})"));
    EXPECT_TRUE(config.EfdConfiguracoes.empty());
}

// The same key twice in different letter case: the one written last fills the field.
TEST(SpedConfigModel, ChaveRepetidaEmOutraCaixaValeAUltima)
{
    // With keys kept in written order, the later key decides the field: "NUMERO" gives 2 here. The
    // next line swaps the order and gets 1.
    EXPECT_EQ(coluna(R"({"numero": 1, "NUMERO": 2})").Numero, 2);
    EXPECT_EQ(coluna(R"({"NUMERO": 2, "numero": 1})").Numero, 1);
}

TEST(SpedConfigModel, ChavesDesconhecidasSaoIgnoradas)
{
    // Unknown keys, including a nested object, are skipped without failing, and an empty COLUNAS
    // array is accepted.
    const auto b = bloco(R"({"NOME": "0000", "DESCRICAO": "Abertura", "COLUNAS": [], "extra": {"a": [1]}})");
    EXPECT_EQ(b.NOME, "0000");
}

TEST(SpedConfigModel, ValoresPadrao)
{
    // Checks the object create() returns without reading any JSON. The loop has one element: that
    // object.
    const auto criada = TCOLUNAS::create();
    for (const auto* c : {&criada}) {
        EXPECT_EQ(c->NomeColuna, "");
        EXPECT_EQ(c->Numero, 0);
        EXPECT_EQ(c->Tamanho, 0);
        EXPECT_EQ(c->Tipo, "");
        EXPECT_FALSE(c->TotalizaNoFilho || c->TotalizaPai || c->Opcional);
        EXPECT_EQ(c->NomeColunaTotaliza, "");
        EXPECT_EQ(c->Total, 0.0);
    }
    // Reading a text without "Total" leaves Total at 0.0, the same value create() gives.
    EXPECT_EQ(coluna(R"({"NOME_COLUNA": "REG"})").Total, 0.0);
    const auto b = bloco(R"({"NOME": "0000"})");
    EXPECT_TRUE(b.COLUNAS.empty());
    EXPECT_EQ(b.NIVEL, 0);
    EXPECT_EQ(b.BLOCOPAI, "");
    TMainConfig vazio;
    // An empty object gives an empty layout list, not an error.
    vazio.lerJson(json::parse("{}"));
    EXPECT_TRUE(vazio.EfdConfiguracoes.empty());
}

// A value of the wrong JSON type (null, a text for a number, a number for a flag, a fraction or an
// out-of-range number for an integer) is taken as absent: the field keeps its default.
TEST(SpedConfigModel, TipoJsonErradoFicaComOPadrao)
{
    // Each key has the wrong JSON type: a string for Numero, a fraction for Tamanho, a number for
    // Tipo, 1 and "true" for flags, a comma decimal as text for Total, and nulls.
    const auto c = coluna(R"({"NOME_COLUNA": null, "Numero": "7", "Tamanho": 2.5, "Tipo": 3,
                              "TOTALIZA_NO_FILHO": 1, "TOTALIZA_PAI": "true", "Total": "1,5", "OPCIONAL": null})");
    EXPECT_EQ(c.NomeColuna, "");
    EXPECT_EQ(c.Numero, 0);
    EXPECT_EQ(c.Tamanho, 0);
    EXPECT_EQ(c.Tipo, "");
    EXPECT_FALSE(c.TotalizaNoFilho || c.TotalizaPai || c.Opcional);
    EXPECT_EQ(c.Total, 0.0);
    // 4294967297 is 2^32 + 1. Wrapping it to 32 bits would give 1, so the expected 0 shows the
    // value was refused. The next line is one below INT32_MIN, and -3 shows that an in-range
    // negative is kept.
    EXPECT_EQ(coluna(R"({"Numero": 4294967297})").Numero, 0);
    EXPECT_EQ(coluna(R"({"Numero": -2147483649})").Numero, 0);
    EXPECT_EQ(coluna(R"({"Numero": -3})").Numero, -3);
    // A JSON integer is accepted for the double field Total.
    EXPECT_DOUBLE_EQ(coluna(R"({"Total": 4})").Total, 4.0);

    // An array for NOME and an object in place of the COLUNAS array are both refused, leaving an
    // empty name and no columns.
    const auto b = bloco(R"({"NOME": ["C100"], "COLUNAS": {"NOME_COLUNA": "REG"}, "NIVEL": null})");
    EXPECT_EQ(b.NOME, "");
    EXPECT_TRUE(b.COLUNAS.empty());
    EXPECT_EQ(b.NIVEL, 0);
    TMainConfig config;
    // Only the object element of the list becomes a layout; 5, null and "ECF" are skipped, so the
    // size is 1.
    config.lerJson(json::parse(R"({"EfdConfiguracoes": [{"NOME": "ECD"}, 5, null, "ECF"]})"));
    ASSERT_EQ(config.EfdConfiguracoes.size(), 1u);
    EXPECT_EQ(config.EfdConfiguracoes[0]->NOME, "ECD");
}

TEST(SpedConfigModel, CloneDeColunaCopiaTudo)
{
    // The helper's result is moved into a heap object so it can be destroyed on purpose before the
    // copy is read.
    auto original = std::make_unique<TCOLUNAS>(coluna(R"({"NOME_COLUNA": "VL", "Numero": 3, "Tamanho": 2,
        "Tipo": "FLOAT", "TOTALIZA_NO_FILHO": true, "TOTALIZA_PAI": true, "NOME_COLUNA_TOTALIZA": "T",
        "Total": 9.25, "OPCIONAL": true})"));
    auto copia = original->Clone();
    // Destroying the original first means each check below reads storage the copy owns.
    original.reset();
    EXPECT_EQ(copia->NomeColuna, "VL");
    EXPECT_EQ(copia->Numero, 3);
    EXPECT_EQ(copia->Tamanho, 2);
    EXPECT_EQ(copia->Tipo, "FLOAT");
    EXPECT_TRUE(copia->TotalizaNoFilho && copia->TotalizaPai && copia->Opcional);
    EXPECT_EQ(copia->NomeColunaTotaliza, "T");
    EXPECT_DOUBLE_EQ(copia->Total, 9.25);
}

TEST(SpedConfigModel, CloneProfundoEIndependente)
{
    TMainConfig config;
    config.lerJson(json::parse(R"({"EfdConfiguracoes": [{"NOME": "ECD",
        "IDS": [{"NOME_COLUNA": "ID_CNPJ", "Numero": 7}],
        "BLOCOS": [{"NOME": "I010", "BLOCO_PAI": "0000", "NIVEL": 2, "BLOCO_COM_ATUALIZACAO": true,
                    "COLUNAS": [{"NOME_COLUNA": "REG"}, {"NOME_COLUNA": "IND_ESC"}]},
                   {"NOME": "I050"}]}]})"));
    // Clones the whole layout: IDS, BLOCOS and their COLUNAS.
    auto copia = config.EfdConfiguracoes[0]->Clone();

    // Changing the copy leaves the source alone...
    copia->NOME = "outro";
    // The copy is changed at each depth: layout name, an ID, a column inside a block, a block
    // field, and the block list itself.
    copia->IDS[0]->Numero = 99;
    copia->BLOCOS[0]->COLUNAS[1]->NomeColuna = "mudou";
    copia->BLOCOS[0]->BLOCOPAI = "mudou";
    // Drops I050 from the copy only; the source must still have two blocks.
    copia->BLOCOS.pop_back();
    const auto& fonte = *config.EfdConfiguracoes[0];
    EXPECT_EQ(fonte.NOME, "ECD");
    EXPECT_EQ(fonte.IDS[0]->Numero, 7);
    EXPECT_EQ(fonte.BLOCOS[0]->COLUNAS[1]->NomeColuna, "IND_ESC");
    EXPECT_EQ(fonte.BLOCOS[0]->BLOCOPAI, "0000");
    EXPECT_EQ(fonte.BLOCOS.size(), 2u);

    // ...and destroying the source leaves the copy whole, in the same order.
    auto bloco = fonte.BLOCOS[0]->Clone();
    // Clearing destroys every source object. Any node shared with a copy would dangle here.
    config.EfdConfiguracoes.clear();
    EXPECT_EQ(copia->BLOCOS[0]->NOME, "I010");
    EXPECT_EQ(copia->BLOCOS[0]->NIVEL, 2);
    EXPECT_TRUE(copia->BLOCOS[0]->BlocoComAtualizacao);
    ASSERT_EQ(bloco->COLUNAS.size(), 2u);
    EXPECT_EQ(bloco->COLUNAS[0]->NomeColuna, "REG");
    EXPECT_EQ(bloco->COLUNAS[1]->NomeColuna, "IND_ESC");
    EXPECT_EQ(bloco->BLOCOPAI, "0000");
}

} // namespace
} // namespace corvane
