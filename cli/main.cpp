// corvane-cli: the conversions and layout tools of Corvane on the command line.
#include "CodigoSaida.h"
#include "Comando.h"
#include "Interrupcao.h"
#include "app/Comum.Erros.h"
#include "app/Comum.Mensagens.h"
#include "app/uFuncoesUteis.h"

#include <cstdio>
#include <iostream>

namespace corvane::cli {

// A function-local static is built on its first call, so the list exists whenever any caller first
// reaches it, even from another file's static initializer.
std::vector<TRegistrarComando>& comandosRegistrados()
{
    static std::vector<TRegistrarComando> comandos;
    return comandos;
}

// The callbacks fire while the parser reads the flags and write into the shared interface; they
// capture the context by reference, so it must outlive parsing, as main's does. excludes turns
// giving both flags into an ExcludesError, which mensagemUso reports.
void adicionarOpcoesResposta(CLI::App& aComando, TContextoCli& aContexto)
{
    auto* sim = aComando.add_flag_callback(
        "--sim", [&aContexto] { aContexto.Interface->RespostaPadrao = true; }, "Responde Sim a toda confirmação");
    auto* nao = aComando.add_flag_callback(
        "--nao", [&aContexto] { aContexto.Interface->RespostaPadrao = false; }, "Responde Não a toda confirmação");
    sim->excludes(nao);
}

void adicionarOpcaoSilenciosa(CLI::App& aComando, TContextoCli& aContexto)
{
    aComando.add_flag_callback(
        "-q,--quiet", [&aContexto] { aContexto.Interface->Silencioso = true; },
        "Mostra só os erros, os avisos e os caminhos gravados");
}

// Shows each warning, then either fails with the input-data exit code when nothing was written or
// reports success and prints each written path on its own line of standard output.
void concluirConversao(const TResultadoConversao& aResultado, TContextoCli& aContexto)
{
    for (const auto& aviso : aResultado.Avisos)
        mensagemAlerta(aviso);
    if (aResultado.Gravados.empty()) {
        std::cerr << "Erro: nenhum arquivo foi gerado.\n";
        // The code is only stored in the context; main returns it once parsing, and with it the
        // command, is over.
        aContexto.CodigoSaida = codigoSaida(TCategoriaErro::DadosEntrada);
        return;
    }
    mensagemSucesso("Importação concluída com sucesso.");
    for (const auto& arquivo : aResultado.Gravados)
        std::cout << arquivo << "\n";
    std::cout.flush();
}

namespace {

// Relabels CLI11's help text on the root formatter. option_defaults only reaches options created
// after this call, so main runs it before any command is registered.
void traduzirAjuda(CLI::App& aApp)
{
    auto formato = aApp.get_formatter();
    formato->label("Usage", "Uso");
    formato->label("OPTIONS", "OPÇÕES");
    formato->label("SUBCOMMAND", "SUBCOMANDO");
    formato->label("SUBCOMMANDS", "SUBCOMANDOS");
    formato->label("Positionals", "Argumentos");
    formato->label("REQUIRED", "(obrigatório)");
    formato->label("Needs", "Requer");
    formato->label("Excludes", "Exclui");
    formato->label("TEXT", "TEXTO");
    formato->label("INT", "NÚMERO");
    aApp.option_defaults()->group("Opções");
}

// Subcommands created by the registry keep CLI11's English group name unless renamed here.
void traduzirGrupos(CLI::App& aApp)
{
    // Recurses into every level, so nested subcommands and their help flags are regrouped as well;
    // the predicate accepts every subcommand.
    for (auto* sub : aApp.get_subcommands([](const CLI::App*) { return true; })) {
        sub->group("Subcomandos");
        if (auto* ajuda = sub->get_help_ptr())
            ajuda->group("Opções");
        traduzirGrupos(*sub);
    }
}

// CLI11's own messages are in English; the user reads what went wrong in Portuguese, with the
// offending option or value taken from the original message.
std::string mensagemUso(const CLI::App* aApp, const CLI::Error& aErro)
{
    // The English text is kept only to be quoted inside the Portuguese message.
    const std::string original = aErro.what();
    const std::string nome = aErro.get_name();
    std::string texto;
    // When the English text contains "subcommand", the short message "Falta o subcomando." is
    // shown without quoting it; any other RequiredError quotes the original.
    if (nome == "RequiredError")
        texto = original.find("subcommand") != std::string::npos ? "Falta o subcomando."
                                                                 : "Falta um argumento obrigatório (" + original + ").";
    else if (nome == "ExtrasError")
        texto = "Argumentos não esperados (" + original + ").";
    else if (nome == "ValidationError")
        texto = "Valor inválido (" + original + ").";
    else if (nome == "ArgumentMismatch")
        texto = "Falta o valor de uma opção (" + original + ").";
    else if (nome == "ExcludesError")
        texto = "Opções que não podem ser usadas juntas (" + original + ").";
    else if (nome == "ConversionError")
        texto = "Valor não reconhecido (" + original + ").";
    else
        texto = "Uso incorreto (" + original + ").";
    // Walks up the parents to build the full command, e.g. a subcommand "x" under the root
    // "corvane-cli" gives "corvane-cli x", so the hint names the help of the command that failed.
    std::string comando = aApp->get_name();
    for (auto* pai = aApp->get_parent(); pai; pai = pai->get_parent())
        comando = pai->get_name() + " " + comando;
    return "Erro: " + texto + "\nUse \"" + comando + " --help\" para ver as opções.\n";
}

// A message may quote bytes of the input: control characters other than line breaks are shown by
// their code, so a NUL or an escape sequence never reaches the terminal raw.
std::string textoVisivel(const std::string& aTexto)
{
    std::string visivel;
    for (const char c : aTexto) {
        const auto byte = static_cast<unsigned char>(c);
        // Escapes bytes below 0x20 except newline, carriage return and tab, plus 0x7F; bytes from
        // 0x80 up pass unchanged, so UTF-8 text stays readable. A NUL becomes \x00 and an escape
        // (0x1B) becomes \x1B.
        if ((byte < 0x20 && c != '\n' && c != '\r' && c != '\t') || byte == 0x7F) {
            char codigo[8];
            // Eight bytes hold the two characters of \x, two hex digits and the terminator.
            std::snprintf(codigo, sizeof codigo, "\\x%02X", byte);
            visivel += codigo;
        } else {
            visivel += c;
        }
    }
    return visivel;
}

} // namespace
} // namespace corvane::cli

