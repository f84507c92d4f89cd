#pragma once
// The active layout configuration as the service sends it. Config and Config2 arrive sealed and
// become, as they are, Data/Config.ini and Data/Config2.ini.
#include <memory>
#include <string>

namespace corvane {

class TConfiguracoes {
public:
    // Compact JSON with the keys "idConfiguracao", "descricao", "config", "config2", "versao",
    // "versaoSistema", "linkDownloadSistema", "ativo".
    std::string getAsJson() const;
    // Trimmed empty text: nothing. Otherwise a JSON object (ECorvane if not); keys match fields
    // whatever their letter case, with or without a leading F; unknown keys are ignored and
    // fields without a key keep their values.
    void LoadFromJson(const std::string& aJsonString);
    std::unique_ptr<TConfiguracoes> Clone() const { return std::make_unique<TConfiguracoes>(*this); }

    int IdConfiguracao = 0;
    std::string Descricao;
    std::string Config;
    std::string Config2;
    int Versao = 0;
    std::string VersaoSistema;
    std::string LinkDownloadSistema;
    std::string Ativo;
};

} // namespace corvane
