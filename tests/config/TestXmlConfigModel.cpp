// The XML layout model: defaults of the four readers, attribute kinds, failures while reading the
// layouts, and deep copies.
#include "app/Comum.Erros.h"
#include "config/Xml.Config.Model.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

TAtributos lerAtributo(const std::string& aJson)
{
    TAtributos atributo;
    atributo.LerJsonConfigAtributo(aJson);
    return atributo;
}

TEST(XmlConfigModel, AtributoSemChavesTemOsPadroes)
{
    // A missing key and a null key must give the same defaults. DsAtributo falls back to
    // NomeAtributo, TIPO to "STRING", and the kind to a child value.
    for (const char* json : {R"({"NOME_ATRIBUTO": "vProd"})",
                             R"({"NOME_ATRIBUTO": "vProd", "TIPO_ATRIBUTO": null, "DS_ATRIBUTO": null,
                                 "TAMANHO": null, "TIPO": null})"}) {
        SCOPED_TRACE(json);
        const auto atributo = lerAtributo(json);
        EXPECT_EQ(atributo.TipoAtributo, TTipoAtributo::scChildValue);
        EXPECT_EQ(atributo.NomeAtributo, "vProd");
        EXPECT_EQ(atributo.DsAtributo, "vProd");
        EXPECT_EQ(atributo.TAMANHO, 0);
        EXPECT_EQ(atributo.TIPO, "STRING");
    }
}

TEST(XmlConfigModel, AtributoCompletoGuardaOsValoresComoEscritos)
{
    // Values are kept as written: "Float" is not changed in case, and the unknown key OUTRA is
    // ignored.
    const auto atributo = lerAtributo(R"({"TIPO_ATRIBUTO": "ATRIBUTO", "NOME_ATRIBUTO": "nItem",
        "DS_ATRIBUTO": "Item", "TAMANHO": 2, "TIPO": "Float", "OUTRA": 1})");
    EXPECT_EQ(atributo.TipoAtributo, TTipoAtributo::scAtributo);
    EXPECT_EQ(atributo.DsAtributo, "Item");
    EXPECT_EQ(atributo.TAMANHO, 2);
    EXPECT_EQ(atributo.TIPO, "Float");
}

TEST(XmlConfigModel, TipoDoAtributoSemDiferencaDeCaixa)
{
    const struct {
        const char* Texto;
        TTipoAtributo Tipo;
    } casos[] = {
        {"ATRIBUTO", TTipoAtributo::scAtributo}, {"atributo", TTipoAtributo::scAtributo},
        {"CHILD", TTipoAtributo::scChildValue},  {"Child", TTipoAtributo::scChildValue},
        {"TAG", TTipoAtributo::scTag},           {"tag", TTipoAtributo::scTag},
        {"XYZ", scTipoAtributoInvalido},         {"", scTipoAtributoInvalido},
        {" TAG", scTipoAtributoInvalido},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Texto);
        EXPECT_EQ(lerAtributo(std::string(R"({"TIPO_ATRIBUTO": ")") + caso.Texto + "\"}").TipoAtributo, caso.Tipo);
    }
    // The invalid kind has the underlying value 0xFF.
    EXPECT_EQ(static_cast<unsigned>(scTipoAtributoInvalido), 0xFFu);
}

