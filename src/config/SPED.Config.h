#pragma once
// Loader of the SPED layouts: reads Data/Config.ini (sealed) or, in developer mode and on request,
// the plain copy in PastaConfigDesenvolvimento, and hands out copies of one kind's layout.
#include "config/SPED.Config.Model.h"

#include <memory>
#include <string>
#include <vector>

namespace corvane {

enum class TTipoConfig { configEfdICMS, configEFDContribuicoes, configECF, configECD };

// "EFD_ICMS", "EFD_CONTRIB", "ECF", "ECD".
std::string nomeTipoConfig(TTipoConfig aTipo);

class ISpedConfig {
public:
    virtual ~ISpedConfig() = default;
    // A deep copy of the kind's layout, or null when none was loaded.
    virtual std::unique_ptr<TEfdConfiguracoes> GetConfig() const = 0;
    virtual std::vector<std::string> GetListaBlocos() const = 0;
    // Owned by the loader; empty when no layout was loaded.
    virtual const TListaBLOCOS& GetListaObjetosBlocos() const = 0;
};

class TSpedConfig final : public ISpedConfig {
public:
    static std::shared_ptr<ISpedConfig> New(TTipoConfig aTipoImportacao);
    // Loads from a document text already in the clear (the command line's --layout option).
    static std::shared_ptr<ISpedConfig> NewDeTexto(TTipoConfig aTipoImportacao, const std::string& aJson);

    std::unique_ptr<TEfdConfiguracoes> GetConfig() const override;
    std::vector<std::string> GetListaBlocos() const override;
    const TListaBLOCOS& GetListaObjetosBlocos() const override;

private:
    explicit TSpedConfig(TTipoConfig aTipoImportacao);
    void carregarLayouts();
    void carregarTexto(const std::string& aTexto);
    std::string lerArquivoConfig() const;

    TTipoConfig FTipoConfig;
    bool FDadosCrypt = true;
    std::string FCaminhoConfig;
    std::unique_ptr<TMainConfig> FMainConfig;
    const TEfdConfiguracoes* FConfig = nullptr;
};

// Reads a whole text file as UTF-8, dropping a UTF-8 byte-order mark; raises ECorvane on failure.
std::string lerArquivoTexto(const std::string& aCaminho);
// Reads a sealed file and returns its clear text. Blanks and line breaks around the sealed digits
// (an editor's final newline) are ignored. Raises ECorvane when the file is missing or does not unseal.
std::string lerArquivoSelado(const std::string& aCaminho);

} // namespace corvane
