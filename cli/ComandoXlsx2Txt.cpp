// corvane-cli xlsx2txt: a workbook of the SPED import (edited or not) back into SPED text files, one
// per source file it holds, with the sealed default layout of the kind or a plain one (--layout).
#include "Comando.h"
#include "TipoSped.h"
#include "app/Comum.Erros.h"
#include "app/Comum.FileUtils.h"
#include "app/uFuncoesUteis.h"
#include "config/SPED.Config.h"
#include "sped/SPED.Efd.Excel.h"

#include <filesystem>
#include <iostream>
#include <map>

namespace corvane::cli {
namespace {

// Turns the resolved kind into the kind the workbook importer takes; at() throws for a kind
// missing here.
const std::map<TTipoConfig, TTipoImportacaoEfdExcel> kTipos = {
    {TTipoConfig::configEfdICMS, TTipoImportacaoEfdExcel::tEfdICMS},
    {TTipoConfig::configEFDContribuicoes, TTipoImportacaoEfdExcel::tEFDContribuicoes},
    {TTipoConfig::configECF, TTipoImportacaoEfdExcel::tECF},
    {TTipoConfig::configECD, TTipoImportacaoEfdExcel::tECD},
};

// Filled by CLI11; an empty Tipo makes the kind be read from the workbook's "0000" sheet.
struct TOpcoesXlsx2Txt {
    std::string Tipo;
    std::string Saida;
    std::string Layout;
    std::string Planilha;
};

void executar(const TOpcoesXlsx2Txt& aOpcoes, TContextoCli& aContexto)
{
    // With --tipo, a workbook of another kind is refused once the layout is known to hold that kind.
    const TTipoConfig tipoConfig = tipoSpedDaConversao(
        aOpcoes.Tipo, aOpcoes.Tipo.empty() ? std::vector<std::string>{aOpcoes.Planilha} : std::vector<std::string>{},
        true);
    // Reached only with a kind from tipoSpedDaConversao, which returns one of the four listed.
    const TTipoImportacaoEfdExcel tipo = kTipos.at(tipoConfig);
    TFontesImportacao fontes;
    // Only the presence of this kind's layout in the document is tested here, before the output
    // folder is checked.
    if (!aOpcoes.Layout.empty()) {
        const std::string json = lerArquivoTexto(aOpcoes.Layout);
        if (!TSpedConfig::NewDeTexto(tipoConfig, json)->GetConfig())
            throw ELayout("O arquivo de layout \"" + aOpcoes.Layout + "\" não contém o layout " +
                          nomeTipoConfig(tipoConfig) + ".");
        // The captured text is parsed again each time the importer asks for a layout.
        fontes.CarregarLayout = [json](TTipoConfig aTipo) { return TSpedConfig::NewDeTexto(aTipo, json); };
    }
    // The destination must exist and be writable before the conversion starts, whether it is
    // --saida or the workbook's folder.
    const std::string pasta =
        aOpcoes.Saida.empty() ? std::filesystem::absolute(aOpcoes.Planilha).parent_path().string() : aOpcoes.Saida;
    if (!std::filesystem::is_directory(pasta) || !temPermissaoPasta(pasta))
        throw EEntradaSaida("Não é possível gravar os arquivos SPED na pasta \"" + pasta +
                            "\"; indique outra pasta com --saida.");

    // With --tipo, the workbook's own kind is checked only now, after the layout and folder
    // checks.
    if (!aOpcoes.Tipo.empty())
        tipoSpedDaConversao(aOpcoes.Tipo, {aOpcoes.Planilha}, true);

    // An empty Saida is passed on as given.
    fontes.PastaSaida = aOpcoes.Saida;
    // A one-element list, so front() is the workbook that was chosen.
    const std::string planilha = arquivosEscolhidos({aOpcoes.Planilha}).front();
    TProgressoTerminal progresso(aContexto.Interface->Silencioso);
    // Kept in a named variable so that, after a failure, getArquivosGerados can still list what
    // was written.
    const auto importador = TEfdExcel::New(tipo, fontes);
    TResultadoConversao resultado;
    try {
        resultado = importador->converter(planilha, TAndamento(&progresso, &progresso));
    } catch (...) {
        progresso.terminar();
        // The files written before the failure are whole and stay: the user is told where they are.
        const auto& gravados = importador->getArquivosGerados();
        // Paths go to stdout one per line; the count goes to stderr only when at least one file
        // was written.
        for (const auto& arquivo : gravados)
            std::cout << arquivo << "\n";
        std::cout.flush();
        if (!gravados.empty())
            std::cerr << "Aviso: " << gravados.size()
                      << " arquivo(s) SPED foram gravados antes do erro e estão listados na saída padrão.\n";
        throw;
    }
    progresso.terminar();
    concluirConversao(resultado, aContexto);
}

void registrar(CLI::App& aApp, TContextoCli& aContexto)
{
    auto opcoes = std::make_shared<TOpcoesXlsx2Txt>();
    auto* comando = aApp.add_subcommand("xlsx2txt", "Converte uma planilha Excel de volta em arquivos SPED texto");
    comando
        ->add_option("-t,--tipo", opcoes->Tipo,
                     "Tipo do SPED: efd-icms, efd-contrib, ecf ou ecd (padrão: lido da planilha \"0000\")")
        ->transform(CLI::IsMember(nomesTiposSped(), CLI::ignore_case));
    comando->add_option("-s,--saida", opcoes->Saida, "Pasta dos arquivos SPED (padrão: a pasta da planilha)");
    comando->add_option("-l,--layout", opcoes->Layout, "Layout SPED em JSON (texto claro) no lugar de Data/Config.ini")
        ->check(CLI::ExistingFile);
    // Not checked at parse time: a missing workbook is reported by tipoSpedDaConversao as "Arquivo
    // não encontrado", unless the folder check fails first.
    comando->add_option("planilha", opcoes->Planilha, "Planilha .xlsx ou .xls")->required();
    adicionarOpcoesResposta(*comando, aContexto);
    adicionarOpcaoSilenciosa(*comando, aContexto);
    comando->callback([opcoes, &aContexto] { executar(*opcoes, aContexto); });
}

// A static object whose construction registers this subcommand.
TRegistroComando registro(registrar);

} // namespace
} // namespace corvane::cli
