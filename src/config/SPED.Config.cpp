/*
 * Loads the layout document for one kind of SPED file and keeps a pointer to that kind's
 * TEfdConfiguracoes. New reads the sealed Data/Config.ini, or the plain copy in the development
 * folder when a debugger is attached and the user declines sealed data; NewDeTexto takes clear
 * text directly. Both end in carregarTexto, which parses the text, builds a TMainConfig and
 * selects the layout whose NOME matches nomeTipoConfig. Consumers get deep copies through
 * GetConfig, or a reference to the owned block list.
 */
#include "config/SPED.Config.h"

#include "app/Comum.Ambiente.h"
#include "app/Comum.Erros.h"
#include "app/Comum.Mensagens.h"
#include "app/Comum.Plataforma.h"
#include "app/uFuncoesUteis.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>

namespace corvane {

std::string nomeTipoConfig(TTipoConfig aTipo)
{
    switch (aTipo) {
    case TTipoConfig::configEfdICMS:
        return "EFD_ICMS";
    case TTipoConfig::configEFDContribuicoes:
        return "EFD_CONTRIB";
    case TTipoConfig::configECF:
        return "ECF";
    case TTipoConfig::configECD:
        return "ECD";
    }
    // Reached only for a value outside the four enumerators.
    return {};
}

std::string lerArquivoTexto(const std::string& aCaminho)
{
    std::string texto = lerBytesArquivo(aCaminho);
    // rfind at position 0 tests only for a prefix, so the three-byte UTF-8 byte-order mark is
    // dropped only when the file begins with it.
    if (texto.rfind("\xEF\xBB\xBF", 0) == 0)
        texto.erase(0, 3);
    return texto;
}

std::string lerArquivoSelado(const std::string& aCaminho)
{
    const std::string texto = lerArquivoTexto(aCaminho);
    const auto inicio = texto.find_first_not_of(" \t\r\n");
    // A file of nothing but blanks gives empty text, which carregarTexto treats as having no
    // layout.
    if (inicio == std::string::npos)
        return {};
    const auto fim = texto.find_last_not_of(" \t\r\n");
    try {
        // fim - inicio + 1 keeps both end characters: for "  AB\n", inicio 2 and fim 3 give "AB".
        return Descriptografar(texto.substr(inicio, fim - inicio + 1));
    } catch (const ECorvane& erro) {
        // Unsealing errors are rethrown as ELayout naming the file.
        throw ELayout("Não foi possível abrir o texto criptografado do arquivo \"" + aCaminho + "\": " + erro.what());
    }
}

TSpedConfig::TSpedConfig(TTipoConfig aTipoImportacao) : FTipoConfig(aTipoImportacao)
{
}

std::shared_ptr<ISpedConfig> TSpedConfig::New(TTipoConfig aTipoImportacao)
{
    std::shared_ptr<TSpedConfig> config(new TSpedConfig(aTipoImportacao));
    // The prompt appears only under a debugger; otherwise sealed data is used.
    config->FDadosCrypt = depuradorPresente() ? confirmar("Deseja usar dados Criptografados?") : true;
    config->FCaminhoConfig =
        config->FDadosCrypt
            ? (pastaDados() / "Config.ini").string()
            : (std::filesystem::path(configuracaoAmbiente("PastaConfigDesenvolvimento")) / "Config.ini").string();
    config->carregarLayouts();
    return config;
}

std::shared_ptr<ISpedConfig> TSpedConfig::NewDeTexto(TTipoConfig aTipoImportacao, const std::string& aJson)
{
    std::shared_ptr<TSpedConfig> config(new TSpedConfig(aTipoImportacao));
    config->FDadosCrypt = false;
    config->carregarTexto(aJson);
    return config;
}

void TSpedConfig::carregarLayouts()
{
    carregarTexto(lerArquivoConfig());
}

void TSpedConfig::carregarTexto(const std::string& aTexto)
{
    // State is cleared first, so empty text or a parse error leaves the loader with no layout
    // rather than a stale one.
    FMainConfig.reset();
    FConfig = nullptr;
    if (aTexto.empty())
        return;
    // FCaminhoConfig is empty for NewDeTexto, so its errors speak of the layout rather than a
    // file.
    const std::string origem = FCaminhoConfig.empty() ? "O layout" : "O arquivo \"" + FCaminhoConfig + "\"";
    nlohmann::ordered_json documento;
    try {
        documento = nlohmann::ordered_json::parse(aTexto);
    } catch (const nlohmann::json::parse_error& erro) {
        throw ELayout(origem + " não contém um documento JSON válido (erro no byte " + std::to_string(erro.byte) +
                      ").");
    }
    if (!documento.is_object())
        throw ELayout(origem + " não contém um objeto JSON.");
    FMainConfig = std::make_unique<TMainConfig>();
    FMainConfig->lerJson(documento);
    const std::string nome = nomeTipoConfig(FTipoConfig);
    // There is no break: when several layouts share the name, the last one in the document is
    // kept.
    for (const auto& layout : FMainConfig->EfdConfiguracoes)
        if (layout->NOME == nome)
            FConfig = layout.get();
}

std::string TSpedConfig::lerArquivoConfig() const
{
    try {
        // Any std::exception while reading is reported through mensagemErro and turned into empty
        // text, so a missing file gives a loader with no layout instead of an exception.
        return FDadosCrypt ? lerArquivoSelado(FCaminhoConfig) : lerArquivoTexto(FCaminhoConfig);
    } catch (const std::exception& erro) {
        mensagemErro("Falha ao carregar o arquivo de configurações.", erro.what());
        return {};
    }
}

std::unique_ptr<TEfdConfiguracoes> TSpedConfig::GetConfig() const
{
    return FConfig ? FConfig->Clone() : nullptr;
}

std::vector<std::string> TSpedConfig::GetListaBlocos() const
{
    // A record of several layout versions is named once.
    std::vector<std::string> nomes;
    // Names keep the order of their first appearance; each check scans the names collected so far.
    for (const auto& bloco : GetListaObjetosBlocos())
        if (std::find(nomes.begin(), nomes.end(), bloco->NOME) == nomes.end())
            nomes.push_back(bloco->NOME);
    return nomes;
}

const TListaBLOCOS& TSpedConfig::GetListaObjetosBlocos() const
{
    // Static, so the reference returned when no layout is loaded stays valid.
    static const TListaBLOCOS vazia;
    return FConfig ? FConfig->BLOCOS : vazia;
}

} // namespace corvane
