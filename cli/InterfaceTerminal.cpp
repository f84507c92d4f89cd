#include "InterfaceTerminal.h"

#include "Comum.Erros.h"

#include <unistd.h>

#include <algorithm>
#include <iostream>
#include <utility>

namespace corvane::cli {

void TInterfaceTerminal::mostrarMensagem(TTipoMensagem, const std::string& aTitulo, const std::string& aTexto)
{
    // The dialog's lines (message, then detail) one under the other; the empty line a dialog
    // shows for an empty detail is left out.
    std::vector<std::string> linhas;
    std::string linha;
    for (const char c : aTexto) {
        if (c == '\n') {
            linhas.push_back(linha);
            linha.clear();
        } else if (c != '\r') {
            linha += c;
        }
    }
    linhas.push_back(linha);
    while (linhas.size() > 1 && linhas.back().empty())
        linhas.pop_back();
    std::cerr << aTitulo << ": " << linhas.front() << "\n";
    for (std::size_t i = 1; i < linhas.size(); ++i)
        std::cerr << "  " << linhas[i] << "\n";
}

bool TInterfaceTerminal::perguntar(const std::string& aTitulo, const std::string& aTexto)
{
    mostrarMensagem(TTipoMensagem::tmInformacao, aTitulo, aTexto);
    if (RespostaPadrao) {
        std::cerr << (*RespostaPadrao ? "  -> Sim" : "  -> Não") << "\n";
        return *RespostaPadrao;
    }
    if (!isatty(STDIN_FILENO)) {
        std::cerr << "  -> Não (sem terminal; use --sim ou --nao)\n";
        return false;
    }
    std::cerr << "  [s/N] " << std::flush;
    std::string resposta;
    std::getline(std::cin, resposta);
    return !resposta.empty() && (resposta[0] == 's' || resposta[0] == 'S');
}

std::string TInterfaceTerminal::selecionarPasta(const std::string&)
{
    // The output folder is offered once; asking again would loop under --sim.
    if (PastaSaida.empty())
        throw ECorvane("Não há outra pasta para escolher: informe uma pasta gravável com --saida.");
    return std::exchange(PastaSaida, std::string());
}

std::vector<std::string> TInterfaceTerminal::selecionarArquivos(const std::string&, bool)
{
    return std::exchange(Arquivos, {});
}

TProgressoTerminal::TProgressoTerminal() : FTerminal(isatty(STDERR_FILENO) != 0) {}

void TProgressoTerminal::setMaximo(int64_t aMaximo)
{
    FMaximo = aMaximo;
    desenhar();
}

void TProgressoTerminal::setValor(int64_t aValor)
{
    FValor = aValor;
    desenhar();
}

void TProgressoTerminal::setVisivel(bool aVisivel)
{
    FVisivel = aVisivel;
    desenhar();
}

void TProgressoTerminal::setTexto(const std::string& aTexto)
{
    FTexto = aTexto;
    desenhar();
}

// Redrawn only when what it shows changes: an import sets the value once per line, and a
// terminal written millions of times would slow the work down. Without a terminal (a log, a
// pipe) only the status texts are written, one per line, with no control characters.
void TProgressoTerminal::desenhar()
{
    if (!FVisivel)
        return;
    const int percentual = FMaximo > 0 ? static_cast<int>(std::clamp<int64_t>(FValor * 100 / FMaximo, 0, 100)) : 0;
    if (FDesenhou && percentual == FPercentual && FTexto == FTextoDesenhado)
        return;
    if (!FTerminal) {
        if (FTexto != FTextoDesenhado && !FTexto.empty())
            std::cerr << FTexto << "\n";
    } else {
        constexpr int largura = 30;
        const int cheios = percentual * largura / 100;
        std::cerr << "\r\033[K[" << std::string(cheios, '#') << std::string(largura - cheios, ' ') << "] "
                  << percentual << "% " << FTexto << std::flush;
    }
    FPercentual = percentual;
    FTextoDesenhado = FTexto;
    FDesenhou = true;
}

void TProgressoTerminal::terminar()
{
    if (FDesenhou && FTerminal)
        std::cerr << "\n";
    FDesenhou = false;
    FTextoDesenhado.clear();
}

} // namespace corvane::cli
