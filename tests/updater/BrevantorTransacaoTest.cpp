// An update never leaves a half-installed program: files go in as one
// transaction, a failure or a killed run is undone, a folder is moved file by
// file beside what the installation owns, and an archive beyond the limits is
// refused before anything is written.
#include "BrevantorTeste.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <regex>

namespace corvane::teste {
namespace {

std::string mover(const std::string& aArquivo, const std::string& aDestino)
{
    return R"({"Action": "Move", "Active": true, "FileName": ")" + aArquivo + R"(", "DestnationFolder": ")" + aDestino +
           R"("})";
}

std::string acoes(const std::vector<std::string>& aAcoes)
{
    std::string texto = R"({"Actions": [)";
    for (std::size_t i = 0; i < aAcoes.size(); ++i)
        texto += (i ? ", " : "") + aAcoes[i];
    return texto + "]}";
}

using BrevantorTransacao = BrevantorTeste;

// The installation as an update must find it again after any failure.
const std::vector<std::string> kInstalacaoAntiga{"programa/Corvane", "programa/Corvane.ini", "programa/Data/Config.ini",
                                                 "programa/Data/Data.ini", "programa/Data/log.txt"};

void instalarVersaoAntiga(const TPastaTemporaria& aRaiz)
{
    aRaiz.escrever("programa/Corvane", "versão antiga");
    aRaiz.escrever("programa/Corvane.ini", "[Corvane]");
    aRaiz.escrever("programa/Data/Config.ini", "layout antigo");
    aRaiz.escrever("programa/Data/Data.ini", "cliente");
    aRaiz.escrever("programa/Data/log.txt", "log");
}

// Three files: the program, a library that is new, and a layout in Data/.
std::string versaoNova()
{
    return criarZip({
        {"Corvane", "versão nova", 0755},
        {"libnova.so", "biblioteca"},
        {"Config.ini", "layout novo"},
        {"act.txt",
         acoes({mover("Corvane", "#main"), mover("libnova.so", "#main"), mover("Config.ini", "#mainData/")})},
    });
}

void conferirVersaoAntiga(const TPastaTemporaria& aRaiz)
{
    EXPECT_EQ(lerBytes(aRaiz / "programa/Corvane"), "versão antiga");
    EXPECT_EQ(lerBytes(aRaiz / "programa/Data/Config.ini"), "layout antigo");
    EXPECT_EQ(lerBytes(aRaiz / "programa/Data/Data.ini"), "cliente");
}

TEST_F(BrevantorTransacao, MoveDeUmaPastaSobreDataTrocaArquivoAArquivoEPreservaOCliente)
{
    instalarVersaoAntiga(FRaiz);
    const auto resultado = atualizar(publicar(criarZip({
        {"Data/Config.ini", "layout novo"},
        {"Data/Config2.ini", "layout xml"},
        {"Data/modelos/nfe.json", "{}"},
        {"act.txt", acoes({mover("Data", "#main")})},
    })));

    EXPECT_EQ(resultado.Falha, "");
    EXPECT_EQ(lerBytes(pastaPrograma() / "Data/Data.ini"), "cliente");
    EXPECT_EQ(lerBytes(pastaPrograma() / "Data/log.txt"), "log");
    EXPECT_EQ(lerBytes(pastaPrograma() / "Data/Config.ini"), "layout novo");
    EXPECT_EQ(arquivosEm(pastaPrograma()),
              (std::vector<std::string>{"Corvane", "Corvane.ini", "Data/Config.ini", "Data/Config2.ini",
                                        "Data/Data.ini", "Data/log.txt", "Data/modelos/nfe.json"}))
        << "nenhum .old, .new ou registro fica para trás";
}

TEST_F(BrevantorTransacao, FalhaNaUltimaTrocaDesfazAsAnterioresEAbreOProgramaAntigo)
{
    instalarVersaoAntiga(FRaiz);
    // The staged copy of the last file disappears just before it is swapped in.
    FAoMostrar = [this](const std::string& aTexto) {
        if (aTexto == "Instalando Data/Config.ini (3 de 3)")
            std::filesystem::remove(pastaPrograma() / "Data/Config.ini.new");
    };
    const auto resultado = atualizar(publicar(versaoNova()));

    const std::regex falha(
        "Erro ao processar o arquivo act\\.txt: não foi possível instalar .*Data/Config\\.ini\\.new: "
        ".* A versão anterior foi restaurada\\.");
    EXPECT_TRUE(std::regex_match(resultado.Falha, falha)) << resultado.Falha;
    EXPECT_EQ(resultado.Textos.back(), resultado.Falha);
    EXPECT_TRUE(resultado.AbrirSistema) << "o programa antigo é aberto de novo";
    conferirVersaoAntiga(FRaiz);
    EXPECT_EQ(arquivosEm(FRaiz.caminho()), kInstalacaoAntiga) << "sem a biblioteca nova e sem sobras";
    EXPECT_TRUE(std::filesystem::is_empty(pastaAtualizacao()));
}

