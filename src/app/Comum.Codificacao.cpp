/*
 * Converts between UTF-8, UTF-16 and Windows-1252. lerUtf8 is the single UTF-8 decoder:
 * validation, locating the first bad byte and the conversion to Windows-1252 all step through text
 * with it. anexarUtf8 is the single encoder, and the Windows-1252 and UTF-16 readers feed it. The
 * 32-entry table serves bytes 0x80..0x9F in both directions.
 */
#include "app/Comum.Codificacao.h"

#include <cstdint>

namespace corvane {
namespace {

// Code points of bytes 0x80..0x9F; the undefined ones map to themselves.
const char32_t kWindows1252Alto[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                       0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                       0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                       0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Reads one UTF-8 sequence at aPosicao; false when it is malformed.
bool lerUtf8(std::string_view aTexto, std::size_t& aPosicao, char32_t& aCodigo)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(aTexto[i]); };
    const unsigned char primeiro = byte(aPosicao);
    int extras;
    char32_t minimo;
    // The lead byte fixes how many continuation bytes follow and the smallest code point that
    // length may hold; a lone continuation byte or a lead byte from 0xF8 up is refused.
    if (primeiro < 0x80) {
        aCodigo = primeiro;
        ++aPosicao;
        return true;
    } else if ((primeiro & 0xE0) == 0xC0) {
        extras = 1, aCodigo = primeiro & 0x1F, minimo = 0x80;
    } else if ((primeiro & 0xF0) == 0xE0) {
        extras = 2, aCodigo = primeiro & 0x0F, minimo = 0x800;
    } else if ((primeiro & 0xF8) == 0xF0) {
        extras = 3, aCodigo = primeiro & 0x07, minimo = 0x10000;
    } else {
        return false;
    }
    // The whole sequence must lie inside the text: a two-byte lead as the last byte fails here
    // instead of reading past the end.
    if (aPosicao + static_cast<std::size_t>(extras) >= aTexto.size())
        return false;
    for (int i = 1; i <= extras; ++i) {
        const unsigned char continuacao = byte(aPosicao + static_cast<std::size_t>(i));
        if ((continuacao & 0xC0) != 0x80)
            return false;
        aCodigo = (aCodigo << 6) | (continuacao & 0x3F);
    }
    // Refuses overlong forms (C0 80 builds 0, under the minimum 0x80), values beyond U+10FFFF and
    // surrogate halves.
    if (aCodigo < minimo || aCodigo > 0x10FFFF || (aCodigo >= 0xD800 && aCodigo <= 0xDFFF))
        return false;
    // aPosicao moves only on success, so on false the caller still points at the sequence's first
    // byte.
    aPosicao += static_cast<std::size_t>(extras) + 1;
    return true;
}

std::string utf16ParaUtf8(const std::string& aBytes, std::size_t aInicio, bool aBigEndian)
{
    std::string saida;
    saida.reserve(aBytes.size());
    const auto unidade = [&](std::size_t i) -> char16_t {
        const auto a = static_cast<unsigned char>(aBytes[i]);
        const auto b = static_cast<unsigned char>(aBytes[i + 1]);
        return static_cast<char16_t>(aBigEndian ? (a << 8) | b : (b << 8) | a);
    };
    // A trailing odd byte is dropped, since each unit takes two bytes.
    for (std::size_t i = aInicio; i + 1 < aBytes.size(); i += 2) {
        char32_t codigo = unidade(i);
        if (codigo >= 0xD800 && codigo <= 0xDBFF && i + 3 < aBytes.size()) {
            const char16_t baixa = unidade(i + 2);
            if (baixa >= 0xDC00 && baixa <= 0xDFFF) {
                // A high and a low surrogate combine, e.g. D83D DE00 gives 0x10000 + (0x3D << 10)
                // + 0x200 = 0x1F600.
                codigo = 0x10000 + ((codigo - 0xD800) << 10) + (baixa - 0xDC00);
                i += 2;
            }
        }
        // An unpaired surrogate, high or low, becomes U+FFFD.
        if (codigo >= 0xD800 && codigo <= 0xDFFF)
            codigo = 0xFFFD;
        anexarUtf8(saida, codigo);
    }
    return saida;
}

} // namespace

