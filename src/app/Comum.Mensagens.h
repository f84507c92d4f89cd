#pragma once
// The message dialogs of the main program, shown through the installed user-interface port.
#include <string>

namespace corvane {

void mensagemInformacao(const std::string& aMensagem, const std::string& aDetalhe);
void mensagemAlerta(const std::string& aMensagem);
void mensagemSucesso(const std::string& aMensagem);
void mensagemErro(const std::string& aMensagem);
void mensagemErro(const std::string& aMensagem, const std::string& aDetalhe);
// The plain message box outside the dialogs above: the text alone, no icon, the program's name as title.
void mensagemSimples(const std::string& aMensagem);
bool confirmar(const std::string& aMensagem);
bool confirmar(const std::string& aMensagem, const std::string& aDetalhe);

} // namespace corvane
