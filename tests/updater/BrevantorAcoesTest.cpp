// The release's act.txt carried out: files moved into the program folder, a
// program of the release run, and every act.txt or archive that would reach
// outside its folder, or over a file the installation owns, refused.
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
    // The update folder is emptied, subfolders too.
    EXPECT_TRUE(std::filesystem::is_empty(pastaAtualizacao()));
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

    // The next update starts from an empty folder: the installer's files do not mix with it.
    const auto seguinte = atualizar(publicar(criarZip({{"Leia-me.txt", "x"}, {"act.txt", acoes({})}})));
    EXPECT_EQ(seguinte.Falha, "");
    EXPECT_TRUE(std::filesystem::is_empty(pastaAtualizacao()));
}

TEST_F(BrevantorAcoes, SemActTxtNadaEInstaladoEAPastaELimpa)
{
    FRaiz.escrever("programa/Corvane", "versão antiga");
    const auto resultado = atualizar(publicar(criarZip({{"Corvane", "versão nova"}, {"Leia-me.txt", "x"}})));

    EXPECT_EQ(resultado.Falha, "Erro ao processar o arquivo act.txt: o arquivo não veio no pacote de atualização.");
    EXPECT_TRUE(resultado.AbrirSistema);
    EXPECT_TRUE(std::filesystem::is_empty(pastaAtualizacao()));
    EXPECT_EQ(lerBytes(pastaPrograma() / "Corvane"), "versão antiga");
}

// An act.txt that cannot be read as the object it must be is an error, never an
// update that "succeeds" installing nothing.
TEST_F(BrevantorAcoes, ActTxtQueNaoEUmObjetoJsonEErro)
{
    const std::string json =
        R"({"Actions": [{"Action": "Move", "Active": true, "FileName": "Corvane", "DestnationFolder": "#main"}]})";
    std::string utf16;
    for (const char c : json)
        utf16 += std::string{c, '\0'};
    struct TCaso {
        const char* nome;
        std::string actTxt;
        std::string motivo;
    } const casos[] = {
        {"texto solto", "Move Corvane para #main", "o arquivo não é um JSON válido."},
        {"UTF-16 sem marca de ordem", utf16, "o arquivo não é um JSON válido."},
        {"lista JSON", "[" + json + "]", "o conteúdo deve ser um objeto JSON."},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        FRaiz.escrever("programa/Corvane", "versão antiga");
        const auto resultado = atualizar(publicar(criarZip({{"Corvane", "versão nova"}, {"act.txt", caso.actTxt}})));

        EXPECT_EQ(resultado.Falha, "Erro ao processar o arquivo act.txt: " + caso.motivo);
        EXPECT_TRUE(resultado.AbrirSistema);
        EXPECT_TRUE(std::filesystem::is_empty(pastaAtualizacao()));
        EXPECT_EQ(lerBytes(pastaPrograma() / "Corvane"), "versão antiga");
    }
}

// An act.txt that fails is refused whole before anything is installed (the
// valid entries before the faulty one included), leaves its error on the label
// (not covered by the closing text) and still cleans the folder.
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
        {"sobre as configurações da instalação",
         acoes({acao("Move", true, "Corvane", "#main"), acao("Move", true, "Corvane.ini", "#main")}),
         "o arquivo Corvane.ini pertence a esta instalação e não é substituído por atualizações."},
        {"pasta que traz Data.ini",
         acoes({acao("Move", true, "Corvane", "#main"), acao("Move", true, "Data", "#main")}),
         "o arquivo Data/Data.ini pertence a esta instalação e não é substituído por atualizações."},
        {"arquivo sobre uma pasta do programa",
         acoes({acao("Move", true, "Corvane", "#main"), acao("Move", true, "Relatorios", "#main")}),
         "o destino Relatorios é uma pasta do programa; ela não é substituída por um arquivo."},
        {"dois destinos iguais",
         acoes({acao("Move", true, "Corvane", "#main"), acao("Move", true, "Corvane", "#main")}),
         "o arquivo Corvane é destino de mais de uma ação."},
    };
    std::filesystem::create_directories(pastaPrograma() / "Relatorios");
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        FRaiz.escrever("programa/Corvane", "versão antiga");
        const auto resultado = atualizar(publicar(criarZip({
            {"Corvane", "versão nova"},
            {"Corvane.ini", "[Corvane]"},
            {"Data/Config.ini", "layout novo"},
            {"Data/Data.ini", "outro cliente"},
            {"Relatorios", "arquivo"},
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

        EXPECT_EQ(resultado.Erro, "Não foi possível descompactar o arquivo " +
                                      (pastaAtualizacao() / "Corvane.zip").string() + ": a entrada \"" + entrada +
                                      "\" ficaria fora da pasta de atualização; nada foi extraído.");
        EXPECT_EQ(lerBytes(pastaPrograma() / "Corvane"), "versão antiga");
        EXPECT_EQ(arquivosEm(FRaiz.caminho()), std::vector<std::string>{"programa/Corvane"});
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
