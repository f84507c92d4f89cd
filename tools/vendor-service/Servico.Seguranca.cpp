#include "Servico.Seguranca.h"

#include "app/Comum.Erros.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

namespace corvane::servico {

std::string bytesAleatorios(std::size_t aTamanho)
{
    std::string bytes(aTamanho, '\0');
    if (aTamanho > 0 && RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(aTamanho)) != 1)
        throw EInterno("Não foi possível gerar bytes aleatórios.");
    return bytes;
}

namespace {

// A uniform value below aLimite, rejecting the bytes that would bias it.
unsigned sortear(unsigned aLimite)
{
    const unsigned teto = 0xFFFFFFFFu - 0xFFFFFFFFu % aLimite;
    for (;;) {
        const std::string b = bytesAleatorios(4);
        const unsigned valor = static_cast<unsigned char>(b[0]) | static_cast<unsigned char>(b[1]) << 8 |
                               static_cast<unsigned char>(b[2]) << 16 |
                               static_cast<unsigned>(static_cast<unsigned char>(b[3])) << 24;
        if (valor < teto)
            return valor % aLimite;
    }
}

} // namespace

std::string textoAleatorio(std::size_t aTamanho)
{
    static const std::string alfabeto = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789!#%*+-_.";
    std::string texto;
    for (std::size_t i = 0; i < aTamanho; ++i)
        texto += alfabeto[sortear(static_cast<unsigned>(alfabeto.size()))];
    return texto;
}

std::string codigoAleatorio()
{
    std::string codigo = std::to_string(sortear(1000000));
    return std::string(6 - codigo.size(), '0') + codigo;
}

std::string derivar(const std::string& aSegredo, const std::string& aSal, int aIteracoes)
{
    std::string saida(32, '\0');
    if (PKCS5_PBKDF2_HMAC(aSegredo.data(), static_cast<int>(aSegredo.size()),
                          reinterpret_cast<const unsigned char*>(aSal.data()), static_cast<int>(aSal.size()),
                          aIteracoes, EVP_sha512(), static_cast<int>(saida.size()),
                          reinterpret_cast<unsigned char*>(saida.data())) != 1)
        throw EInterno("Não foi possível derivar a senha.");
    return saida;
}

} // namespace corvane::servico
