#pragma once
// The stand-in's own certificate authority and server certificate, made on first start:
// DIR/ca.pem (the certificate a client trusts), DIR/servidor.pem and DIR/servidor-chave.pem
// (owner-only). The CA's private key is never written: nothing else can be signed with it.
#include <filesystem>

namespace corvane::servico {

struct TCertificados {
    std::filesystem::path CA;
    std::filesystem::path Certificado;
    std::filesystem::path Chave;
};

// The three files in aPasta, made when any is missing. Raises ECorvane on failure.
TCertificados prepararCertificados(const std::filesystem::path& aPasta);

} // namespace corvane::servico
