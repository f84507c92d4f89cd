// The cross-check of XML against the EFD on a fixture where each kind of divergence, each
// document on one side only and each problem occurs once; the workbook is read back with our
// reader (tests/cruzamento/cruzar_cli.sh reads the command line's with openpyxl) and compared
// with tests/fixtures/cruzamento/esperado.txt.
#include "PastaTemporaria.h"
#include "cruzamento/Cruzamento.Chave.h"
#include "cruzamento/Cruzamento.h"
#include "spreadsheet/Planilha.Leitor.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace corvane::cruzamento {
namespace {

namespace fs = std::filesystem;
const fs::path fixtures = fs::path(CORVANE_TEST_DATA) / "fixtures" / "cruzamento";

// Builds the options for the fixture run. Sped and Xml are relative names, so the caller must
// either have the working directory at the fixture folder (through TNaPastaFixture) or replace
// both with absolute paths, as EfdContribuicoes does. The workbook goes to aSaida.
TOpcoesCruzamento opcoesFixture(const fs::path& aSaida)
{
    // Static, so the layout text is read once and shared by every call. The lambda below captures
    // nothing, which it can only do because it names a static local.
    static const std::string layouts = lerArquivoTexto(CORVANE_SOURCE_DIR "/layouts/sped-layouts.json");
    TOpcoesCruzamento opcoes;
    opcoes.Sped = {"efd_icms_ipi_012025.txt"};
    opcoes.Xml = {"xml"};
    opcoes.PastaSaida = aSaida.string();
    // Every call of the loader builds a fresh TSpedConfig for the requested type from the same
    // JSON text.
    opcoes.CarregarLayout = [](TTipoConfig aTipo) { return TSpedConfig::NewDeTexto(aTipo, layouts); };
    return opcoes;
}

// Inputs named relative to the fixture folder, so the workbook's file names are the same anywhere.
class TNaPastaFixture {
public:
    // The working directory belongs to the whole process, so every relative path the run opens
    // resolves against the fixture until the destructor puts FAnterior back.
    TNaPastaFixture() : FAnterior(fs::current_path()) { fs::current_path(fixtures); }
    ~TNaPastaFixture() { fs::current_path(FAnterior); }

private:
    fs::path FAnterior;
};

// Renders a cell as a type tag and a value, in the form of the lines in esperado.txt: a whole
// number gives "n:6850", a fraction gives two decimals such as "n:16.50", a date gives
// "d:2025-01-10", and anything else gives "t:" plus its text.
std::string textoCelula(const planilha::TCelulaLida& aCelula)
{
    char numero[64];
    switch (aCelula.Tipo) {
    case planilha::TTipoCelulaLida::tNumero:
        // Casting to int64_t and back is equal only when the value has no fractional part, and
        // only then is it printed without decimals.
        if (aCelula.Numero == static_cast<double>(static_cast<int64_t>(aCelula.Numero)))
            std::snprintf(numero, sizeof numero, "n:%lld", static_cast<long long>(aCelula.Numero));
        else
            std::snprintf(numero, sizeof numero, "n:%.2f", aCelula.Numero);
        return numero;
    case planilha::TTipoCelulaLida::tData:
        std::snprintf(numero, sizeof numero, "d:%04d-%02d-%02d", aCelula.Data.Ano, aCelula.Data.Mes, aCelula.Data.Dia);
        return numero;
    default:
        return "t:" + aCelula.Texto;
    }
}

// The lines planilha_linhas.py prints, from our own reader.
std::string linhasDaPlanilha(const std::string& aCaminho)
{
    const auto pasta = planilha::abrirPasta(aCaminho);
    std::string texto;
    for (int folha = 1; folha <= pasta->quantidadePlanilhas(); ++folha) {
        // The nested maps sort by row and then by column, so the output order does not depend on
        // the order in which listarCelulas reports the cells.
        std::map<int64_t, std::map<int, std::string>> linhas;
        pasta->listarCelulas(folha,
                             [&](const planilha::TCelulaLida& c) { linhas[c.Linha][c.Coluna] = textoCelula(c); });
        // Each row that has at least one cell becomes one line, starting with its sheet's name.
        for (const auto& [numero, celulas] : linhas) {
            texto += pasta->nomePlanilha(folha);
            int coluna = 0;
            for (const auto& [indice, valor] : celulas) {
                // Writing a cell does not advance coluna, so the number of tabs between two cells
                // equals the difference of their indices. Cells at columns 1 and 3 give name, tab,
                // value, tab, tab, value.
                for (; coluna < indice; ++coluna)
                    texto += '\t';
                texto += valor;
            }
            texto += '\n';
        }
    }
    return texto;
}

TEST(CruzamentoChave, DigitoVerificador)
{
    struct TCaso {
        const char* Chave;
        TEstadoChave Estado;
    };
    // The fourth key differs from the first only in its last digit. The three format cases are one
    // character short, a non-digit in the last place, and empty.
    const TCaso casos[] = {
        {"35210258716523000119550000000573661346317847", TEstadoChave::Valida},
        {"35250111222333000181570010000000011123456787", TEstadoChave::Valida},
        // Remainder 1 gives digit 0.
        {"35250111222333000181550010000001031123456780", TEstadoChave::Valida},
        {"35210258716523000119550000000573661346317848", TEstadoChave::DigitoInvalido},
        {"3521025871652300011955000000057366134631784", TEstadoChave::FormatoInvalido},
        {"3521025871652300011955000000057366134631784X", TEstadoChave::FormatoInvalido},
        {"", TEstadoChave::FormatoInvalido},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(verificarChave(caso.Chave), caso.Estado) << caso.Chave;
}

TEST(Cruzamento, PlanilhaTemExatamenteOsAchadosDaFixture)
{
    teste::TPastaTemporaria saida;
    TResultadoCruzamento resultado;
    {
        TNaPastaFixture naFixture;
        resultado = cruzarXmlSped(opcoesFixture(saida.caminho()));
    }
    // The file name is built from the CNPJ and the MMYYYY period found in the fixture's EFD, and
    // the file is written inside saida.
    EXPECT_EQ(fs::path(resultado.Planilha), saida / "Cruzamento_11222333000181_012025.xlsx");
    const TResumoCruzamento& r = resultado.Resumo;
    EXPECT_EQ(r.DocumentosSped, 9);
    EXPECT_EQ(r.DocumentosXml, 9);
    EXPECT_EQ(r.Conferidos, 8);
    EXPECT_EQ(r.SomenteXml, 1);
    // With 9 documents on each side and 8 matched, exactly one document is left on each side, as
    // the fixture intends.
    EXPECT_EQ(r.SomenteSped, 1);
    EXPECT_EQ(r.ComDivergencia, 5);
    EXPECT_EQ(r.Divergencias, 24);
    EXPECT_EQ(r.Problemas, 4);
    EXPECT_EQ(r.ArquivosXml, 12);
    EXPECT_EQ(r.ArquivosIgnorados, 2);
    EXPECT_EQ(r.EventosCancelamento, 1);
    EXPECT_DOUBLE_EQ(r.TotalSped, 6850);
    EXPECT_DOUBLE_EQ(r.TotalXml, 6861);
    // Binary mode keeps the expected text byte for byte, so it compares exactly with the '\n' line
    // ends that linhasDaPlanilha writes.
    std::ifstream esperado(fixtures / "esperado.txt", std::ios::binary);
    std::stringstream texto;
    texto << esperado.rdbuf();
    EXPECT_EQ(linhasDaPlanilha(resultado.Planilha), texto.str());
}

// EFD Contribuições places its period and CNPJ elsewhere in 0000 and its 0150 under 0140: the
// fields are found by name in the file's version.
TEST(Cruzamento, EfdContribuicoes)
{
    teste::TPastaTemporaria pasta;
    // The lines end in CRLF, and the period and CNPJ sit in different positions of 0000 than in
    // the ICMS-IPI fixture.
    const auto efd = pasta.escrever(
        "contribuicoes.txt",
        "|0000|006|0|||01012025|31012025|EMPRESA TESTE LTDA|11222333000181|SP|3550308||00|0|\r\n"
        "|0001|0|\r\n|0140||EMPRESA TESTE LTDA|11222333000181|SP|110042490114|3550308|||\r\n"
        "|0150|P2|CLIENTE DOIS LTDA|1058|33444555000166||110000000222|3550308||RUA B|2||CENTRO|\r\n"
        "|0990|5|\r\n|C001|0|\r\n|C010|11222333000181|2|\r\n"
        "|C100|1|0|P2|55|00|1|101|35250111222333000181550010000001011123456785|10012025|10012025|1000,00|0|0|0|"
        "1000,00|0|0|0|0|1000,00|180,00|0|0|0|16,50|76,00|0|0|\r\n"
        "|C990|4|\r\n|9001|0|\r\n|9990|2|\r\n|9999|11|\r\n");
    // Only the layouts and the output folder come from the fixture options. Both inputs are
    // absolute paths, so this test needs no TNaPastaFixture.
    auto opcoes = opcoesFixture(pasta.caminho());
    opcoes.Sped = {efd.string()};
    opcoes.Xml = {(fixtures / "xml" / "saidas" / "nota-101.xml").string()};
    const auto resultado = cruzarXmlSped(opcoes);
    EXPECT_EQ(fs::path(resultado.Planilha).filename(), "Cruzamento_11222333000181_012025.xlsx");
    EXPECT_EQ(resultado.Resumo.Conferidos, 1);
    EXPECT_EQ(resultado.Resumo.Divergencias, 0);
    // Summing the three counts checks in one assertion that all of them are zero.
    EXPECT_EQ(resultado.Resumo.SomenteSped + resultado.Resumo.SomenteXml + resultado.Resumo.Problemas, 0);
}

TEST(Cruzamento, ToleranciaZeroAcusaOCentavo)
{
    teste::TPastaTemporaria saida;
    TNaPastaFixture naFixture;
    auto opcoes = opcoesFixture(saida.caminho());
    // Against the 24 divergences found with the default options, a tolerance of zero reports one
    // more.
    opcoes.Tolerancia = 0;
    EXPECT_EQ(cruzarXmlSped(opcoes).Resumo.Divergencias, 25);
}

// Nothing is written when the run stops: bad input, or the caller cancelling.
TEST(Cruzamento, ErroOuCancelamentoNaoGravaNada)
{
    // Every case shares this output folder, and each case checks afterwards that the folder is
    // still empty.
    teste::TPastaTemporaria saida;
    TNaPastaFixture naFixture;
    struct TCaso {
        const char* Nome;
        std::function<void(TOpcoesCruzamento&, TAcompanhamento&)> Preparar;
        bool Cancelado;
    };
    const TCaso casos[] = {
        {"XML inexistente", [](TOpcoesCruzamento& o, TAcompanhamento&) { o.Xml = {"nao-existe"}; }, false},
        {"EFD inexistente", [](TOpcoesCruzamento& o, TAcompanhamento&) { o.Sped = {"nao-existe.txt"}; }, false},
        {"Não é EFD", [](TOpcoesCruzamento& o, TAcompanhamento&) { o.Sped = {"xml/leia-me.txt"}; }, false},
        {"Cancelado", [](TOpcoesCruzamento&, TAcompanhamento& a) { a.Cancelado = [] { return true; }; }, true},
    };
    for (const auto& caso : casos) {
        auto opcoes = opcoesFixture(saida.caminho());
        TAcompanhamento acompanhamento;
        caso.Preparar(opcoes, acompanhamento);
        // The exception type tells a cancellation (ECancelado) from bad input (EDadosEntrada).
        if (caso.Cancelado)
            EXPECT_THROW(cruzarXmlSped(opcoes, acompanhamento), ECancelado) << caso.Nome;
        else
            EXPECT_THROW(cruzarXmlSped(opcoes, acompanhamento), EDadosEntrada) << caso.Nome;
        EXPECT_TRUE(fs::is_empty(saida.caminho())) << caso.Nome;
    }
}

} // namespace
} // namespace corvane::cruzamento
