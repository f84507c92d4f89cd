/*
 * Watches TLS connections through OpenSSL ex-data and callbacks. The constructor stores the
 * instance on the TLS context and installs an info callback, which routes each handshake start and
 * completion to that instance. Each admitted connection is marked with per-connection ex-data
 * whose free callback removes it from the maps when OpenSSL frees it. A background thread wakes
 * every 200 ms and shuts down sockets whose deadline has passed. The HTTP layer calls
 * requisicaoRecebida and respostaEnviada, keyed by peer address and port, to suspend and renew the
 * deadline. All of this state is guarded by FTrava.
 */
#include "Servico.Conexoes.h"

#include "app/Comum.Erros.h"

#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace corvane::servico {
namespace {

// Where the watcher hangs on the TLS context, and the mark on each connection it watches (freed
// together with the connection, before its socket is closed).
int indiceContexto()
{
    // Allocated once per process by the function-local static and shared by every context.
    static const int indice = SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
    return indice;
}

// Gives the peer's address as text and its port. It returns false when getpeername fails or the
// socket is not IPv4 or IPv6; such a connection is never watched.
bool enderecoDoPar(int aSocket, std::string& aEndereco, int& aPorta)
{
    sockaddr_storage par{};
    socklen_t tamanho = sizeof par;
    if (::getpeername(aSocket, reinterpret_cast<sockaddr*>(&par), &tamanho) != 0)
        return false;
    char texto[INET6_ADDRSTRLEN] = {};
    if (par.ss_family == AF_INET) {
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(&par);
        ::inet_ntop(AF_INET, &v4->sin_addr, texto, sizeof texto);
        aPorta = ntohs(v4->sin_port);
    } else if (par.ss_family == AF_INET6) {
        const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&par);
        ::inet_ntop(AF_INET6, &v6->sin6_addr, texto, sizeof texto);
        aPorta = ntohs(v6->sin6_port);
    } else {
        return false;
    }
    aEndereco = texto;
    return true;
}

} // namespace

TVigiaConexoes::TVigiaConexoes(SSL_CTX* aContexto, TLimitesConexao aLimites) : FLimites(aLimites)
{
    // indiceConexao is called here so a failed index allocation (-1) is seen at construction, not
    // at the first handshake.
    if (SSL_CTX_set_ex_data(aContexto, indiceContexto(), this) != 1 || indiceConexao() < 0)
        throw EInterno("Não foi possível vigiar as conexões do serviço.");
    // A client may not start a new handshake inside a connection to reset its deadline.
    SSL_CTX_set_options(aContexto, SSL_OP_NO_RENEGOTIATION);
    SSL_CTX_set_info_callback(aContexto, &TVigiaConexoes::informar);
    // The mutex and maps are declared before FVigia, so they already exist when the thread starts.
    FVigia = std::thread([this] { vigiar(); });
}

// The flag is set under the lock so the wait predicate cannot miss it. notify_all wakes the thread
// at once, and join waits for it to leave its loop.
TVigiaConexoes::~TVigiaConexoes()
{
    {
        std::lock_guard trava(FTrava);
        FParando = true;
    }
    FParar.notify_all();
    FVigia.join();
}

int TVigiaConexoes::indiceConexao()
{
    // liberar is registered as the free callback: when an SSL object is freed, OpenSSL calls it
    // with whatever was stored at this index.
    static const int indice = SSL_get_ex_new_index(0, nullptr, nullptr, nullptr, &TVigiaConexoes::liberar);
    return indice;
}

void TVigiaConexoes::informar(const SSL* aSsl, int aOnde, int)
{
    auto* vigia = static_cast<TVigiaConexoes*>(SSL_CTX_get_ex_data(SSL_get_SSL_CTX(aSsl), indiceContexto()));
    if (!vigia)
        return;
    // Start and done can arrive in the same call, so each bit is handled on its own.
    if (aOnde & SSL_CB_HANDSHAKE_START)
        vigia->inicioHandshake(const_cast<SSL*>(aSsl));
    if (aOnde & SSL_CB_HANDSHAKE_DONE)
        vigia->fimHandshake(aSsl);
}

