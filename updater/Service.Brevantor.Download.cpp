// The download of the release archive: HTTPS only, TLS 1.2, the server's certificate and host name
// verified, redirects followed (to https links only).
#include "Service.Brevantor.h"

#include "app/Comum.Regional.h"
#include "service/Comum.Tls.h"

#include <cctype>
#include <cmath>
#include <curl/curl.h>
#include <fstream>
#include <memory>
#include <system_error>

namespace corvane {
namespace {

constexpr long kMaximoRedirecionamentos = 10;

bool linkHttps(const std::string& aLink)
{
    const std::string esquema = "https://";
    if (aLink.size() < esquema.size())
        return false;
    for (std::size_t i = 0; i < esquema.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(aLink[i])) != esquema[i])
            return false;
    return true;
}

// The user reads this on the window: Portuguese for the failures a user meets, libcurl's own text
// for the rest.
std::string descreverFalha(CURLcode aCodigo, long aStatusHttp, const std::filesystem::path& aArquivo, uint64_t aMaximo)
{
    switch (aCodigo) {
    case CURLE_UNSUPPORTED_PROTOCOL:
        return "o endereço deve usar https.";
    case CURLE_COULDNT_RESOLVE_HOST:
        return "servidor não encontrado.";
    case CURLE_COULDNT_CONNECT:
        return "não foi possível conectar ao servidor.";
    case CURLE_OPERATION_TIMEDOUT:
        return "o servidor parou de responder.";
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
        return "o certificado do servidor não é confiável.";
    case CURLE_SSL_CONNECT_ERROR:
        return "não foi possível estabelecer a conexão segura (TLS 1.2).";
    case CURLE_HTTP_RETURNED_ERROR:
        return "o servidor respondeu com o código HTTP " + std::to_string(aStatusHttp) + ".";
    case CURLE_FILESIZE_EXCEEDED:
        return "o arquivo excede o tamanho máximo de " + textoMegabytes(aMaximo) + ".";
    case CURLE_TOO_MANY_REDIRECTS:
        return "redirecionamentos demais.";
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
        return "a conexão foi interrompida antes do fim do arquivo.";
    case CURLE_WRITE_ERROR:
        return "não foi possível gravar o arquivo " + aArquivo.string() + ".";
    default:
        return curl_easy_strerror(aCodigo);
    }
}

struct TLiberarCurl {
    void operator()(CURL* aCurl) const { curl_easy_cleanup(aCurl); }
};

} // namespace

std::string textoMegabytes(uint64_t aBytes)
{
    return formatarNumeroBR(static_cast<double>(aBytes) / 1048576.0, 2, true) + " MB";
}

std::string textoProgressoDownload(int64_t aRecebidos, int64_t aTotal)
{
    std::string texto = "Progresso: " + textoMegabytes(static_cast<uint64_t>(aRecebidos));
    if (aTotal <= 0)
        return texto;
    const auto percentual = std::lround(static_cast<double>(aRecebidos) / static_cast<double>(aTotal) * 100.0);
    return texto + " / " + textoMegabytes(static_cast<uint64_t>(aTotal)) + " (" + std::to_string(percentual) + "%)";
}

void TBrevantor::aoIniciarDownload(int64_t aTotal)
{
    FTotalDownload = aTotal > 0 ? aTotal : 0;
    FProgressBar.setMaximo(FTotalDownload);
    FProgressBar.setValor(0);
    mostrar("Download iniciado");
}

void TBrevantor::aoProgredirDownload(int64_t aRecebidos)
{
    FProgressBar.setValor(aRecebidos);
    mostrar(textoProgressoDownload(aRecebidos, FTotalDownload));
}

bool TBrevantor::baixarArquivo(const std::string& aLink, const std::filesystem::path& aPasta)
{
    const auto arquivo = aPasta / "Corvane.zip";

    if (!linkHttps(aLink)) {
        falhar("Erro ao baixar o arquivo: " + descreverFalha(CURLE_UNSUPPORTED_PROTOCOL, 0, arquivo, 0));
        return false;
    }
    std::unique_ptr<CURL, TLiberarCurl> curl(curl_easy_init());
    if (!curl) {
        falhar("Erro ao baixar o arquivo: " + descreverFalha(CURLE_FAILED_INIT, 0, arquivo, 0));
        return false;
    }
    mostrar("Iniciando download de: " + aLink);

    std::ofstream saida(arquivo, std::ios::binary | std::ios::trunc);
    if (!saida) {
        falhar("Erro ao baixar o arquivo: " + descreverFalha(CURLE_WRITE_ERROR, 0, arquivo, 0));
        return false;
    }
    struct TContexto {
        TBrevantor* Brevantor;
        CURL* Curl;
        std::ofstream* Saida;
        int64_t Maximo;
        int64_t Recebidos = 0;
        bool Iniciado = false;
        bool Excedeu = false;
    } contexto{this, curl.get(), &saida, static_cast<int64_t>(FLimites.MaximoDescompactado)};

    // Only the final answer's body reaches here: redirects and error answers are not written.
    auto receber = +[](char* aDados, size_t aTamanho, size_t aQuantidade, void* aContexto) -> size_t {
        auto& ctx = *static_cast<TContexto*>(aContexto);
        const size_t bytes = aTamanho * aQuantidade;
        if (!ctx.Iniciado) {
            ctx.Iniciado = true;
            curl_off_t total = -1;
            curl_easy_getinfo(ctx.Curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &total);
            ctx.Brevantor->aoIniciarDownload(total);
        }
        // A server that announces no size is held to the limit as the bytes come.
        if (ctx.Recebidos + static_cast<int64_t>(bytes) > ctx.Maximo) {
            ctx.Excedeu = true;
            return 0;
        }
        if (!ctx.Saida->write(aDados, static_cast<std::streamsize>(bytes)))
            return 0;
        ctx.Recebidos += static_cast<int64_t>(bytes);
        ctx.Brevantor->aoProgredirDownload(ctx.Recebidos);
        return bytes;
    };

    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, aLink.c_str());
    const TTlsCurl tls;
    tls.aplicar(c);
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, kMaximoRedirecionamentos);
    curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 30L);
    // A transfer that stalls for a minute is given up rather than left hanging.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, 60L);
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(FLimites.MaximoDescompactado));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, receber);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &contexto);

    const CURLcode resultado = curl_easy_perform(c);
    saida.close();
    if (resultado == CURLE_OK && !saida) {
        falhar("Erro ao baixar o arquivo: " + descreverFalha(CURLE_WRITE_ERROR, 0, arquivo, 0));
        return false;
    }
    if (resultado != CURLE_OK) {
        long status = 0;
        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
        falhar("Erro ao baixar o arquivo: " + descreverFalha(contexto.Excedeu ? CURLE_FILESIZE_EXCEEDED : resultado,
                                                             status, arquivo, FLimites.MaximoDescompactado));
        return false;
    }
    mostrar("Download concluído: " + arquivo.string());
    return true;
}

} // namespace corvane
