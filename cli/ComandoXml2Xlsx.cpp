// corvane-cli xml2xlsx: NF-e, CT-e or NFS-e XML files (or folders of them) into one workbook, with
// the sealed default layout of the kind or a plain layout document given with --layout.
#include "Comando.h"
#include "app/Comum.Erros.h"
#include "app/Comum.FileUtils.h"
#include "app/uFuncoesUteis.h"
#include "config/SPED.Config.h"
#include "xml/Xml.XmlToExcel.h"

#include <filesystem>
#include <iostream>
#include <map>

namespace corvane::cli {
namespace {

const std::map<std::string, TTipoXML> kTipos = {
    {"nfe", TTipoXML::scNFE},
    {"cte", TTipoXML::scCTE},
    {"nfse", TTipoXML::scNFSE},
};

struct TOpcoesXml2Xlsx {
    std::string Tipo;
    std::string Saida;
    std::string Layout;
    std::vector<std::string> Entradas;
};

// A folder stands for the .xml files directly inside it; anything else is taken as a file.
std::vector<std::string> expandirEntradas(const std::vector<std::string>& aEntradas)
{
    std::vector<std::string> arquivos;
    for (const auto& entrada : aEntradas) {
        if (!std::filesystem::is_directory(entrada)) {
            arquivos.push_back(entrada);
            continue;
        }
        const auto antes = arquivos.size();
        for (const auto& item : std::filesystem::directory_iterator(entrada))
            if (item.is_regular_file() && extensaoMinuscula(item.path()) == ".xml")
                arquivos.push_back(item.path().string());
        if (arquivos.size() == antes)
            throw EDadosEntrada("A pasta \"" + entrada + "\" não contém arquivos .xml.");
    }
    return arquivos;
}

void executar(const TOpcoesXml2Xlsx& aOpcoes, TContextoCli& aContexto)
{
    TFontesXml fontes;
    if (!aOpcoes.Layout.empty()) {
        const std::string json = lerArquivoTexto(aOpcoes.Layout);
        fontes.CarregarLayout = [json](TTipoConfigXml aTipo) { return TXmlLayouConfig::NewDeTexto(aTipo, json); };
    }
    fontes.PastaSaida = aOpcoes.Saida;

    // In the order the import takes them (it saves beside the first one), checked to exist.
    const auto arquivos = arquivosEscolhidos(expandirEntradas(aOpcoes.Entradas));
    // A terminal has no folder dialog to fall back on: an unwritable destination ends here.
    const std::string pasta =
        aOpcoes.Saida.empty() ? std::filesystem::path(arquivos.front()).parent_path().string() : aOpcoes.Saida;
    if (!temPermissaoPasta(pasta))
        throw EEntradaSaida("Não é possível gravar a planilha na pasta \"" + pasta +
                            "\"; indique outra pasta com --saida.");

    TProgressoTerminal progresso(aContexto.Interface->Silencioso);
    TResultadoConversao resultado;
    try {
        resultado =
            TXmlToExel::New(kTipos.at(aOpcoes.Tipo), fontes)->converter(arquivos, TAndamento(&progresso, &progresso));
    } catch (...) {
        progresso.terminar();
        throw;
    }
    progresso.terminar();
    concluirConversao(resultado, aContexto);
}

void registrar(CLI::App& aApp, TContextoCli& aContexto)
{
    auto opcoes = std::make_shared<TOpcoesXml2Xlsx>();
    auto* comando =
        aApp.add_subcommand("xml2xlsx", "Converte documentos fiscais XML (NF-e, CT-e, NFS-e) em uma planilha");
    comando->add_option("-t,--tipo", opcoes->Tipo, "Tipo dos documentos: nfe, cte ou nfse")
        ->required()
        ->transform(CLI::IsMember({"nfe", "cte", "nfse"}, CLI::ignore_case));
    comando->add_option("-s,--saida", opcoes->Saida, "Pasta da planilha (padrão: a pasta do primeiro arquivo)");
    comando->add_option("-l,--layout", opcoes->Layout, "Layout XML em JSON (texto claro) no lugar de Data/Config2.ini")
        ->check(CLI::ExistingFile);
    comando->add_option("arquivos", opcoes->Entradas, "Arquivos XML ou pastas com arquivos .xml")->required();
    adicionarOpcoesResposta(*comando, aContexto);
    adicionarOpcaoSilenciosa(*comando, aContexto);
    comando->callback([opcoes, &aContexto] { executar(*opcoes, aContexto); });
}

TRegistroComando registro(registrar);

} // namespace
} // namespace corvane::cli
