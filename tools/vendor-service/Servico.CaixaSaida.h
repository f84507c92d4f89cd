#pragma once
// The stand-in's e-mail: every mail is one file in the outbox folder, written whole (a reader
// never sees half of one). Its lines: "Para: <address>", "Assunto: <subject>", a blank line, then
// the text, whose code line is "Código: NNNNNN".
#include <filesystem>
#include <string>

namespace corvane::servico {

// Returns the file written.
std::filesystem::path enviarEmail(const std::filesystem::path& aCaixa, const std::string& aPara,
                                  const std::string& aAssunto, const std::string& aTexto);

} // namespace corvane::servico
