#include "InterfaceTerminal.h"

#include "app/Comum.Erros.h"
#include "app/Comum.Regional.h"

#include <unistd.h>

#include <algorithm>
#include <iostream>
#include <utility>

namespace corvane::cli {

void TInterfaceTerminal::mostrarMensagem(TTipoMensagem aTipo, const std::string& aTitulo, const std::string& aTexto)
{
    // Warnings tell of values kept or changed: they are shown under --quiet too.
    if (Silencioso && aTipo != TTipoMensagem::tmErro && aTipo != TTipoMensagem::tmAlerta)
        return;
    escrever(aTitulo, aTexto);
}

void TInterfaceTerminal::escrever(const std::string& aTitulo, const std::string& aTexto)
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
    escrever(aTitulo, aTexto);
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
    throw EUso("Não há outra pasta para escolher: informe uma pasta gravável com --saida.");
}

std::vector<std::string> TInterfaceTerminal::selecionarArquivos(const std::string&, bool)
{
    return {};
}

namespace {

// How often the line is redrawn on a terminal, and written elsewhere.
constexpr auto intervaloTerminal = std::chrono::milliseconds(100);
constexpr auto intervaloSemTerminal = std::chrono::seconds(5);

std::string inteiroBR(int64_t aValor)
{
    return formatarNumeroBR(static_cast<double>(aValor), 0, true);
}

std::string duracao(double aSegundos)
{
    const auto total = static_cast<int64_t>(aSegundos + 0.5);
    if (total < 60)
        return std::to_string(total) + " s";
    if (total < 3600)
        return std::to_string(total / 60) + " min " + std::to_string(total % 60) + " s";
    return std::to_string(total / 3600) + " h " + std::to_string(total % 3600 / 60) + " min";
}

} // namespace

TProgressoTerminal::TProgressoTerminal(bool aSilencioso)
    : FTerminal(isatty(STDERR_FILENO) != 0), FSilencioso(aSilencioso)
{
}

void TProgressoTerminal::setMaximo(int64_t aMaximo)
{
    FMaximo = aMaximo;
}

// The bar moves on when a stage (a sheet, a record type) is over.
void TProgressoTerminal::setValor(int64_t aValor)
{
    FValor = aValor;
    FComAndamento = false;
}

void TProgressoTerminal::setVisivel(bool aVisivel)
{
    FVisivel = aVisivel;
    desenhar(false);
}

// During a stage its own texts repeat what the stage's line says.
void TProgressoTerminal::setTexto(const std::string& aTexto)
{
    FTexto = aTexto;
    if (!FComAndamento)
        desenhar(false);
}

void TProgressoTerminal::setAndamento(const std::string& aEtapa, int64_t aFeitos, int64_t aTotal)
{
    const bool mudou = !FComAndamento || aEtapa != FEtapa || aFeitos < FFeitos;
    if (aEtapa != FEtapa || aFeitos < FFeitos) {
        FEtapa = aEtapa;
        FInicioEtapa = TRelogio::now();
    }
    FComAndamento = true;
    FFeitos = aFeitos;
    FTotal = aTotal;
    desenhar(mudou);
}

std::string TProgressoTerminal::linhaAndamento(const std::string& aEtapa, int64_t aFeitos, int64_t aTotal,
                                               double aSegundos)
{
    std::string linha = aEtapa + ": " + inteiroBR(aFeitos) + " de " + inteiroBR(aTotal) + " linhas";
    // The rate means something only after a while.
    if (aSegundos >= 0.5 && aFeitos > 0) {
        const double taxa = static_cast<double>(aFeitos) / aSegundos;
        linha += ", " + inteiroBR(static_cast<int64_t>(taxa)) + " linhas/s";
        if (aTotal > aFeitos)
            linha += ", faltam " + duracao(static_cast<double>(aTotal - aFeitos) / taxa);
    }
    return linha;
}

// Drawn at most every few tenths of a second on a terminal (an import reports every hundred rows,
// and a terminal written millions of times would slow the work down), at most every few seconds
// elsewhere, with no control characters.
void TProgressoTerminal::desenhar(bool aMudouEtapa)
{
    if (FSilencioso || !FVisivel)
        return;
    const auto agora = TRelogio::now();
    const auto intervalo = FTerminal ? std::chrono::duration_cast<TRelogio::duration>(intervaloTerminal)
                                     : std::chrono::duration_cast<TRelogio::duration>(intervaloSemTerminal);
    if (FDesenhou && agora - FUltimoDesenho < intervalo && !(FTerminal && aMudouEtapa))
        return;
    // What the line says, apart from the rate that changes with the clock.
    const std::string conteudo = FComAndamento ? FEtapa + "\n" + std::to_string(FFeitos) : FTexto;
    if (conteudo.empty() || conteudo == FLinhaDesenhada)
        return;
    std::string linha = FComAndamento ? linhaAndamento(FEtapa, FFeitos, FTotal,
                                                       std::chrono::duration<double>(agora - FInicioEtapa).count())
                                      : FTexto;
    if (FMaximo > 1)
        linha = "(" + std::to_string(std::clamp<int64_t>(FValor, 0, FMaximo)) + "/" + std::to_string(FMaximo) + ") " +
                linha;
    if (FTerminal)
        std::cerr << "\r\033[K" << linha << std::flush;
    else
        std::cerr << linha << "\n";
    FLinhaDesenhada = conteudo;
    FUltimoDesenho = agora;
    FDesenhou = true;
}

void TProgressoTerminal::terminar()
{
    if (FDesenhou && FTerminal)
        std::cerr << "\n";
    FDesenhou = false;
    FLinhaDesenhada.clear();
}

} // namespace corvane::cli
