#pragma once
// The updater's engine: downloads the release archive, unpacks it into the update folder and carries
// out the steps its act.txt lists. Every status and every failure it catches is shown on the window's
// label; nothing of the installed program is touched before the archive is whole, within its limits,
// unpacked and its act.txt read; the files then go in as one transaction (Service.Brevantor.Instalacao).
#include "app/Comum.InterfaceUsuario.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace corvane {

class IBrevantor {
public:
    virtual ~IBrevantor() = default;
    // Runs the whole update on the calling thread; aAbrirSistema tells whether the main program is to
    // be started again (false once an action started a program of its own, such as an installer).
    // A failure opening or unpacking the archive raises ECorvane.
    virtual void AtualizarVersao(bool& aAbrirSistema) = 0;
    // The failure text left on the label, or empty when the update ran through.
    virtual std::string Falha() const = 0;
};

// What a release archive may hold; each is checked before anything is written.
struct TLimitesAtualizacao {
    uint64_t MaximoEntradas = 10000;
    // Unpacked bytes of the whole archive (also the most the download may bring).
    uint64_t MaximoDescompactado = 1024ull * 1024 * 1024;
    // How many times an entry (or the whole archive) may expand; small entries are not judged.
    uint64_t MaximaExpansao = 100;
    uint64_t MaximoActTxt = 1024 * 1024;
};

class TBrevantor final : public IBrevantor {
public:
    // The bar and the label belong to the window and must outlive the update.
    static std::shared_ptr<IBrevantor> New(const std::string& aUrlDownload, IBarraProgresso& aProgressBar,
                                           ITextoStatus& aDsProgresso, TLimitesAtualizacao aLimites = {});
    TBrevantor(const std::string& aUrlDownload, IBarraProgresso& aProgressBar, ITextoStatus& aDsProgresso,
               TLimitesAtualizacao aLimites = {});

    void AtualizarVersao(bool& aAbrirSistema) override;
    std::string Falha() const override { return FFalha; }

    // The update folder: the user's temporary folder + "Corvane".
    static std::filesystem::path pastaAtualizacao();

private:
    bool prepararPasta(const std::filesystem::path& aPasta);
    bool baixarArquivo(const std::string& aLink, const std::filesystem::path& aPasta);
    void descompactarArquivo(const std::filesystem::path& aArquivo);
    void executarAcoes(const std::filesystem::path& aPasta);
    bool limparPasta(const std::filesystem::path& aPasta);
    void aoIniciarDownload(int64_t aTotal);
    void aoProgredirDownload(int64_t aRecebidos);

    void mostrar(const std::string& aTexto);
    void falhar(const std::string& aTexto);

    std::string FUrlDownload;
    TLimitesAtualizacao FLimites;
    IBarraProgresso& FProgressBar;
    ITextoStatus& FDsProgresso;
    bool FAbriSistema = true;
    int64_t FTotalDownload = 0;
    std::string FFalha;
};

// "1,50 MB": bytes in megabytes of 1 048 576, pt-BR.
std::string textoMegabytes(uint64_t aBytes);
// "Progresso: 1,50 MB / 12,00 MB (13%)"; without a known total (aTotal <= 0) only the bytes received.
std::string textoProgressoDownload(int64_t aRecebidos, int64_t aTotal);

} // namespace corvane
