/*
 * Enciphers a text into hexadecimal pairs. The first pair is a seed byte; each following pair is
 * the previous cipher byte plus the character, modulo 255, XOR-ed with the next key character.
 * Deciphering walks the pairs with the same cycling key position and undoes each step from the
 * pair before it, so it needs the key that enciphered.
 */
#include "app/Comum.Crypt.h"

#include "app/Comum.Ambiente.h"
#include "app/Comum.Codificacao.h"
#include "app/Comum.Erros.h"

#include <random>

namespace corvane {
namespace {

const char* const kHex = "0123456789ABCDEF";

void anexarHex(std::string& aSaida, unsigned aByte)
{
    aSaida += kHex[(aByte >> 4) & 0xF];
    aSaida += kHex[aByte & 0xF];
}

int valorHex(char c)
{
    if (const int valor = valorDigitoHexadecimal(c); valor >= 0)
        return valor;
    // A control or non-ASCII byte is named by its code: raw, it would garble the message.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte >= 0x7F) {
        const std::string codigo{'0', 'x', kHex[byte >> 4], kHex[byte & 0xF]};
        throw ELayout("O byte " + codigo + " não é um dígito hexadecimal válido.");
    }
    throw ELayout("'" + std::string(1, c) + "' não é um dígito hexadecimal válido.");
}

// A pair of digits; a final lone digit counts as a one-digit value.
unsigned lerPar(const std::string& aTexto, size_t aPosicao)
{
    if (aPosicao + 1 >= aTexto.size())
        return static_cast<unsigned>(valorHex(aTexto[aPosicao]));
    return static_cast<unsigned>(valorHex(aTexto[aPosicao]) * 16 + valorHex(aTexto[aPosicao + 1]));
}

// The key position runs 1..L, 1..L, ...; returns the key character's code.
class TPosicaoChave {
public:
    // FChave is held by reference, so the key string must outlive this object; an empty key raises
    // EUso before any byte is processed.
    explicit TPosicaoChave(const std::string& aChave) : FChave(aChave)
    {
        if (FChave.empty())
            throw EUso("A chave de criptografia (ChaveCriptografia) não está configurada.");
    }
    unsigned proxima()
    {
        // FPosicao starts at 0, so the first call yields the key's first character.
        FPosicao = FPosicao < FChave.size() ? FPosicao + 1 : 1;
        return static_cast<unsigned char>(FChave[FPosicao - 1]);
    }

private:
    const std::string& FChave;
    size_t FPosicao = 0;
};

std::string cifrar(const std::string& aTexto, const std::string& aChave, unsigned aSemente)
{
    TPosicaoChave chave(aChave);
    unsigned b = aSemente & 0xFF;
    std::string saida;
    saida.reserve(2 + 2 * aTexto.size());
    anexarHex(saida, b);
    for (const char caractere : aTexto) {
        // The sealed texts are Base64 and line breaks: single bytes, far below 255.
        const unsigned c = static_cast<unsigned char>(caractere);
        // E.g. seed 0x10 and 'A' (65): (16 + 65) % 255 = 81, XOR a key code of 3 gives 82, written
        // "52".
        b = ((b + c) % 255) ^ chave.proxima();
        anexarHex(saida, b);
    }
    return saida;
}

unsigned sortearSemente()
{
    // One static device for the whole run; each call draws a seed from 0 to 255.
    static std::random_device semente;
    std::uniform_int_distribution<unsigned> sorteio(0, 255);
    return sorteio(semente);
}

std::string decifrar(const std::string& aTexto, const std::string& aChave)
{
    TPosicaoChave chave(aChave);
    // A seed pair with nothing after it, or anything shorter, is refused.
    if (aTexto.size() <= 2)
        throw ELayout("Texto criptografado inválido.");
    unsigned anterior = lerPar(aTexto, 0);
    std::string saida;
    saida.reserve(aTexto.size() / 2);
    for (size_t i = 2; i < aTexto.size(); i += 2) {
        const unsigned d = lerPar(aTexto, i);
        const unsigned f = d ^ chave.proxima();
        // Undoes the sum modulo 255: with anterior 16 and f 81 the character is 81 - 16 = 65; when
        // f is not above anterior, 255 is added back.
        const unsigned c = anterior < f ? f - anterior : f - anterior + 255;
        saida += static_cast<char>(c & 0xFF);
        // The next step starts from the cipher byte just read, not from the deciphered character.
        anterior = d;
    }
    return saida;
}

} // namespace

std::string Criptografia(char aModo, const std::string& aTexto, const std::string& aChave)
{
    if (aTexto.empty())
        return {};
    // Any mode other than 'C' deciphers.
    return aModo == 'C' ? cifrar(aTexto, aChave, sortearSemente()) : decifrar(aTexto, aChave);
}

std::string Criptografia(char aModo, const std::string& aTexto)
{
    // The key is looked up at each call; when it is unset, any non-empty text raises EUso.
    return Criptografia(aModo, aTexto, configuracaoAmbiente("ChaveCriptografia"));
}

std::string CriptografiaComSemente(const std::string& aTexto, const std::string& aChave, unsigned char aSemente)
{
    if (aTexto.empty())
        return {};
    return cifrar(aTexto, aChave, aSemente);
}

} // namespace corvane
