// The layout loaders: any bytes, as the JSON of the SPED layouts (each kind) and of the XML layouts
// (each kind). A refusal (ECorvane, or the JSON library's own error, which every caller reports)
// is an answer; anything else is a finding.
#include "ApoioFuzz.h"
#include "app/Comum.Erros.h"
#include "config/SPED.Config.h"
#include "config/Xml.Config.h"

#include <nlohmann/json.hpp>

using namespace corvane;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::prepararAmbiente();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aDados, size_t aTamanho)
{
    const std::string texto(reinterpret_cast<const char*>(aDados), aTamanho);
    for (const auto tipo : {TTipoConfig::configEfdICMS, TTipoConfig::configEFDContribuicoes, TTipoConfig::configECF,
                            TTipoConfig::configECD}) {
        try {
            const auto config = TSpedConfig::NewDeTexto(tipo, texto);
            config->GetConfig();
            config->GetListaBlocos();
        } catch (const ECorvane&) {
        } catch (const nlohmann::json::exception&) {
        }
    }
    for (const auto tipo : {TTipoConfigXml::configNFE, TTipoConfigXml::configCTE, TTipoConfigXml::configNFSE}) {
        try {
            TXmlLayouConfig::NewDeTexto(tipo, texto)->GetConfig();
        } catch (const ECorvane&) {
        } catch (const nlohmann::json::exception&) {
        }
    }
    return 0;
}
