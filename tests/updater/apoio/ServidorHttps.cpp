#include "ServidorHttps.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace corvane::teste {
namespace {

void executar(const std::string& aComando)
{
    // Output is discarded; any nonzero exit status throws, naming the command.
    if (std::system((aComando + " >/dev/null 2>&1").c_str()) != 0)
        throw std::runtime_error("falhou: " + aComando);
}

std::string aspas(const std::filesystem::path& aCaminho)
{
    // Single quotes keep a path containing blanks as one shell word.
    return "'" + aCaminho.string() + "'";
}

} // namespace

TCertificados criarCertificados(const std::filesystem::path& aPasta)
{
    std::filesystem::create_directories(aPasta);
    TCertificados certificados{aPasta / "ca.pem", aPasta / "servidor.pem", aPasta / "servidor.key"};
    const auto chaveCa = aPasta / "ca.key";
    const auto pedido = aPasta / "servidor.csr";
    const auto extensoes = aPasta / "servidor.ext";
    std::ofstream(extensoes) << "subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n"
                                "extendedKeyUsage=serverAuth\n";
    const std::string curva = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
    // A self-signed CA with a new P-256 key and no passphrase, valid for two days.
    executar("openssl req -x509" + curva + " -keyout " + aspas(chaveCa) + " -out " + aspas(certificados.Ca) +
             " -days 2 -subj '/CN=Corvane Teste CA'");
    executar("openssl req" + curva + " -keyout " + aspas(certificados.Chave) + " -out " + aspas(pedido) +
             " -subj '/CN=127.0.0.1'");
    // -CAcreateserial also leaves a serial file in aPasta.
    executar("openssl x509 -req -in " + aspas(pedido) + " -CA " + aspas(certificados.Ca) + " -CAkey " + aspas(chaveCa) +
             " -CAcreateserial -days 2 -extfile " + aspas(extensoes) + " -out " + aspas(certificados.Certificado));
    return certificados;
}

TServidorHttps::TServidorHttps(const TCertificados& aCertificados)
    : FServidor(std::make_unique<httplib::SSLServer>(aCertificados.Certificado.c_str(), aCertificados.Chave.c_str()))
{
    if (!FServidor->is_valid())
        throw std::runtime_error("servidor HTTPS de teste inválido");
}

void TServidorHttps::iniciar()
{
    // Port zero is never returned as valid, so a failed bind throws here instead of giving a URL
    // without a port.
    FPorta = FServidor->bind_to_any_port("127.0.0.1");
    if (FPorta <= 0)
        throw std::runtime_error("servidor HTTPS de teste sem porta");
    // The thread captures this, so the object must outlive the loop, which the destructor ensures
    // by stopping and joining.
    FLinha = std::thread([this] { FServidor->listen_after_bind(); });
    // stop() is lost on a server whose loop has not started yet: wait for the loop.
    while (!FServidor->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TServidorHttps::~TServidorHttps()
{
    FServidor->stop();
    if (FLinha.joinable())
        FLinha.join();
}

std::string TServidorHttps::url(const std::string& aCaminho) const
{
    return "https://127.0.0.1:" + std::to_string(FPorta) + aCaminho;
}

} // namespace corvane::teste
