// What the window and the command line rely on: the finding's fields, several files of different
// kinds in one run, stopping a run, the errors of the edges, and the summary line both show.
#include "ApoioValidacao.h"
#include "PastaTemporaria.h"
#include "app/Comum.Erros.h"

#include <gtest/gtest.h>

namespace corvane::teste {
namespace {

// Counts the files the run starts and keeps the last line count it was given, answering every
// continuar with the fixed FContinuar.
class TAcompanhamentoContado final : public validacao::IAcompanhamentoValidacao {
public:
    explicit TAcompanhamentoContado(bool aContinuar) : FContinuar(aContinuar) {}
    void inicioArquivo(const std::string&, std::size_t, std::size_t) override { ++Arquivos; }
    bool continuar(int64_t aLinhas) override
    {
        Linhas = aLinhas;
        return FContinuar;
    }
    int Arquivos = 0;
    int64_t Linhas = 0;

private:
    bool FContinuar;
};

// The mutations run in list order before the text is written under the fixture's name in aPasta.
std::filesystem::path escreverFixture(const TPastaTemporaria& aPasta, const std::string& aNome,
                                      const std::vector<TMutacao>& aMutacoes = {})
{
    TTextoSped texto = lerFixtureValidacao(aNome);
    for (const auto& mutacao : aMutacoes)
        mutacao(texto);
    return aPasta.escrever(aNome, texto.bytes());
}

TEST(TesteValidacaoApi, AchadoDizOndeOQueEOValorCerto)
{
    TPastaTemporaria pasta;
    const auto arquivo = escreverFixture(pasta, "efd_icms.txt", {trocarCampo(12, 2, "6")});
    validacao::TResultadoValidacao resultado;
    // Passing the pointer makes validar copy the run's totals into resultado.
    const TColetor coletor = validar(arquivo, &resultado);
    ASSERT_EQ(coletor.Achados.size(), 1u);
    const validacao::TAchado& achado = coletor.Achados.front();
    EXPECT_EQ(achado.Arquivo, arquivo.string());
    EXPECT_EQ(achado.Registro, "C990");
    EXPECT_EQ(achado.Valor, "6");
    EXPECT_EQ(achado.Severidade, validacao::TSeveridade::Erro);
    EXPECT_EQ(achado.Mensagem, "o valor certo é 5: o bloco C tem 5 linhas");
    EXPECT_EQ(resultado.Erros, 1);
    EXPECT_EQ(resultado.Linhas, 43);
}

// An entry of a document issued more than five years before the period is suspicious, not refused.
TEST(TesteValidacaoApi, DocumentoAntigoEAvisoNaoErro)
{
    TPastaTemporaria pasta;
    // Empties field 9 of the C100 line and sets field 10, reported as DT_DOC, to 15012020.
    const auto arquivo =
        escreverFixture(pasta, "efd_icms.txt", {trocarCampo(9, 9, ""), trocarCampo(9, 10, "15012020")});
    validacao::TResultadoValidacao resultado;
    const TColetor coletor = validar(arquivo, &resultado);
    ASSERT_EQ(coletor.resumidos(), (std::vector<TAchadoResumido>{{9, "PERIODO", "DT_DOC"}}));
    EXPECT_EQ(coletor.Achados.front().Severidade, validacao::TSeveridade::Aviso);
    EXPECT_EQ(resultado.Erros, 0);
    EXPECT_EQ(resultado.Avisos, 1);
}

TEST(TesteValidacaoApi, CadaArquivoComOSeuTipo)
{
    TPastaTemporaria pasta;
    TColetor coletor;
    const auto resultado = validacao::validarArquivos({escreverFixture(pasta, "efd_icms.txt").string(),
                                                       escreverFixture(pasta, "ecd.txt").string(),
                                                       escreverFixture(pasta, "ecf.txt").string()},
                                                      opcoesComLayoutsDoProjeto(), coletor);
    EXPECT_TRUE(coletor.Achados.empty());
    EXPECT_EQ(resultado.Arquivos, 3);
    // The fixtures are unchanged, so the total is the sum of their line counts, 96, with no
    // finding.
    EXPECT_EQ(resultado.Linhas, 43 + 36 + 17);
}

TEST(TesteValidacaoApi, ArquivoQueNaoESpedEUmAchado)
{
    TPastaTemporaria pasta;
    TColetor coletor;
    const auto resultado = validacao::validarArquivos({pasta.escrever("nota.txt", "lista de compras\n").string()},
                                                      opcoesComLayoutsDoProjeto(), coletor);
    ASSERT_EQ(coletor.resumidos(), (std::vector<TAchadoResumido>{{1, "ESTRUTURA", ""}}));
    EXPECT_EQ(resultado.Erros, 1);
}

TEST(TesteValidacaoApi, ParaQuandoOAcompanhamentoPede)
{
    TPastaTemporaria pasta;
    TColetor coletor;
    // Refuses at every continuar call; the expected counts show the run stopped after the first
    // file's 43 lines and before the second file began.
    TAcompanhamentoContado acompanhamento(false);
    const auto resultado = validacao::validarArquivos(
        {escreverFixture(pasta, "efd_icms.txt").string(), escreverFixture(pasta, "ecd.txt").string()},
        opcoesComLayoutsDoProjeto(), coletor, &acompanhamento);
    EXPECT_TRUE(resultado.Interrompida);
    EXPECT_EQ(acompanhamento.Arquivos, 1);
    EXPECT_EQ(acompanhamento.Linhas, 43);
}

TEST(TesteValidacaoApi, VersaoDesconhecidaNoArquivoUsaADoPeriodo)
{
    TPastaTemporaria pasta;
    TColetor coletor;
    const auto resultado =
        validacao::validarArquivos({escreverFixture(pasta, "efd_icms.txt", {trocarCampo(1, 2, "999")}).string()},
                                   opcoesComLayoutsDoProjeto(), coletor);
    EXPECT_TRUE(coletor.Achados.empty());
    ASSERT_EQ(resultado.Observacoes.size(), 1u);
    EXPECT_NE(resultado.Observacoes.front().find("lido com a versão 020"), std::string::npos);
}

TEST(TesteValidacaoApi, VersaoForcadaDesconhecidaERecusada)
{
    TPastaTemporaria pasta;
    TColetor coletor;
    auto opcoes = opcoesComLayoutsDoProjeto();
    // A forced unknown version throws ECorvane, while the same unknown version read from the file
    // only falls back.
    opcoes.VersaoLayout = "999";
    EXPECT_THROW(validacao::validarArquivos({escreverFixture(pasta, "efd_icms.txt").string()}, opcoes, coletor),
                 ECorvane);
}

// Counts past a thousand are grouped as pt-BR readers expect; one of a kind is singular.
TEST(TesteValidacaoApi, ResumoAgrupaMilharesEConcorda)
{
    struct TCaso {
        int64_t arquivos, linhas, erros, avisos;
        const char* esperado;
    };
    const TCaso casos[] = {
        {1, 43, 0, 0, "1 arquivo, 43 linhas: 0 erros, 0 avisos."},
        {2, 1, 1, 1, "2 arquivos, 1 linha: 1 erro, 1 aviso."},
        {3, 1234567, 12345, 1000, "3 arquivos, 1.234.567 linhas: 12.345 erros, 1.000 avisos."},
    };
    for (const auto& caso : casos) {
        validacao::TResultadoValidacao resultado;
        resultado.Arquivos = caso.arquivos;
        resultado.Linhas = caso.linhas;
        resultado.Erros = caso.erros;
        resultado.Avisos = caso.avisos;
        // Thousands take a dot, so 1234567 becomes 1.234.567, and a count of 1 takes the singular.
        EXPECT_EQ(validacao::resumoValidacao(resultado), caso.esperado);
    }
}

} // namespace
} // namespace corvane::teste
