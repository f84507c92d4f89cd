#pragma once
// A small HTTPS server on loopback for the updater's tests: certificates made
// at test time by a CA of its own, routes set up by each test. It serves the
// cases a real release host cannot be asked for: a transfer cut in the middle,
// a certificate nobody trusts, redirects.
#include <httplib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>

namespace corvane::teste {

// A CA and a certificate for 127.0.0.1 signed by it, made with the openssl tool
// into aPasta.
struct TCertificados {
    std::filesystem::path Ca;
    std::filesystem::path Certificado;
    std::filesystem::path Chave;
};
TCertificados criarCertificados(const std::filesystem::path& aPasta);

class TServidorHttps {
public:
    explicit TServidorHttps(const TCertificados& aCertificados);
    ~TServidorHttps();
    httplib::Server& servidor() { return *FServidor; }
    // Starts listening; routes are set before.
    void iniciar();
    std::string url(const std::string& aCaminho) const;

private:
    std::unique_ptr<httplib::SSLServer> FServidor;
    std::thread FLinha;
    int FPorta = 0;
};

} // namespace corvane::teste
