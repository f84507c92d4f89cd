// The file-open dialog wrapper.
#include "InterfaceRoteirizada.h"
#include "PastaTemporaria.h"
#include "app/Comum.Erros.h"
#include "app/Comum.FileUtils.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

// Each test gets a fresh temporary folder to hold real files and an installed scripted interface.
// Each entry of FInterface->Arquivos is the list one file dialog returns, and the entries are used
// in call order.
class FileUtils : public ::testing::Test {
protected:
    teste::TPastaTemporaria FPasta;
    teste::TInterfaceInstalada FInterface;
};

TEST_F(FileUtils, ListaOrdenadaSemDistincaoDeCaixa)
{
    const auto b = FPasta.escrever("b.txt", "");
    const auto a = FPasta.escrever("A.txt", "");
    const auto c = FPasta.escrever("C.txt", "");
    // The dialog returns C, A, b. The results come back ordered without regard to case, so "A.txt"
    // < "b.txt" < "C.txt", although byte order would put 'b' after 'C'.
    FInterface->Arquivos = {{c.string(), a.string(), b.string()}};
    const auto arquivos = TFileUtils::New();
    arquivos->SelecionarArquivos({TOpcaoArquivo::ofAllowMultiSelect, TOpcaoArquivo::ofFileMustExist},
                                 "Arquivos Txt|*.txt");
    EXPECT_EQ(FInterface->FiltrosArquivo, std::vector<std::string>{"Arquivos Txt|*.txt"});
    EXPECT_EQ(arquivos->ToStringList(TAtributoArquivo::aNome), (std::vector<std::string>{"A.txt", "b.txt", "C.txt"}));
    EXPECT_EQ(arquivos->ToStringList(TAtributoArquivo::aCaminho),
              (std::vector<std::string>{a.string(), b.string(), c.string()}));
    // ToString joins the names with no separator between them.
    EXPECT_EQ(arquivos->ToString(TAtributoArquivo::aNome), "A.txtb.txtC.txt");
}

TEST_F(FileUtils, UmArquivoEAsNovasEscolhasSubstituemAsAnteriores)
{
    const auto a = FPasta.escrever("um.xlsx", "");
    // Two scripted dialogs: the first returns one file, and the second returns an empty list,
    // which stands for a cancelled dialog.
    FInterface->Arquivos = {{a.string()}, {}};
    const auto arquivos = TFileUtils::New();
    EXPECT_EQ(arquivos->SelecionarArquivos({}, "Excel|*.xlsx").ToString(TAtributoArquivo::aCaminho), a.string());
    // Cancelled: the list is empty, not the previous one.
    EXPECT_TRUE(arquivos->SelecionarArquivos({}, "Excel|*.xlsx").ToStringList(TAtributoArquivo::aNome).empty());
    EXPECT_EQ(arquivos->ToString(TAtributoArquivo::aNome), "");
}

TEST_F(FileUtils, ArquivoQueDeveExistirEFaltaFalha)
{
    // Both answers name a file that was never written. With ofFileMustExist the selection throws;
    // without it, the name passes through unchecked.
    FInterface->Arquivos = {{(FPasta / "sumiu.txt").string()}, {(FPasta / "sumiu.txt").string()}};
    const auto arquivos = TFileUtils::New();
    EXPECT_THROW(arquivos->SelecionarArquivos({TOpcaoArquivo::ofFileMustExist}, ""), ECorvane);
    EXPECT_EQ(arquivos->SelecionarArquivos({}, "").ToString(TAtributoArquivo::aNome), "sumiu.txt");
}

} // namespace
} // namespace corvane
