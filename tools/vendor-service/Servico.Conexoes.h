#pragma once
// Keeps the service up under slow clients. Every TLS connection is watched from the moment its
// handshake starts (through the TLS context's callbacks, so no byte of it is read first): a client
// gets a deadline for the handshake and one for each whole request, and an address holds at most a
// few connections at once. A connection past its deadline or over the cap is shut down, which ends
// the blocked read of the worker serving it.
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>

typedef struct ssl_ctx_st SSL_CTX;
typedef struct ssl_st SSL;
typedef struct crypto_ex_data_st CRYPTO_EX_DATA;

namespace corvane::servico {

struct TLimitesConexao {
    std::chrono::seconds PrazoHandshake{5};
    std::chrono::seconds PrazoRequisicao{10};
    int ConexoesPorEndereco = 8;
};

class TVigiaConexoes {
public:
    TVigiaConexoes(SSL_CTX* aContexto, TLimitesConexao aLimites);
    ~TVigiaConexoes();
    TVigiaConexoes(const TVigiaConexoes&) = delete;
    TVigiaConexoes& operator=(const TVigiaConexoes&) = delete;

    // A whole request of this client arrived: no deadline while it is answered.
    void requisicaoRecebida(const std::string& aEndereco, int aPorta);
    // The answer went out: the next request (keep-alive) has its own deadline.
    void respostaEnviada(const std::string& aEndereco, int aPorta);

private:
    using TRelogio = std::chrono::steady_clock;
    struct TConexao {
        int Socket;
        std::string Endereco;
        int Porta;
        TRelogio::time_point Prazo;
    };

    static int indiceConexao();
    static void informar(const SSL* aSsl, int aOnde, int aValor);
    static void liberar(void* aSsl, void* aVigia, CRYPTO_EX_DATA* aDados, int aIndice, long aArgumento,
                        void* aPonteiro);
    void inicioHandshake(SSL* aSsl);
    void fimHandshake(const SSL* aSsl);
    void remover(const SSL* aSsl);
    void prazo(const std::string& aEndereco, int aPorta, TRelogio::time_point aPrazo);
    void vigiar();

    TLimitesConexao FLimites;
    std::mutex FTrava;
    std::condition_variable FParar;
    bool FParando = false;
    std::map<const SSL*, TConexao> FConexoes;
    std::map<std::string, int> FPorEndereco;
    std::thread FVigia;
};

} // namespace corvane::servico
