// Collects the application's small services: Base64 through OpenSSL, encryption wrappers that turn
// the text into CRLF-broken Base64 before handing it to Criptografia and decode after, folder
// choice backed by a write probe, validators for Brazilian documents and contacts, random
// identifiers and MD5 digests, and the encrypted log. The email and mobile checks run on PCRE2
// patterns compiled once per process into function-local statics. PCRE2_CODE_UNIT_WIDTH must be
// defined before pcre2.h to select the 8-bit API.
#define PCRE2_CODE_UNIT_WIDTH 8
#include "app/uFuncoesUteis.h"

#include "Comum.Versao.h"
#include "app/Comum.Ambiente.h"
#include "app/Comum.Crypt.h"
#include "app/Comum.Erros.h"
#include "app/Comum.FileUtils.h"
#include "app/Comum.InterfaceUsuario.h"
#include "app/Comum.Mensagens.h"
#include "app/Comum.Plataforma.h"
#include "app/Comum.Regional.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <pcre2.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

namespace corvane {
namespace {

// Splits the Base64 text into lines of 76 characters joined by CRLF, e.g. 100 bytes give 136
// characters as lines of 76 and 60; the reserve allows two bytes per break.
std::string base64Linhas(const std::string& aBytes)
{
    const std::string base64 = codificarBase64(aBytes);
    std::string linhas;
    linhas.reserve(base64.size() + base64.size() / 76 * 2);
    for (size_t i = 0; i < base64.size(); i += 76) {
        if (i > 0)
            linhas += "\r\n";
        linhas.append(base64, i, 76);
    }
    return linhas;
}

// Number of characters (not bytes) of a UTF-8 text.
std::size_t contarCaracteres(const std::string& aTexto)
{
    std::size_t total = 0;
    // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so "é" counts once.
    for (const char c : aTexto)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++total;
    return total;
}

// A compiled pattern shared by every call; "$" is the true end of the text, so a trailing line
// break does not slip through a whole-text match.
class TPadrao {
public:
    // A pattern that fails to compile leaves FCodigo null, and casa then returns false for every
    // text.
    explicit TPadrao(const char* aPadrao)
    {
        int erro = 0;
        PCRE2_SIZE posicao = 0;
        FCodigo.reset(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(aPadrao), PCRE2_ZERO_TERMINATED, PCRE2_DOLLAR_ENDONLY,
                                    &erro, &posicao, nullptr));
    }
    // Match data is created per call, so one static pattern serves every caller; an empty text is
    // rejected before matching.
    bool casa(const std::string& aTexto) const
    {
        if (!FCodigo || aTexto.empty())
            return false;
        std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)> dados(
            pcre2_match_data_create_from_pattern(FCodigo.get(), nullptr), &pcre2_match_data_free);
        return pcre2_match(FCodigo.get(), reinterpret_cast<PCRE2_SPTR>(aTexto.data()), aTexto.size(), 0, 0, dados.get(),
                           nullptr) >= 0;
    }

private:
    // Deleter so the unique_ptr releases the compiled code with PCRE2's own free function.
    struct TLiberar {
        void operator()(pcre2_code* aCodigo) const { pcre2_code_free(aCodigo); }
    };
    std::unique_ptr<pcre2_code, TLiberar> FCodigo;
};

// Throws instead of returning false, so verificarCpf throws on "123.456.789", whose eleven
// characters include points.
int digito(char aCaractere)
{
    if (aCaractere < '0' || aCaractere > '9')
        throw EDadosEntrada("'" + std::string(1, aCaractere) + "' não é um valor inteiro válido.");
    return aCaractere - '0';
}

// Check digit of the CNPJ for the given weights over the first weights.size() digits.
int digitoCnpj(const std::string& aDigitos, std::initializer_list<int> aPesos)
{
    int soma = 0, i = 0;
    for (const int peso : aPesos)
        soma += (aDigitos[static_cast<std::size_t>(i++)] - '0') * peso;
    const int resto = 11 - soma % 11;
    return resto >= 10 ? 0 : resto;
}

// Two uppercase hex digits per byte, high nibble first: 0x4F becomes "4F".
std::string hexMaiusculo(const unsigned char* aBytes, std::size_t aTamanho)
{
    static const char* const hex = "0123456789ABCDEF";
    std::string texto;
    texto.reserve(aTamanho * 2);
    for (std::size_t i = 0; i < aTamanho; ++i) {
        texto += hex[aBytes[i] >> 4];
        texto += hex[aBytes[i] & 0xF];
    }
    return texto;
}

} // namespace

