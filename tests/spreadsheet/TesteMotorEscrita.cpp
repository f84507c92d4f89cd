// The sheet-data writer against libxlsxwriter writing the same cells (setting EscritaPlanilha):
// texts the format escapes, edge numbers, formatted empty cells, sheets large enough to be deflated
// in many buffers, read back by our reader and by openpyxl. Plus the package writer alone, checked
// by libzip.
#include "ApoioPlanilhas.h"
#include "PastaTemporaria.h"
#include "spreadsheet/Comum.ExcelUtils.h"
#include "spreadsheet/Planilha.Leitor.h"
#include "spreadsheet/Planilha.Zip.h"

#include <gtest/gtest.h>

#include <zip.h>

#include <cstdlib>
#include <fstream>

namespace corvane {
namespace {

using teste::TPastaTemporaria;

// One of each kind of value the writer treats apart.
std::vector<TValorCelula> valoresEspeciais()
{
    std::vector<TValorCelula> valores;
    // Each text hits something the writer must escape or keep exact: CR and LF, control characters
    // XML cannot carry as they are, spaces at both ends, the XML markup characters, literal text
    // shaped like the format's _xHHHH_ escapes in both cases, and multibyte UTF-8.
    for (const char* texto :
         {"cr\rlf\ntab\tfim", "ctl\x01\x0B\x1F", " espaços nas pontas ", "&<>\"'", "_x0041_ e _X00e9_", "ação çÇ €"})
        valores.emplace_back(std::string(texto));
    // Around the edges of the short form: whole numbers, exponents, sixteen and seventeen digits.
    for (const double numero : {0.1 + 0.2, 1e20, -0.0, 123456789012345678.0, 1e-300, 100000.0, 1e15, 1e16,
                                1234567890123456000.0, 9999999999999998.0, 0.0001, 0.00001, 1.0 / 3, -1234.5})
        valores.emplace_back(numero);
    // An int64_t kept apart from the doubles, a date and an empty std::monostate each take their
    // own branch of the writer.
    valores.emplace_back(int64_t{-42});
    valores.emplace_back(TDataCelula{2024, 2, 29});
    valores.emplace_back(std::monostate{});
    return valores;
}

// Builds aLinhas rows of five columns: a label, i*1.25, the specials in turn, column D left
// default-constructed, and a date in column E. Column C takes the 23 specials by i % 23, so row 25
// gets the third one, and the three-row sheet gets exactly the first three texts checked later.
TMatrizValores blocoDeTeste(int64_t aLinhas)
{
    const auto especiais = valoresEspeciais();
    TMatrizValores bloco(static_cast<size_t>(aLinhas));
    for (int64_t i = 0; i < aLinhas; ++i) {
        auto& linha = bloco[static_cast<size_t>(i)];
        linha.resize(5);
        linha[0] = std::string("linha ") + std::to_string(i);
        linha[1] = static_cast<double>(i) * 1.25;
        linha[2] = especiais[static_cast<size_t>(i) % especiais.size()];
        linha[4] = TDataCelula{2000 + static_cast<int>(i % 50), 1 + static_cast<int>(i % 12), 1};
    }
    return bloco;
}

// Writes the same three sheets with the same formatting using either engine; only the environment
// variable differs, so any difference read back belongs to the sheet-data writer.
std::filesystem::path escrever(const std::filesystem::path& aPasta, const std::string& aNome, bool aLibxlsxwriter)
{
    if (aLibxlsxwriter)
        ::setenv("CORVANE_ESCRITAPLANILHA", "libxlsxwriter", 1);
    auto excel = TExcelUtils::New();
    excel->AddWorkBook();
    for (const auto& [nome, linhas] :
         std::vector<std::pair<std::string, int64_t>>{{"Grande", 12000}, {"Vazia", 0}, {"Pequena", 3}}) {
        excel->AddSheet(nome);
        excel->setColumnNumberFormatbyType("B:B", TTypeCell::cFloat, 2);
        excel->setColumnBold("A1:E1", true);
        excel->setColumnHorizontalAlignment("D:D", xlCenter);
        excel->setColumnsAutoFilter("A1:E1");
        if (linhas > 0)
            excel->setSheetRange(blocoDeTeste(linhas), 1, linhas, 5);
        excel->setSheetAutoFit();
    }
    const auto caminho = aPasta / aNome;
    excel->Save(caminho.string(), xlOpenXMLWorkbook);
    ::unsetenv("CORVANE_ESCRITAPLANILHA");
    return caminho;
}

TEST(MotorEscrita, MesmasCelulasQueALibxlsxwriterLidasPorNosEPeloOpenpyxl)
{
    TPastaTemporaria pasta;
    const auto propria = escrever(pasta.caminho(), "propria.xlsx", false);
    const auto referencia = escrever(pasta.caminho(), "referencia.xlsx", true);

    const auto lidaPropria = planilha::abrirPasta(propria.string());
    const auto lidaReferencia = planilha::abrirPasta(referencia.string());
    ASSERT_EQ(lidaPropria->quantidadePlanilhas(), 3);
    for (int folha = 1; folha <= 3; ++folha) {
        const std::string nome = lidaReferencia->nomePlanilha(folha);
        EXPECT_EQ(lidaPropria->nomePlanilha(folha), nome);
        // Counts are asserted first because the block comparison below uses the reference's row
        // count for both workbooks.
        ASSERT_EQ(lidaPropria->quantidadeLinhas(folha), lidaReferencia->quantidadeLinhas(folha)) << nome;
        ASSERT_EQ(lidaPropria->quantidadeColunas(folha), lidaReferencia->quantidadeColunas(folha)) << nome;
        const int64_t linhas = lidaReferencia->quantidadeLinhas(folha);
        teste::compararBloco(lidaPropria->faixaUsada(folha)->getValue(1, linhas),
                             lidaReferencia->faixaUsada(folha)->getValue(1, linhas), "planilha " + nome);
    }
    // Sheet 3 holds rows 0 to 2 of the block, whose column C (index 2) got the first three
    // specials; these must come back byte for byte.
    const auto pequena = lidaPropria->faixaUsada(3)->getValue(1, 3);
    EXPECT_EQ(std::get<std::string>(pequena[0][2]), "cr\rlf\ntab\tfim");
    EXPECT_EQ(std::get<std::string>(pequena[1][2]), "ctl\x01\x0B\x1F");
    EXPECT_EQ(std::get<std::string>(pequena[2][2]), " espaços nas pontas ");

    // Values, types, formats, fonts, alignment, frozen panes and filters as openpyxl sees them.
    const auto jsonPropria = teste::planilhaParaJson(propria);
    const auto jsonReferencia = teste::planilhaParaJson(referencia);
    EXPECT_TRUE(jsonPropria == jsonReferencia) << "openpyxl lê conteúdos diferentes";
}

TEST(MotorEscrita, PacoteConferidoPelaLibzip)
{
    TPastaTemporaria pasta;
    const auto caminho = pasta.caminho() / "grande.zip";
    const std::string texto = "conteúdo da parte";
    const std::string compactado = planilha::deflatePedaco(texto, 1, true);
    planilha::TGravadorZip gravador(caminho);
    // The entry's sizes and checksum are declared before its data is written, so the package is
    // valid only if they match the bytes; ZIP_CHECKCONS below has libzip check the headers against
    // each other.
    gravador.iniciarEntrada("a.txt", 8, 0x1B32C384u, texto.size(), compactado.size());
    gravador.escrever(compactado.data(), compactado.size());
    gravador.fechar();

    int erro = 0;
    zip_t* pacote = zip_open(caminho.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &erro);
    ASSERT_NE(pacote, nullptr) << "libzip recusou o pacote: " << erro;
    zip_file_t* parte = zip_fopen(pacote, "a.txt", 0);
    ASSERT_NE(parte, nullptr);
    // The 64-byte buffer is larger than the 18 bytes of the UTF-8 text; it is then cut to the
    // count zip_fread reports.
    std::string lido(64, '\0');
    lido.resize(static_cast<size_t>(zip_fread(parte, lido.data(), lido.size())));
    zip_fclose(parte);
    zip_discard(pacote);
    EXPECT_EQ(lido, texto);
}

} // namespace
} // namespace corvane
