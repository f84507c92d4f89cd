#pragma once
// Text encodings of the files the program reads and writes. Inside the program every text is UTF-8.
#include <cstddef>
#include <string>
#include <string_view>

namespace corvane {

// Bytes of a text file → UTF-8. A byte-order mark decides (UTF-8, UTF-16 LE/BE) and is dropped;
// without one, a text that is valid UTF-8 and holds multi-byte sequences is UTF-8, anything else
// Windows-1252.
std::string decodificarTexto(const std::string& aBytes);

// Windows-1252 bytes → UTF-8. The five bytes the code page leaves undefined keep their value as
// code points U+0081.., so that they come back unchanged.
std::string windows1252ParaUtf8(std::string_view aBytes);
// The same, appended to aSaida.
void anexarWindows1252ComoUtf8(std::string& aSaida, std::string_view aBytes);

// UTF-8 → Windows-1252. Returns false and sets aPosicao (byte offset in aUtf8) at the first
// character the code page cannot hold, or at an invalid UTF-8 sequence.
bool utf8ParaWindows1252(const std::string& aUtf8, std::string& aSaida, std::size_t& aPosicao);

// Appends the UTF-8 form of one code point.
void anexarUtf8(std::string& aSaida, char32_t aCodigo);

// The value of a hexadecimal digit (either case), or -1.
int valorDigitoHexadecimal(char c);

// True when aBytes is well-formed UTF-8.
bool utf8Valido(std::string_view aBytes);
// Byte offset of the first sequence that is not well-formed UTF-8; std::string::npos when none.
std::size_t posicaoUtf8Invalido(std::string_view aBytes);

} // namespace corvane