TEST(XmlConfigModel, TagSemChavesTemOsPadroes)
{
    TTAGS tag;
    // "TAGS" as a string and "ATRIBUTOS" as null are read as empty lists, not as failures.
    // ExibeColuna defaults to true.
    tag.LerJsonConfigTag(R"({"DS_TAG": "det", "TAGS": "nao-lista", "ATRIBUTOS": null})");
    EXPECT_EQ(tag.DsTag, "det");
    EXPECT_FALSE(tag.IsArray);
    EXPECT_FALSE(tag.IsAtributo);
    EXPECT_TRUE(tag.ExibeColuna);
    EXPECT_TRUE(tag.Tags.empty());
    EXPECT_TRUE(tag.Atributos.empty());

    TTAGS nula;
    // A null EXIBE_COLUNA keeps the default true; only an explicit false hides the column.
    nula.LerJsonConfigTag(R"({"DS_TAG": "det", "EXIBE_COLUNA": null})");
    EXPECT_TRUE(nula.ExibeColuna);
    TTAGS oculta;
    oculta.LerJsonConfigTag(R"({"DS_TAG": "det", "EXIBE_COLUNA": false, "IS_ARRAY": true, "IS_ATRIBUTO": true})");
    EXPECT_FALSE(oculta.ExibeColuna);
    EXPECT_TRUE(oculta.IsArray);
    EXPECT_TRUE(oculta.IsAtributo);
}

TEST(XmlConfigModel, TagsAninhadasEmOrdemComAtributoInertePreservado)
{
    TTAGS tag;
    // Child tags keep their written order at each depth. An attribute with an unknown kind is kept
    // with the invalid value, not dropped.
    tag.LerJsonConfigTag(R"({"DS_TAG": "infNFe", "TAGS": [
        {"DS_TAG": "ide", "TAGS": [{"DS_TAG": "dhEmi"}]},
        {"DS_TAG": "det", "IS_ARRAY": true}],
      "ATRIBUTOS": [{"NOME_ATRIBUTO": "Id", "TIPO_ATRIBUTO": "XYZ"}, {"NOME_ATRIBUTO": "versao"}]})");
    ASSERT_EQ(tag.Tags.size(), 2u);
    EXPECT_EQ(tag.Tags[0]->DsTag, "ide");
    ASSERT_EQ(tag.Tags[0]->Tags.size(), 1u);
    EXPECT_EQ(tag.Tags[0]->Tags[0]->DsTag, "dhEmi");
    EXPECT_EQ(tag.Tags[1]->DsTag, "det");
    ASSERT_EQ(tag.Atributos.size(), 2u);
    EXPECT_EQ(tag.Atributos[0]->TipoAtributo, scTipoAtributoInvalido);
    EXPECT_EQ(tag.Atributos[1]->NomeAtributo, "versao");
}

TEST(XmlConfigModel, LeitoresRecusamTextoQueNaoEObjeto)
{
    TTAGS tag;
    // Each single reader throws ECorvane on text that is not an object, on a truncated object, and
    // on a boolean where a name is expected.
    EXPECT_THROW(tag.LerJsonConfigTag("[1]"), ECorvane);
    TAtributos atributo;
    EXPECT_THROW(atributo.LerJsonConfigAtributo("{"), ECorvane);
    TLayout layout;
    EXPECT_THROW(layout.LerJsonConfigLayout(R"({"NOME": true})"), ECorvane);
}

TEST(XmlConfigModel, TextoQueNaoEJsonOuSemLayoutNaoDaLayoutsNemMensagem)
{
    for (const char* texto :
         {"", "isto não é JSON", R"({"layout": []})", R"({"Layout": {"NOME": "NFE"}})", R"({"Layout": null})"}) {
        SCOPED_TRACE(texto);
        TMainLayoutConfig config;
        // gtest's internal capture records anything written to stderr, which must stay empty for
        // these inputs.
        testing::internal::CaptureStderr();
        // Empty text, non-JSON, a lowercase "layout", and a "Layout" that is an object or null all
        // leave the list empty.
        config.LerJsonConfigLayouts(texto);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_TRUE(config.Layout.empty());
    }
}

TEST(XmlConfigModel, RaizQueNaoEObjetoChegaAoChamador)
{
    TMainLayoutConfig config;
    // Only a root that is valid JSON but not an object reaches the caller as an exception.
    EXPECT_THROW(config.LerJsonConfigLayouts(R"([{"NOME": "NFE"}])"), ECorvane);
    EXPECT_THROW(config.LerJsonConfigLayouts("42"), ECorvane);
}

