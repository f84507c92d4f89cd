#pragma once
// The user-interface ports on a terminal: messages and progress on stderr, questions answered by
// --sim/--nao or at the terminal, folder choice by the output-folder option, file choice by the
// files named on the command line.
#include "Comum.InterfaceUsuario.h"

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
    // The folder offered when a folder must be chosen (--saida); given once, then the choice is cancelled.
    std::string PastaSaida;
    // The files the next file choice returns.
    std::vector<std::string> Arquivos;
};

// A progress bar drawn on one stderr line together with the status text; without a terminal,
// just the status texts, one per line.
class TProgressoTerminal final : public IBarraProgresso, public ITextoStatus {
public:
    TProgressoTerminal();
    void setMaximo(int64_t aMaximo) override;
    void setValor(int64_t aValor) override;
    void setVisivel(bool aVisivel) override;
    void setTexto(const std::string& aTexto) override;
    // Ends the progress line so that later output starts on a line of its own.
    void terminar();

private:
    void desenhar();
    bool FTerminal;
    int64_t FMaximo = 0;
    int64_t FValor = 0;
    bool FVisivel = false;
    bool FDesenhou = false;
    int FPercentual = -1;
    std::string FTexto;
    std::string FTextoDesenhado;
};

} // namespace corvane::cli
