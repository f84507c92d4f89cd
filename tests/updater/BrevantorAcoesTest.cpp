// The release's act.txt carried out: files moved into the program folder, a
// program of the release run, and every act.txt or archive that would reach
// outside its folder refused.
#include "BrevantorTeste.h"

#include <chrono>
#include <thread>

namespace corvane::teste {
namespace {

std::string acao(const std::string& aAcao, bool aAtivo, const std::string& aArquivo, const std::string& aDestino)
{
    return R"({"Action": ")" + aAcao + R"(", "Active": )" + (aAtivo ? "true" : "false") + R"(, "FileName": ")" +
        aArquivo + R"(", "DestnationFolder": ")" + aDestino + R"("})";
}

std::string acoes(const std::vector<std::string>& aAcoes)
{
    std::string texto = R"({"Actions": [)";
    for (std::size_t i = 0; i < aAcoes.size(); ++i)
        texto += (i ? ", " : "") + aAcoes[i];
    return texto + "]}";
}

bool esperarArquivo(const std::filesystem::path& aArquivo)
{
    for (int i = 0; i < 100 && !std::filesystem::exists(aArquivo); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return std::filesystem::exists(aArquivo);
}

using BrevantorAcoes = BrevantorTeste;

TEST_F(BrevantorAcoes, DuasEntradasMoveSubstituemOsArquivosEPedemOProgramaDeNovo)
{
    FRaiz.escrever("programa/Corvane", "versão antiga");
    FRaiz.escrever("programa/Data/Config.ini", "layout antigo");
    FRaiz.escrever("programa/Data/Data.ini", "cliente");
    const auto link = publicar(criarZip({
        {"Corvane", "versão nova", 0755},
        {"Data/Config.ini", "layout novo"},
        {"act.txt", acoes({acao("Move", true, "Corvane", "#main"), acao("move", true, "Config.ini", "#mainData/")})},
        {"Config.ini", "layout novo"},
    }));

    const auto resultado = atualizar(link);

    EXPECT_EQ(resultado.Falha, "");
    EXPECT_TRUE(resultado.AbrirSistema);
    EXPECT_EQ(lerBytes(pastaPrograma() / "Corvane"), "versão nova");
    EXPECT_EQ(lerBytes(pastaPrograma() / "Data/Config.ini"), "layout novo");
    EXPECT_EQ(lerBytes(pastaPrograma() / "Data/Data.ini"), "cliente");
    EXPECT_EQ(arquivosEm(pastaPrograma()), (std::vector<std::string>{"Corvane", "Data/Config.ini", "Data/Data.ini"}))
        << "nenhum .old fica para trás";
    // The program keeps its execute bit through the archive.
    EXPECT_NE(std::filesystem::status(pastaPrograma() / "Corvane").permissions() & std::filesystem::perms::owner_exec,
              std::filesystem::perms::none);
    // Files directly in the update folder are cleaned; subfolders are left.
    EXPECT_EQ(arquivosEm(pastaAtualizacao()), (std::vector<std::string>{"Data/Config.ini"}));
    EXPECT_EQ(resultado.Textos.back(), "Atualização concluída..");
}

TEST_F(BrevantorAcoes, RunIniciaOProgramaSemArgumentosENaoLimpaAPasta)
{
    const std::string instalador = "#!/bin/sh\necho \"$#\" > \"$(dirname "
                                   "\"$0\")/../instalador-executado\"\n";
    FRaiz.escrever("programa/Corvane", "versão antiga");
    const auto link = publicar(criarZip({
        {"instalador.sh", instalador, 0755},
        {"act.txt", acoes({acao("run", true, "instalador.sh", "")})},
    }));

    const auto resultado = atualizar(link);

    EXPECT_EQ(resultado.Falha, "");
    EXPECT_FALSE(resultado.AbrirSistema);
    ASSERT_TRUE(esperarArquivo(FTemporaria / "instalador-executado"));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(lerBytes(FTemporaria / "instalador-executado"), "0\n") << "sem argumentos";
    EXPECT_EQ(arquivosEm(pastaAtualizacao()), (std::vector<std::string>{"act.txt", "instalador.sh"}));
    EXPECT_EQ(lerBytes(pastaPrograma() / "Corvane"), "versão antiga");
}

TEST_F(BrevantorAcoes, SemActTxtOsArquivosFicamNaPastaENadaEInstalado)
{
    FRaiz.escrever("programa/Corvane", "versão antiga");
    const auto resultado = atualizar(publicar(criarZip({{"Corvane", "versão nova"}, {"Leia-me.txt", "x"}})));

    EXPECT_EQ(resultado.Falha, "");
    EXPECT_TRUE(resultado.AbrirSistema);
    EXPECT_EQ(arquivosEm(pastaAtualizacao()), (std::vector<std::string>{"Corvane", "Leia-me.txt"}));
    EXPECT_EQ(lerBytes(pastaPrograma() / "Corvane"), "versão antiga");
}

TEST_F(BrevantorAcoes, ActTxtQueNaoEJsonNaoFazNadaMasLimpaAPasta)
{
    FRaiz.escrever("programa/Corvane", "versão antiga");
    const auto resultado =
        atualizar(publicar(criarZip({{"Corvane", "versão nova"}, {"act.txt", "Move Corvane para #main"}})));

    EXPECT_EQ(resultado.Falha, "");
    EXPECT_TRUE(resultado.AbrirSistema);
    EXPECT_EQ(arquivosEm(pastaAtualizacao()), std::vector<std::string>{});
    EXPECT_EQ(lerBytes(pastaPrograma() / "Corvane"), "versão antiga");
}

// An act.txt that fails stops the remaining entries, leaves its error on the
// label (not covered by the closing text) and still cleans the folder.
TEST_F(BrevantorAcoes, ActTxtComFalhaParaNaEntradaEDizPorQue)
{
    struct TCaso {
        const char* nome;
        std::string actTxt;
        std::string mensagem;
    };
    const TCaso casos[] = {
        {"inativa sem FileName", R"({"Actions": [{"Action": "Move", "Active": false, "DestnationFolder": "#main"}]})",
         "a chave \"FileName\" não foi encontrada."},
        {"Active como texto",
         R"({"Actions": [{"Action": "Move", "Active": "sim", "FileName": "Corvane", "DestnationFolder": "#main"}]})",
         "a chave \"Active\" deve ser true ou false."},
        {"sem Actions", R"({"Acoes": []})", "a chave \"Actions\" não foi encontrada."},
        {"Move para ../x", acoes({acao("Move", true, "Corvane", "#main../")}),
         "\"" + (pastaPrograma() / "../Corvane").string() + "\" fica fora da pasta do programa."},
        {"Move para outra pasta", acoes({acao("Move", true, "Corvane", "/usr/local/bin/")}),
         "\"/usr/local/bin/Corvane\" fica fora da pasta do programa."},
        {"FileName fora da pasta de atualização", acoes({acao("Move", true, "../Corvane", "#main")}),
         "\"" + (pastaAtualizacao() / "../Corvane").string() + "\" fica fora da pasta de atualização."},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        FRaiz.escrever("programa/Corvane", "versão antiga");
        const auto resultado = atualizar(publicar(criarZip({
            {"Corvane", "versão nova"},
            {"act.txt", caso.actTxt + "\n"},
        })));

        EXPECT_EQ(resultado.Falha, "Erro ao processar o arquivo act.txt: " + caso.mensagem);
        EXPECT_EQ(resultado.Textos.back(), resultado.Falha);
        EXPECT_TRUE(resultado.AbrirSistema);
        EXPECT_EQ(lerBytes(pastaPrograma() / "Corvane"), "versão antiga");
        EXPECT_EQ(arquivosEm(FRaiz.caminho()), (std::vector<std::string>{"programa/Corvane"}))
            << "nada escrito fora das pastas";
    }
}

TEST_F(BrevantorAcoes, EntradaDoArquivoForaDaPastaRecusaOArquivoInteiro)
{
    FRaiz.escrever("programa/Corvane", "versão antiga");
    for (const std::string entrada : {"../fora.txt", "Data/../../fora.txt", "/tmp/fora.txt"}) {
        SCOPED_TRACE(entrada);
        const auto resultado = atualizar(publicar(criarZip({
            {"Corvane", "versão nova"},
            {entrada, "invasor"},
            {"act.txt", acoes({acao("Move", true, "Corvane", "#main")})},
        })));

        EXPECT_EQ(resultado.Erro,
                  "Não foi possível descompactar o arquivo " + (pastaAtualizacao() / "Corvane.zip").string() +
                      ": a entrada \"" + entrada + "\" ficaria fora da pasta de atualização; nada foi extraído.");
        EXPECT_EQ(lerBytes(pastaPrograma() / "Corvane"), "versão antiga");
        EXPECT_EQ(arquivosEm(FRaiz.caminho()),
                  (std::vector<std::string>{"programa/Corvane", "tmp/Corvane/Corvane.zip"}));
        EXPECT_FALSE(std::filesystem::exists("/tmp/fora.txt"));
    }
}

TEST_F(BrevantorAcoes, EntradaAtivaCujoArquivoNaoVeioEIgnorada)
{
    FRaiz.escrever("programa/Corvane", "versão antiga");
    const auto resultado = atualizar(publicar(criarZip({
        {"Brevantor", "novo", 0755},
        {"act.txt", acoes({acao("Move", true, "Corvane", "#main"), acao("Move", true, "Brevantor", "#main")})},
    })));

    EXPECT_EQ(resultado.Falha, "");
    EXPECT_EQ(lerBytes(pastaPrograma() / "Corvane"), "versão antiga");
    EXPECT_EQ(lerBytes(pastaPrograma() / "Brevantor"), "novo");
}

} // namespace
} // namespace corvane::teste
