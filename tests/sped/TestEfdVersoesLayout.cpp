// Files of older layout versions, and of several versions in one import: each value under its own
// header, and each file back at its own version's field count. The fixtures are written from the
// guides' field lists and the change tables (tests/sped/fixtures/versoes).
#include "PastaTemporaria.h"
#include "TestEfdIdaEVoltaApoio.h"
#include "TestEfdTxtApoio.h"
#include "app/Comum.Erros.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>

namespace corvane::teste {
namespace {

fs::path fixtureVersao(const std::string& aNome)
{
    return fs::path(CORVANE_TEST_DATA) / "sped/fixtures/versoes" / aNome;
}

// The rows of a sheet as maps from header to cell text (textoCelula), from the second row on.
std::vector<std::map<std::string, std::string>> linhasPorCabecalho(const fs::path& aPlanilha, const std::string& aNome,
                                                                   std::vector<std::string>* aCabecalho = nullptr)
{
    std::vector<std::map<std::string, std::string>> linhas;
    for (const auto& planilha : lerComNossoLeitor(aPlanilha)) {
        if (planilha.Nome != aNome || planilha.Linhas.empty())
            continue;
        const auto& cabecalho = planilha.Linhas.front();
        if (aCabecalho)
            for (const auto& celula : cabecalho)
                aCabecalho->push_back(teste::textoCelula(celula));
        for (std::size_t l = 1; l < planilha.Linhas.size(); ++l) {
            auto& linha = linhas.emplace_back();
            for (std::size_t c = 0; c < cabecalho.size(); ++c)
                linha[teste::textoCelula(cabecalho[c])] =
                    c < planilha.Linhas[l].size() ? teste::textoCelula(planilha.Linhas[l][c]) : "";
        }
    }
    return linhas;
}

class EfdVersoesLayout : public ::testing::Test {
protected:
    TPastaTemporaria FPasta;

