#pragma once
// Secrets of the stand-in: random texts and codes from OpenSSL, password digests kept only as a
// salted PBKDF2 derivation.
#include <string>

namespace corvane::servico {

// aTamanho printable ASCII characters (letters, digits and a few signs), uniformly random.
std::string textoAleatorio(std::size_t aTamanho);
// Six decimal digits, uniformly random.
std::string codigoAleatorio();
// aTamanho random bytes.
std::string bytesAleatorios(std::size_t aTamanho);

// PBKDF2-HMAC-SHA-512 of aSegredo with aSal and aIteracoes; 32 bytes.
std::string derivar(const std::string& aSegredo, const std::string& aSal, int aIteracoes);
// Iterations of a new derivation.
inline constexpr int kIteracoesSenha = 210000;
// Codes live minutes and allow a few tries: fewer iterations suffice.
inline constexpr int kIteracoesCodigo = 10000;

} // namespace corvane::servico
