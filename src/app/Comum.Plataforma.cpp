/*
 * Linux services for the program: locating its folder, detecting a tracer, starting a detached
 * program, creating uniquely named files, reading whole files and replacing files atomically. A
 * write goes to a hidden temporary beside the target, flushed with fsync, then renamed over the
 * target. gravarArquivosAtomicos writes every temporary first and hard-links each existing target
 * to a backup name. Only then does it rename them, putting earlier targets back if a later rename
 * fails. Random names come from 32 hex digits, and name clashes are retried up to 16 times.
 */
#include "app/Comum.Plataforma.h"

#include "app/Comum.Erros.h"

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <system_error>

namespace corvane {
namespace {

std::optional<bool>& depuradorSimulado()
{
    // Empty means the real check through /proc; simularDepurador sets or clears a forced answer.
    static std::optional<bool> simulado;
    return simulado;
}

std::string hexAleatorio()
{
    static std::random_device aleatorio;
    static const char* const hex = "0123456789abcdef";
    std::string texto;
    for (int i = 0; i < 4; ++i) {
        unsigned valor = aleatorio();
        // Eight hex digits per draw, low nibble first, so four draws give 32 digits.
        for (int j = 0; j < 8; ++j, valor >>= 4)
            texto += hex[valor & 0xF];
    }
    return texto;
}

// Opens a file that did not exist before (O_EXCL); retries on the rare name clash.
int abrirNovo(const std::filesystem::path& aPasta, const std::string& aPrefixo, const std::string& aSufixo,
              std::filesystem::path& aCaminho)
{
    for (int tentativa = 0;; ++tentativa) {
        aCaminho = aPasta / (aPrefixo + hexAleatorio() + aSufixo);
        // O_EXCL refuses an existing name, so two writers never share a file. O_CLOEXEC keeps the
        // descriptor out of programs started by iniciarPrograma.
        const int descritor = ::open(aCaminho.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // Any error other than EEXIST, or a clash on the 17th try, returns -1 with errno still set
        // for the caller.
        if (descritor >= 0 || errno != EEXIST || tentativa == 16)
            return descritor;
    }
}

} // namespace

std::filesystem::path pastaPrograma()
{
    // A non-empty CORVANE_HOME overrides everything; otherwise the folder of the executable behind
    // /proc/self/exe is used, or the current directory when that link cannot be read.
    if (const char* home = std::getenv("CORVANE_HOME"); home && *home)
        return std::filesystem::path(home);
    std::error_code erro;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", erro);
    if (erro)
        return std::filesystem::current_path();
    return exe.parent_path();
}

std::filesystem::path pastaDados()
{
    return pastaPrograma() / "Data";
}

bool depuradorPresente()
{
    if (depuradorSimulado())
        return *depuradorSimulado();
    std::ifstream status("/proc/self/status");
    std::string linha;
    const std::string chave = "TracerPid:";
    while (std::getline(status, linha)) {
        // rfind at position 0 is a prefix test. "TracerPid:\t0" gives 0, meaning no tracer; a
        // missing file or line also gives false.
        if (linha.rfind(chave, 0) == 0)
            return std::atoi(linha.c_str() + chave.size()) != 0;
    }
    return false;
}

void simularDepurador(std::optional<bool> aPresente)
{
    depuradorSimulado() = aPresente;
}

void iniciarPrograma(const std::filesystem::path& aPrograma, const std::vector<std::string>& aArgumentos)
{
    std::vector<std::string> argumentos{aPrograma.string()};
    argumentos.insert(argumentos.end(), aArgumentos.begin(), aArgumentos.end());
    std::vector<char*> argv;
    for (auto& argumento : argumentos)
        argv.push_back(argumento.data());
    argv.push_back(nullptr);

    // A session of its own: the started program outlives the one that starts it, which ends next.
    posix_spawnattr_t atributos;
    posix_spawnattr_init(&atributos);
    posix_spawnattr_setflags(&atributos, POSIX_SPAWN_SETSID);
    pid_t processo = 0;
    // posix_spawn returns its error number instead of setting errno. The program path is used as
    // given, with no PATH search, and the current environment is passed on.
    const int erro = ::posix_spawn(&processo, aPrograma.c_str(), nullptr, &atributos, argv.data(), environ);
    posix_spawnattr_destroy(&atributos);
    if (erro != 0)
        throw EEntradaSaida("Não foi possível iniciar o programa \"" + aPrograma.string() +
                            "\": " + std::strerror(erro) + ".");
}

std::filesystem::path criarArquivoUnico(const std::filesystem::path& aPasta, const std::string& aPrefixo,
                                        const std::string& aSufixo)
{
    std::filesystem::path caminho;
    const int descritor = abrirNovo(aPasta, aPrefixo, aSufixo, caminho);
    if (descritor < 0)
        throw std::filesystem::filesystem_error("open", caminho, std::error_code(errno, std::generic_category()));
    ::close(descritor);
    return caminho;
}

std::string lerBytesArquivo(const std::filesystem::path& aCaminho)
{
    std::error_code erroTipo;
    // A failing status call leaves the type unknown, and the open below then reports the problem.
    const auto tipo = std::filesystem::status(aCaminho, erroTipo).type();
    if (tipo == std::filesystem::file_type::not_found)
        throw EEntradaSaida("O arquivo \"" + aCaminho.string() + "\" não existe.");
    if (tipo == std::filesystem::file_type::directory)
        throw EEntradaSaida("\"" + aCaminho.string() + "\" é uma pasta, não um arquivo.");
    std::ifstream arquivo(aCaminho, std::ios::binary);
    if (!arquivo)
        throw EEntradaSaida("Não foi possível abrir o arquivo \"" + aCaminho.string() + "\".");
    std::string conteudo;
    std::error_code erro;
    const auto tamanho = std::filesystem::file_size(aCaminho, erro);
    if (!erro)
        conteudo.reserve(static_cast<std::size_t>(tamanho));
    conteudo.assign(std::istreambuf_iterator<char>(arquivo), std::istreambuf_iterator<char>());
    // Reaching the end sets eof and fail, which is normal; only bad() marks a read error.
    if (arquivo.bad())
        throw EEntradaSaida("Não foi possível ler o arquivo \"" + aCaminho.string() + "\".");
    return conteudo;
}

namespace {

ECorvane falhaGravacao(const std::filesystem::path& aCaminho, int aErro)
{
    return EEntradaSaida("Não foi possível gravar o arquivo \"" + aCaminho.string() +
                         "\": " + std::generic_category().message(aErro) + ".");
}

// Writes aConteudo to a new file beside aCaminho, flushed to disk; returns its path.
std::filesystem::path gravarTemporario(const std::filesystem::path& aCaminho, const std::string& aConteudo)
{
    // A bare file name puts the temporary in the current directory. Keeping it beside the target
    // keeps rename within one filesystem.
    const auto pasta = aCaminho.has_parent_path() ? aCaminho.parent_path() : std::filesystem::path(".");
    std::filesystem::path temporario;
    const int descritor = abrirNovo(pasta, "." + aCaminho.filename().string() + ".", ".tmp", temporario);
    if (descritor < 0)
        throw falhaGravacao(aCaminho, errno);
    const char* dados = aConteudo.data();
    std::size_t restante = aConteudo.size();
    int erro = 0;
    // Repeats after partial writes and after EINTR until every byte is written or a real error
    // occurs.
    while (restante > 0 && erro == 0) {
        const ssize_t gravados = ::write(descritor, dados, restante);
        if (gravados < 0 && errno != EINTR)
            erro = errno;
        else if (gravados > 0)
            dados += gravados, restante -= static_cast<std::size_t>(gravados);
    }
    // fsync runs before any rename, so the new name never points at contents that are not yet on
    // disk.
    if (erro == 0 && ::fsync(descritor) != 0)
        erro = errno;
    if (::close(descritor) != 0 && erro == 0)
        erro = errno;
    if (erro != 0) {
        ::unlink(temporario.c_str());
        throw falhaGravacao(aCaminho, erro);
    }
    return temporario;
}

// A second name for an existing file, so that it can be put back; empty when there is no file.
std::filesystem::path guardarAnterior(const std::filesystem::path& aCaminho)
{
    if (::access(aCaminho.c_str(), F_OK) != 0)
        return {};
    const auto pasta = aCaminho.has_parent_path() ? aCaminho.parent_path() : std::filesystem::path(".");
    for (int tentativa = 0;; ++tentativa) {
        const auto copia = pasta / ("." + aCaminho.filename().string() + "." + hexAleatorio() + ".ant");
        // A hard link keeps the old contents reachable once the rename takes the target's name.
        if (::link(aCaminho.c_str(), copia.c_str()) == 0)
            return copia;
        if (errno != EEXIST || tentativa == 16)
            throw falhaGravacao(aCaminho, errno);
    }
}

} // namespace

void gravarArquivoAtomico(const std::filesystem::path& aCaminho, const std::string& aConteudo)
{
    const auto temporario = gravarTemporario(aCaminho, aConteudo);
    // rename replaces the target in one step, so readers see either the old file or the new one.
    if (::rename(temporario.c_str(), aCaminho.c_str()) != 0) {
        const int erro = errno;
        ::unlink(temporario.c_str());
        throw falhaGravacao(aCaminho, erro);
    }
}

void gravarArquivosAtomicos(const std::vector<std::pair<std::filesystem::path, std::string>>& aArquivos)
{
    std::vector<std::filesystem::path> temporarios, anteriores;
    const auto limpar = [&] {
        for (const auto& t : temporarios)
            if (!t.empty())
                ::unlink(t.c_str());
        for (const auto& a : anteriores)
            if (!a.empty())
                ::unlink(a.c_str());
    };
    try {
        // Every temporary and backup exists before the first rename, so a failure up to here
        // leaves every target as it was.
        for (const auto& [caminho, conteudo] : aArquivos)
            temporarios.push_back(gravarTemporario(caminho, conteudo));
        for (const auto& [caminho, conteudo] : aArquivos)
            anteriores.push_back(guardarAnterior(caminho));
    } catch (...) {
        limpar();
        throw;
    }
    for (std::size_t i = 0; i < aArquivos.size(); ++i) {
        const auto& destino = aArquivos[i].first;
        if (::rename(temporarios[i].c_str(), destino.c_str()) == 0) {
            // Cleared so that limpar skips it; the name now belongs to the target.
            temporarios[i].clear();
            continue;
        }
        const int erro = errno;
        // Puts back what the files replaced so far held (or removes the ones that did not exist).
        for (std::size_t j = 0; j < i; ++j) {
            if (anteriores[j].empty())
                ::unlink(aArquivos[j].first.c_str());
            else if (::rename(anteriores[j].c_str(), aArquivos[j].first.c_str()) == 0)
                anteriores[j].clear();
        }
        limpar();
        throw falhaGravacao(destino, erro);
    }
    // After success only the backup links remain, and removing them drops the old contents.
    limpar();
}

} // namespace corvane
