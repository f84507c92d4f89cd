#pragma once
// Reader and writer of the local customer record Data/Data.ini and, on a configuration refresh,
// of the two layout files Data/Config.ini and Data/Config2.ini, all beside the program.
#include "aplicacao/Config.Model.h"

#include <filesystem>
#include <memory>

namespace corvane {

class TCliente;
class TProduto;
class TConfiguracoes;

class IRegistroConfig {
public:
    virtual ~IRegistroConfig() = default;
    // A copy of the stored record; customer id 0 when there is no file. A file that does not
    // unseal or parse shows the warning "Arquivo de Configuração inválido." and the record keeps
    // what it held.
    virtual std::unique_ptr<TArquivoConfig> GetDadosConfiguracao() = 0;
    // Stores customer, product and configuration: Data.ini (sealed compact JSON, UTF-8 without
    // byte-order mark), Config.ini and Config2.ini (the service's sealed texts as they are). All
    // three change together or none does; raises ECorvane on a failure. Returns true.
    virtual bool GravarDadosConfiguracao(const TCliente& aCliente, const TProduto& aProduto,
                                         const TConfiguracoes& aConfiguracoes) = 0;
    // Logging out: Data.ini goes (the layouts stay for the next login); raises ECorvane when the
    // file exists and cannot be removed.
    virtual void RemoverDadosConfiguracao() = 0;
};

class TRegistroConfig final : public IRegistroConfig {
public:
    static std::shared_ptr<IRegistroConfig> New();

    std::unique_ptr<TArquivoConfig> GetDadosConfiguracao() override;
    bool GravarDadosConfiguracao(const TCliente& aCliente, const TProduto& aProduto,
                                 const TConfiguracoes& aConfiguracoes) override;
    void RemoverDadosConfiguracao() override;

private:
    TRegistroConfig();

    TArquivoConfig FArquivoConfig;
    std::filesystem::path FCaminhoArquivo;
    std::filesystem::path FCaminhoConfig;
    std::filesystem::path FCaminhoConfig2;
};

} // namespace corvane
