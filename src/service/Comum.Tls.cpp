/*
 * Sets up a libcurl handle for HTTPS only, with TLS 1.2 as both the lowest and the highest
 * version, peer and host checks on and, when ArquivoCA is not empty, a context callback that adds
 * that file's certificates to the connection's OpenSSL store.
 */
#include "service/Comum.Tls.h"

#include "app/Comum.Ambiente.h"

#include <openssl/ssl.h>
#include <openssl/x509.h>

namespace corvane {
namespace {

// Called after libcurl loaded the system's certificates into the connection's store.
CURLcode acrescentarCA(CURL*, void* aContexto, void* aArquivo)
{
    auto* loja = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(aContexto));
    const auto* arquivo = static_cast<const std::string*>(aArquivo);
    // Only a result of 1 counts as loaded; any other result stops the handshake with
    // CURLE_SSL_CACERT_BADFILE instead of going on with the system store alone.
    return X509_STORE_load_file(loja, arquivo->c_str()) == 1 ? CURLE_OK : CURLE_SSL_CACERT_BADFILE;
}

} // namespace

TTlsCurl::TTlsCurl() : FArquivoCA(configuracaoAmbiente("ArquivoCA"))
{
}

void TTlsCurl::aplicar(CURL* aCurl) const
{
    curl_easy_setopt(aCurl, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(aCurl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    // OR-ing the minimum with the maximum fixes the version, so neither TLS 1.3 nor anything below
    // 1.2 is negotiated.
    curl_easy_setopt(aCurl, CURLOPT_SSLVERSION,
                     static_cast<long>(CURL_SSLVERSION_TLSv1_2) | static_cast<long>(CURL_SSLVERSION_MAX_TLSv1_2));
    curl_easy_setopt(aCurl, CURLOPT_SSL_VERIFYPEER, 1L);
    // 2 makes libcurl require that the certificate names the host being contacted.
    curl_easy_setopt(aCurl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!FArquivoCA.empty()) {
        curl_easy_setopt(aCurl, CURLOPT_SSL_CTX_FUNCTION, &acrescentarCA);
        // libcurl is handed the address of the member, not a copy, so the string must stay
        // unchanged while transfers run.
        curl_easy_setopt(aCurl, CURLOPT_SSL_CTX_DATA, &FArquivoCA);
    }
}

} // namespace corvane
