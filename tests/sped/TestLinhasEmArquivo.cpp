// Lines read from a file piece by piece, and the lists of lines kept in a file while the text
// import runs: whatever the piece size, the same lines in the same order.
#include "sped/SPED.Efd.Txt.Blocos.h"
#include "sped/SPED.Linha.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>

namespace corvane::teste {
namespace {

namespace fs = std::filesystem;

// Owns an anonymous file from std::tmpfile, open for both writing and reading; the standard
// library deletes such a file when it is closed, so each pass of the loop leaves nothing on disk.
struct TArquivoTemporario {
    std::FILE* Arquivo = std::tmpfile();
    ~TArquivoTemporario() { std::fclose(Arquivo); }
};

// The in-memory reader splits the same text here, and its lines are the reference that the file
// reader must match for every piece size.
std::vector<std::string> linhasDoTexto(std::string_view aTexto)
{
    std::vector<std::string> linhas;
    TLeitorLinhas leitor(aTexto);
    for (std::string_view linha; leitor.proxima(linha);)
        linhas.emplace_back(linha);
    return linhas;
}

TEST(LinhasEmArquivo, PiecesOfAnySizeGiveTheLinesOfTheWholeText)
{
    const std::string longa(300, 'x');
    // The texts mix CRLF, lone CR, LF, blank lines and CR CR LF, lines of 300 characters that span
    // many pieces, an empty text and one with no final line end.
    for (const std::string texto : {
             std::string("|0000|a|\r\n|C100|b|\r\n|9999|3|\r\n"),
             std::string("um\rdois\r\ntres\n\nquatro\r\r\ncinco"),
             "\r\n\r\n" + longa + "\r" + longa + "\r\nfim\r",
             std::string(""),
             std::string("sem fim de linha"),
         }) {
        // With a 1-byte piece the CR and LF of a pair arrive in separate reads, and with 3 or 7
        // bytes the line ends fall at varied offsets inside a piece.
        for (const std::size_t pedaco : {1u, 2u, 3u, 7u, 64u, 1024u}) {
            SCOPED_TRACE(testing::Message() << "pedaço " << pedaco << ": " << texto.substr(0, 20));
            TArquivoTemporario arquivo;
            std::fwrite(texto.data(), 1, texto.size(), arquivo.Arquivo);
            // fwrite left the position at the end of the file, so without rewinding the reader
            // would get no lines.
            std::rewind(arquivo.Arquivo);
            TLeitorLinhasArquivo leitor(arquivo.Arquivo, "teste", pedaco);
            std::vector<std::string> lidas;
            for (std::string_view linha; leitor.proxima(linha);) {
                lidas.emplace_back(linha);
                // numero() counts the lines handed out so far, so after the first line it is 1.
                EXPECT_EQ(leitor.numero(), static_cast<int64_t>(lidas.size()));
            }
            EXPECT_EQ(lidas, linhasDoTexto(texto));
        }
    }
}

TEST(LinhasEmArquivo, AListKeepsItsLinesInOrderWhileTheLatestLeave)
{
    // A random suffix keeps concurrent runs from sharing the folder.
    const fs::path pasta = fs::temp_directory_path() / ("corvane-linhas-" + std::to_string(std::random_device{}()));
    fs::create_directories(pasta);
    {
        // Held through unique_ptr so it can be destroyed at a chosen point, before the check that
        // its file is gone.
        auto lista = std::make_unique<TLinhasBloco>(pasta / "lista");
        std::vector<std::string> esperado;
        const auto acrescentar = [&](int aQuantidade) {
            for (int i = 0; i < aQuantidade; ++i) {
                std::string linha = "|C100|" + std::to_string(esperado.size()) + "|" + std::string(97, 'v') + "|";
                lista->push_back(linha);
                esperado.push_back(std::move(linha));
            }
        };
        const auto tirar = [&](int aQuantidade) {
            for (int i = 0; i < aQuantidade; ++i) {
                ASSERT_EQ(lista->back(), esperado.back());
                lista->pop_back();
                esperado.pop_back();
            }
        };
        // Hundreds of kilobytes: most lines are in the file when the latest ones leave.
        acrescentar(3000);
        // Removals right after large pushes, mixed with further pushes, walk the tail back and
        // forth; the list ends with 3000 - 3 + 1 - 2 + 2000 - 1 = 4995 lines.
        tirar(3);
        acrescentar(1);
        tirar(2);
        acrescentar(2000);
        tirar(1);
        ASSERT_EQ(lista->size(), esperado.size());
        EXPECT_EQ(lista->front(), esperado.front());
        EXPECT_EQ(lista->back(), esperado.back());

        auto leitura = lista->ler();
        std::vector<std::string> lidas;
        for (std::string_view linha; leitura.proxima(linha);)
            lidas.emplace_back(linha);
        EXPECT_EQ(lidas, esperado);
        EXPECT_FALSE(fs::is_empty(pasta));
        lista.reset();
        EXPECT_TRUE(fs::is_empty(pasta)) << "o arquivo da lista ficou para trás";
    }
    fs::remove_all(pasta);
}

} // namespace
} // namespace corvane::teste
