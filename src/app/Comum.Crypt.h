#pragma once
// The program's own text cipher, keyed by the deployment setting ChaveCriptografia.
#include <string>

namespace corvane {

// aModo 'C' enciphers, 'D' deciphers; an empty text gives an empty result.
// Deciphering a text that is not pairs of hexadecimal digits raises ECorvane.
std::string Criptografia(char aModo, const std::string& aTexto);
// The same with an explicit key (94 characters in an installation).
std::string Criptografia(char aModo, const std::string& aTexto, const std::string& aChave);

// Enciphering with a given seed byte instead of a random one, so that a sealed text can be checked
// digit by digit.
std::string CriptografiaComSemente(const std::string& aTexto, const std::string& aChave, unsigned char aSemente);

} // namespace corvane
