#pragma once
// Subcommands register themselves; main() builds the command line from the registry.
#include "InterfaceTerminal.h"
#include "app/Comum.Conversao.h"

#include <CLI/CLI.hpp>

#include <functional>
#include <memory>
#include <vector>

namespace corvane::cli {

// What every subcommand shares: the terminal port, already installed.
struct TContextoCli {
    std::shared_ptr<TInterfaceTerminal> Interface;
    int CodigoSaida = 0;
};

using TRegistrarComando = std::function<void(CLI::App& aApp, TContextoCli& aContexto)>;

std::vector<TRegistrarComando>& comandosRegistrados();

struct TRegistroComando {
    explicit TRegistroComando(TRegistrarComando aRegistrar) { comandosRegistrados().push_back(std::move(aRegistrar)); }
};

// Adds --sim / --nao to a subcommand: the answer of every confirmation it asks.
void adicionarOpcoesResposta(CLI::App& aComando, TContextoCli& aContexto);
// Adds -q/--quiet: no progress and no success message; errors, warnings and the paths written stay.
void adicionarOpcaoSilenciosa(CLI::App& aComando, TContextoCli& aContexto);

// The end of a conversion: its warnings on stderr, then the success message and the paths written on
// stdout; when nothing was written, the warnings say why and the exit status is that of input data.
void concluirConversao(const TResultadoConversao& aResultado, TContextoCli& aContexto);

} // namespace corvane::cli