// A null pointer means the connection was never marked (refused, or not IP), so there is nothing
// to undo.
void TVigiaConexoes::liberar(void* aSsl, void* aVigia, CRYPTO_EX_DATA*, int, long, void*)
{
    if (aVigia)
        static_cast<TVigiaConexoes*>(aVigia)->remover(static_cast<const SSL*>(aSsl));
}

void TVigiaConexoes::inicioHandshake(SSL* aSsl)
{
    // Already marked: a repeated handshake start neither counts twice nor resets the deadline.
    if (SSL_get_ex_data(aSsl, indiceConexao()))
        return;
    const int socket = SSL_get_fd(aSsl);
    std::string endereco;
    int porta = 0;
    if (socket < 0 || !enderecoDoPar(socket, endereco, porta))
        return;
    std::lock_guard trava(FTrava);
    auto& abertas = FPorEndereco[endereco];
    // With ConexoesPorEndereco = 8, the ninth concurrent connection from one address is shut down.
    // It is neither added to the maps nor marked, so liberar ignores it later.
    if (abertas >= FLimites.ConexoesPorEndereco) {
        // Refused before a byte of it is read: the handshake then fails at once.
        ::shutdown(socket, SHUT_RDWR);
        return;
    }
    ++abertas;
    FConexoes[aSsl] = TConexao{socket, endereco, porta, TRelogio::now() + FLimites.PrazoHandshake};
    SSL_set_ex_data(aSsl, indiceConexao(), this);
}

// Once the handshake is done, the connection's deadline becomes the time allowed for its first
// request.
void TVigiaConexoes::fimHandshake(const SSL* aSsl)
{
    std::lock_guard trava(FTrava);
    const auto achada = FConexoes.find(aSsl);
    if (achada != FConexoes.end())
        achada->second.Prazo = TRelogio::now() + FLimites.PrazoRequisicao;
}

// The address count is decremented and erased at zero, so FPorEndereco holds only addresses with
// live connections.
void TVigiaConexoes::remover(const SSL* aSsl)
{
    std::lock_guard trava(FTrava);
    const auto achada = FConexoes.find(aSsl);
    if (achada == FConexoes.end())
        return;
    const auto endereco = FPorEndereco.find(achada->second.Endereco);
    if (endereco != FPorEndereco.end() && --endereco->second <= 0)
        FPorEndereco.erase(endereco);
    FConexoes.erase(achada);
}

// The HTTP layer knows only address and port, so every connection is scanned and matched on both.
void TVigiaConexoes::prazo(const std::string& aEndereco, int aPorta, TRelogio::time_point aPrazo)
{
    std::lock_guard trava(FTrava);
    for (auto& [ssl, conexao] : FConexoes)
        if (conexao.Porta == aPorta && conexao.Endereco == aEndereco)
            conexao.Prazo = aPrazo;
}

void TVigiaConexoes::requisicaoRecebida(const std::string& aEndereco, int aPorta)
{
    // time_point::max means the watcher never fires while the request is being answered.
    prazo(aEndereco, aPorta, TRelogio::time_point::max());
}

void TVigiaConexoes::respostaEnviada(const std::string& aEndereco, int aPorta)
{
    prazo(aEndereco, aPorta, TRelogio::now() + FLimites.PrazoRequisicao);
}

// A connection is in the map only while its TLS object lives, and that object is freed before its
// socket is closed: a socket shut down here is always still the connection's own.
void TVigiaConexoes::vigiar()
{
    std::unique_lock trava(FTrava);
    // Deadlines are checked every 200 ms, so a connection may outlive its deadline by up to that
    // much. Setting the deadline to max after a shutdown makes each overdue socket be shut only
    // once; its entry stays until liberar removes it.
    while (!FParar.wait_for(trava, std::chrono::milliseconds(200), [this] { return FParando; })) {
        const auto agora = TRelogio::now();
        for (auto& [ssl, conexao] : FConexoes)
            if (conexao.Prazo <= agora) {
                ::shutdown(conexao.Socket, SHUT_RDWR);
                conexao.Prazo = TRelogio::time_point::max();
            }
    }
}

} // namespace corvane::servico
