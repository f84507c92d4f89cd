#pragma once
// The message dialogs of the main program, shown through the installed user-interface port.
#include <string>

namespace corvane {

void mensagemInformacao(const std::string& aMensagem, const std::string& aDetalhe);
void mensagemAlerta(const std::string& aMensagem);
void mensagemSucesso(const std::string& aMensagem);
void mensagemErro(const std::string& aMensagem);
void mensagemErro(const std::string& aMensagem, const std::string& aDetalhe);
bool confirmar(const std::string& aMensagem);
bool confirmar(const std::string& aMensagem, const std::string& aDetalhe);

} // namespace corvane
