// The download of the release: https links only, the server's certificate
// verified, redirects, progress in pt-BR, and a transfer that fails leaving the
// installed program as it was.
#include "BrevantorTeste.h"

#include "Service.Brevantor.h"

#include <algorithm>
#include <functional>

namespace corvane::teste {
namespace {

constexpr int64_t kMB = 1048576;

TEST(BrevantorProgresso, TextoEmMegabytesComVirgulaEPercentual)
{
    EXPECT_EQ(textoProgressoDownload(kMB * 3 / 2, 12 * kMB), "Progresso: 1,50 MB / 12,00 MB (13%)");
    EXPECT_EQ(textoProgressoDownload(0, 12 * kMB), "Progresso: 0,00 MB / 12,00 MB (0%)");
    EXPECT_EQ(textoProgressoDownload(1536 * kMB, 2048 * kMB), "Progresso: 1.536,00 MB / 2.048,00 MB (75%)");
    EXPECT_EQ(textoProgressoDownload(12 * kMB, 12 * kMB), "Progresso: 12,00 MB / 12,00 MB (100%)");
    // The server did not announce the size: no total and no percentage to show.
    EXPECT_EQ(textoProgressoDownload(kMB / 4, 0), "Progresso: 0,25 MB");
}

// A release big enough to arrive in many pieces (random bytes do not deflate).
std::string arquivoGrande()
{
    std::string bytes(3 * kMB, '\0');
    uint32_t estado = 12345;
    for (auto& byte : bytes) {
        estado = estado * 1103515245u + 12345u;
        byte = static_cast<char>(estado >> 24);
    }
    return criarZip({{"Corvane", bytes, 0755}, {"act.txt", R"({"Actions": [{"Action": "Move", "Active": true,
        "FileName": "Corvane", "DestnationFolder": "#main"}]})"}});
}

using BrevantorDownload = BrevantorTeste;

TEST_F(BrevantorDownload, MostraOInicioEOProgressoAteOTotal)
{
    const auto arquivo = arquivoGrande();
    const auto link = publicar(arquivo);
    const auto resultado = atualizar(link);

    ASSERT_EQ(resultado.Falha, "");
    const auto& textos = resultado.Textos;
    ASSERT_GE(textos.size(), 6u);
    EXPECT_EQ(textos[0], "Iniciando download de: " + link);
    EXPECT_EQ(textos[1], "Download iniciado");
    const auto total = static_cast<int64_t>(arquivo.size());
    EXPECT_EQ(resultado.Maximo, total);
    EXPECT_EQ(resultado.Valor, total);
    const auto concluido =
        std::find(textos.begin(), textos.end(), "Download concluído: " + (pastaAtualizacao() / "Corvane.zip").string());
    ASSERT_NE(concluido, textos.end());
    EXPECT_EQ(*(concluido - 1), textoProgressoDownload(total, total));
    EXPECT_GT(concluido - textos.begin(), 4) << "o progresso aparece mais de uma vez";
    EXPECT_EQ(*(concluido + 1), "Atualizando...");
    EXPECT_EQ(textos.back(), "Atualização concluída..");
    EXPECT_GE(FInterface->EventosProcessados, static_cast<int>(textos.size()));
}

// Each failing download: the reason on the label, nothing unpacked or moved,
// and the installed program to be started again as it was.
TEST_F(BrevantorDownload, FalhaDeixaOProgramaInstaladoComoEstava)
{
    const auto arquivo = arquivoGrande();
    struct TCaso {
        const char* nome;
        std::function<std::string()> preparar; // returns the link
        std::string motivo;
    };
    const TCaso casos[] = {
        {"link http",
         [&] {
             const auto link = publicar(arquivo);
             return "http" + link.substr(5);
         },
         "o endereço deve usar https."},
        {"servidor que o cliente não reconhece",
         [&] {
             FServidor = std::make_unique<TServidorHttps>(FDesconhecido);
             FServidor->servidor().Get("/Corvane.zip", [&](const httplib::Request&, httplib::Response& r) {
                 r.set_content(arquivo, "application/zip");
             });
             FServidor->iniciar();
             return FServidor->url("/Corvane.zip");
         },
         "o certificado do servidor não é confiável."},
        {"transferência cortada no meio",
         [&] {
             FServidor = std::make_unique<TServidorHttps>(FConfiavel);
             FServidor->servidor().Get("/Corvane.zip", [&](const httplib::Request&, httplib::Response& r) {
                 r.set_content_provider(arquivo.size(), "application/zip",
                                        [&](size_t aInicio, size_t, httplib::DataSink& aSaida) {
                                            if (aInicio >= arquivo.size() / 2)
                                                return false;
                                            aSaida.write(arquivo.data() + aInicio, 64 * 1024);
                                            return true;
                                        });
             });
             FServidor->iniciar();
             return FServidor->url("/Corvane.zip");
         },
         "a conexão foi interrompida antes do fim do arquivo."},
        {"arquivo que não existe",
         [&] {
             const auto link = publicar(arquivo);
             return link.substr(0, link.rfind('/')) + "/Outro.zip";
         },
         "o servidor respondeu com o código HTTP 404."},
        {"redirecionamento para http",
         [&] {
             FServidor = std::make_unique<TServidorHttps>(FConfiavel);
             FServidor->servidor().Get("/Corvane.zip", [](const httplib::Request&, httplib::Response& r) {
                 r.set_redirect("http://127.0.0.1:1/Corvane.zip");
             });
             FServidor->iniciar();
             return FServidor->url("/Corvane.zip");
         },
         "o endereço deve usar https."},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        FRaiz.escrever("programa/Corvane", "versão antiga");
        const auto link = caso.preparar();
        const auto resultado = atualizar(link);

        EXPECT_EQ(resultado.Falha, "Erro ao baixar o arquivo: " + std::string(caso.motivo));
        EXPECT_EQ(resultado.Textos.back(), resultado.Falha);
        EXPECT_TRUE(resultado.AbrirSistema) << "o programa antigo é aberto de novo";
        EXPECT_EQ(arquivosEm(pastaPrograma()), std::vector<std::string>{"Corvane"});
        EXPECT_EQ(lerBytes(pastaPrograma() / "Corvane"), "versão antiga");
        std::filesystem::remove_all(pastaAtualizacao());
    }
}

TEST_F(BrevantorDownload, SegueRedirecionamentoHttps)
{
    FRaiz.escrever("programa/Corvane", "versão antiga");
    const auto link = publicar(
        criarZip({{"Corvane", "versão nova", 0755}, {"act.txt", R"({"Actions": [{"Action": "Move", "Active": true,
        "FileName": "Corvane", "DestnationFolder": "#main"}]})"}}));
    // Our own server sends the client on to the stand-in's release.
    FServidor = std::make_unique<TServidorHttps>(FConfiavel);
    FServidor->servidor().Get("/ultima",
                              [link](const httplib::Request&, httplib::Response& r) { r.set_redirect(link); });
    FServidor->iniciar();

    const auto resultado = atualizar(FServidor->url("/ultima"));

    EXPECT_EQ(resultado.Falha, "");
    EXPECT_EQ(lerBytes(pastaPrograma() / "Corvane"), "versão nova");
}

// The update folder's name is known to every user of the machine: one that is
// not a private folder of this user is not used.
TEST_F(BrevantorDownload, PastaDeAtualizacaoQueNaoEUmaPastaPropriaERecusada)
{
    std::filesystem::create_directory_symlink(FRaiz / "programa", pastaAtualizacao());
    const auto resultado = atualizar(publicar(arquivoGrande()));
    EXPECT_EQ(resultado.Falha, "Erro: Não foi possível criar a pasta " + pastaAtualizacao().string());
    EXPECT_EQ(arquivosEm(pastaPrograma()), std::vector<std::string>{});
}

} // namespace
} // namespace corvane::teste
