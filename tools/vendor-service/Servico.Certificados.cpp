#include "Servico.Certificados.h"

#include "app/Comum.Erros.h"
#include "app/Comum.Plataforma.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>
#include <string>

namespace corvane::servico {
namespace {

using TChave = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using TCertificado = std::unique_ptr<X509, decltype(&X509_free)>;

// Throws EEntradaSaida naming the step that failed.
void exigir(bool aCondicao, const char* aPasso)
{
    if (!aCondicao)
        throw EEntradaSaida(std::string("Falha ao criar os certificados do serviço: ") + aPasso + ".");
}

TChave novaChave()
{
    TChave chave(EVP_EC_gen("P-256"), &EVP_PKEY_free);
    exigir(chave != nullptr, "chave EC");
    return chave;
}

// The context carries both issuer and subject, so values such as "hash" and "keyid:always" can be
// computed from their keys.
void extensao(X509* aCertificado, X509* aEmissor, int aNid, const char* aValor)
{
    X509V3_CTX contexto;
    X509V3_set_ctx_nodb(&contexto);
    X509V3_set_ctx(&contexto, aEmissor, aCertificado, nullptr, nullptr, 0);
    std::unique_ptr<X509_EXTENSION, decltype(&X509_EXTENSION_free)> ext(
        X509V3_EXT_conf_nid(nullptr, &contexto, aNid, aValor), &X509_EXTENSION_free);
    exigir(ext && X509_add_ext(aCertificado, ext.get(), -1) == 1, "extensão");
}

// A null aEmissor makes a self-signed CA signed with aChave; otherwise it makes a server
// certificate signed with aChaveEmissor.
TCertificado novoCertificado(EVP_PKEY* aChave, const char* aNome, X509* aEmissor, EVP_PKEY* aChaveEmissor)
{
    TCertificado cert(X509_new(), &X509_free);
    exigir(cert != nullptr, "certificado");
    // The value is zero-based, so 2 means an X.509 v3 certificate, which the extensions below
    // require.
    X509_set_version(cert.get(), 2);
    unsigned char serie[16];
    exigir(RAND_bytes(serie, sizeof serie) == 1, "número de série");
    // Clearing the top bit keeps the 128-bit serial positive when encoded as an ASN.1 INTEGER.
    serie[0] &= 0x7F;
    std::unique_ptr<BIGNUM, decltype(&BN_free)> numero(BN_bin2bn(serie, sizeof serie, nullptr), &BN_free);
    exigir(numero && BN_to_ASN1_INTEGER(numero.get(), X509_get_serialNumber(cert.get())), "número de série");
    // Starting validity an hour in the past means a clock running slightly behind still accepts
    // the certificate.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    // 10 × 365 × 24 × 3600 = 315360000 seconds, which is about ten years and ignores leap days.
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 10L * 365 * 24 * 3600);
    // The public key must be set before the extensions, because the "hash" subject key identifier
    // is derived from it.
    X509_set_pubkey(cert.get(), aChave);
    X509_NAME* nome = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(nome, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("corvane-servico"), -1,
                               -1, 0);
    X509_NAME_add_entry_by_txt(nome, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(aNome), -1, -1, 0);
    X509* emissor = aEmissor ? aEmissor : cert.get();
    X509_set_issuer_name(cert.get(), X509_get_subject_name(emissor));
    if (aEmissor == nullptr) {
        // pathlen:0 limits the CA to signing end-entity certificates.
        extensao(cert.get(), emissor, NID_basic_constraints, "critical,CA:TRUE,pathlen:0");
        extensao(cert.get(), emissor, NID_key_usage, "critical,keyCertSign,cRLSign");
        extensao(cert.get(), emissor, NID_subject_key_identifier, "hash");
    } else {
        extensao(cert.get(), emissor, NID_basic_constraints, "critical,CA:FALSE");
        extensao(cert.get(), emissor, NID_key_usage, "critical,digitalSignature");
        extensao(cert.get(), emissor, NID_ext_key_usage, "serverAuth");
        extensao(cert.get(), emissor, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
        // keyid:always takes the CA's subject key identifier, which exists because the CA is
        // created first with one.
        extensao(cert.get(), emissor, NID_authority_key_identifier, "keyid:always");
    }
    exigir(X509_sign(cert.get(), aChaveEmissor ? aChaveEmissor : aChave, EVP_sha256()) > 0, "assinatura");
    return cert;
}

template <typename F>
std::string pem(F aEscrever)
{
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), &BIO_free);
    // The writer returns 1 on success; anything else, or a failed memory BIO, throws.
    exigir(bio && aEscrever(bio.get()) == 1, "PEM");
    char* dados = nullptr;
    const long tamanho = BIO_get_mem_data(bio.get(), &dados);
    // The bytes are copied out before the BIO, which owns them, is freed.
    return std::string(dados, static_cast<std::size_t>(tamanho));
}

} // namespace

TCertificados prepararCertificados(const std::filesystem::path& aPasta)
{
    const TCertificados arquivos{aPasta / "ca.pem", aPasta / "servidor.pem", aPasta / "servidor-chave.pem"};
    // All three files must exist. If any one is missing, all of them are regenerated and
    // overwritten.
    if (std::filesystem::exists(arquivos.CA) && std::filesystem::exists(arquivos.Certificado) &&
        std::filesystem::exists(arquivos.Chave))
        return arquivos;
    const auto chaveCA = novaChave();
    const auto ca = novoCertificado(chaveCA.get(), "Corvane servico CA de teste", nullptr, nullptr);
    const auto chave = novaChave();
    const auto cert = novoCertificado(chave.get(), "127.0.0.1", ca.get(), chaveCA.get());
    // Owner-only like everything the stand-in writes (its umask is 077).
    gravarArquivoAtomico(arquivos.Chave, pem([&](BIO* b) {
                             return PEM_write_bio_PrivateKey(b, chave.get(), nullptr, nullptr, 0, nullptr, nullptr);
                         }));
    gravarArquivoAtomico(arquivos.Certificado, pem([&](BIO* b) { return PEM_write_bio_X509(b, cert.get()); }));
    gravarArquivoAtomico(arquivos.CA, pem([&](BIO* b) { return PEM_write_bio_X509(b, ca.get()); }));
    return arquivos;
}

} // namespace corvane::servico