    // Copies the fixtures into a folder of their own (the workbook is written beside them).
    std::vector<fs::path> copiar(const std::string& aCaso, const std::vector<std::string>& aFixtures)
    {
        const fs::path pasta = FPasta / aCaso;
        fs::create_directories(pasta / "volta");
        std::vector<fs::path> copias;
        for (const auto& nome : aFixtures) {
            copias.push_back(pasta / nome);
            fs::copy_file(fixtureVersao(nome), copias.back());
        }
        return copias;
    }
};

// A record whose fields were inserted, removed or rebuilt mid-record between versions: its values
// stand under their own headers, the sheet has exactly that version's columns, and the file comes
// back byte for byte.
TEST_F(EfdVersoesLayout, VersaoAntigaTemCadaValorSobSeuCabecalhoEVoltaIgual)
{
    struct TCaso {
        const char* Arquivo;
        const TTipoSped& Tipo;
        const char* Planilha;
        std::map<std::string, std::string> Valores;
        // Headers of the newest form the older one lacks.
        std::vector<const char*> Ausentes;
    };
    const TCaso casos[]{
        // Three fields inserted at 05-07 from 005: ALIQ_PIS is the fifth field before 2019.
        {"efd-contrib-003-m210-m610.txt",
         kTipos[1],
         "M210",
         {{"VL_BC_CONT", "n:439.12"},
          {"ALIQ_PIS", "n:446.1234"},
          {"VL_CONT_APUR", "n:467.12"},
          {"VL_CONT_PER", "n:502.12"}},
         {"VL_AJUS_ACRES_BC_PIS", "VL_BC_CONT_AJUS"}},
        {"efd-contrib-003-m210-m610.txt",
         kTipos[1],
         "M610",
         {{"ALIQ_COFINS", "n:583.1234"}, {"VL_CONT_PER", "n:639.12"}},
         {"VL_AJUS_ACRES_BC_COFINS"}},
        // E310 before its rebuild in 011: 14 fields, the FCP amounts in the middle.
        {"efd-icms-010-e310.txt",
         kTipos[0],
         "E310",
         {{"IND_MOV_DIFAL", "1"},
          {"VL_TOT_DEB_FCP", "n:316.12"},
          {"VL_TOT_CREDITOS_DIFAL", "n:323.12"},
          {"VL_RECOL", "n:358.12"}},
         {"IND_MOV_FCP_DIFAL", "VL_RECOL_FCP"}},
        // E310 as rebuilt (22 fields, the FCP amounts at the end) and C177 of the IPI seal.
        {"efd-icms-011-e310-c177.txt",
         kTipos[0],
         "E310",
         {{"IND_MOV_FCP_DIFAL", "1"}, {"VL_TOT_DEB_FCP", "n:646.12"}, {"DEB_ESP_FCP", "n:702.12"}},
         {"IND_MOV_DIFAL"}},
        {"efd-icms-011-e310-c177.txt",
         kTipos[0],
         "C177",
         {{"COD_SELO_IPI", "SELO42"}, {"QT_SELO_IPI", "5"}},
         {"COD_INF_ITEM"}},
        // ECD leiaute 6: J150 with the value of the last DRE, J210 with the final balance first.
        // Amounts only older versions have are amounts too.
        {"ecd-l6-j150-j210.txt",
         kTipos[3],
         "J150",
         {{"VL_CTA", "n:1500"}, {"IND_VL", "C"}, {"VL_CTA_ULT_DRE", "n:1200"}, {"NOTA_EXP_REF", "NE1"}},
         {"NU_ORDEM", "VL_CTA_FIN", "VL_CTA_INI"}},
        {"ecd-l6-j150-j210.txt",
         kTipos[3],
         "J210",
         {{"VL_CTA", "n:900"}, {"VL_CTA_INI", "n:800"}, {"NOTAS_EXP_REF", "NE2"}},
         {"VL_CTA_FIN"}},
        // ECF leiaute 4: L100 before the debit and credit columns were inserted at 10-11.
        {"ecf-l4-l100.txt",
         kTipos[2],
         "L100",
         {{"VAL_CTA_REF_INI", "n:300"}, {"VAL_CTA_REF_FIN", "n:250"}, {"IND_VAL_CTA_REF_FIN", "D"}},
         {"VAL_CTA_REF_DEB", "VAL_CTA_REF_CRED"}},
        // ECF leiaute 7: transfer pricing records, gone from leiaute 11. Each adjustment and each
        // counterparty hangs from its own export or import (the row carries its parent's columns),
        // and their amounts are amounts.
        {"ecf-l7-x300-x320.txt",
         kTipos[2],
         "X300",
         {{"VL_PAR", "n:2001"}, {"QTDE_AJ", "n:2"}, {"VL_JUR_MIN", "n:1.2342"}, {"DAT_TRANS", "02012020"}},
         {}},
        {"ecf-l7-x300-x320.txt", kTipos[2], "X305", {{"NUM_ORDEM", "2"}, {"VALOR", "n:22"}}, {}},
        {"ecf-l7-x300-x320.txt", kTipos[2], "X310", {{"NUM_ORDEM", "2"}, {"VL_OPER", "n:600"}}, {}},
        {"ecf-l7-x300-x320.txt", kTipos[2], "X330", {{"NUM_ORD", "7"}, {"VL_OPER", "n:700"}}, {}},
    };
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(std::string(caso.Arquivo) + " " + caso.Planilha);
        const auto copias = copiar(std::string(caso.Arquivo) + caso.Planilha, {caso.Arquivo});
        const fs::path planilha = paraPlanilha(caso.Tipo, copias);
        std::vector<std::string> cabecalho;
        const auto linhas = linhasPorCabecalho(planilha, caso.Planilha, &cabecalho);
        ASSERT_FALSE(linhas.empty());
        for (const auto& [nome, valor] : caso.Valores)
            EXPECT_EQ(linhas.back().at(nome), valor) << nome;
        for (const char* ausente : caso.Ausentes)
            EXPECT_EQ(std::count(cabecalho.begin(), cabecalho.end(), ausente), 0) << ausente;

        const auto textos = paraTextos(caso.Tipo, planilha, copias.front().parent_path() / "volta");
        ASSERT_EQ(textos.size(), 1u);
        EXPECT_EQ(lerBytes(textos.front()), lerBytes(copias.front()));
    }
}

// A record whose version accepts two field counts (the guides disagree on ECF leiaute 12 "0000"
// EVENTO_SCP; ECD I155 ends with the fields its file's I020 declares) comes back with the count its
// line had, the trailing empty fields included: its sheet says how many there were.
TEST_F(EfdVersoesLayout, CamposFinaisVaziosVoltamNaQuantidadeDoArquivo)
{
    struct TCaso {
        const char* Nome;
        const char* Arquivo;
        const TTipoSped& Tipo;
        const char* Planilha;
        // Rewrites the fixture's text (nothing when empty).
        std::pair<std::string, std::string> Troca;
        std::vector<std::string> Quantidades;
    };
    const TCaso casos[]{
        {"16 campos, o último vazio", "ecf-l12-0000-evento-scp.txt", kTipos[2], "0000", {}, {"n:16"}},
        {"15 campos", "ecf-l12-0000-evento-scp.txt", kTipos[2], "0000", {"|0|||\r\n", "|0||\r\n"}, {"n:15"}},
        {"16 campos preenchidos",
         "ecf-l12-0000-evento-scp.txt",
         kTipos[2],
         "0000",
         {"|0|||\r\n", "|0||S|\r\n"},
         {"n:16"}},
        {"campos adicionais, o último vazio", "ecd-l9-i155-adicionais.txt", kTipos[3], "I155", {}, {"n:11", "n:9"}},
    };
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        const auto copias = copiar(caso.Nome, {caso.Arquivo});
        if (!caso.Troca.first.empty()) {
            std::string texto = lerBytes(copias.front());
            const auto posicao = texto.find(caso.Troca.first);
            ASSERT_NE(posicao, std::string::npos);
            texto.replace(posicao, caso.Troca.first.size(), caso.Troca.second);
            std::ofstream(copias.front(), std::ios::binary) << texto;
        }
        const fs::path planilha = paraPlanilha(caso.Tipo, copias);
        const auto linhas = linhasPorCabecalho(planilha, caso.Planilha);
        ASSERT_EQ(linhas.size(), caso.Quantidades.size());
        for (std::size_t i = 0; i < linhas.size(); ++i)
            EXPECT_EQ(linhas[i].at("QTD_CAMPOS_ARQUIVO"), caso.Quantidades[i]);

        const auto textos = paraTextos(caso.Tipo, planilha, copias.front().parent_path() / "volta");
        ASSERT_EQ(textos.size(), 1u);
        EXPECT_EQ(lerBytes(textos.front()), lerBytes(copias.front()));
    }