int main(int argc, char** argv)
{
    using namespace corvane;
    using namespace corvane::cli;

    instalarLimpezaAoInterromper();
    TContextoCli contexto;
    // The same interface object is written by the --sim, --nao and --quiet callbacks and handed to
    // instalarInterfaceUsuario.
    contexto.Interface = std::make_shared<TInterfaceTerminal>();
    instalarInterfaceUsuario(contexto.Interface);

    CLI::App app{"Corvane: converte arquivos SPED e documentos fiscais XML em planilhas Excel e de volta.",
                 "corvane-cli"};
    traduzirAjuda(app);
    app.set_help_flag("-h,--help", "Mostra esta ajuda");
    app.set_version_flag("-V,--version", "corvane-cli " + versaoSistema(), "Mostra a versão do programa");
    app.footer("Códigos de saída: 0 sucesso; os de falha, um por tipo de erro, estão na tabela \"Códigos de saída\" "
               "do README.");
    // Exactly one subcommand; none at all raises a RequiredError, reported as "Falta o
    // subcomando.".
    app.require_subcommand(1);
    // app.exit prints mensagemUso's text in place of CLI11's own.
    app.failure_message(mensagemUso);
    for (const auto& registrar : comandosRegistrados())
        registrar(app, contexto);
    // Runs after the registrars, since the subcommands exist only once each has added its own.
    traduzirGrupos(app);

    try {
        // Subcommand callbacks run inside parse, so a failing conversion arrives here as a
        // std::exception rather than a ParseError.
        app.parse(argc, argv);
    } catch (const CLI::ParseError& erro) {
        // Help and version requests end well; every other parse failure is wrong usage.
        return app.exit(erro) == 0 ? 0 : codigoSaida(TCategoriaErro::Uso);
    } catch (const std::exception& erro) {
        std::cerr << "Erro: " << textoVisivel(erro.what()) << "\n";
        // categoriaErro picks the error's category, which codigoSaida turns into the exit code.
        return codigoSaida(categoriaErro(erro));
    }
    // The code a command left in the context, e.g. the input-data code concluirConversao stores
    // when nothing was written.
    return contexto.CodigoSaida;
}
