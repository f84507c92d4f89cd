// corvane-cli txt2xlsx: SPED text files of one kind into one workbook, beside the first file, with
// the sealed default layout of the kind or a plain one (--layout).
#include "Comando.h"
#include "TipoSped.h"
#include "app/Comum.Erros.h"
#include "app/Comum.FileUtils.h"
#include "app/uFuncoesUteis.h"
#include "config/SPED.Config.h"
#include "sped/SPED.Efd.Txt.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <iostream>
#include <map>

namespace corvane::cli {
namespace {

// Turns the kind resolved from --tipo or from the files into the kind the text importer takes;
// at() throws std::out_of_range for a kind missing here.
const std::map<TTipoConfig, TTipoImportacaoEfdTXT> kTipos = {
    {TTipoConfig::configEfdICMS, TTipoImportacaoEfdTXT::EfdICMS},
    {TTipoConfig::configEFDContribuicoes, TTipoImportacaoEfdTXT::EFDContribuicoes},
    {TTipoConfig::configECF, TTipoImportacaoEfdTXT::ECF},
    {TTipoConfig::configECD, TTipoImportacaoEfdTXT::ECD},
};

// Filled by CLI11 while parsing; an empty Tipo, Saida, Layout or VersaoLayout means the option was
// not given.
struct TOpcoesTxt2Xlsx {
    std::string Tipo;
    std::string Saida;
    std::string Layout;
    std::string VersaoLayout;
    std::vector<std::string> Arquivos;
};

// A plain layout document, checked before any file is read.
TFontesImportacao fontesComLayout(const std::string& aCaminho, TTipoConfig aTipo)
{
    // The text is read once and captured by value in the loader below, so this check and the
    // import parse the same text even if the file changes on disk.
    const std::string json = lerArquivoTexto(aCaminho);
    std::shared_ptr<ISpedConfig> config;
    try {
        // A parse error and any other ECorvane error both become ELayout naming the file, before
        // any SPED file is opened.
        config = TSpedConfig::NewDeTexto(aTipo, json);
    } catch (const nlohmann::json::exception&) {
        throw ELayout("O arquivo de layout \"" + aCaminho + "\" não contém um documento JSON válido.");
    } catch (const ECorvane& erro) {
        throw ELayout("Arquivo de layout \"" + aCaminho + "\": " + erro.what());
    }
    // A valid document can still lack this kind; GetConfig returning null means that.
    if (!config->GetConfig())
        throw ELayout("O arquivo de layout \"" + aCaminho + "\" não contém o layout " + nomeTipoConfig(aTipo) + ".");
    TFontesImportacao fontes;
    // The importer calls this loader with the kind it needs, and each call parses the captured
    // text again.
    fontes.CarregarLayout = [json](TTipoConfig aTipoConfig) { return TSpedConfig::NewDeTexto(aTipoConfig, json); };
    return fontes;
}

void executar(const TOpcoesTxt2Xlsx& aOpcoes, TContextoCli& aContexto)
{
    // With --tipo the files are not passed here, so only the name is resolved; the files are
    // checked after layout and --saida, so those errors come first.
    const TTipoConfig tipoConfig =
        tipoSpedDaConversao(aOpcoes.Tipo, aOpcoes.Tipo.empty() ? aOpcoes.Arquivos : std::vector<std::string>{}, false);
    const TTipoImportacaoEfdTXT tipo = kTipos.at(tipoConfig);
    TFontesImportacao fontes =
        aOpcoes.Layout.empty() ? TFontesImportacao{} : fontesComLayout(aOpcoes.Layout, tipoConfig);
    fontes.PastaSaida = aOpcoes.Saida;
    fontes.VersaoLayout = aOpcoes.VersaoLayout;
    // A missing --saida folder is a usage error, raised before any file is converted.
    if (!aOpcoes.Saida.empty() && !std::filesystem::is_directory(aOpcoes.Saida))
        throw EUso("A pasta \"" + aOpcoes.Saida + "\" indicada em --saida não existe.");
    // Files of another kind than the one named are refused too.
    if (!aOpcoes.Tipo.empty())
        tipoSpedDaConversao(aOpcoes.Tipo, aOpcoes.Arquivos, false);
    // Checked before the conversion, which may take minutes, rather than when saving.
    const std::string pasta = aOpcoes.Saida.empty()
                                  ? std::filesystem::absolute(aOpcoes.Arquivos.front()).parent_path().string()
                                  : aOpcoes.Saida;
    // Arquivos is a required option, so front() always has an element to work from.
    if (!temPermissaoPasta(pasta))
        throw EEntradaSaida("Não é possível gravar a planilha na pasta \"" + pasta +
                            "\"; indique outra pasta com --saida.");

    // The workbook goes to --saida, else beside the first file.
    const auto arquivos = arquivosEscolhidos(aOpcoes.Arquivos);
    // Under --quiet nothing is drawn; the same object serves as both bar and status text.
    TProgressoTerminal progresso(aContexto.Interface->Silencioso);
    TResultadoConversao resultado;
    // The progress line is ended before the error propagates, so the message does not start in the
    // middle of it.
    try {
        resultado = TEfdTXT::New(tipo, fontes)->converter(arquivos, TAndamento(&progresso, &progresso));
    } catch (...) {
        progresso.terminar();
        throw;
    }
    progresso.terminar();
    concluirConversao(resultado, aContexto);
}

// The options live in a shared_ptr held by the callback, because CLI11 writes into them after
// registrar returns.
void registrar(CLI::App& aApp, TContextoCli& aContexto)
{
    auto opcoes = std::make_shared<TOpcoesTxt2Xlsx>();
    auto* comando = aApp.add_subcommand("txt2xlsx", "Converte arquivos SPED texto de um tipo em uma planilha Excel");
    // IsMember with ignore_case rewrites the value to the listed spelling, so "ECD" arrives as
    // "ecd" for the exact lookup in tipoConfigDoNome.
    comando
        ->add_option("-t,--tipo", opcoes->Tipo,
                     "Tipo do SPED: efd-icms, efd-contrib, ecf ou ecd (padrão: lido do registro 0000 dos arquivos)")
        ->transform(CLI::IsMember(nomesTiposSped(), CLI::ignore_case));
    comando->add_option("-s,--saida", opcoes->Saida, "Pasta da planilha (padrão: a pasta do primeiro arquivo)");
    // CLI11 rejects a missing layout file while parsing, before executar runs.
    comando->add_option("-l,--layout", opcoes->Layout, "Layout SPED em JSON (texto claro) no lugar de Data/Config.ini")
        ->check(CLI::ExistingFile);
    comando->add_option("--versao-layout", opcoes->VersaoLayout,
                        "Versão do layout com que todos os arquivos são lidos, como o arquivo a escreve (ex.: 011, "
                        "9.00, 0012); padrão: a versão que cada arquivo informa ou, sem ela, a do seu período");
    comando->add_option("arquivos", opcoes->Arquivos, "Arquivos SPED (.txt) de um mesmo tipo")->required();
    adicionarOpcoesResposta(*comando, aContexto);
    adicionarOpcaoSilenciosa(*comando, aContexto);
    comando->callback([opcoes, &aContexto] { executar(*opcoes, aContexto); });
}

// A static object whose construction registers this subcommand.
TRegistroComando registro(registrar);

} // namespace
} // namespace corvane::cli
