#include "uFuncoesUteis.h"

#include "Comum.Crypt.h"
#include "Comum.Erros.h"
#include "Comum.InterfaceUsuario.h"
#include "Comum.Mensagens.h"

#include <openssl/evp.h>

#include <filesystem>
#include <fstream>
#include <random>

namespace corvane {
namespace {

std::string base64Linhas(const std::string& aBytes)
{
    std::string base64(4 * ((aBytes.size() + 2) / 3), '\0');
    const int tamanho = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(base64.data()),
                                        reinterpret_cast<const unsigned char*>(aBytes.data()),
                                        static_cast<int>(aBytes.size()));
    base64.resize(static_cast<size_t>(tamanho));
    std::string linhas;
    linhas.reserve(base64.size() + base64.size() / 76 * 2);
    for (size_t i = 0; i < base64.size(); i += 76) {
        if (i > 0)
            linhas += "\r\n";
        linhas.append(base64, i, 76);
    }
    return linhas;
}

std::string decodificarBase64(const std::string& aTexto)
{
    std::string limpo;
    limpo.reserve(aTexto.size());
    for (char c : aTexto)
        if (c != '\r' && c != '\n')
            limpo += c;
    if (limpo.size() % 4 != 0)
        throw ECorvane("Texto Base64 inválido.");
    std::string bytes(limpo.size() / 4 * 3, '\0');
    const int tamanho = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                                        reinterpret_cast<const unsigned char*>(limpo.data()),
                                        static_cast<int>(limpo.size()));
    if (tamanho < 0)
        throw ECorvane("Texto Base64 inválido.");
    // EVP_DecodeBlock counts the padding as zero bytes.
    size_t enchimento = 0;
    if (!limpo.empty() && limpo.back() == '=')
        enchimento = limpo[limpo.size() - 2] == '=' ? 2 : 1;
    bytes.resize(static_cast<size_t>(tamanho) - enchimento);
    return bytes;
}

} // namespace

std::string Criptografar(const std::string& aTexto)
{
    if (aTexto.empty())
        return {};
    return Criptografia('C', base64Linhas(aTexto));
}

std::string Descriptografar(const std::string& aTexto)
{
    if (aTexto.empty())
        return {};
    return decodificarBase64(Criptografia('D', aTexto));
}

std::string selecionarPasta(const std::string& aTitulo)
{
    return interfaceUsuario().selecionarPasta(aTitulo);
}

bool temPermissaoPasta(const std::string& aPasta)
{
    if (aPasta.empty())
        return false;
    // A unique probe name never touches a file the user keeps there.
    std::random_device aleatorio;
    const auto sonda = std::filesystem::path(aPasta) /
                       ("tempfile-" + std::to_string(aleatorio()) + std::to_string(aleatorio()) + ".tmp");
    try {
        {
            std::ofstream arquivo(sonda, std::ios::binary | std::ios::trunc);
            if (!arquivo)
                return false;
        }
        std::error_code erro;
        return std::filesystem::remove(sonda, erro) && !erro;
    } catch (...) {
        return false;
    }
}

std::string selecionarPastaSalvarExcel(const std::string& aPastaInicial, const std::string& aNomeArquivo)
{
    const std::string titulo = "Selecione uma pasta para salvar o Excel";
    std::string pasta = aPastaInicial;
    if (!temPermissaoPasta(pasta)) {
        pasta = selecionarPasta(titulo);
        while (!temPermissaoPasta(pasta)) {
            const std::string pergunta = pasta.empty()
                                             ? "Nenhuma pasta selecionada para Salvar o EXCEL, deseja selecionar ?"
                                             : "Sem permissão para salvar o arquivo na pasta, deseja selecionar outra pasta ?";
            if (!confirmar(pergunta))
                return {};
            pasta = selecionarPasta(titulo);
        }
    }
    if (aNomeArquivo.empty())
        return pasta;
    return (std::filesystem::path(pasta) / aNomeArquivo).string();
}

} // namespace corvane
