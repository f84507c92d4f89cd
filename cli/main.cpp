// corvane-cli: the conversions and layout tools of Corvane on the command line.
// Exit codes: 0 success, 1 failure, 2 wrong usage.
#include "Comando.h"
#include "Comum.Erros.h"

#include <iostream>

namespace corvane::cli {

std::vector<TRegistrarComando>& comandosRegistrados()
{
    static std::vector<TRegistrarComando> comandos;
    return comandos;
}

void adicionarOpcoesResposta(CLI::App& aComando, TContextoCli& aContexto)
{
    auto* sim = aComando.add_flag_callback("--sim", [&aContexto] { aContexto.Interface->RespostaPadrao = true; },
                                           "Responde Sim a toda confirmação");
    auto* nao = aComando.add_flag_callback("--nao", [&aContexto] { aContexto.Interface->RespostaPadrao = false; },
                                           "Responde Não a toda confirmação");
    sim->excludes(nao);
}

} // namespace corvane::cli

int main(int argc, char** argv)
{
    using namespace corvane;
    using namespace corvane::cli;

    TContextoCli contexto;
    contexto.Interface = std::make_shared<TInterfaceTerminal>();
    instalarInterfaceUsuario(contexto.Interface);

    CLI::App app{"Corvane: converte arquivos SPED e documentos fiscais XML em planilhas Excel e de volta."};
    app.set_help_flag("-h,--help", "Mostra esta ajuda");
    app.require_subcommand(1);
    for (const auto& registrar : comandosRegistrados())
        registrar(app, contexto);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& erro) {
        // Help requests end well; every other parse failure is wrong usage.
        return app.exit(erro) == 0 ? 0 : 2;
    } catch (const std::exception& erro) {
        std::cerr << "Erro: " << erro.what() << "\n";
        return 1;
    }
    return contexto.CodigoSaida;
}