    // A version with one field count adds no column.
    std::vector<std::string> cabecalho;
    linhasPorCabecalho(paraPlanilha(kTipos[2], copiar("leiaute 4", {"ecf-l4-l100.txt"})), "0000", &cabecalho);
    EXPECT_EQ(std::count(cabecalho.begin(), cabecalho.end(), "QTD_CAMPOS_ARQUIVO"), 0);
}

// One import of files of two versions: one sheet per record with the union of both forms' columns,
// each row filling its own version's, and each file back at its own field count.
TEST_F(EfdVersoesLayout, ArquivosDeDuasVersoesNumaPlanilhaVoltamCadaUmNaSua)
{
    const auto copias = copiar("mistura", {"efd-contrib-003-m210-m610.txt", "efd-contrib-006-m210-m610.txt"});
    const fs::path planilha = paraPlanilha(kTipos[1], copias);
    std::vector<std::string> cabecalho;
    const auto linhas = linhasPorCabecalho(planilha, "M210", &cabecalho);
    ASSERT_EQ(linhas.size(), 2u);
    for (const char* coluna : {"ALIQ_PIS", "VL_AJUS_ACRES_BC_PIS", "VL_CONT_PER"})
        EXPECT_EQ(std::count(cabecalho.begin(), cabecalho.end(), coluna), 1) << coluna;
    const auto& antiga = linhas[0].at("ID_DT_INI") == "d:2018-01-01" ? linhas[0] : linhas[1];
    const auto& nova = &antiga == &linhas[0] ? linhas[1] : linhas[0];
    EXPECT_EQ(antiga.at("ALIQ_PIS"), "n:446.1234");
    EXPECT_EQ(antiga.at("VL_AJUS_ACRES_BC_PIS"), "");
    EXPECT_EQ(antiga.at("VL_CONT_PER"), "n:502.12");
    EXPECT_EQ(nova.at("ALIQ_PIS"), "n:878.1234");
    EXPECT_EQ(nova.at("VL_AJUS_ACRES_BC_PIS"), "n:857.12");
    EXPECT_EQ(nova.at("VL_CONT_PER"), "n:934.12");

    auto textos = paraTextos(kTipos[1], planilha, copias.front().parent_path() / "volta");
    ASSERT_EQ(textos.size(), 2u);
    std::sort(textos.begin(), textos.end(), [](const std::string& a, const std::string& b) {
        return lerBytes(a).find("|0000|003|") != std::string::npos &&
               lerBytes(b).find("|0000|003|") == std::string::npos;
    });
    EXPECT_EQ(lerBytes(textos[0]), lerBytes(copias[0]));
    EXPECT_EQ(lerBytes(textos[1]), lerBytes(copias[1]));
}

