#include "spreadsheet/Planilha.Arquivo.h"

#include "app/Comum.Ambiente.h"
#include "app/Comum.Erros.h"
#include "app/Comum.FileUtils.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

namespace corvane::planilha {
namespace {

std::string nomeAleatorio()
{
    std::random_device aleatorio;
    return std::to_string(aleatorio()) + std::to_string(aleatorio());
}

// Flushes a file's contents to disk, so that the rename never exposes an empty file after a crash.
bool sincronizar(const std::filesystem::path& aArquivo, std::error_code& aErro)
{
    const int descritor = ::open(aArquivo.c_str(), O_RDONLY | O_CLOEXEC);
    if (descritor < 0) {
        aErro.assign(errno, std::generic_category());
        return false;
    }
    const bool ok = ::fsync(descritor) == 0;
    if (!ok)
        aErro.assign(errno, std::generic_category());
    ::close(descritor);
    return ok;
}

} // namespace

std::filesystem::path criarPastaTemporaria()
{
    std::error_code erro;
    std::filesystem::path base = configuracaoAmbiente("PastaTemporaria");
    if (base.empty())
        base = std::filesystem::temp_directory_path(erro);
    if (base.empty())
        base = "/tmp";
    std::string modelo = (base / "corvane-excel-XXXXXX").string();
    if (!::mkdtemp(modelo.data()))
        throw EEntradaSaida("Não foi possível criar uma pasta temporária em " + base.string() + ": " +
                            std::strerror(errno) + ".");
    registrarTemporario(modelo);
    return modelo;
}

void removerPastaTemporaria(std::filesystem::path& aPasta)
{
    if (aPasta.empty())
        return;
    std::error_code ignorado;
    std::filesystem::remove_all(aPasta, ignorado);
    esquecerTemporario(aPasta);
    aPasta.clear();
}

void colocarArquivo(const std::filesystem::path& aOrigem, const std::string& aDestino)
{
    const std::filesystem::path destino(aDestino);
    const auto falha = [&](const std::error_code& aErro) {
        return EEntradaSaida("Não foi possível salvar o arquivo " + aDestino + ": " + aErro.message() + ".");
    };
    if (!destino.has_filename())
        throw EEntradaSaida("Não foi possível salvar o arquivo " + aDestino + ": falta o nome do arquivo.");
    std::filesystem::path pasta = destino.parent_path();
    if (pasta.empty())
        pasta = ".";
    const auto temporario = pasta / ("." + destino.filename().string() + "." + nomeAleatorio() + ".tmp");

    std::error_code erro;
    bool movido = true;
    registrarTemporario(temporario);
    std::filesystem::rename(aOrigem, temporario, erro);
    if (erro == std::errc::cross_device_link) {
        erro.clear();
        movido = false;
        std::filesystem::copy_file(aOrigem, temporario, erro);
    }
    if (erro) {
        std::error_code ignorado;
        if (!movido)
            std::filesystem::remove(temporario, ignorado);
        esquecerTemporario(temporario);
        throw falha(erro);
    }
    // From here on a failure puts things back as they were.
    const auto desfazer = [&]() {
        std::error_code ignorado;
        if (movido)
            std::filesystem::rename(temporario, aOrigem, ignorado);
        else
            std::filesystem::remove(temporario, ignorado);
        esquecerTemporario(temporario);
    };
    if (!sincronizar(temporario, erro)) {
        desfazer();
        throw falha(erro);
    }
    std::filesystem::rename(temporario, destino, erro);
    if (erro) {
        desfazer();
        throw falha(erro);
    }
    esquecerTemporario(temporario);
}

} // namespace corvane::planilha
