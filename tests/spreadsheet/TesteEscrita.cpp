// Writing workbooks: formats and values as an independent reader sees them, saving with its one
// retry in another folder, and the misuses that must fail instead of losing data.
#include "ApoioPlanilhas.h"
#include "InterfaceRoteirizada.h"
#include "PastaTemporaria.h"
#include "VariavelAmbiente.h"
#include "app/Comum.Erros.h"
#include "spreadsheet/Comum.ExcelUtils.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>

namespace corvane {
namespace {

using teste::TInterfaceInstalada;
using teste::TPastaTemporaria;

// Makes a literal the text alternative of TValorCelula explicitly, instead of leaving a const
// char* to the variant's conversion rules.
TValorCelula T(const char* aTexto)
{
    return std::string(aTexto);
}

// Files left in a folder, by name.
std::vector<std::string> arquivosDa(const std::filesystem::path& aPasta)
{
    std::vector<std::string> nomes;
    for (const auto& entrada : std::filesystem::directory_iterator(aPasta))
        nomes.push_back(entrada.path().filename().string());
    // Sorted, because directory order is unspecified and the tests compare against fixed vectors.
    std::sort(nomes.begin(), nomes.end());
    return nomes;
}

// The temporary folder of the writer points into a test folder, so that leftovers show.
class PastaTemporariaDoEscritor {
public:
    // FPasta is built before this body runs, so its path exists when exported; the destructor
    // removes the variable and does not restore any earlier value.
    PastaTemporariaDoEscritor() { ::setenv("CORVANE_PASTATEMPORARIA", FPasta.caminho().c_str(), 1); }
    ~PastaTemporariaDoEscritor() { ::unsetenv("CORVANE_PASTATEMPORARIA"); }
    std::vector<std::string> restos() const { return arquivosDa(FPasta.caminho()); }

private:
    TPastaTemporaria FPasta;
};

std::shared_ptr<IExcelUtils> pastaComUmaPlanilha()
{
    auto excel = TExcelUtils::New();
    excel->AddWorkBook().AddSheet("0000");
    // The CNPJ goes in as text, so its leading zeros must survive; the save test reads it back as
    // the string 00123456000199.
    excel->setSheetRange(TMatrizValores{{T("REG"), T("CNPJ")}, {T("0000"), T("00123456000199")}}, 2, 2);
    return excel;
}

TEST(EscritaPlanilha, NewCriaOComponenteSemExcel)
{
    EXPECT_NO_THROW(TExcelUtils::New());
}

TEST(EscritaPlanilha, SalvaEmTemporarioSemDeixarRestos)
{
    PastaTemporariaDoEscritor temporaria;
    TPastaTemporaria destino;
    // An older file under the same name is replaced.
    destino.escrever("saida.xlsx", "antigo");
    auto excel = pastaComUmaPlanilha();
    // Before saving, the workbook being assembled already has files in the writer's temporary
    // folder.
    EXPECT_NE(temporaria.restos(), std::vector<std::string>{});
    EXPECT_TRUE(excel->Save((destino / "saida.xlsx").string(), xlOpenXMLWorkbook));
    // The older content is replaced and only the target remains beside it, while the temporary
    // folder ends empty.
    EXPECT_EQ(arquivosDa(destino.caminho()), std::vector<std::string>{"saida.xlsx"});
    EXPECT_EQ(temporaria.restos(), std::vector<std::string>{});
    const auto json = teste::planilhaParaJson(destino / "saida.xlsx");
    EXPECT_EQ(teste::celulaJson(teste::folhaJson(json, "0000"), "B2")["value"], "00123456000199");
}

TEST(EscritaPlanilha, PastaDescartadaSemSalvarNaoDeixaArquivos)
{
    PastaTemporariaDoEscritor temporaria;
    {
        auto excel = pastaComUmaPlanilha();
        excel->AddSheet("C100");
        excel->setSheetRange(TMatrizValores{{T("C100")}}, 1, 1);
    }
    // Destroying the component without Save removes what it assembled, including the second sheet.
    EXPECT_EQ(temporaria.restos(), std::vector<std::string>{});
}

// A failed save asks nothing: it raises an input/output error naming the file and the real cause
// (a full disk reads "No space left on device"), and leaves neither the file nor the assembly folder.
TEST(EscritaPlanilha, FalhaAoSalvarChegaAoChamadorSemDeixarNada)
{
    // The scripted interface records any message or folder title shown, so empty lists prove the
    // failure asked the user nothing.
    TInterfaceInstalada interface;
    TPastaTemporaria pasta;
    TPastaTemporaria montagem;
    teste::TVariavelAmbiente pastaTemporaria("CORVANE_PASTATEMPORARIA", montagem.caminho().string());
    // The parent folder does not exist, so opening the target fails with ENOENT, the cause quoted
    // at the end of the message.
    const auto caminho = (pasta / "nao-existe" / "EFD_ICMS.xlsx").string();
    auto excel = pastaComUmaPlanilha();
    try {
        excel->Save(caminho, xlOpenXMLWorkbook);
        FAIL() << "salvo";
    } catch (const ECorvane& erro) {
        EXPECT_EQ(erro.categoria(), TCategoriaErro::EntradaSaida);
        EXPECT_STREQ(erro.what(),
                     ("Não foi possível salvar o arquivo " + caminho + ": No such file or directory.").c_str());
    }
    EXPECT_TRUE(interface->Mensagens.empty());
    EXPECT_TRUE(interface->TitulosPasta.empty());
    EXPECT_EQ(arquivosDa(pasta.caminho()), std::vector<std::string>{});
    EXPECT_EQ(arquivosDa(montagem.caminho()), std::vector<std::string>{});
}

// The desktop program takes its locale from the environment; a pt-BR one prints 1234,56.
TEST(EscritaPlanilha, NumerosGravadosSemDependerDoLocaleDoProcesso)
{
    TPastaTemporaria pasta;
    const auto locales = pasta / "locales";
    std::filesystem::create_directories(locales);
    // localedef builds a pt_BR ISO-8859-1 locale in a private folder and LOCPATH makes the C
    // library look there; if that fails, setlocale returns null and the test is skipped after
    // LOCPATH is undone.
    teste::executarComando("localedef -i pt_BR -f ISO-8859-1 " +
                           teste::aspasShell((locales / "pt_BR.ISO-8859-1").string()) + " >/dev/null 2>&1");
    ::setenv("LOCPATH", locales.c_str(), 1);
    const bool comVirgula = std::setlocale(LC_NUMERIC, "pt_BR.ISO-8859-1") != nullptr;
    if (!comVirgula) {
        ::unsetenv("LOCPATH");
        GTEST_SKIP() << "sem localedef ou sem as definições de locale pt_BR";
    }
    const auto arquivo = pasta / "numeros.xlsx";
    TValorCelula lido;
    {
        auto excel = TExcelUtils::New();
        excel->AddWorkBook().AddSheet("n");
        excel->setColumnFontSize("A1:B1", 10).setColumnsAutoFilter("A1:B1");
        // TDataCelula takes year, month and day, as the 2024-02-01 that openpyxl reports shows.
        excel->setSheetRange(TMatrizValores{{1234.56, TDataCelula{2024, 2, 1}}}, 1, 2).setSheetAutoFit();
        excel->Save(arquivo.string(), xlOpenXMLWorkbook);
        excel->Open(arquivo.string());
        lido = excel->getWorkSheetCellValue(1, 1, 1);
    }
    // The C numeric locale comes back before any check, so later tests never run with a comma as
    // decimal separator.
    std::setlocale(LC_NUMERIC, "C");
    ::unsetenv("LOCPATH");
    EXPECT_EQ(teste::descrever(lido), "número 1234.56");
    const auto folha = teste::planilhaParaJson(arquivo)["sheets"][0];
    EXPECT_EQ(teste::celulaJson(folha, "A1")["value"], 1234.56);
    EXPECT_EQ(teste::celulaJson(folha, "A1")["size"], 10.0);
    EXPECT_EQ(teste::celulaJson(folha, "B1")["value"], "2024-02-01");
    // A width above 8 shows that setSheetAutoFit widened column A for the number.
    EXPECT_GT(folha["column_widths"]["A"].get<double>(), 8.0);
}

TEST(EscritaPlanilha, UsosQueFalhamComMensagemClara)
{
    struct Caso {
        const char* Nome;
        std::function<void(IExcelUtils&)> Acao;
        const char* Trecho;
    };
    const Caso casos[] = {
        {"linhas fora de ordem",
         [](IExcelUtils& e) {
             // Rows must come in increasing order, so row 3 after row 5 is refused.
             e.setSheetRange(TMatrizValores{{T("a")}}, 5, 5, 1);
             e.setSheetRange(TMatrizValores{{T("b")}}, 3, 3, 1);
         },
         "ordem crescente"},
        {"formato depois dos valores",
         [](IExcelUtils& e) {
             e.setSheetRange(TMatrizValores{{T("a")}, {T("b")}}, 2, 1);
             // Formats must precede the values of their rows, and A2 was already written.
             e.setColumnBold("A2:A9", true);
         },
         "antes"},
        {"nome repetido", [](IExcelUtils& e) { e.AddSheet("plan"); }, "\"plan\""},
        {"nome com barra", [](IExcelUtils& e) { e.AddSheet("C/100"); }, "\"C/100\""},
        {"nome longo", [](IExcelUtils& e) { e.AddSheet(std::string(32, 'x')); }, "31"},
        {"faixa inválida", [](IExcelUtils& e) { e.setColumnFontSize("A1:", 10); }, "\"A1:\""},
        {"alinhamento desconhecido", [](IExcelUtils& e) { e.setColumnHorizontalAlignment("A1", 99); }, "99"},
        {"texto que não é UTF-8",
         [](IExcelUtils& e) {
             e.setSheetRange(TMatrizValores{{T("ok"), T("A\xe7\xe3o")}}, 1, 2);
         },
         "célula B1"},
        {"texto longo demais", [](IExcelUtils& e) { e.setSheetRange(TMatrizValores{{std::string(32768, 'x')}}, 1, 1); },
         "célula A1"},
        {"número infinito", [](IExcelUtils& e) { e.setSheetRange(TMatrizValores{{1.0 / 0.0}}, 1, 1); }, "célula A1"},
        {"data inexistente",
         [](IExcelUtils& e) {
             e.setSheetRange(TMatrizValores{{TDataCelula{2023, 2, 29}}}, 1, 1);
         },
         "célula A1"},
        {"formato de arquivo", [](IExcelUtils& e) { e.Save("/tmp/x.xls", 56); }, "56"},
    };
    // Each case starts from a fresh workbook holding sheet plan and must raise ECorvane whose text
    // contains its fragment; ADD_FAILURE, unlike FAIL, lets the loop go on to the remaining cases.
    for (const auto& caso : casos) {
        auto excel = TExcelUtils::New();
        excel->AddWorkBook().AddSheet("plan");
        try {
            caso.Acao(*excel);
            ADD_FAILURE() << caso.Nome;
        } catch (const ECorvane& erro) {
            EXPECT_NE(std::string(erro.what()).find(caso.Trecho), std::string::npos)
                << caso.Nome << ": " << erro.what();
        }
    }
    // Nothing to write into before AddWorkBook, nothing to read before Open.
    auto excel = TExcelUtils::New();
    EXPECT_THROW(excel->AddSheet("x"), ECorvane);
    // Reading rows needs an opened file, and a new component has none.
    EXPECT_THROW(excel->getCountWorkSheetRows(1), ECorvane);
}

} // namespace
} // namespace corvane
