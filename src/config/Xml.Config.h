#pragma once
// Loader of the XML layouts: reads Data/Config2.ini (sealed) or, in developer mode and on request,
// the plain copy in PastaConfigDesenvolvimento, and hands out copies of one kind's layout.
#include "config/Xml.Config.Model.h"

#include <memory>
#include <string>

namespace corvane {

enum class TTipoConfigXml { configNFE = 0, configCTE = 1, configNFSE = 2 };

// "NFE", "CTE", "NFSE".
std::string nomeTipoConfigXml(TTipoConfigXml aTipo);

class IXmlLayouConfig {
public:
    virtual ~IXmlLayouConfig() = default;
    // A deep copy of the kind's layout, owned by the caller, or null when none was loaded.
    virtual std::unique_ptr<TLayout> GetConfig() const = 0;
};

class TXmlLayouConfig final : public IXmlLayouConfig {
public:
    static std::shared_ptr<IXmlLayouConfig> New(TTipoConfigXml aTipoConfigXml);
    // Loads from a document text already in the clear (the command line's --layout option).
    static std::shared_ptr<IXmlLayouConfig> NewDeTexto(TTipoConfigXml aTipoConfigXml, const std::string& aJson);

    std::unique_ptr<TLayout> GetConfig() const override;

private:
    explicit TXmlLayouConfig(TTipoConfigXml aTipoConfigXml) : FTipoConfigXml(aTipoConfigXml) {}
    void carregarLayouts();
    void carregarTexto(const std::string& aTexto);
    std::string lerArquivoConfig() const;

    TTipoConfigXml FTipoConfigXml;
    bool FDadosCrypt = true;
    std::string FCaminhoConfig;
    std::unique_ptr<TMainLayoutConfig> FMainConfig;
    const TLayout* FConfig = nullptr;
};

} // namespace corvane
