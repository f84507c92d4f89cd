/*
 * Finds the layout of one kind of fiscal document (NF-e, CT-e or NFS-e) in a JSON layout text and
 * hands out deep copies of it. New decides between the sealed file under pastaDados() and the
 * plain file in the development folder, and sets FDadosCrypt and FCaminhoConfig before
 * carregarLayouts, because lerArquivoConfig reads both. NewDeTexto skips the file and parses the
 * given text. carregarTexto rebuilds FMainConfig and points FConfig at the matching layout inside
 * it. GetConfig only ever returns clones of that layout.
 */
#include "config/Xml.Config.h"

#include "app/Comum.Ambiente.h"
#include "app/Comum.Codificacao.h"
#include "app/Comum.Mensagens.h"
#include "app/Comum.Plataforma.h"
#include "config/SPED.Config.h"

#include <filesystem>

namespace corvane {

std::string nomeTipoConfigXml(TTipoConfigXml aTipo)
{
    switch (aTipo) {
    case TTipoConfigXml::configNFE:
        return "NFE";
    case TTipoConfigXml::configCTE:
        return "CTE";
    case TTipoConfigXml::configNFSE:
        return "NFSE";
    }
    // A value outside the three cases gives an empty name.
    return {};
}

std::shared_ptr<IXmlLayouConfig> TXmlLayouConfig::New(TTipoConfigXml aTipoConfigXml)
{
    std::shared_ptr<TXmlLayouConfig> config(new TXmlLayouConfig(aTipoConfigXml));
    // The user's answer to confirmar decides only when depuradorPresente() is true; otherwise the
    // sealed data is always used.
    config->FDadosCrypt = depuradorPresente() ? confirmar("Deseja usar dados Criptografados?") : true;
    config->FCaminhoConfig =
        config->FDadosCrypt
            ? (pastaDados() / "Config2.ini").string()
            : (std::filesystem::path(configuracaoAmbiente("PastaConfigDesenvolvimento")) / "Config2.ini").string();
    config->carregarLayouts();
    return config;
}

std::shared_ptr<IXmlLayouConfig> TXmlLayouConfig::NewDeTexto(TTipoConfigXml aTipoConfigXml, const std::string& aJson)
{
    std::shared_ptr<TXmlLayouConfig> config(new TXmlLayouConfig(aTipoConfigXml));
    // FCaminhoConfig stays empty here, which is harmless because carregarLayouts is never called
    // on this path.
    config->FDadosCrypt = false;
    config->carregarTexto(aJson);
    return config;
}

void TXmlLayouConfig::carregarLayouts()
{
    carregarTexto(lerArquivoConfig());
}

void TXmlLayouConfig::carregarTexto(const std::string& aTexto)
{
    // FConfig points into the layouts of the FMainConfig about to be replaced, so it is cleared
    // first. When no layout has the kind's name, it stays null and GetConfig returns null.
    FConfig = nullptr;
    FMainConfig = std::make_unique<TMainLayoutConfig>();
    FMainConfig->LerJsonConfigLayouts(aTexto);
    const std::string nome = nomeTipoConfigXml(FTipoConfigXml);
    // No early exit: the last layout of the name wins.
    for (const auto& layout : FMainConfig->Layout)
        if (layout->NOME == nome)
            FConfig = layout.get();
}

std::string TXmlLayouConfig::lerArquivoConfig() const
{
    try {
        if (FDadosCrypt)
            return lerArquivoSelado(FCaminhoConfig);
        std::string texto = lerArquivoTexto(FCaminhoConfig);
        // rfind with position 0 tests for a prefix. Only a text that begins with one of these two
        // byte pairs goes through decodificarTexto; any other text is returned as read.
        if (texto.rfind("\xFF\xFE", 0) == 0 || texto.rfind("\xFE\xFF", 0) == 0)
            texto = decodificarTexto(texto);
        return texto;
    } catch (const std::exception& erro) {
        mensagemErro("Falha ao carregar o arquivo de configurações.", erro.what());
        return {};
    }
}

std::unique_ptr<TLayout> TXmlLayouConfig::GetConfig() const
{
    return FConfig ? FConfig->Clone() : nullptr;
}

} // namespace corvane
