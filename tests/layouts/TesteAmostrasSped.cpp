// Real SPED files of each kind against the committed layouts: every record type they hold has a
// layout, and no value would be lost on its way into the workbook (a line longer than its layout,
// a date that is not a date, an amount with more decimals than its column keeps).
#include "LayoutsTeste.h"

#include "PastaTemporaria.h"
#include "app/Comum.Regional.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace corvane::teste {
namespace {

// std::map iterates in key order, so samples are visited ecd, ecf, efd-contribuicoes,
// efd-icms-ipi.
const std::map<std::string, TTipoConfig> kPastas = {
    {"efd-icms-ipi", TTipoConfig::configEfdICMS},
    {"efd-contribuicoes", TTipoConfig::configEFDContribuicoes},
    {"ecd", TTipoConfig::configECD},
    {"ecf", TTipoConfig::configECF},
};

// Accepts \r\n, \r and \n as line ends. A final line end leaves no empty last line, so "a\r\nb\n"
// gives "a" and "b", and empty text gives no lines.
std::vector<std::string> linhas(const std::string& aTexto)
{
    std::vector<std::string> resultado(1);
    for (std::size_t i = 0; i < aTexto.size(); ++i) {
        const char c = aTexto[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < aTexto.size() && aTexto[i + 1] == '\n')
                ++i;
            resultado.emplace_back();
        } else {
            resultado.back() += c;
        }
    }
    if (resultado.back().empty())
        resultado.pop_back();
    return resultado;
}

// Keeps the empty pieces before the first and after the last pipe: "|0000|A|" gives "", "0000",
// "A", "", so the record type is at index 1.
std::vector<std::string> partes(const std::string& aLinha)
{
    std::vector<std::string> resultado(1);
    for (char c : aLinha) {
        if (c == '|')
            resultado.emplace_back();
        else
            resultado.back() += c;
    }
    return resultado;
}

// Numero is the 1-based line where the record starts; Layout is null when no block bears the
// record type.
struct TLinhaLida {
    int Numero;
    std::vector<std::string> Partes;
    const TBLOCOS* Layout;
};

// The lines a reader takes from the file, with their layouts: up to the closing record, the
// physical lines of an ECD rich-text record folded into the record's first line.
std::vector<TLinhaLida> lerAmostra(const std::filesystem::path& aArquivo, TTipoConfig aTipo,
                                   const TEfdConfiguracoes& aLayout)
{
    std::vector<TLinhaLida> lidas;
    const auto texto = linhas(lerBytes(aArquivo));
    for (std::size_t i = 0; i < texto.size(); ++i) {
        TLinhaLida lida{static_cast<int>(i) + 1, partes(texto[i]), nullptr};
        const std::string tipo = lida.Partes.size() > 1 ? lida.Partes[1] : "";
        lida.Layout = localizarBloco(aLayout, tipo);
        lidas.push_back(lida);
        // Lines after the closing record are never read.
        if (lida.Layout && lida.Layout->BLOCOFECHAMENTO)
            break;
        // The scan starts on the record's own line, so a marker there ends the fold at once.
        // Otherwise i stops on the marker's line, and the for loop's increment moves past it.
        if (aTipo == TTipoConfig::configECD && lida.Layout && !lida.Layout->INDFIMRTF.empty())
            while (i < texto.size() && texto[i].find(lida.Layout->INDFIMRTF) == std::string::npos)
                ++i;
    }
    return lidas;
}

std::vector<std::pair<std::filesystem::path, TTipoConfig>> amostras()
{
    std::vector<std::pair<std::filesystem::path, TTipoConfig>> resultado;
    // Every file in each subfolder is a sample. Directory order is unspecified, and a missing
    // subfolder throws from directory_iterator.
    const auto pasta = std::filesystem::path(CORVANE_TEST_DATA) / "fixtures" / "sped";
    for (const auto& [subpasta, tipo] : kPastas)
        for (const auto& arquivo : std::filesystem::directory_iterator(pasta / subpasta))
            resultado.emplace_back(arquivo.path(), tipo);
    return resultado;
}

TEST(AmostrasSped, CadaTipoDeRegistroTemLayout)
{
    const auto lista = amostras();
    // At least eight samples in all, so an emptied fixtures folder fails the test.
    ASSERT_GE(lista.size(), 8u);
    for (const auto& [arquivo, tipo] : lista) {
        SCOPED_TRACE(arquivo.filename().string());
        const auto layout = layoutDoRepositorio(tipo);
        ASSERT_NE(layout, nullptr);
        const auto lidas = lerAmostra(arquivo, tipo, *layout);
        ASSERT_FALSE(lidas.empty());
        // The first line read must be the 0000 opening record.
        EXPECT_EQ(lidas.front().Partes.at(1), "0000");
        std::set<std::string> semLayout;
        for (const auto& lida : lidas)
            if (!lida.Layout)
                semLayout.insert(lida.Partes.size() > 1 ? lida.Partes[1]
                                                        : "(linha " + std::to_string(lida.Numero) + ")");
        EXPECT_TRUE(semLayout.empty()) << "sem layout: " << ::testing::PrintToString(semLayout);
    }
}

TEST(AmostrasSped, NenhumValorSePerdeNaPlanilha)
{
    for (const auto& [arquivo, tipo] : amostras()) {
        SCOPED_TRACE(arquivo.filename().string());
        const auto layout = layoutDoRepositorio(tipo);
        ASSERT_NE(layout, nullptr);
        int linhasVerificadas = 0;
        for (const auto& lida : lerAmostra(arquivo, tipo, *layout)) {
            // Rich-text lines carry free text over several physical lines; nothing is converted there.
            if (!lida.Layout || !lida.Layout->INDFIMRTF.empty())
                continue;
            ++linhasVerificadas;
            const auto& colunas = lida.Layout->COLUNAS;
            // Drops the empty pieces outside the outer pipes: "|C100|A|B|" has five parts and
            // three fields, REG included.
            const std::size_t campos = lida.Partes.size() - 2;
            EXPECT_LE(campos, colunas.size())
                << "linha " << lida.Numero << " (" << lida.Layout->NOME << ") mais longa que o layout";
            for (std::size_t i = 0; i < campos && i < colunas.size(); ++i) {
                // Partes[i + 1] pairs with column i because Partes[0] is the empty piece before
                // the first pipe.
                const std::string& valor = lida.Partes[i + 1];
                const TCOLUNAS& coluna = *colunas[i];
                if (valor.empty())
                    continue;
                if (coluna.Tipo == "DATE") {
                    TDataCelula data;
                    EXPECT_TRUE(lerDataDDMMAAAA(valor, data)) << "linha " << lida.Numero << " " << lida.Layout->NOME
                                                              << "." << coluna.NomeColuna << " = " << valor;
                } else if (coluna.Tipo == "FLOAT") {
                    double numero = 0;
                    const auto virgula = valor.find(',');
                    // Decimals are the characters after the first comma: "1234,567" has 3, which
                    // fails a column whose Tamanho is 2.
                    const std::size_t decimais = virgula == std::string::npos ? 0 : valor.size() - virgula - 1;
                    EXPECT_TRUE(lerNumeroBR(valor, numero) && decimais <= static_cast<std::size_t>(coluna.Tamanho))
                        << "linha " << lida.Numero << " " << lida.Layout->NOME << "." << coluna.NomeColuna << " = "
                        << valor;
                }
            }
        }
        // Each sample needs at least one checked line, so a file made only of rich-text or unknown
        // lines fails.
        EXPECT_GT(linhasVerificadas, 0);
    }
}

} // namespace
} // namespace corvane::teste
