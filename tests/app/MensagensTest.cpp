// The message dialogs and the yes/no confirmation, through the installed port.
#include "InterfaceRoteirizada.h"
#include "app/Comum.Mensagens.h"

#include <gtest/gtest.h>

#include <functional>

namespace corvane {
namespace {

TEST(Mensagens, CadaDialogoComSeuTipoTituloETexto)
{
    // Each case runs under a fresh interface, so exactly one message is recorded. The text is the
    // message, then "\r\n", then the detail, and "\r\n" stays even with no detail. mensagemSimples
    // has the title "Corvane" and adds no suffix.
    struct TCaso {
        std::function<void()> mostrar;
        TTipoMensagem tipo;
        const char* titulo;
        const char* texto;
    };
    const TCaso casos[] = {
        {[] { mensagemInformacao("Arquivo gerado.", "C:/saida.xlsx"); }, TTipoMensagem::tmInformacao, "Informação",
         "Arquivo gerado.\r\nC:/saida.xlsx"},
        {[] { mensagemInformacao("Arquivo gerado.", ""); }, TTipoMensagem::tmInformacao, "Informação",
         "Arquivo gerado.\r\n"},
        {[] { mensagemAlerta("Informe o CPF."); }, TTipoMensagem::tmAlerta, "Alerta", "Informe o CPF.\r\n"},
        {[] { mensagemSucesso("Importação concluída com sucesso."); }, TTipoMensagem::tmSucesso, "Sucesso",
         "Importação concluída com sucesso.\r\n"},
        {[] { mensagemErro("Falhou."); }, TTipoMensagem::tmErro, "Erro", "Falhou.\r\n"},
        {[] { mensagemErro("Falhou.", "detalhe"); }, TTipoMensagem::tmErro, "Erro", "Falhou.\r\ndetalhe"},
        {[] { mensagemSimples("Erro ao gravar no log: x"); }, TTipoMensagem::tmSimples, "Corvane",
         "Erro ao gravar no log: x"},
    };
    for (const auto& caso : casos) {
        teste::TInterfaceInstalada ui;
        caso.mostrar();
        ASSERT_EQ(ui->Mensagens.size(), 1u) << caso.texto;
        EXPECT_EQ(ui->Mensagens[0].Tipo, caso.tipo) << caso.texto;
        EXPECT_EQ(ui->Mensagens[0].Titulo, caso.titulo);
        EXPECT_EQ(ui->Mensagens[0].Texto, caso.texto);
    }
}

TEST(Mensagens, ConfirmarSoESimComSim)
{
    teste::TInterfaceInstalada ui;
    // Answers are used in order. Once the script runs out, the answer is false, and Perguntas
    // records every question text as it was shown.
    ui->Respostas = {true, false};
    EXPECT_TRUE(confirmar("Continuar?"));
    EXPECT_FALSE(confirmar("Continuar?", "detalhe"));
    // Nothing scripted stands for the dialog closed by its close button.
    EXPECT_FALSE(confirmar("Continuar?"));
    EXPECT_EQ(ui->Perguntas, (std::vector<std::string>{"Continuar?\r\n", "Continuar?\r\ndetalhe", "Continuar?\r\n"}));
}

TEST(Mensagens, SemInterfaceInstaladaNadaEConfirmado)
{
    // With no interface installed, confirmar returns false and mensagemErro must return without
    // throwing.
    EXPECT_FALSE(confirmar("Continuar?"));
    mensagemErro("sem janela");
}

} // namespace
} // namespace corvane