std::string codificarBase64(const std::string& aBytes)
{
    // Every 3 input bytes, or a final partial group, take 4 output characters; an empty input
    // gives an empty text.
    std::string base64(4 * ((aBytes.size() + 2) / 3), '\0');
    const int tamanho =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(base64.data()),
                        reinterpret_cast<const unsigned char*>(aBytes.data()), static_cast<int>(aBytes.size()));
    base64.resize(static_cast<size_t>(tamanho));
    return base64;
}

std::string decodificarBase64(const std::string& aTexto)
{
    // Removes the CR and LF that base64Linhas inserts, then requires whole 4-character groups.
    std::string limpo;
    limpo.reserve(aTexto.size());
    for (char c : aTexto)
        if (c != '\r' && c != '\n')
            limpo += c;
    if (limpo.size() % 4 != 0)
        throw EDadosEntrada("Texto Base64 inválido.");
    std::string bytes(limpo.size() / 4 * 3, '\0');
    const int tamanho =
        EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                        reinterpret_cast<const unsigned char*>(limpo.data()), static_cast<int>(limpo.size()));
    if (tamanho < 0)
        throw EDadosEntrada("Texto Base64 inválido.");
    // EVP_DecodeBlock counts the padding as zero bytes.
    size_t enchimento = 0;
    if (!limpo.empty() && limpo.back() == '=')
        enchimento = limpo[limpo.size() - 2] == '=' ? 2 : 1;
    // "TWE=" decodes to 3 bytes, and removing one padding byte leaves "Ma".
    bytes.resize(static_cast<size_t>(tamanho) - enchimento);
    return bytes;
}

std::string Criptografar(const std::string& aTexto)
{
    // The key comes from the environment setting "ChaveCriptografia".
    return Criptografar(aTexto, configuracaoAmbiente("ChaveCriptografia"));
}

std::string Criptografar(const std::string& aTexto, const std::string& aChave)
{
    // An empty text returns empty without calling Criptografia; otherwise only Base64 characters
    // and CRLF reach the cipher, and Descriptografar undoes both layers in reverse order.
    if (aTexto.empty())
        return {};
    return Criptografia('C', base64Linhas(aTexto), aChave);
}

std::string Descriptografar(const std::string& aTexto)
{
    return Descriptografar(aTexto, configuracaoAmbiente("ChaveCriptografia"));
}

std::string Descriptografar(const std::string& aTexto, const std::string& aChave)
{
    if (aTexto.empty())
        return {};
    return decodificarBase64(Criptografia('D', aTexto, aChave));
}

std::string selecionarPasta(const std::string& aTitulo)
{
    return interfaceUsuario().selecionarPasta(aTitulo);
}

// Creates and removes a uniquely named file; any failure to create it, including an exception,
// reports no permission.
bool temPermissaoPasta(const std::string& aPasta)
{
    if (aPasta.empty())
        return false;
    // A probe name of its own: a "tempfile.tmp" the user keeps in the folder is never touched.
    try {
        const auto sonda = criarArquivoUnico(aPasta, "tempfile-", ".tmp");
        return std::filesystem::remove(sonda);
    } catch (...) {
        return false;
    }
}

std::string pastaSaida(const std::string& aPastaSaida, const std::string& aPrimeiroArquivo)
{
    // With no folder given, falls back to the parent folder of the first file, made absolute
    // first, so a bare "a.txt" yields the current directory.
    if (!aPastaSaida.empty())
        return aPastaSaida;
    std::error_code erro;
    const auto absoluto = std::filesystem::absolute(aPrimeiroArquivo, erro);
    return (erro ? std::filesystem::path(aPrimeiroArquivo) : absoluto).parent_path().string();
}

std::string caminhoSaida(const std::string& aPastaSaida, const std::string& aPrimeiroArquivo,
                         const std::string& aNomeArquivo)
{
    return caminhoNaPasta(pastaSaida(aPastaSaida, aPrimeiroArquivo), aNomeArquivo).string();
}

