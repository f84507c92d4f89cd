// The one HTTPS set-up of the service client and the updater: the system's certificates stay trusted
// when ArquivoCA adds its own.
#include "service/Comum.Tls.h"

#include "PastaTemporaria.h"
#include "ServidorHttps.h"
#include "VariavelAmbiente.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace corvane::teste {
namespace {

struct TLiberarCurl {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};

// The answer of a GET to a server holding aServidor's certificate, with aSistema standing for the
// system's certificates (what libcurl loads before the set-up adds anything).
CURLcode buscar(const TCertificados& aServidor, const TCertificados& aSistema)
{
    TServidorHttps servidor(aServidor);
    servidor.servidor().Get("/",
                            [](const httplib::Request&, httplib::Response& r) { r.set_content("ok", "text/plain"); });
    servidor.iniciar();
    std::unique_ptr<CURL, TLiberarCurl> curl(curl_easy_init());
    CURL* c = curl.get();
    const std::string url = servidor.url("/");
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_CAINFO, aSistema.Ca.c_str());
    curl_easy_setopt(c, CURLOPT_CAPATH, nullptr);
    const TTlsCurl tls;
    tls.aplicar(c);
    curl_easy_setopt(
        c, CURLOPT_WRITEFUNCTION, +[](char*, size_t a, size_t b, void*) { return a * b; });
    return curl_easy_perform(c);
}

TEST(Tls, ArquivoCAAcrescentaAosCertificadosDoSistema)
{
    TPastaTemporaria pasta;
    const auto sistema = criarCertificados(pasta / "sistema");
    const auto proprio = criarCertificados(pasta / "proprio");
    const auto estranho = criarCertificados(pasta / "estranho");
    struct TCaso {
        const char* Nome;
        std::optional<std::string> ArquivoCA;
        const TCertificados& Servidor;
        CURLcode Esperado;
    };
    const TCaso casos[] = {
        {"do sistema, com ArquivoCA", proprio.Ca.string(), sistema, CURLE_OK},
        {"de ArquivoCA", proprio.Ca.string(), proprio, CURLE_OK},
        {"de ninguém", proprio.Ca.string(), estranho, CURLE_PEER_FAILED_VERIFICATION},
        {"do sistema, sem ArquivoCA", std::nullopt, sistema, CURLE_OK},
        {"de ArquivoCA ausente", std::nullopt, proprio, CURLE_PEER_FAILED_VERIFICATION},
        {"com ArquivoCA que não existe", (pasta / "nada.pem").string(), sistema, CURLE_SSL_CACERT_BADFILE},
    };
    for (const auto& caso : casos) {
        TVariavelAmbiente ca("CORVANE_ARQUIVOCA", caso.ArquivoCA);
        EXPECT_EQ(buscar(caso.Servidor, sistema), caso.Esperado) << caso.Nome;
    }
}

} // namespace
} // namespace corvane::teste
