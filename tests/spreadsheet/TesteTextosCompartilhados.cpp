// The reader's store of shared strings: every item reads back as added, whatever its length,
// across the blocks texts are packed in and the pieces their places are kept in.
#include "spreadsheet/Planilha.TextosCompartilhados.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvane::planilha {
namespace {

TEST(TextosCompartilhados, CadaItemVoltaComoEntrou)
{
    // Lengths at the edges of the length prefix (127/128, 16383/16384), the cell's limit, and
    // enough items to fill several blocks and several pieces of places.
    std::vector<std::string> textos = {"",
                                       "a",
                                       std::string(127, 'x'),
                                       std::string(128, 'y'),
                                       std::string(16383, 'z'),
                                       std::string(16384, 'w'),
                                       std::string(7 * 32767, 'm'),
                                       std::string("com\0nulo", 8)};
    for (int i = 0; i < 150000; ++i)
        textos.push_back("C" + std::to_string(i) + std::string(static_cast<size_t>(i % 40), '.'));
    for (int i = 0; i < 12; ++i)
        textos.push_back(std::string(200000, static_cast<char>('A' + i)));

    TTextosCompartilhados tabela;
    for (const auto& texto : textos)
        tabela.adicionar(texto);

    ASSERT_EQ(tabela.size(), textos.size());
    for (size_t i = 0; i < textos.size(); ++i)
        ASSERT_EQ(tabela[i], textos[i]) << "item " << i;
}

} // namespace
} // namespace corvane::planilha