void anexarUtf8(std::string& aSaida, char32_t aCodigo)
{
    // E.g. U+00E9 gives 0xC3 0xA9 and U+20AC gives 0xE2 0x82 0xAC.
    if (aCodigo < 0x80) {
        aSaida += static_cast<char>(aCodigo);
    } else if (aCodigo < 0x800) {
        aSaida += static_cast<char>(0xC0 | (aCodigo >> 6));
        aSaida += static_cast<char>(0x80 | (aCodigo & 0x3F));
    } else if (aCodigo < 0x10000) {
        aSaida += static_cast<char>(0xE0 | (aCodigo >> 12));
        aSaida += static_cast<char>(0x80 | ((aCodigo >> 6) & 0x3F));
        aSaida += static_cast<char>(0x80 | (aCodigo & 0x3F));
    } else {
        aSaida += static_cast<char>(0xF0 | (aCodigo >> 18));
        aSaida += static_cast<char>(0x80 | ((aCodigo >> 12) & 0x3F));
        aSaida += static_cast<char>(0x80 | ((aCodigo >> 6) & 0x3F));
        aSaida += static_cast<char>(0x80 | (aCodigo & 0x3F));
    }
}

int valorDigitoHexadecimal(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

std::size_t posicaoUtf8Invalido(std::string_view aBytes)
{
    std::size_t posicao = 0;
    char32_t codigo;
    while (posicao < aBytes.size()) {
        const std::size_t inicio = posicao;
        if (!lerUtf8(aBytes, posicao, codigo))
            return inicio;
    }
    return std::string::npos;
}

bool utf8Valido(std::string_view aBytes)
{
    return posicaoUtf8Invalido(aBytes) == std::string::npos;
}

void anexarWindows1252ComoUtf8(std::string& aSaida, std::string_view aBytes)
{
    for (char c : aBytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80)
            aSaida += c;
        else
            anexarUtf8(aSaida, byte < 0xA0 ? kWindows1252Alto[byte - 0x80] : static_cast<char32_t>(byte));
    }
}

std::string windows1252ParaUtf8(std::string_view aBytes)
{
    std::string saida;
    // Reserves an eighth more than the input, room for some bytes that grow to two or three.
    saida.reserve(aBytes.size() + aBytes.size() / 8);
    anexarWindows1252ComoUtf8(saida, aBytes);
    return saida;
}

bool utf8ParaWindows1252(const std::string& aUtf8, std::string& aSaida, std::size_t& aPosicao)
{
    aSaida.clear();
    aSaida.reserve(aUtf8.size());
    std::size_t posicao = 0;
    while (posicao < aUtf8.size()) {
        const auto byte = static_cast<unsigned char>(aUtf8[posicao]);
        if (byte < 0x80) {
            aSaida += static_cast<char>(byte);
            ++posicao;
            continue;
        }
        const std::size_t inicio = posicao;
        char32_t codigo;
        if (!lerUtf8(aUtf8, posicao, codigo)) {
            aPosicao = inicio;
            return false;
        }
        int achado = -1;
        // U+00A0..U+00FF map back to the byte of the same value; anything else must be found in
        // the table, so U+20AC gives 0x80 and an unlisted C1 control such as U+0080 fails.
        if (codigo >= 0xA0 && codigo <= 0xFF)
            achado = static_cast<int>(codigo);
        for (int i = 0; i < 32 && achado < 0; ++i)
            if (kWindows1252Alto[i] == codigo)
                achado = 0x80 + i;
        // aSaida keeps the bytes converted so far.
        if (achado < 0) {
            aPosicao = inicio;
            return false;
        }
        aSaida += static_cast<char>(achado);
    }
    return true;
}

std::string decodificarTexto(const std::string& aBytes)
{
    // A UTF-8 mark is only dropped; the rest is returned unchecked.
    if (aBytes.rfind("\xEF\xBB\xBF", 0) == 0)
        return aBytes.substr(3);
    if (aBytes.rfind("\xFF\xFE", 0) == 0)
        return utf16ParaUtf8(aBytes, 2, false);
    if (aBytes.rfind("\xFE\xFF", 0) == 0)
        return utf16ParaUtf8(aBytes, 2, true);
    // Pure ASCII is returned as it is, being the same in both encodings.
    bool temMultibyte = false;
    for (char c : aBytes)
        if (static_cast<unsigned char>(c) >= 0x80) {
            temMultibyte = true;
            break;
        }
    if (!temMultibyte)
        return aBytes;
    // Any malformed sequence sends the whole text to Windows-1252, e.g. a lone 0xE9 byte becomes
    // U+00E9.
    return utf8Valido(aBytes) ? aBytes : windows1252ParaUtf8(aBytes);
}

} // namespace corvane
