#include "Service.Brevantor.Instalacao.h"

#include "app/Comum.Erros.h"
#include "app/Comum.Plataforma.h"

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>

namespace corvane {
namespace {

namespace fs = std::filesystem;

// What the journal records: the state of the run, each target and whether it existed before, and
// the folders the run created.
struct TDiario {
    std::string Estado;
    struct TEntrada {
        fs::path Destino;
        bool Existia = false;
    };
    std::vector<TEntrada> Arquivos;
    std::vector<fs::path> Pastas;
};

constexpr const char* kInstalando = "instalando";
constexpr const char* kConcluida = "concluida";

fs::path comSufixo(const fs::path& aCaminho, const char* aSufixo)
{
    return fs::path(aCaminho.string() + aSufixo);
}

// A journal names only paths below the program folder; anything else is not ours to touch.
bool relativoSeguro(const fs::path& aCaminho)
{
    if (aCaminho.empty() || !aCaminho.is_relative())
        return false;
    return std::none_of(aCaminho.begin(), aCaminho.end(), [](const fs::path& p) { return p == ".." || p == "."; });
}

void gravarDiario(const fs::path& aPasta, const TDiario& aDiario)
{
    nlohmann::json arquivos = nlohmann::json::array();
    for (const auto& a : aDiario.Arquivos)
        arquivos.push_back({{"Destino", a.Destino.generic_string()}, {"Existia", a.Existia}});
    nlohmann::json pastas = nlohmann::json::array();
    for (const auto& p : aDiario.Pastas)
        pastas.push_back(p.generic_string());
    const nlohmann::json diario{{"Estado", aDiario.Estado}, {"Arquivos", arquivos}, {"Pastas", pastas}};
    gravarArquivoAtomico(aPasta / kDiarioInstalacao, diario.dump());
}

TDiario lerDiario(const fs::path& aArquivo)
{
    try {
        const auto json = nlohmann::json::parse(lerBytesArquivo(aArquivo));
        TDiario diario;
        diario.Estado = json.at("Estado").get<std::string>();
        for (const auto& a : json.at("Arquivos"))
            diario.Arquivos.push_back({fs::path(a.at("Destino").get<std::string>()), a.at("Existia").get<bool>()});
        for (const auto& p : json.at("Pastas"))
            diario.Pastas.emplace_back(p.get<std::string>());
        const bool valido = std::all_of(diario.Arquivos.begin(), diario.Arquivos.end(),
                                        [](const auto& a) { return relativoSeguro(a.Destino); }) &&
                            std::all_of(diario.Pastas.begin(), diario.Pastas.end(), relativoSeguro);
        if (!valido)
            throw EEntradaSaida("caminho fora da pasta do programa.");
        return diario;
    } catch (const std::exception& e) {
        throw EEntradaSaida("O registro da atualização anterior (" + aArquivo.string() +
                            ") não pôde ser lido: " + e.what());
    }
}

// Puts back every target as it was before the run; the names that could not be restored.
std::vector<std::string> desfazer(const fs::path& aPasta, const TDiario& aDiario)
{
    std::vector<std::string> falhas;
    for (auto a = aDiario.Arquivos.rbegin(); a != aDiario.Arquivos.rend(); ++a) {
        const auto destino = aPasta / a->Destino;
        const auto antigo = comSufixo(destino, ".old");
        std::error_code erro;
        if (fs::exists(fs::symlink_status(antigo)))
            fs::rename(antigo, destino, erro);
        else if (!a->Existia && fs::exists(fs::symlink_status(destino)))
            fs::remove(destino, erro);
        if (erro)
            falhas.push_back(a->Destino.generic_string() + " (" + erro.message() + ")");
        fs::remove(comSufixo(destino, ".new"), erro);
    }
    // Only folders left empty go: whatever else someone put there stays.
    for (auto p = aDiario.Pastas.rbegin(); p != aDiario.Pastas.rend(); ++p) {
        std::error_code erro;
        fs::remove(aPasta / *p, erro);
    }
    return falhas;
}

void concluir(const fs::path& aPasta, const TDiario& aDiario)
{
    std::error_code erro;
    for (const auto& a : aDiario.Arquivos) {
        fs::remove(comSufixo(aPasta / a.Destino, ".old"), erro);
        fs::remove(comSufixo(aPasta / a.Destino, ".new"), erro);
    }
    fs::remove(aPasta / kDiarioInstalacao, erro);
}

// Undoes a run; the journal goes only when every file is back, so a later start tries again.
void desfazerOuExplicar(const fs::path& aPasta, const TDiario& aDiario, const std::string& aMotivo)
{
    const auto falhas = desfazer(aPasta, aDiario);
    if (falhas.empty()) {
        std::error_code erro;
        fs::remove(aPasta / kDiarioInstalacao, erro);
        if (!aMotivo.empty())
            throw EEntradaSaida(aMotivo + " A versão anterior foi restaurada.");
        return;
    }
    std::string nomes;
    for (const auto& f : falhas)
        nomes += (nomes.empty() ? "" : ", ") + f;
    throw EEntradaSaida(aMotivo + (aMotivo.empty() ? "" : " ") + "Não foi possível restaurar: " + nomes +
                        "; a restauração será tentada de novo na próxima atualização.");
}

void copiarSincronizado(const fs::path& aOrigem, const fs::path& aDestino)
{
    fs::copy_file(aOrigem, aDestino);
    fs::permissions(aDestino, fs::status(aOrigem).permissions());
    const int arquivo = ::open(aDestino.c_str(), O_RDONLY | O_CLOEXEC);
    if (arquivo < 0 || ::fsync(arquivo) != 0) {
        const int codigo = errno;
        if (arquivo >= 0)
            ::close(arquivo);
        throw fs::filesystem_error("fsync", aDestino, std::error_code(codigo, std::generic_category()));
    }
    ::close(arquivo);
}

std::string descrever(const std::exception& aErro)
{
    if (const auto* f = dynamic_cast<const fs::filesystem_error*>(&aErro))
        return "não foi possível instalar " + f->path1().string() + ": " + f->code().message() + ".";
    return aErro.what();
}

} // namespace

bool arquivoDaInstalacao(const fs::path& aRelativo)
{
    const std::string nome = aRelativo.lexically_normal().generic_string();
    for (const char* proprio : {"Corvane.ini", "Data/Data.ini", "Data/log.txt", kDiarioInstalacao})
        if (::strcasecmp(nome.c_str(), proprio) == 0)
            return true;
    return false;
}

TInstalacao::TInstalacao(fs::path aPastaPrograma, std::function<void(const std::string&)> aProgresso)
    : FPasta(std::move(aPastaPrograma)), FProgresso(std::move(aProgresso))
{
}

void TInstalacao::instalar(const std::vector<TArquivoInstalar>& aArquivos)
{
    if (aArquivos.empty())
        return;
    TDiario diario{kInstalando, {}, {}};
    for (const auto& a : aArquivos) {
        const auto destino = FPasta / a.Destino;
        // A ".old" or ".new" outside any journal is a leftover of no run any more.
        fs::remove(comSufixo(destino, ".old"));
        fs::remove(comSufixo(destino, ".new"));
        diario.Arquivos.push_back({a.Destino, fs::exists(fs::symlink_status(destino))});
        for (auto pasta = a.Destino.parent_path(); !pasta.empty(); pasta = pasta.parent_path())
            if (!fs::exists(FPasta / pasta) &&
                std::find(diario.Pastas.begin(), diario.Pastas.end(), pasta) == diario.Pastas.end())
                diario.Pastas.push_back(pasta);
    }
    std::sort(diario.Pastas.begin(), diario.Pastas.end(),
              [](const fs::path& a, const fs::path& b) { return a.string().size() < b.string().size(); });
    gravarDiario(FPasta, diario);

    const auto total = std::to_string(aArquivos.size());
    const auto etapa = [&](const char* aVerbo, std::size_t i) {
        FProgresso(std::string(aVerbo) + " " + aArquivos[i].Destino.generic_string() + " (" + std::to_string(i + 1) +
                   " de " + total + ")");
    };
    try {
        for (const auto& pasta : diario.Pastas)
            fs::create_directory(FPasta / pasta);
        for (std::size_t i = 0; i < aArquivos.size(); ++i) {
            etapa("Preparando", i);
            copiarSincronizado(aArquivos[i].Origem, comSufixo(FPasta / aArquivos[i].Destino, ".new"));
        }
        for (std::size_t i = 0; i < aArquivos.size(); ++i) {
            etapa("Instalando", i);
            const auto destino = FPasta / aArquivos[i].Destino;
            if (diario.Arquivos[i].Existia)
                fs::rename(destino, comSufixo(destino, ".old"));
            fs::rename(comSufixo(destino, ".new"), destino);
        }
        diario.Estado = kConcluida;
        gravarDiario(FPasta, diario);
    } catch (const std::exception& e) {
        desfazerOuExplicar(FPasta, diario, descrever(e));
    }
    FProgresso("Removendo os arquivos da versão anterior");
    concluir(FPasta, diario);
}

TRecuperacao recuperarInstalacaoInterrompida(const fs::path& aPastaPrograma)
{
    const auto arquivo = aPastaPrograma / kDiarioInstalacao;
    if (!fs::exists(fs::symlink_status(arquivo)))
        return TRecuperacao::Nenhuma;
    const auto diario = lerDiario(arquivo);
    if (diario.Estado == kConcluida) {
        concluir(aPastaPrograma, diario);
        return TRecuperacao::Concluida;
    }
    desfazerOuExplicar(aPastaPrograma, diario, "");
    return TRecuperacao::Desfeita;
}

} // namespace corvane