// A failure stops the reading: the layouts completed before it stay, the one being read is dropped.
TEST(XmlConfigModel, FalhaNaLeituraGuardaOsLayoutsAnterioresEAvisaNoDiagnostico)
{
    const struct {
        const char* Nome;
        const char* Defeito;
    } casos[] = {
        {"booleano como texto", R"({"NOME": "CTE", "TAGS": [{"DS_TAG": "x", "IS_ARRAY": "true"}]})"},
        {"texto como número", R"({"NOME": "CTE", "TAG_ID": 7})"},
        {"tamanho fracionário", R"({"NOME": "CTE", "TAGS": [{"ATRIBUTOS": [{"TAMANHO": 2.5}]}]})"},
        {"tamanho além de 32 bits", R"({"NOME": "CTE", "TAGS": [{"ATRIBUTOS": [{"TAMANHO": 4294967296}]}]})"},
        {"elemento de lista que não é objeto", R"({"NOME": "CTE", "TAGS": [{"DS_TAG": "a"}, "b"]})"},
        {"layout que não é objeto", R"("CTE")"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        TMainLayoutConfig config;
        testing::internal::CaptureStderr();
        // The bad layout sits between two good ones: {"Layout": [{"NOME": "NFE"}, bad, {"NOME":
        // "NFSE"}]}.
        config.LerJsonConfigLayouts(std::string(R"({"Layout": [{"NOME": "NFE"}, )") + caso.Defeito +
                                    R"(, {"NOME": "NFSE"}]})");
        const std::string diagnostico = testing::internal::GetCapturedStderr();
        // A size of one shows that NFSE, after the bad layout, is not read either.
        ASSERT_EQ(config.Layout.size(), 1u);
        EXPECT_EQ(config.Layout[0]->NOME, "NFE");
        EXPECT_EQ(diagnostico.rfind("Erro ao processar JSON: ", 0), 0u) << diagnostico;
        // The diagnostic is exactly one line.
        EXPECT_EQ(std::count(diagnostico.begin(), diagnostico.end(), '\n'), 1);
    }
}

TEST(XmlConfigModel, CloneNaoCompartilhaNadaEGuardaAOrdem)
{
    TLayout original;
    original.LerJsonConfigLayout(R"({"NOME": "NFE", "TAG_ID": "infNFe", "TAGS": [
        {"DS_TAG": "ide", "ATRIBUTOS": [{"NOME_ATRIBUTO": "nNF", "TAMANHO": 3}, {"NOME_ATRIBUTO": "serie"}]},
        {"DS_TAG": "det", "IS_ARRAY": true, "TAGS": [{"DS_TAG": "prod", "IS_ATRIBUTO": true}]}]})");
    auto copia = original.Clone();
    ASSERT_EQ(copia->TAGS.size(), 2u);
    EXPECT_EQ(copia->NOME, "NFE");
    EXPECT_EQ(copia->TAG_ID, "infNFe");
    EXPECT_EQ(copia->TAGS[0]->Atributos[1]->NomeAtributo, "serie");
    EXPECT_EQ(copia->TAGS[0]->Atributos[0]->TAMANHO, 3);
    EXPECT_TRUE(copia->TAGS[1]->IsArray);
    EXPECT_TRUE(copia->TAGS[1]->Tags[0]->IsAtributo);
    // Different addresses show the tag was copied into a new object, not shared.
    EXPECT_NE(copia->TAGS[0].get(), original.TAGS[0].get());

    // Changes at three depths of the copy; the original must keep both tags, the attribute's text
    // and the nested tag.
    copia->TAGS[0]->Atributos[0]->DsAtributo = "mudado";
    copia->TAGS[1]->Tags.clear();
    copia->TAGS.pop_back();
    EXPECT_EQ(original.TAGS.size(), 2u);
    EXPECT_EQ(original.TAGS[0]->Atributos[0]->DsAtributo, "nNF");
    EXPECT_EQ(original.TAGS[1]->Tags.size(), 1u);
}

} // namespace
} // namespace corvane