std::string selecionarPastaSalvarExcel(const std::string& aPastaInicial, const std::string& aNomeArquivo)
{
    const std::string titulo = "Selecione uma pasta para salvar o Excel";
    std::string pasta = aPastaInicial;
    // Keeps asking until a writable folder is chosen; declining the confirmation returns an empty
    // text, and the question differs between no selection and an unwritable one.
    if (!temPermissaoPasta(pasta)) {
        pasta = selecionarPasta(titulo);
        while (!temPermissaoPasta(pasta)) {
            const std::string pergunta =
                pasta.empty() ? "Nenhuma pasta selecionada para Salvar o EXCEL, deseja selecionar ?"
                              : "Sem permissão para salvar o arquivo na pasta, deseja selecionar outra pasta ?";
            if (!confirmar(pergunta))
                return {};
            pasta = selecionarPasta(titulo);
        }
    }
    if (aNomeArquivo.empty())
        return pasta;
    return caminhoNaPasta(pasta, aNomeArquivo).string();
}

bool verificarEmail(const std::string& aTexto)
{
    // The domain must end in a dot and at least two letters; "$" cannot match before a final line
    // break.
    static const TPadrao padrao(R"(^[a-zA-Z0-9._%+-]+@[a-zA-Z0-9.-]+\.[a-zA-Z]{2,}$)");
    return padrao.casa(aTexto);
}

bool verificarCelular(const std::string& aTexto)
{
    // Optional "(dd)" with optional whitespace, then 9, a digit 6 to 9, three or four digits, a
    // hyphen and four digits: "(11) 98765-4321" matches.
    static const TPadrao padrao(R"(^(\(\d{2}\)\s?)?9[6-9]\d{3,4}-\d{4}$)");
    return padrao.casa(aTexto);
}

bool verificarTelefone(const std::string& aTexto)
{
    // Only digits, parentheses, hyphens and spaces are allowed; the 10 or 11 digits left need a
    // nonzero area code, 11 digits need a 9 next, and 10 digits need 2 to 5 next.
    if (aTexto.find_first_not_of("0123456789()- ") != std::string::npos)
        return false;
    const std::string d = somenteNumeros(aTexto);
    if ((d.size() != 10 && d.size() != 11) || d[0] == '0' || d[1] == '0')
        return false;
    return d.size() == 11 ? d[2] == '9' : d[2] >= '2' && d[2] <= '5';
}

bool verificarCep(const std::string& aTexto)
{
    // Only the digit count matters, so "12345-678" passes with any punctuation.
    return somenteNumeros(aTexto).size() == 8;
}

bool verificarCpf(const std::string& aTexto)
{
    // The length is counted in characters, so eleven characters with any non-digit reach digito
    // and throw.
    if (contarCaracteres(aTexto) != 11)
        return false;
    int d[11];
    for (int i = 0; i < 11; ++i)
        d[i] = digito(aTexto[static_cast<std::size_t>(i)]);
    // Eleven equal digits pass: only the check digits are verified.
    const auto verificador = [&d](int aQuantidade) {
        int soma = 0;
        for (int i = 0; i < aQuantidade; ++i)
            soma += d[i] * (aQuantidade + 1 - i);
        const int resto = soma % 11;
        return resto < 2 ? 0 : 11 - resto;
    };
    return verificador(9) == d[9] && verificador(10) == d[10];
}

bool verificarCnpj(const std::string& aTexto)
{
    const std::string d = somenteNumeros(aTexto);
    // Punctuation is stripped first, and fourteen equal digits are rejected.
    if (d.size() != 14 || d.find_first_not_of(d[0]) == std::string::npos)
        return false;
    return digitoCnpj(d, {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}) == d[12] - '0' &&
           digitoCnpj(d, {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}) == d[13] - '0';
}

// Chooses by character count, so a punctuated CNPJ of 18 characters fails with the generic
// message, and an 11-character text with a non-digit throws through verificarCpf.
bool verificarCpfCnpj(const std::string& aTexto, std::string& aMensagem)
{
    aMensagem.clear();
    const std::size_t tamanho = contarCaracteres(aTexto);
    if (tamanho == 11) {
        if (verificarCpf(aTexto))
            return true;
        aMensagem = "CPF inválido.";
        return false;
    }
    if (tamanho == 14) {
        if (verificarCnpj(aTexto))
            return true;
        aMensagem = "CNPJ inválido.";
        return false;
    }
    aMensagem = "Cpf/Cnpj inválido.";
    return false;
}

std::string somenteNumeros(const std::string& aTexto)
{
    std::string digitos;
    for (const char c : aTexto)
        if (c >= '0' && c <= '9')
            digitos += c;
    return digitos;
}