// A file without a known version code is read with the version of its period, and the import says
// so; --versao-layout forces one, and an unknown one is refused before any file is read.
TEST_F(EfdVersoesLayout, VersaoDesconhecidaVemDoPeriodoComAviso)
{
    const auto copias = copiar("periodo", {"efd-contrib-003-m210-m610.txt"});
    std::string texto = lerBytes(copias.front());
    texto.replace(texto.find("|0000|003|"), 10, "|0000|099|");
    std::ofstream(copias.front(), std::ios::binary) << texto;
    std::vector<std::string> avisos;
    const fs::path planilha = paraPlanilha(kTipos[1], copias, &avisos);
    ASSERT_EQ(avisos.size(), 1u);
    EXPECT_NE(avisos[0].find(copias.front().string()), std::string::npos) << avisos[0];
    EXPECT_NE(avisos[0].find("\"099\" desconhecida; lido com a versão 003, a do período que começa em 01012018"),
              std::string::npos)
        << avisos[0];
    EXPECT_EQ(linhasPorCabecalho(planilha, "M210").at(0).at("ALIQ_PIS"), "n:446.1234");

    TFontesImportacao forcada = fontes();
    forcada.VersaoLayout = "005";
    const fs::path comVersao = paraPlanilha(kTipos[1], copias, &avisos, forcada);
    EXPECT_TRUE(avisos.empty());
    // Read as 005, the 13-field line fills the first 13 of 16 columns: what the user asked for.
    EXPECT_EQ(linhasPorCabecalho(comVersao, "M210").at(0).at("VL_AJUS_ACRES_BC_PIS"), "n:446.1234");

    forcada.VersaoLayout = "042";
    try {
        TEfdTXT::New(kTipos[1].Txt, forcada)->converter({copias.front().string()}, TAndamento());
        FAIL() << "importou";
    } catch (const ECorvane& erro) {
        EXPECT_EQ(erro.categoria(), TCategoriaErro::Uso);
        EXPECT_NE(
            std::string(erro.what()).find("\"042\" não existe no layout \"EFD_CONTRIB\"; versões conhecidas: 001, 002"),
            std::string::npos)
            << erro.what();
    }
}

// A record with more fields than its version has, holding data, is still refused, naming the version.
TEST_F(EfdVersoesLayout, CamposAMaisParaAVersaoSaoErro)
{
    const auto copias = copiar("a-mais", {"efd-contrib-003-m210-m610.txt"});
    std::string texto = lerBytes(copias.front());
    const std::string m210 = "|M210|01|";
    texto.insert(texto.find("\r\n", texto.find(m210)), "1|2|3|4|");
    std::ofstream(copias.front(), std::ios::binary) << texto;
    try {
        paraPlanilha(kTipos[1], copias);
        FAIL() << "importou";
    } catch (const ECorvane& erro) {
        EXPECT_NE(
            std::string(erro.what()).find("o registro \"M210\" tem 17 campos, mas o layout da versão 003 prevê 13"),
            std::string::npos)
            << erro.what();
    }
}

} // namespace
} // namespace corvane::teste
