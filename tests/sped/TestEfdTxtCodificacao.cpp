// Encodings and line ends of SPED files: whatever the bytes, the cells hold the same text.
#include "TestEfdTxtApoio.h"

#include <gtest/gtest.h>

namespace corvane::teste {
namespace {

// A UTF-8 text (Basic Multilingual Plane only) as UTF-16 with its byte-order mark.
std::string utf16(const std::string& aUtf8, bool aBigEndian)
{
    // The byte-order mark is written in the same order as the code units that follow, so the first
    // two bytes are enough to tell the two orders apart.
    std::string bytes = aBigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (std::size_t i = 0; i < aUtf8.size();) {
        const auto c = static_cast<unsigned char>(aUtf8[i]);
        // The lead byte gives the length of its sequence: below 0x80 one byte, below 0xE0 two,
        // otherwise three. Four-byte sequences are outside what this handles, as the Basic
        // Multilingual Plane rule above requires.
        const int extras = c < 0x80 ? 0 : c < 0xE0 ? 1 : 2;
        unsigned codigo = extras == 0 ? c : extras == 1 ? c & 0x1F : c & 0x0F;
        // Each continuation byte adds six bits. For the bytes C3 89, the lead byte leaves 0x03,
        // and the loop gives (0x03 << 6) | 0x09 = 0xC9.
        for (int k = 1; k <= extras; ++k)
            codigo = (codigo << 6) | (static_cast<unsigned char>(aUtf8[i + k]) & 0x3F);
        i += static_cast<std::size_t>(extras) + 1;
        // Each character becomes one 16-bit code unit. For example, 0xC9 has the high byte 0x00
        // and the low byte 0xC9, so little-endian appends C9 00 and big-endian appends 00 C9.
        const char alto = static_cast<char>(codigo >> 8);
        const char baixo = static_cast<char>(codigo & 0xFF);
        if (aBigEndian)
            bytes += alto, bytes += baixo;
        else
            bytes += baixo, bytes += alto;
    }
    return bytes;
}

TEST(EfdTxtCodificacao, EveryEncodingGivesTheSameCells)
{
    // Builds three lines, 0000, C001 and 9999, with aNome in the NOME field of 0000 and every line
    // ended by aFim.
    const auto texto = [](const std::string& aNome, const std::string& aFim) {
        return "|0000|01012024|" + aNome + "|11111111000191|" + aFim + "|C001|0|" + aFim + "|9999|3|" + aFim;
    };
    const std::string cp1252 = "A\xC7\xC3O COM\xC9RCIO \x80";
    const std::string utf8 = "AÇÃO COMÉRCIO €";
    // What the signing program appends after the closing line: binary, invalid as UTF-8.
    const std::string assinatura =
        std::string("\x30\x82\x1f\x06\x09\x2a\x86\x48\x86\xf7\x0d\x01\x07\x02\xa0\x00\xff\xfe", 18);
    struct TCaso {
        std::string Descricao;
        std::string Bytes;
    };
    // The cases cover single-byte text and UTF-8 text, the three line ends, the UTF-8 mark, both
    // UTF-16 orders, and a binary tail after the closing 9999 line. Every case must give the same
    // cells.
    for (const TCaso& caso : {
             TCaso{"windows-1252 CR LF", texto(cp1252, "\r\n")},
             TCaso{"windows-1252 CR", texto(cp1252, "\r")},
             TCaso{"utf-8 sem BOM LF", texto(utf8, "\n")},
             TCaso{"utf-8 com BOM", "\xEF\xBB\xBF" + texto(utf8, "\r\n")},
             TCaso{"utf-16 LE", utf16(texto(utf8, "\r\n"), false)},
             TCaso{"utf-16 BE", utf16(texto(utf8, "\r\n"), true)},
             TCaso{"windows-1252 assinado", texto(cp1252, "\r\n") + assinatura},
             TCaso{"utf-8 assinado", texto(utf8, "\n") + assinatura},
         }) {
        SCOPED_TRACE(caso.Descricao);
        TPastaTemporaria pasta;
        TImportacaoTeste importacao(TTipoImportacaoEfdTXT::EfdICMS);
        ASSERT_TRUE(importacao.importar({pasta.escrever("efd.txt", caso.Bytes).string()}));
        const auto linhas = importacao.linhas("0000");
        // One header row plus the single 0000 row.
        ASSERT_EQ(linhas.size(), 2u);
        // Column 4 is NOME, after the identification columns ID_CNPJ, ID_DT_INI, REG and DT_INI.
        // It must equal the UTF-8 literal whatever bytes were read.
        EXPECT_EQ(linhas[1][4], utf8);
        // C001 keeps its single line because no child record follows it in these files.
        EXPECT_EQ(importacao.linhas("C001").size(), 2u);
    }
}

TEST(EfdTxtCodificacao, AWindows1252FileIsNotTakenForUtf8ByItsAsciiStart)
{
    // Valid UTF-8 up to the last line, whose single accented byte decides.
    TPastaTemporaria pasta;
    TImportacaoTeste importacao(TTipoImportacaoEfdTXT::EfdICMS);
    // Z999 has no layout, so its row is raw and at(1) is the field after REG. The expectation
    // requires the single byte on the last line to switch the reading of the whole file to
    // windows-1252.
    ASSERT_TRUE(importacao.importar({pasta
                                         .escrever("efd.txt", "|0000|01012024|EMPRESA|11111111000191|\n|C001|0|\n"
                                                              "|C100|1|05012024|1,00|\n|Z999|n\xE3o|\n")
                                         .string()}));
    EXPECT_EQ(importacao.linhas("Z999").at(0).at(1), "não");
}

} // namespace
} // namespace corvane::teste
