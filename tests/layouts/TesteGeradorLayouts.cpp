// The generator: the committed documents are exactly what the sources give, and a fault in the
// sources is reported with its file and line while the documents already there stay untouched.
#include "LayoutsTeste.h"

#include "PastaTemporaria.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sys/wait.h>

namespace corvane::teste {
namespace {

// Codigo stays -1 when the generator did not exit normally; Erros holds its whole standard error.
struct TExecucao {
    int Codigo = -1;
    std::string Erros;
};

TExecucao gerar(const std::filesystem::path& aFontes, const std::filesystem::path& aSaida,
                const TPastaTemporaria& aPasta)
{
    const auto erros = aPasta / "erros.txt";
    // Each path is wrapped in single quotes for the shell. Standard error goes to a file so the
    // test can search it afterwards.
    const std::string comando = std::string("'") + CORVANE_GERADOR_LAYOUTS + "' '" + aFontes.string() + "' '" +
                                aSaida.string() + "' 2> '" + erros.string() + "'";
    const int estado = std::system(comando.c_str());
    TExecucao execucao;
    // WEXITSTATUS is read only when WIFEXITED holds; a process ended by a signal gives -1.
    execucao.Codigo = WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
    execucao.Erros = std::filesystem::exists(erros) ? lerBytes(erros) : "";
    return execucao;
}

// A copy of the sources to break in one place.
std::filesystem::path copiarFontes(const TPastaTemporaria& aPasta)
{
    // copy_file throws if the target exists, so each call needs a fresh folder; every case below
    // makes its own TPastaTemporaria.
    const auto destino = aPasta / "fontes";
    std::filesystem::create_directories(destino);
    for (const char* arquivo : {"decisoes.txt", "xml-layouts.txt"})
        std::filesystem::copy_file(pastaLayouts() / arquivo, destino / arquivo);
    std::filesystem::copy(pastaLayouts() / "tabelas", destino / "tabelas", std::filesystem::copy_options::recursive);
    return destino;
}

void substituir(const std::filesystem::path& aArquivo, const std::string& aDe, const std::string& aPara)
{
    std::string texto = lerBytes(aArquivo);
    // Only the first occurrence is replaced. A failed ASSERT returns from this helper only,
    // leaving the file unchanged while the caller goes on.
    const auto posicao = texto.find(aDe);
    ASSERT_NE(posicao, std::string::npos) << aDe;
    texto.replace(posicao, aDe.size(), aPara);
    std::ofstream(aArquivo, std::ios::binary | std::ios::trunc) << texto;
}

int linhaDe(const std::filesystem::path& aArquivo, const std::string& aTrecho)
{
    const std::string texto = lerBytes(aArquivo);
    const auto posicao = texto.find(aTrecho);
    return posicao == std::string::npos
               ? -1
               : 1 + static_cast<int>(std::count(texto.begin(), texto.begin() + posicao, '\n'));
}

TEST(GeradorLayouts, ReproduzOsDocumentosDoRepositorio)
{
    TPastaTemporaria pasta;
    const auto execucao = gerar(pastaLayouts(), pasta / "saida", pasta);
    ASSERT_EQ(execucao.Codigo, 0) << execucao.Erros;
    // Compares byte for byte through EXPECT_TRUE, so a mismatch prints only the document name, not
    // both documents.
    for (const char* documento : {"sped-layouts.json", "xml-layouts.json"})
        EXPECT_TRUE(lerBytes(pasta / "saida" / documento) == lerBytes(pastaLayouts() / documento))
            << documento << " difere do gerado: rode o alvo layouts-gerar e confirme a mudança";
}

TEST(GeradorLayouts, FonteComDefeitoApontaArquivoELinhaENaoGravaNada)
{
    struct TCaso {
        const char* Arquivo;
        const char* De;
        const char* Para;
        const char* Mensagem;
    };
    // Each case gives the file to break, the text to find, its replacement, and a piece of the
    // expected error message.
    const TCaso casos[] = {
        // A mend whose "before" no longer matches the table: the table changed under it.
        {"decisoes.txt", "corrigir C170 29 field_name ALIQ_PIS ", "corrigir C170 29 field_name ALIQ_X ",
         "a tabela diz \"ALIQ_PIS\""},
        {"decisoes.txt",
         "NUM_DOC_IMP -- doubled underscore is a transcription slip; C120 and the guide use NUM_DOC_IMP", "NUM_DOC_IMP",
         "por que a tabela oficial é alterada"},
        {"decisoes.txt", "total H005 VL_INV H010 VL_ITEM", "total H005 VL_INV C190 VL_ICMS", "o pai do registro C190"},
        {"decisoes.txt", "id IE", "id INSCRICAO", "não tem o campo INSCRICAO"},
        {"decisoes.txt", "rtf Y800 ARQ_RTF Y800FIM", "rodape Y800", "diretiva desconhecida \"rodape\""},
        {"xml-layouts.txt", "tag CompNfse lista coluna", "tag CompNfse lista", "precisa da opção coluna"},
        {"xml-layouts.txt", "        tag prod\n", "        tag prod lista coluna\n", "só uma tag lista por leiaute"},
        {"xml-layouts.txt", "  tag NFe\n    tag infNFe\n      tag total", "      tag total", "vem depois da lista det"},
        {"xml-layouts.txt", "filho vPag \"Valor do Pagamento (primeiro)\" FLOAT 2", "filho vPag \"Total ICMS\" FLOAT 2",
         "cabeçalho repetido \"Total ICMS\""},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Para);
        TPastaTemporaria pasta;
        const auto fontes = copiarFontes(pasta);
        substituir(fontes / caso.Arquivo, caso.De, caso.Para);
        // Measured in the changed file after the replacement, because the error must point at the
        // broken line there.
        const int linha = linhaDe(fontes / caso.Arquivo, caso.Para);
        // Seeded with a marker so the test can tell that the generator left an existing document
        // untouched.
        const auto saida = pasta.escrever("saida/sped-layouts.json", "anterior");
        const auto execucao = gerar(fontes, pasta / "saida", pasta);
        EXPECT_EQ(execucao.Codigo, 1);
        EXPECT_NE(execucao.Erros.find(caso.Mensagem), std::string::npos) << execucao.Erros;
        // The message must hold the file name followed by a double quote.
        EXPECT_NE(execucao.Erros.find(std::string(caso.Arquivo) + "\""), std::string::npos) << execucao.Erros;
        EXPECT_NE(execucao.Erros.find("linha " + std::to_string(linha) + ":"), std::string::npos) << execucao.Erros;
        EXPECT_EQ(lerBytes(saida), "anterior");
        // xml-layouts.json did not exist before the run, so its absence shows nothing new was
        // written.
        EXPECT_FALSE(std::filesystem::exists(pasta / "saida" / "xml-layouts.json"));
    }
}

TEST(GeradorLayouts, SemArgumentosMostraOUso)
{
    const int estado = std::system((std::string("'") + CORVANE_GERADOR_LAYOUTS + "' 2>/dev/null").c_str());
    ASSERT_TRUE(WIFEXITED(estado));
    // Without arguments the generator must exit with code 2; its standard error is discarded.
    EXPECT_EQ(WEXITSTATUS(estado), 2);
}

} // namespace
} // namespace corvane::teste