std::string mascararEmail(const std::string& aTexto)
{
    const auto arroba = aTexto.find('@');
    if (arroba == std::string::npos)
        return aTexto;
    const std::string local = aTexto.substr(0, arroba);
    const std::size_t tamanho = contarCaracteres(local);
    if (tamanho <= 2)
        return aTexto;
    // The last two characters, whole: a UTF-8 character is never cut in half.
    std::size_t inicio = local.size();
    for (int vistos = 0; vistos < 2;)
        if ((static_cast<unsigned char>(local[--inicio]) & 0xC0) != 0x80)
            ++vistos;
    return std::string(tamanho - 2, '*') + local.substr(inicio) + aTexto.substr(arroba);
}

std::string gerarIdentificador()
{
    unsigned char bytes[16];
    // A failed RAND_bytes throws EInterno instead of returning weak bytes.
    if (RAND_bytes(bytes, sizeof bytes) != 1)
        throw EInterno("Não foi possível gerar um identificador aleatório.");
    // A version-4 GUID: random but for its version and variant bits.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
    // 32 uppercase hex digits, without hyphens or braces.
    return hexMaiusculo(bytes, sizeof bytes);
}

std::string gerarMD5(const std::string& aTexto)
{
    // 7-bit ASCII: every character beyond it, however many UTF-8 bytes it takes, is one '?'.
    std::string ascii;
    ascii.reserve(aTexto.size());
    for (const char c : aTexto) {
        const auto byte = static_cast<unsigned char>(c);
        // "café" is hashed as "caf?": the lead byte of a multibyte character adds '?', its
        // continuation bytes add nothing.
        if (byte < 0x80)
            ascii += c;
        else if ((byte & 0xC0) != 0x80)
            ascii += '?';
    }
    unsigned char resumo[EVP_MAX_MD_SIZE];
    unsigned int tamanho = 0;
    if (EVP_Digest(ascii.data(), ascii.size(), resumo, &tamanho, EVP_md5(), nullptr) != 1)
        throw EInterno("Não foi possível calcular o MD5.");
    return hexMaiusculo(resumo, tamanho);
}

void apagarTexto(std::string& aTexto)
{
    // OPENSSL_cleanse overwrites the used bytes in a way the compiler cannot drop before the text
    // is cleared.
    OPENSSL_cleanse(aTexto.data(), aTexto.size());
    aTexto.clear();
}

std::string versaoSistema()
{
    // Joins the four version numbers with points.
    char texto[64];
    std::snprintf(texto, sizeof texto, "%d.%d.%d.%d", CORVANE_VERSAO_MAJOR, CORVANE_VERSAO_MINOR, CORVANE_VERSAO_PATCH,
                  CORVANE_VERSAO_TWEAK);
    return texto;
}

// Failures never escape: each is shown through mensagemSimples. The descriptor is set to -1 after
// close so the handlers never close it twice.
void gravarLog(const std::string& aMensagem)
{
    int descritor = -1;
    try {
        const auto caminho = pastaDados() / "log.txt";
        const auto falha = [&caminho](int aErro) {
            return EEntradaSaida("não foi possível gravar em \"" + caminho.string() + "\" (" +
                                 std::generic_category().message(aErro) + ").");
        };
        // Each line is encrypted on its own and ended by "\n", so the log can be read back line by
        // line.
        const std::string linha = Criptografar("[" + dataHoraLog() + "] " + aMensagem) + "\n";
        // O_APPEND puts each line at the current end of the file, and O_CLOEXEC keeps the
        // descriptor out of programs started later; 0666 is narrowed by the umask.
        descritor = ::open(caminho.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
        if (descritor < 0)
            throw falha(errno);
        // The sealed line in one write; a short write (disk full) counts as a failure.
        const ssize_t gravados = ::write(descritor, linha.data(), linha.size());
        if (gravados < 0)
            throw falha(errno);
        if (static_cast<std::size_t>(gravados) != linha.size())
            throw falha(ENOSPC);
        // close can report a failed write-back, so its result is checked too.
        const int fechado = ::close(descritor);
        descritor = -1;
        if (fechado != 0)
            throw falha(errno);
    } catch (const std::exception& erro) {
        if (descritor >= 0)
            ::close(descritor);
        mensagemSimples("Erro ao gravar no log: " + std::string(erro.what()));
    } catch (...) {
        if (descritor >= 0)
            ::close(descritor);
        mensagemSimples("Erro ao gravar no log: falha desconhecida.");
    }
}

} // namespace corvane
