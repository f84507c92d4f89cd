// The stand-in under slow clients (loopback only, bounded in count and time): connections that
// trickle bytes before or inside TLS are shut down by their deadlines or the cap per address, while
// the others' requests are answered. And the stand-in a test starts goes when that test program is
// killed outright.
#include "ClienteBruto.h"
#include "ServicoTeste.h"

#include <gtest/gtest.h>
#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <thread>

namespace corvane {
namespace {

using namespace std::chrono_literals;

int conectar(const std::string& aOrigem, int aPorta)
{
    const int soquete = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in origem{};
    origem.sin_family = AF_INET;
    ::inet_pton(AF_INET, aOrigem.c_str(), &origem.sin_addr);
    sockaddr_in destino{};
    destino.sin_family = AF_INET;
    destino.sin_port = htons(static_cast<uint16_t>(aPorta));
    ::inet_pton(AF_INET, "127.0.0.1", &destino.sin_addr);
    if (soquete < 0 || ::bind(soquete, reinterpret_cast<sockaddr*>(&origem), sizeof origem) != 0 ||
        ::connect(soquete, reinterpret_cast<sockaddr*>(&destino), sizeof destino) != 0)
        throw std::runtime_error("conexão lenta não abriu");
    // No read of this test ever blocks for long.
    const timeval espera{5, 0};
    ::setsockopt(soquete, SOL_SOCKET, SO_RCVTIMEO, &espera, sizeof espera);
    return soquete;
}

// One slow client: a socket, and its TLS session once the handshake went through.
struct TLento {
    int Soquete = -1;
    SSL* Tls = nullptr;
    bool Fechada = false;
};

// True once the server closed the connection (end of stream or reset); what it sent before is read away.
bool fechadaPeloServidor(int aSoquete)
{
    char lixo[4096];
    for (;;) {
        const auto lidos = ::recv(aSoquete, lixo, sizeof lixo, MSG_DONTWAIT);
        if (lidos > 0)
            continue;
        return lidos == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
    }
}

TEST(ServicoConexoes, ClientesLentosNaoParamOServico)
{
    // A write to a connection the server closed must fail, not end the test.
    ::signal(SIGPIPE, SIG_IGN);
    teste::TOpcoesServico opcoes;
    opcoes.Adicionais = "PrazoHandshakeSegundos=2\nPrazoRequisicaoSegundos=3\nConexoesPorEndereco=4\n";
    teste::TServicoTeste servico(opcoes);
    std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> contexto(SSL_CTX_new(TLS_client_method()), &SSL_CTX_free);
    SSL_CTX_set_max_proto_version(contexto.get(), TLS1_2_VERSION);

    // 25 trickling a TLS record header from 127.0.0.2, 25 trickling a request inside TLS from 127.0.0.3.
    std::vector<TLento> lentos(50);
    for (std::size_t i = 0; i < lentos.size(); ++i) {
        auto& lento = lentos[i];
        lento.Soquete = conectar(i < 25 ? "127.0.0.2" : "127.0.0.3", servico.porta());
        if (i < 25)
            continue;
        lento.Tls = SSL_new(contexto.get());
        SSL_set_fd(lento.Tls, lento.Soquete);
        // Over the cap the server ends the handshake at once: that connection is already closed.
        lento.Fechada = SSL_connect(lento.Tls) != 1;
    }
    std::atomic<bool> todasFechadas{false};
    std::thread gotejar([&] {
        const std::string registro = "\x16\x03\x01\x02\x00\x01";
        const std::string pedido = "GET /Api-Corvane/Configuracoes/GetConfiguracaoAtiva HTTP/1.1\r\nHost: x\r\n";
        // One byte a quarter of a second each, for at most 10 s.
        for (std::size_t passo = 0; passo < 40 && !todasFechadas; ++passo) {
            bool abertas = false;
            for (auto& lento : lentos) {
                if (!lento.Fechada)
                    lento.Fechada = fechadaPeloServidor(lento.Soquete);
                if (lento.Fechada)
                    continue;
                abertas = true;
                if (lento.Tls)
                    SSL_write(lento.Tls, &pedido[passo % pedido.size()], 1);
                else
                    ::send(lento.Soquete, &registro[passo % registro.size()], 1, MSG_NOSIGNAL | MSG_DONTWAIT);
            }
            todasFechadas = !abertas;
            std::this_thread::sleep_for(250ms);
        }
    });

    // Meanwhile the other clients' requests are answered within their time-out (5 s).
    for (int i = 0; i < 5; ++i) {
        const auto resposta =
            teste::requisitar(servico, "127.0.0.1", "/Api-Corvane/Configuracoes/GetConfiguracaoAtiva");
        EXPECT_EQ(resposta.Status, 200) << resposta.Mensagem;
        EXPECT_TRUE(resposta.Sucesso);
    }
    gotejar.join();
    EXPECT_TRUE(todasFechadas) << "o serviço fecha as conexões lentas sozinho";
    for (auto& lento : lentos) {
        if (lento.Tls)
            SSL_free(lento.Tls);
        ::close(lento.Soquete);
    }
    EXPECT_EQ(teste::requisitar(servico, "127.0.0.2", "/Api-Corvane/Configuracoes/GetConfiguracaoAtiva").Status, 200)
        << "o endereço volta a ser atendido";
}

// Running means not gone and not a zombie waiting to be reaped.
bool emExecucao(pid_t aPid)
{
    std::ifstream estado("/proc/" + std::to_string(aPid) + "/stat");
    std::string linha;
    if (!std::getline(estado, linha))
        return false;
    const auto fim = linha.rfind(") ");
    return fim != std::string::npos && linha.size() > fim + 2 && linha[fim + 2] != 'Z';
}

TEST(ServicoDeTeste, TerminaQuandoOProgramaDeTesteEMortoComSigkill)
{
    int tubo[2];
    ASSERT_EQ(::pipe(tubo), 0);
    const pid_t programa = ::fork();
    ASSERT_GE(programa, 0);
    if (programa == 0) {
        // A test program that starts the stand-in and never gets to stop it.
        ::close(tubo[0]);
        pid_t servico = -1;
        try {
            servico = (new teste::TServicoTeste())->pid();
        } catch (...) {
        }
        [[maybe_unused]] const auto escritos = ::write(tubo[1], &servico, sizeof servico);
        for (int i = 0; i < 600; ++i)
            std::this_thread::sleep_for(100ms);
        ::_exit(0);
    }
    ::close(tubo[1]);
    pid_t servico = -1;
    pollfd leitura{tubo[0], POLLIN, 0};
    ASSERT_EQ(::poll(&leitura, 1, 60000), 1);
    ASSERT_EQ(::read(tubo[0], &servico, sizeof servico), static_cast<ssize_t>(sizeof servico));
    ::close(tubo[0]);
    ASSERT_GT(servico, 0);
    ASSERT_TRUE(emExecucao(servico));

    ::kill(programa, SIGKILL);
    ::waitpid(programa, nullptr, 0);
    for (int i = 0; i < 200 && emExecucao(servico); ++i)
        std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(emExecucao(servico)) << "corvane-servico " << servico << " ficou rodando";
    if (emExecucao(servico))
        ::kill(servico, SIGKILL);
}

} // namespace
} // namespace corvane
