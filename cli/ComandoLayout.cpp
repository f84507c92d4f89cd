// corvane-cli layout: seals a layout document into the form of Data/Config.ini, opens a sealed file
// back to its clear text, and lists the record types of one SPED kind.
#include "Comando.h"
#include "TipoSped.h"
#include "app/Comum.Erros.h"
#include "app/Comum.Plataforma.h"
#include "app/uFuncoesUteis.h"
#include "config/SPED.Config.h"

#include <nlohmann/json.hpp>

#include <iostream>

namespace corvane::cli {
namespace {

struct TOpcoesLayout {
    std::string Entrada;
    std::string Saida;
    std::string Tipo;
    bool Json = false;
};

// The sealed files only ever hold a layout document; sealing anything else is a mistake worth
// catching before the file reaches Data/.
void exigirObjetoJson(const std::string& aTexto, const std::string& aCaminho)
{
    nlohmann::json documento;
    try {
        documento = nlohmann::json::parse(aTexto);
    } catch (const nlohmann::json::parse_error& erro) {
        throw ELayout("O arquivo \"" + aCaminho + "\" não contém um documento JSON válido (erro no byte " +
                      std::to_string(erro.byte) + ").");
    }
    if (!documento.is_object())
        throw ELayout("O arquivo \"" + aCaminho + "\" não contém um objeto JSON.");
}

// A plain layout starts with '{' (after a byte-order mark and blanks); a sealed one with hex digits.
bool pareceJson(const std::string& aTexto)
{
    const auto inicio = aTexto.find_first_not_of(" \t\r\n");
    return inicio != std::string::npos && aTexto[inicio] == '{';
}

void selar(const TOpcoesLayout& aOpcoes)
{
    // The bytes as they are: opening the sealed file gives back exactly this file.
    const std::string texto = lerBytesArquivo(aOpcoes.Entrada);
    exigirObjetoJson(texto, aOpcoes.Entrada);
    gravarArquivoAtomico(aOpcoes.Saida, Criptografar(texto));
    std::cerr << "Layout criptografado gravado em \"" << aOpcoes.Saida << "\".\n";
}

void abrir(const TOpcoesLayout& aOpcoes)
{
    const std::string texto = lerArquivoSelado(aOpcoes.Entrada);
    // An empty Config.ini is a fresh installation's, and loads as no layout; asked to open one, the
    // user is told there is nothing in it rather than given an empty text and success.
    if (texto.empty())
        throw ELayout("O arquivo \"" + aOpcoes.Entrada + "\" está vazio: não há texto criptografado a abrir.");
    if (aOpcoes.Saida.empty()) {
        std::cout.write(texto.data(), static_cast<std::streamsize>(texto.size()));
        std::cout.flush();
    } else {
        gravarArquivoAtomico(aOpcoes.Saida, texto);
        std::cerr << "Texto aberto gravado em \"" << aOpcoes.Saida << "\".\n";
    }
}

void listar(const TOpcoesLayout& aOpcoes)
{
    const std::string bruto = lerArquivoTexto(aOpcoes.Entrada);
    const std::string texto = aOpcoes.Json || pareceJson(bruto) ? bruto : lerArquivoSelado(aOpcoes.Entrada);
    const TTipoConfig tipo = tipoConfigDoNome(aOpcoes.Tipo);
    const auto config = TSpedConfig::NewDeTexto(tipo, texto);
    if (!config->GetConfig())
        throw ELayout("O arquivo \"" + aOpcoes.Entrada + "\" não tem o layout \"" + nomeTipoConfig(tipo) + "\".");
    for (const auto& nome : config->GetListaBlocos())
        std::cout << nome << "\n";
    std::cout.flush();
}

void registrar(CLI::App& aApp, TContextoCli&)
{
    auto opcoes = std::make_shared<TOpcoesLayout>();
    auto* layout = aApp.add_subcommand("layout", "Criptografa, abre e lista os layouts (Data/Config.ini)");
    layout->require_subcommand(1);

    auto* cmdSelar = layout->add_subcommand("selar", "Criptografa um layout JSON no formato de Data/Config.ini");
    cmdSelar->add_option("arquivo", opcoes->Entrada, "Layout JSON em texto claro")->required();
    cmdSelar->add_option("-o,--saida", opcoes->Saida, "Arquivo criptografado a gravar (ex.: Config.ini)")->required();
    cmdSelar->callback([opcoes] { selar(*opcoes); });

    auto* cmdAbrir = layout->add_subcommand("abrir", "Mostra ou grava o texto claro de um arquivo criptografado");
    cmdAbrir->add_option("arquivo", opcoes->Entrada, "Arquivo criptografado (ex.: Config.ini)")->required();
    cmdAbrir->add_option("-o,--saida", opcoes->Saida, "Grava o texto claro neste arquivo em vez de mostrá-lo");
    cmdAbrir->callback([opcoes] { abrir(*opcoes); });

    auto* cmdListar = layout->add_subcommand("listar", "Lista os registros de um tipo de SPED na ordem do layout");
    cmdListar->add_option("arquivo", opcoes->Entrada, "Arquivo criptografado ou layout JSON")->required();
    cmdListar->add_option("-t,--tipo", opcoes->Tipo, "Tipo de SPED: efd-icms, efd-contrib, ecf ou ecd")
        ->required()
        ->check(CLI::IsMember(nomesTiposSped()));
    cmdListar->add_flag("--json", opcoes->Json, "O arquivo é um layout JSON em texto claro");
    cmdListar->callback([opcoes] { listar(*opcoes); });
}

TRegistroComando registro(registrar);

} // namespace
} // namespace corvane::cli
