// The SPED text reader: any bytes, as a file of each of the four kinds, read with the default
// layouts and turned into the rows of a workbook. A refusal (ECorvane) is an answer; a crash, a
// sanitizer report or any other exception is a finding.
#include "ApoioFuzz.h"
#include "Comum.Erros.h"
#include "SPED.Config.h"
#include "SPED.Efd.Txt.h"

using namespace corvane;

namespace {

const std::pair<TTipoImportacaoEfdTXT, TTipoConfig> kTipos[] = {
    {TTipoImportacaoEfdTXT::EfdICMS, TTipoConfig::configEfdICMS},
    {TTipoImportacaoEfdTXT::EFDContribuicoes, TTipoConfig::configEFDContribuicoes},
    {TTipoImportacaoEfdTXT::ECF, TTipoConfig::configECF},
    {TTipoImportacaoEfdTXT::ECD, TTipoConfig::configECD},
};

std::string& layouts()
{
    static std::string texto = fuzz::lerFonte("layouts/sped-layouts.json");
    return texto;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::prepararAmbiente();
    layouts();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aDados, size_t aTamanho)
{
    const auto arquivo = fuzz::gravarEntrada(aDados, aTamanho, "entrada.txt");
    fuzz::escolherArquivos({arquivo.string()});
    for (const auto& [tipo, tipoConfig] : kTipos) {
        TFontesImportacao fontes;
        fontes.CarregarLayout = [](TTipoConfig aTipo) { return TSpedConfig::NewDeTexto(aTipo, layouts()); };
        fontes.CriarExcel = &fuzz::excelDescarte;
        fontes.PastaSaida = fuzz::pastaSaidaVazia().string();
        try {
            TEfdTXT::New(tipo, fontes)->importarTxt(nullptr, nullptr);
        } catch (const ECorvane&) {
        }
    }
    return 0;
}
