// The sample files of tests/fixtures/sped (public files kept byte for byte): the ones whose counts
// are right give no CONTAGEM, ESTRUTURA, CAMPOS or REGISTRO finding; the ones known to be wrong
// give the counts their provenance notes list.
#include "ApoioValidacao.h"

#include <gtest/gtest.h>

#include <set>

namespace corvane::teste {
namespace {

const std::set<std::string> regrasDeForma = {"CONTAGEM", "ESTRUTURA", "CAMPOS", "REGISTRO"};

std::vector<validacao::TAchado> achadosDeForma(const std::filesystem::path& aArquivo)
{
    std::vector<validacao::TAchado> achados;
    for (const auto& achado : validar(aArquivo).Achados)
        if (regrasDeForma.count(std::string(validacao::nomeRegra(achado.Regra))))
            achados.push_back(achado);
    return achados;
}

std::filesystem::path amostra(const std::string& aCaminho)
{
    return std::filesystem::path(CORVANE_TEST_DATA) / "fixtures" / "sped" / aCaminho;
}

TEST(TesteAmostras, ContagensCertasNaoDaoAchadoDeForma)
{
    for (const std::string_view nome :
         {"efd-icms-ipi/eficaz__EFD_ICMS_IPI_2020_signed.txt", "efd-icms-ipi/nfephp__Arquivoexemplo_001_2008.TXT",
          "efd-icms-ipi/samueloliveira__efd_020_generated.txt",
          "efd-icms-ipi/bernardob95__retificadora_014_TRUNCATED.txt",
          "efd-contribuicoes/nfephp__exemplo_contrib_002.txt", "ecf/tecnofisc__ecf-layout-8_TRANSCRIBED.txt"}) {
        std::string lista;
        for (const auto& achado : achadosDeForma(amostra(std::string(nome))))
            lista += "\n  " + std::to_string(achado.Linha) + " " + std::string(validacao::nomeRegra(achado.Regra)) +
                     ": " + achado.Mensagem;
        EXPECT_TRUE(lista.empty()) << nome << lista;
    }
}

// 9900 of 0150 declares 50 participants where the file has 13.
TEST(TesteAmostras, ContagensErradasSaoApontadas)
{
    bool participantes = false;
    for (const auto& achado :
         achadosDeForma(amostra("efd-contribuicoes/claudiofsr__efd_data_random_006_INVALID.txt"))) {
        EXPECT_EQ(achado.Regra, validacao::TRegra::Contagem) << achado.Mensagem;
        if (achado.Registro == "9900" && achado.Valor == "50" &&
            achado.Mensagem.find("13 registros 0150") != std::string::npos)
            participantes = true;
    }
    EXPECT_TRUE(participantes);
}

// A fragment: no 9900 lines, "9999" declaring 9 of its 10 lines, a short "0000".
TEST(TesteAmostras, FragmentoDeEcd)
{
    std::set<std::tuple<std::string, std::string, std::string>> achados;
    for (const auto& achado :
         achadosDeForma(amostra("ecd/tecnofisc__ecd-j800-j801-multilinha_FRAGMENT_TRANSCRIBED.txt")))
        achados.emplace(validacao::nomeRegra(achado.Regra), achado.Registro, achado.Campo);
    const std::set<std::tuple<std::string, std::string, std::string>> esperados = {{"CAMPOS", "0000", ""},
                                                                                   {"CONTAGEM", "J990", "QTD_LIN_J"},
                                                                                   {"CONTAGEM", "9999", "QTD_LIN"},
                                                                                   {"CONTAGEM", "9900", "REG_BLC"}};
    EXPECT_EQ(achados, esperados);
}

} // namespace
} // namespace corvane::teste
