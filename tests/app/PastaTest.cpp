// Folder choice before saving a workbook, and the write-permission probe.
#include "InterfaceRoteirizada.h"
#include "PastaTemporaria.h"
#include "app/uFuncoesUteis.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

// The exact title and question texts the interface must receive, including the trailing CR LF.
const char* const kTitulo = "Selecione uma pasta para salvar o Excel";
const char* const kSemPasta = "Nenhuma pasta selecionada para Salvar o EXCEL, deseja selecionar ?\r\n";
const char* const kSemPermissao = "Sem permissão para salvar o arquivo na pasta, deseja selecionar outra pasta ?\r\n";

class Pasta : public ::testing::Test {
protected:
    // A path that is no folder anyone can write to, root included: a folder below a plain file.
    std::string pastaSemPermissao() const
    {
        FPasta.escrever("arquivo.txt", "x");
        return (FPasta / "arquivo.txt" / "dentro").string();
    }

    teste::TPastaTemporaria FPasta;
    teste::TInterfaceInstalada FInterface;
};

TEST_F(Pasta, TemPermissaoPastaGravavelSemDeixarRastro)
{
    // The probe must succeed and then leave the folder empty.
    EXPECT_TRUE(temPermissaoPasta(FPasta.caminho().string()));
    EXPECT_TRUE(std::filesystem::is_empty(FPasta.caminho()));
}

TEST_F(Pasta, TemPermissaoPastaNuncaDestroiUmTempfileExistente)
{
    const auto existente = FPasta.escrever("tempfile.tmp", "dados do usuário");
    // A user file with the probe's likely name must keep its contents, and the folder must still
    // hold exactly one entry.
    EXPECT_TRUE(temPermissaoPasta(FPasta.caminho().string()));
    EXPECT_EQ(teste::lerBytes(existente), "dados do usuário");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(FPasta.caminho()), {}), 1);
}

TEST_F(Pasta, TemPermissaoPastaFalsoSemPasta)
{
    // Empty text, a missing folder and a path below a plain file all report no permission.
    EXPECT_FALSE(temPermissaoPasta(""));
    EXPECT_FALSE(temPermissaoPasta((FPasta / "nao-existe").string()));
    EXPECT_FALSE(temPermissaoPasta(pastaSemPermissao()));
}

TEST_F(Pasta, PastaGravavelVoltaNaHoraSemDialogo)
{
    const std::string pasta = FPasta.caminho().string();
    // A writable folder returns the file path at once, or the folder itself when the name is
    // empty, without any dialog or question.
    EXPECT_EQ(selecionarPastaSalvarExcel(pasta, "EFD_ICMS.xlsx"), (FPasta / "EFD_ICMS.xlsx").string());
    EXPECT_EQ(selecionarPastaSalvarExcel(pasta, ""), pasta);
    EXPECT_TRUE(FInterface->TitulosPasta.empty());
    EXPECT_TRUE(FInterface->Perguntas.empty());
}

TEST_F(Pasta, CancelarENaoDaVazio)
{
    // With nothing scripted, the dialog returns "". The user is asked whether to choose again,
    // answers no, and the result is "".
    FInterface->Respostas = {false};
    EXPECT_EQ(selecionarPastaSalvarExcel(pastaSemPermissao(), "a.xlsx"), "");
    EXPECT_EQ(FInterface->TitulosPasta, std::vector<std::string>{kTitulo});
    EXPECT_EQ(FInterface->Perguntas, std::vector<std::string>{kSemPasta});
}

TEST_F(Pasta, PastaEscolhidaSemPermissaoPerguntaPorOutra)
{
    const std::string ruim = pastaSemPermissao();
    // Trace: the first dialog returns the bad folder, which leads to kSemPermissao and a yes. The
    // second returns "", which leads to kSemPasta and a yes. The third returns the writable
    // folder, which gives the path. That makes three dialogs with one title.
    FInterface->Pastas = {ruim, "", FPasta.caminho().string()};
    FInterface->Respostas = {true, true};
    EXPECT_EQ(selecionarPastaSalvarExcel(ruim, "a.xlsx"), (FPasta / "a.xlsx").string());
    EXPECT_EQ(FInterface->Perguntas, (std::vector<std::string>{kSemPermissao, kSemPasta}));
    EXPECT_EQ(FInterface->TitulosPasta, (std::vector<std::string>{kTitulo, kTitulo, kTitulo}));
}

TEST_F(Pasta, SelecionarPastaUsaODialogoDaInterface)
{
    // The one scripted folder is used first. The second call finds the script empty and gets "".
    FInterface->Pastas = {"/tmp"};
    EXPECT_EQ(selecionarPasta("Escolha"), "/tmp");
    EXPECT_EQ(selecionarPasta("Escolha"), "");
    EXPECT_EQ(FInterface->TitulosPasta, (std::vector<std::string>{"Escolha", "Escolha"}));
}

} // namespace
} // namespace corvane
