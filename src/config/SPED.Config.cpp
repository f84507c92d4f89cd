#include "SPED.Config.h"

#include "Comum.Ambiente.h"
#include "Comum.Erros.h"
#include "Comum.Mensagens.h"
#include "Comum.Plataforma.h"
#include "uFuncoesUteis.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>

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
    return {};
}

std::string lerArquivoTexto(const std::string& aCaminho)
{
    std::ifstream arquivo(aCaminho, std::ios::binary);
    if (!arquivo)
        throw ECorvane("Não foi possível abrir o arquivo \"" + aCaminho + "\".");
    std::ostringstream conteudo;
    conteudo << arquivo.rdbuf();
    if (arquivo.bad())
        throw ECorvane("Não foi possível ler o arquivo \"" + aCaminho + "\".");
    std::string texto = conteudo.str();
    if (texto.rfind("\xEF\xBB\xBF", 0) == 0)
        texto.erase(0, 3);
    return texto;
}

TSpedConfig::TSpedConfig(TTipoConfig aTipoImportacao) : FTipoConfig(aTipoImportacao) {}

std::shared_ptr<ISpedConfig> TSpedConfig::New(TTipoConfig aTipoImportacao)
{
    std::shared_ptr<TSpedConfig> config(new TSpedConfig(aTipoImportacao));
    config->FDadosCrypt = depuradorPresente() ? confirmar("Deseja usar dados Criptografados?") : true;
    config->FCaminhoConfig =
        config->FDadosCrypt ? (pastaDados() / "Config.ini").string()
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
    FMainConfig.reset();
    FConfig = nullptr;
    if (aTexto.empty())
        return;
    const auto documento = nlohmann::json::parse(aTexto);
    if (!documento.is_object())
        throw ECorvane("O arquivo de configurações não contém um objeto JSON.");
    FMainConfig = std::make_unique<TMainConfig>();
    FMainConfig->lerJson(documento);
    const std::string nome = nomeTipoConfig(FTipoConfig);
    for (const auto& layout : FMainConfig->EfdConfiguracoes)
        if (layout->NOME == nome)
            FConfig = layout.get();
}

std::string TSpedConfig::lerArquivoConfig() const
{
    try {
        const std::string texto = lerArquivoTexto(FCaminhoConfig);
        return FDadosCrypt ? Descriptografar(texto) : texto;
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
    std::vector<std::string> nomes;
    for (const auto& bloco : GetListaObjetosBlocos())
        nomes.push_back(bloco->NOME);
    return nomes;
}

const TListaBLOCOS& TSpedConfig::GetListaObjetosBlocos() const
{
    static const TListaBLOCOS vazia;
    return FConfig ? FConfig->BLOCOS : vazia;
}

} // namespace corvane
