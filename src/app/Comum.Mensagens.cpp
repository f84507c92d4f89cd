/*
 * Shows the program's dialogs through the installed user-interface port, each with a fixed title
 * and kind. Message and detail are joined with CR LF, and confirmar returns the port's answer,
 * which is false under the default silent port.
 */
#include "app/Comum.Mensagens.h"

#include "app/Comum.InterfaceUsuario.h"

namespace corvane {
namespace {

// Message, CR LF, detail: an empty detail still leaves the line break.
std::string textoDialogo(const std::string& aMensagem, const std::string& aDetalhe)
{
    return aMensagem + "\r\n" + aDetalhe;
}

} // namespace

void mensagemInformacao(const std::string& aMensagem, const std::string& aDetalhe)
{
    interfaceUsuario().mostrarMensagem(TTipoMensagem::tmInformacao, "Informação", textoDialogo(aMensagem, aDetalhe));
}

void mensagemAlerta(const std::string& aMensagem)
{
    interfaceUsuario().mostrarMensagem(TTipoMensagem::tmAlerta, "Alerta", textoDialogo(aMensagem, ""));
}

void mensagemSucesso(const std::string& aMensagem)
{
    interfaceUsuario().mostrarMensagem(TTipoMensagem::tmSucesso, "Sucesso", textoDialogo(aMensagem, ""));
}

void mensagemErro(const std::string& aMensagem)
{
    mensagemErro(aMensagem, "");
}

void mensagemErro(const std::string& aMensagem, const std::string& aDetalhe)
{
    interfaceUsuario().mostrarMensagem(TTipoMensagem::tmErro, "Erro", textoDialogo(aMensagem, aDetalhe));
}

void mensagemSimples(const std::string& aMensagem)
{
    // The only dialog whose text goes unchanged: no CR LF and no detail are added.
    interfaceUsuario().mostrarMensagem(TTipoMensagem::tmSimples, "Corvane", aMensagem);
}

bool confirmar(const std::string& aMensagem)
{
    return confirmar(aMensagem, "");
}

bool confirmar(const std::string& aMensagem, const std::string& aDetalhe)
{
    // Yes alone gives true; with no port installed the silent one always answers false.
    return interfaceUsuario().perguntar("Confirmação", textoDialogo(aMensagem, aDetalhe));
}

} // namespace corvane
