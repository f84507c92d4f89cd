#pragma once
// The user-interface ports on a terminal: messages and progress on stderr, questions answered by
// --sim/--nao or at the terminal. A terminal has no file or folder dialog: the conversions take the
// files and the output folder named on the command line.
#include "app/Comum.InterfaceUsuario.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace corvane::cli {

class TInterfaceTerminal final : public IInterfaceUsuario {
public:
    void mostrarMensagem(TTipoMensagem aTipo, const std::string& aTitulo, const std::string& aTexto) override;
    bool perguntar(const std::string& aTitulo, const std::string& aTexto) override;
    std::string selecionarPasta(const std::string& aTitulo) override;
    std::vector<std::string> selecionarArquivos(const std::string& aFiltro, bool aMultiplos) override;
    void processarEventos() override {}

    // Answer of every question when given (--sim / --nao); otherwise asked at a terminal, No elsewhere.
    std::optional<bool> RespostaPadrao;
    // --quiet: only errors and warnings are shown (the paths written go to stdout regardless).
    bool Silencioso = false;

private:
    // The dialog's lines (message, then detail) one under the other on stderr.
    static void escrever(const std::string& aTitulo, const std::string& aTexto);
};

// Progress on stderr. On a terminal, one line updated in place: the status text, or, during a long
// stage, its rows done of total, rate and time left. Elsewhere (a log, a pipe), a line at most every
// few seconds. Silent (--quiet): nothing.
class TProgressoTerminal final : public IBarraProgresso, public ITextoStatus {
public:
    explicit TProgressoTerminal(bool aSilencioso = false);
    void setMaximo(int64_t aMaximo) override;
    void setValor(int64_t aValor) override;
    void setVisivel(bool aVisivel) override;
    void setTexto(const std::string& aTexto) override;
    void setAndamento(const std::string& aEtapa, int64_t aFeitos, int64_t aTotal) override;
    // Ends the progress line so that later output starts on a line of its own.
    void terminar();

    // The line shown for a stage: "C170: 1.200 de 5.000 linhas, 300 linhas/s, faltam 13 s".
    static std::string linhaAndamento(const std::string& aEtapa, int64_t aFeitos, int64_t aTotal, double aSegundos);

private:
    using TRelogio = std::chrono::steady_clock;
    void desenhar(bool aMudouEtapa);

    bool FTerminal;
    bool FSilencioso;
    int64_t FMaximo = 0;
    int64_t FValor = 0;
    bool FVisivel = false;
    std::string FTexto;
    bool FComAndamento = false;
    std::string FEtapa;
    int64_t FFeitos = 0;
    int64_t FTotal = 0;
    TRelogio::time_point FInicioEtapa;
    bool FDesenhou = false;
    TRelogio::time_point FUltimoDesenho;
    std::string FLinhaDesenhada;
};

} // namespace corvane::cli
