/*
 * Appends text to a tab-separated line, escaping each tab, line break, carriage return and
 * backslash as two characters and every other control byte as \xHH, so no field can split or shift
 * the line.
 */
#include "TextoTabulado.h"

#include <cstdio>

namespace corvane::cli {

void acrescentarTexto(std::string& aLinha, std::string_view aTexto)
{
    for (const char c : aTexto) {
        switch (c) {
        case '\t':
            aLinha += "\\t";
            break;
        case '\n':
            aLinha += "\\n";
            break;
        case '\r':
            aLinha += "\\r";
            break;
        case '\\':
            aLinha += "\\\\";
            break;
        default:
            // Bytes from 0x80 up are copied unchanged, so UTF-8 text stays readable; byte 0x01,
            // for example, becomes the four characters \x01.
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned char>(c));
                aLinha += escape;
            } else {
                aLinha += c;
            }
        }
    }
}

} // namespace corvane::cli
