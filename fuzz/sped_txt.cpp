// The SPED text reader: any bytes, as a file of each of the four kinds, read with the default
// layouts and turned into the rows of a workbook. A refusal (ECorvane) is an answer; a crash, a
// sanitizer report or any other exception is a finding.
#include "ApoioFuzz.h"
#include "app/Comum.Erros.h"
#include "config/SPED.Config.h"
#include "sped/SPED.Efd.Txt.h"

#include <map>

using namespace corvane;

namespace {

const std::pair<TTipoImportacaoEfdTXT, TTipoConfig> kTipos[] = {
    {TTipoImportacaoEfdTXT::EfdICMS, TTipoConfig::configEfdICMS},
    {TTipoImportacaoEfdTXT::EFDContribuicoes, TTipoConfig::configEFDContribuicoes},
    {TTipoImportacaoEfdTXT::ECF, TTipoConfig::configECF},
    {TTipoImportacaoEfdTXT::ECD, TTipoConfig::configECD},
};

// Parsed once: reading the whole layout document for every input would be most of each run.
std::shared_ptr<ISpedConfig> layout(TTipoConfig aTipo)
{
    static const std::string texto = fuzz::lerFonte("layouts/sped-layouts.json");
    static std::map<TTipoConfig, std::shared_ptr<ISpedConfig>> carregados;
    auto& config = carregados[aTipo];
    if (!config)
        config = TSpedConfig::NewDeTexto(aTipo, texto);
    return config;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::prepararAmbiente();
    for (const auto& tipos : kTipos)
        layout(tipos.second);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aDados, size_t aTamanho)
{
    const auto arquivo = fuzz::gravarEntrada(aDados, aTamanho, "entrada.txt");
    for (const auto& [tipo, tipoConfig] : kTipos) {
        TFontesImportacao fontes;
        fontes.CarregarLayout = &layout;
        fontes.CriarExcel = &fuzz::excelDescarte;
        fontes.PastaSaida = fuzz::pastaSaidaVazia().string();
        try {
            TEfdTXT::New(tipo, fontes)->converter({arquivo.string()}, TAndamento());
        } catch (const ECorvane&) {
        }
    }
    return 0;
}
