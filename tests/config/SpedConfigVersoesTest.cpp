// Layout versions in the model: how a document states them, which version a file gets by code or
// period, the form of a record in a version, and the columns of several forms together.
#include "config/SPED.Config.Model.h"
#include "config/SPED.Config.Versoes.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace corvane {
namespace {

using json = nlohmann::ordered_json;

// Periods overlap as in the tables: 001 was superseded before use and has no end.
const char* kDocumento = R"({
  "NOME": "EFD_CONTRIB", "VERSAO_REGISTRO": "0000", "VERSAO_CAMPO": "COD_VER",
  "VERSOES": [{"CODIGO": "001", "DT_INI": "2011-04-01", "DT_FIN": ""},
              {"CODIGO": "003", "DT_INI": "2011-04-01", "DT_FIN": "2018-12-31"},
              {"CODIGO": "005", "DT_INI": "2019-01-01", "DT_FIN": ""}],
  "BLOCOS": [
    {"NOME": "0000", "COLUNAS": [{"NOME_COLUNA": "REG"}, {"NOME_COLUNA": "COD_VER"}]},
    {"NOME": "M210", "VERSOES": ["005"], "COLUNAS": [{"NOME_COLUNA": "REG"}, {"NOME_COLUNA": "COD_CONT"},
      {"NOME_COLUNA": "VL_AJUS"}, {"NOME_COLUNA": "ALIQ_PIS", "Tipo": "FLOAT", "Tamanho": 4}, {"NOME_COLUNA": "VL_CONT"}]},
    {"NOME": "M210", "VERSOES": ["001", "003"], "COLUNAS": [{"NOME_COLUNA": "REG"}, {"NOME_COLUNA": "COD_CONT"},
      {"NOME_COLUNA": "ALIQ", "NOME_ATUAL": "ALIQ_PIS"}, {"NOME_COLUNA": "VL_CONT"}, {"NOME_COLUNA": "VL_ANTIGO"}]}
  ]})";

TEfdConfiguracoes documento(const char* aJson = kDocumento)
{
    TEfdConfiguracoes config;
    config.lerJson(json::parse(aJson));
    return config;
}

std::vector<std::string> nomes(const TBLOCOS& aBloco)
{
    std::vector<std::string> resultado;
    for (const auto& coluna : aBloco.COLUNAS)
        resultado.push_back(coluna->NomeColuna);
    return resultado;
}

TEST(SpedConfigVersoes, DocumentoDizAsVersoesEACopiaAsGuarda)
{
    const auto config = documento().Clone();
    ASSERT_EQ(config->VERSOES.size(), 3u);
    EXPECT_EQ(config->VERSOES[1].CODIGO, "003");
    EXPECT_EQ(config->VERSOES[1].DTFIN, "2018-12-31");
    EXPECT_EQ(config->VERSAOREGISTRO, "0000");
    EXPECT_EQ(config->VERSAOCAMPO, "COD_VER");
    EXPECT_EQ(config->BLOCOS[1]->VERSOES, std::vector<std::string>{"005"});
    EXPECT_EQ(config->BLOCOS[2]->COLUNAS[2]->NomeAtual, "ALIQ_PIS");
    EXPECT_EQ(config->BLOCOS[2]->COLUNAS[2]->chave(), "ALIQ_PIS");
    EXPECT_EQ(config->BLOCOS[2]->COLUNAS[1]->chave(), "COD_CONT");
}

TEST(SpedConfigVersoes, VersaoPorCodigoOuPeriodo)
{
    const auto config = documento();
    const TVersoesLayout versoes(config);
    struct TCaso {
        const char* Codigo;
        const char* Data;
        const char* PorCodigo; // "" = unknown
        const char* PorPeriodo;
    };
    const TCaso casos[]{
        {"003", "01012018", "003", "003"},
        {" 005 ", "15062020", "005", "005"},
        // Two versions hold the date: the one that began last; same start: the later one.
        {"5", "01052011", "", "003"},
        {"", "31122018", "", "003"},
        {"099", "01012019", "", "005"},
        // Before every version, or not a date.
        {"", "01012010", "", ""},
        {"", "2018-01-01", "", ""},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(std::string(caso.Codigo) + " " + caso.Data);
        const TVersaoLayout* codigo = versoes.porCodigo(caso.Codigo);
        EXPECT_EQ(codigo ? codigo->CODIGO : "", caso.PorCodigo);
        const TVersaoLayout* periodo = versoes.porPeriodo(caso.Data);
        EXPECT_EQ(periodo ? periodo->CODIGO : "", caso.PorPeriodo);
    }
    EXPECT_EQ(versoes.maisRecente()->CODIGO, "005");
}

TEST(SpedConfigVersoes, FormaDoRegistroNaVersao)
{
    const auto config = documento();
    const TVersoesLayout versoes(config);
    EXPECT_EQ(versoes.registro("M210", "005"), config.BLOCOS[1].get());
    EXPECT_EQ(versoes.registro("M210", "001"), config.BLOCOS[2].get());
    // A record without versions is valid in every one.
    EXPECT_EQ(versoes.registro("0000", "003"), config.BLOCOS[0].get());
    EXPECT_EQ(versoes.registro("M210", "004"), nullptr);
    EXPECT_EQ(versoes.registro("X999", "005"), nullptr);
    // The newest form first.
    ASSERT_EQ(versoes.formas("M210").size(), 2u);
    EXPECT_EQ(versoes.formas("M210").front(), config.BLOCOS[1].get());

    // A document without versions: one form, valid whatever the file says.
    const auto semVersoes =
        documento(R"({"NOME": "ECD", "BLOCOS": [{"NOME": "I010", "COLUNAS": [{"NOME_COLUNA": "REG"}]}]})");
    const TVersoesLayout todas(semVersoes);
    EXPECT_TRUE(todas.semVersoes());
    EXPECT_EQ(todas.registro("I010", "qualquer"), semVersoes.BLOCOS[0].get());
    EXPECT_EQ(todas.maisRecente(), nullptr);
}

TEST(SpedConfigVersoes, UniaoDeColunasPorNomeDoCampo)
{
    const auto config = documento();
    const TVersoesLayout versoes(config);
    // The newest form's columns, a renamed field once (under its newest name), an older field after
    // the one it follows there.
    const auto uniao = uniaoColunas(versoes.formas("M210"));
    EXPECT_EQ(nomes(*uniao),
              (std::vector<std::string>{"REG", "COD_CONT", "VL_AJUS", "ALIQ_PIS", "VL_CONT", "VL_ANTIGO"}));
    EXPECT_EQ(uniao->COLUNAS[3]->Tipo, "FLOAT");
    EXPECT_EQ(uniao->COLUNAS[5]->Numero, 6);
    EXPECT_TRUE(uniao->VERSOES.empty());
    // One form: exactly its columns, its own names.
    const auto antiga = uniaoColunas({config.BLOCOS[2].get()});
    EXPECT_EQ(nomes(*antiga), (std::vector<std::string>{"REG", "COD_CONT", "ALIQ", "VL_CONT", "VL_ANTIGO"}));
}

} // namespace
} // namespace corvane