// The updater killed half way; its next start settles the earlier run before
// anything else: undone while files were being swapped, finished once all were
// in place. A later update then goes through.
TEST_F(BrevantorTransacao, ExecucaoMortaNoMeioEResolvidaNoProximoInicio)
{
    struct TCaso {
        const char* etapa; // the text on which the updater dies
        const char* aviso; // the first text of the next start
        bool versaoNova;   // what the next start leaves installed
    } const casos[] = {
        {"Instalando libnova.so (2 de 3)", "A atualização interrompida anteriormente foi desfeita.", false},
        {"Removendo os arquivos da versão anterior", "A atualização interrompida anteriormente foi concluída.", true},
    };
    const auto link = publicar(versaoNova());
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.etapa);
        std::filesystem::remove_all(pastaPrograma());
        instalarVersaoAntiga(FRaiz);
        const pid_t filho = ::fork();
        ASSERT_GE(filho, 0);
        if (filho == 0) {
            FAoMostrar = [&caso](const std::string& aTexto) {
                if (aTexto == caso.etapa)
                    ::raise(SIGKILL);
            };
            atualizar(link);
            ::_exit(0);
        }
        int estado = 0;
        ASSERT_EQ(::waitpid(filho, &estado, 0), filho);
        ASSERT_TRUE(WIFSIGNALED(estado) && WTERMSIG(estado) == SIGKILL) << "a atualização deveria ter sido morta";
        ASSERT_TRUE(std::filesystem::exists(pastaPrograma() / "Corvane.old")) << "morta depois da primeira troca";

        // A start whose download fails still settles the earlier run first.
        const auto inicio = atualizar("http://127.0.0.1:1/Corvane.zip");
        ASSERT_FALSE(inicio.Textos.empty());
        EXPECT_EQ(inicio.Textos.front(), caso.aviso);
        if (caso.versaoNova) {
            EXPECT_EQ(lerBytes(pastaPrograma() / "Corvane"), "versão nova");
            EXPECT_EQ(lerBytes(pastaPrograma() / "libnova.so"), "biblioteca");
            EXPECT_EQ(lerBytes(pastaPrograma() / "Data/Config.ini"), "layout novo");
            EXPECT_EQ(arquivosEm(pastaPrograma()).size(), kInstalacaoAntiga.size() + 1) << "sem sobras";
        } else {
            conferirVersaoAntiga(FRaiz);
            EXPECT_EQ(arquivosEm(FRaiz.caminho()), kInstalacaoAntiga);
        }
        EXPECT_EQ(lerBytes(pastaPrograma() / "Data/Data.ini"), "cliente");

        const auto seguinte = atualizar(link);
        EXPECT_EQ(seguinte.Falha, "");
        EXPECT_EQ(lerBytes(pastaPrograma() / "Corvane"), "versão nova");
        EXPECT_EQ(lerBytes(pastaPrograma() / "libnova.so"), "biblioteca");
    }
}

// aLetras = 256: random bytes that do not deflate; fewer letters deflate a little.
std::string bytesAleatorios(std::size_t aTamanho, uint32_t aSemente, unsigned aLetras = 256)
{
    std::string bytes(aTamanho, '\0');
    for (auto& byte : bytes) {
        aSemente = aSemente * 1103515245u + 12345u;
        byte = static_cast<char>((aSemente >> 24) % aLetras);
    }
    return bytes;
}

// Each limit refused with its reason before a byte is unpacked, the program
// untouched and the update folder emptied.
TEST_F(BrevantorTransacao, PacoteAlemDosLimitesERecusadoAntesDeGravar)
{
    const std::string act = acoes({mover("Corvane", "#main")});
    std::vector<TEntradaZip> muitos{{"act.txt", act}};
    for (int i = 0; i < 10000; ++i)
        muitos.push_back({"f" + std::to_string(i), "x"});
    TLimitesAtualizacao pequeno;
    pequeno.MaximoDescompactado = 1024 * 1024;
    struct TCaso {
        const char* nome;
        std::vector<TEntradaZip> entradas;
        TLimitesAtualizacao limites;
        std::string motivo; // a regular expression
    } const casos[] = {
        {"arquivos demais", muitos, {}, "o pacote tem 10001 arquivos; o máximo é 10000\\."},
        {"act.txt grande",
         {{"act.txt", act + std::string(2 * 1024 * 1024, ' ')}},
         {},
         "o arquivo act\\.txt tem 2,00 MB; o máximo é 1,00 MB\\."},
        {"arquivo que se expande demais",
         {{"Corvane", std::string(20 * 1024 * 1024, '\0')}, {"act.txt", act}},
         {},
         "o arquivo Corvane se expande [0-9]+ vezes ao descompactar; o máximo é 100\\."},
        {"conteúdo grande demais",
         // An archive smaller than the limit (the download passes) that unpacks beyond it.
         {{"Corvane", bytesAleatorios(600 * 1024, 1, 4)},
          {"lib.so", bytesAleatorios(600 * 1024, 2, 4)},
          {"act.txt", act}},
         pequeno,
         "o conteúdo descompactado passa de 1,00 MB, o máximo\\."},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        FRaiz.escrever("programa/Corvane", "versão antiga");
        const auto resultado = atualizar(publicar(criarZip(caso.entradas)), caso.limites);

        const std::regex erro("Não foi possível descompactar o arquivo .*Corvane\\.zip: " + caso.motivo +
                              " Nada foi extraído\\.");
        EXPECT_TRUE(std::regex_match(resultado.Erro, erro)) << resultado.Erro;
        EXPECT_EQ(arquivosEm(FRaiz.caminho()), std::vector<std::string>{"programa/Corvane"});
        EXPECT_EQ(lerBytes(pastaPrograma() / "Corvane"), "versão antiga");
    }
    // The download itself is held to the same size.
    const auto resultado = atualizar(publicar(criarZip({{"Corvane", bytesAleatorios(1536 * 1024, 3)}})), pequeno);
    EXPECT_EQ(resultado.Falha, "Erro ao baixar o arquivo: o arquivo excede o tamanho máximo de 1,00 MB.");
    EXPECT_EQ(arquivosEm(FRaiz.caminho()), std::vector<std::string>{"programa/Corvane"});
}

} // namespace
} // namespace corvane::teste
