/*
 * Turns chosen or named file paths into lists that are checked, made absolute and sorted without
 * regard to letter case. It also keeps a list of temporary files and folders so that an
 * interruption can delete them, and builds file names and paths that cannot leave a given folder.
 * TFileUtils::SelecionarArquivos fills its list from the installed user-interface port, and
 * ToStringList and ToString only read that list, so they reflect the last selection. The
 * temporaries share one mutex-guarded set and a flag: once removerTemporariosPendentes has run,
 * registrarTemporario deletes any new path at once instead of keeping it.
 */
#include "app/Comum.FileUtils.h"

#include "app/Comum.Erros.h"
#include "app/Comum.InterfaceUsuario.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>

namespace corvane {
namespace {

void ordenarSemCaixa(std::vector<std::string>& aValores)
{
    // The sort is stable, so names that differ only in case ("b.xml", "B.xml") keep their input
    // order. Bytes are compared one by one through std::tolower, so only bytes that tolower maps
    // change places.
    std::stable_sort(aValores.begin(), aValores.end(), [](const std::string& a, const std::string& b) {
        return std::lexicographical_compare(
            a.begin(), a.end(), b.begin(), b.end(),
            [](unsigned char x, unsigned char y) { return std::tolower(x) < std::tolower(y); });
    });
}

// Follows symbolic links and refuses a folder or a missing path alike. The EEntradaSaida it raises
// carries the caller's text in TLocalErro::Arquivo.
std::filesystem::path arquivoExistente(const std::string& aCaminho)
{
    const std::filesystem::path arquivo(aCaminho);
    if (!std::filesystem::is_regular_file(arquivo)) {
        TLocalErro local;
        local.Arquivo = aCaminho;
        throw EEntradaSaida("Arquivo não encontrado: \"" + aCaminho + "\".", std::move(local));
    }
    return arquivo;
}

} // namespace

std::vector<std::string> arquivosEscolhidos(const std::vector<std::string>& aCaminhos)
{
    std::vector<std::string> caminhos;
    // The paths are checked in the given order, so the first bad one stops the call before
    // anything is sorted.
    for (const auto& caminho : aCaminhos)
        caminhos.push_back(std::filesystem::absolute(arquivoExistente(caminho)).string());
    ordenarSemCaixa(caminhos);
    return caminhos;
}

std::shared_ptr<IFileUtils> TFileUtils::New()
{
    return std::make_shared<TFileUtils>();
}

IFileUtils& TFileUtils::SelecionarArquivos(const std::vector<TOpcaoArquivo>& aOptions, const std::string& aFilter)
{
    // The options are a plain list searched with std::find, so their order and any duplicates make
    // no difference.
    const bool multiplos =
        std::find(aOptions.begin(), aOptions.end(), TOpcaoArquivo::ofAllowMultiSelect) != aOptions.end();
    const bool devemExistir =
        std::find(aOptions.begin(), aOptions.end(), TOpcaoArquivo::ofFileMustExist) != aOptions.end();
    // The list is cleared before the dialog opens, so a cancelled dialog (no paths) leaves an
    // empty selection. A missing file under ofFileMustExist throws and leaves only the files
    // before it.
    FlistaDadosArquivo.clear();
    for (const auto& caminho : interfaceUsuario().selecionarArquivos(aFilter, multiplos)) {
        // A dialog never returns a missing file; a scripted one can.
        const std::filesystem::path arquivo = devemExistir ? arquivoExistente(caminho) : std::filesystem::path(caminho);
        // Nome is the bare file name; Caminho is made absolute against the current directory.
        FlistaDadosArquivo.push_back({arquivo.filename().string(), std::filesystem::absolute(arquivo).string()});
    }
    return *this;
}

std::vector<std::string> TFileUtils::ToStringList(TAtributoArquivo aAtributo) const
{
    std::vector<std::string> valores;
    for (const auto& dados : FlistaDadosArquivo)
        valores.push_back(aAtributo == TAtributoArquivo::aNome ? dados.Nome : dados.Caminho);
    // The stored list stays in dialog order, and each call sorts a fresh copy.
    ordenarSemCaixa(valores);
    return valores;
}

std::string TFileUtils::ToString(TAtributoArquivo aAtributo) const
{
    std::string texto;
    // Two files "b.xml" and "A.xml" give "A.xmlb.xml", which is why this suits a single file.
    for (const auto& valor : ToStringList(aAtributo))
        texto += valor;
    return texto;
}

namespace {

// Function-local statics are built on first use, so callers from any translation unit or thread
// find them ready.
std::mutex& travaTemporarios()
{
    static std::mutex trava;
    return trava;
}

std::set<std::filesystem::path>& temporarios()
{
    static std::set<std::filesystem::path> caminhos;
    return caminhos;
}

} // namespace

// Set once the pending temporaries were removed for an interruption: what is made after that goes at once.
bool& temporariosEncerrados()
{
    static bool encerrados = false;
    return encerrados;
}

void registrarTemporario(const std::filesystem::path& aCaminho)
{
    // The lock covers both the flag check and the deletion, so an entry cannot slip into the set
    // while removerTemporariosPendentes is working through it.
    const std::lock_guard<std::mutex> trava(travaTemporarios());
    if (temporariosEncerrados()) {
        std::error_code ignorado;
        std::filesystem::remove_all(aCaminho, ignorado);
        return;
    }
    temporarios().insert(aCaminho);
}

void esquecerTemporario(const std::filesystem::path& aCaminho)
{
    const std::lock_guard<std::mutex> trava(travaTemporarios());
    temporarios().erase(aCaminho);
}

void removerTemporariosPendentes()
{
    const std::lock_guard<std::mutex> trava(travaTemporarios());
    // The flag is raised before the loop so that any thread that registers later deletes its path
    // itself.
    temporariosEncerrados() = true;
    for (const auto& caminho : temporarios()) {
        // Other threads may still be writing into the folder: a file made between the removal of
        // its entries and of the folder itself leaves the folder behind, so remove until it is gone.
        std::error_code ignorado;
        // Up to 100 attempts: the first runs at once and each later one waits 10 ms, so one path
        // holds the lock for about a second at most. Errors are ignored and simply end in another
        // attempt.
        for (int tentativa = 0; tentativa < 100 && std::filesystem::exists(caminho, ignorado); ++tentativa) {
            if (tentativa > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            std::filesystem::remove_all(caminho, ignorado);
        }
    }
    temporarios().clear();
}

// Each UTF-8 character counts once. For example "ação 1" gives "a__o_1": each two-byte letter and
// the space become "_", while the continuation bytes are skipped.
std::string parteNomeArquivo(std::string_view aValor)
{
    std::string parte;
    parte.reserve(aValor.size());
    for (const char c : aValor) {
        const auto byte = static_cast<unsigned char>(c);
        // The continuation bytes of a UTF-8 character add nothing: one character, one "_".
        if ((byte & 0xC0) == 0x80)
            continue;
        const bool seguro = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                            (byte >= '0' && byte <= '9') || byte == '-' || byte == '_';
        parte += seguro ? c : '_';
    }
    return parte;
}

std::string extensaoMinuscula(const std::filesystem::path& aCaminho)
{
    // Only the last extension is taken: "dados.tar.GZ" gives ".gz". The conversion is byte-wise
    // through tolower.
    std::string extensao = aCaminho.extension().string();
    std::transform(extensao.begin(), extensao.end(), extensao.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extensao;
}

std::filesystem::path caminhoNaPasta(const std::filesystem::path& aPasta, const std::string& aNome)
{
    // A folder written with a trailing separator ("saida/") normalises to a path with an empty
    // file name. Dropping that separator lets the parent comparison below match.
    std::filesystem::path pasta = std::filesystem::absolute(aPasta).lexically_normal();
    if (pasta.filename().empty() && pasta.has_parent_path() && pasta != pasta.root_path())
        pasta = pasta.parent_path();
    const std::filesystem::path caminho = (pasta / aNome).lexically_normal();
    // aNome must be one non-empty component: "", ".", "..", anything with "/" or "\\", and an
    // embedded NUL are all refused.
    const bool simples = !aNome.empty() && aNome != "." && aNome != ".." &&
                         aNome.find_first_of(std::string_view("/\\\0", 3)) == std::string::npos;
    // The normalised result must sit directly in the folder and end in exactly aNome. Anything
    // else raises EEntradaSaida with the name reduced by parteNomeArquivo.
    if (!simples || caminho.parent_path() != pasta || caminho.filename() != aNome)
        throw EEntradaSaida("O nome de arquivo \"" + parteNomeArquivo(aNome) +
                            "\" não é válido: o arquivo ficaria fora da pasta " + pasta.string() + ".");
    return caminho;
}

} // namespace corvane
