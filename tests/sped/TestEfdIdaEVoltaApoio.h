/*
 * Shared pieces for round-trip tests: a table of the four SPED kinds and two conversions that use
 * the real importers. Each entry ties a sample folder to the enum that names that kind in the text
 * import, in the workbook export and in the layout config. paraPlanilha runs text files through
 * TEfdTXT into a workbook, and paraTextos runs that workbook through TEfdExcel into text files in
 * a chosen folder. Both directions load their layouts from the same committed JSON document.
 */
#pragma once
// The real pieces of both ways for the round-trip tests: the committed default layouts, a text
// import into a workbook file and the way back into text files.
#include "config/SPED.Config.h"
#include "sped/SPED.Efd.Excel.h"
#include "sped/SPED.Efd.Txt.h"

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace corvane::teste {

namespace fs = std::filesystem;

struct TTipoSped {
    const char* Pasta; // folder of its samples
    TTipoImportacaoEfdTXT Txt;
    TTipoImportacaoEfdExcel Excel;
    TTipoConfig Config;
};

inline const TTipoSped kTipos[]{
    {"efd-icms-ipi", TTipoImportacaoEfdTXT::EfdICMS, TTipoImportacaoEfdExcel::tEfdICMS, TTipoConfig::configEfdICMS},
    {"efd-contribuicoes", TTipoImportacaoEfdTXT::EFDContribuicoes, TTipoImportacaoEfdExcel::tEFDContribuicoes,
     TTipoConfig::configEFDContribuicoes},
    {"ecf", TTipoImportacaoEfdTXT::ECF, TTipoImportacaoEfdExcel::tECF, TTipoConfig::configECF},
    {"ecd", TTipoImportacaoEfdTXT::ECD, TTipoImportacaoEfdExcel::tECD, TTipoConfig::configECD},
};

inline const std::string& documentoLayouts()
{
    // A function-local static, so the file is read on the first call and reused by every later
    // layout load.
    static const std::string texto = lerArquivoTexto(CORVANE_SOURCE_DIR "/layouts/sped-layouts.json");
    return texto;
}

inline TFontesImportacao fontes()
{
    TFontesImportacao fontes;
    // Each layout load parses the shared text for the kind that is asked for.
    fontes.CarregarLayout = [](TTipoConfig aTipo) { return TSpedConfig::NewDeTexto(aTipo, documentoLayouts()); };
    return fontes;
}

// aAvisos, when given, receives the conversion's warnings.
inline fs::path paraPlanilha(const TTipoSped& aTipo, const std::vector<fs::path>& aTextos,
                             std::vector<std::string>* aAvisos = nullptr, TFontesImportacao aFontes = fontes())
{
    std::vector<std::string> caminhos;
    for (const auto& texto : aTextos)
        caminhos.push_back(texto.string());
    auto resultado = TEfdTXT::New(aTipo.Txt, std::move(aFontes))->converter(caminhos, TAndamento());
    // An import that writes nothing throws, so callers can use the returned path without checking
    // it.
    if (resultado.Gravados.empty())
        throw std::runtime_error("a planilha não foi gerada de " + caminhos.front());
    if (aAvisos)
        *aAvisos = std::move(resultado.Avisos);
    // Only the first written workbook is returned.
    return resultado.Gravados.front();
}

inline std::vector<std::string> paraTextos(const TTipoSped& aTipo, const fs::path& aPlanilha, const fs::path& aSaida,
                                           std::vector<std::string>* aAvisos = nullptr)
{
    auto origem = fontes();
    // Only the way back gets an output folder; paraPlanilha leaves PastaSaida as the default in
    // fontes().
    origem.PastaSaida = aSaida.string();
    auto resultado = TEfdExcel::New(aTipo.Excel, origem)->converter(aPlanilha.string(), TAndamento());
    if (resultado.Gravados.empty())
        throw std::runtime_error("nenhum texto gerado de " + aPlanilha.string());
    if (aAvisos)
        *aAvisos = std::move(resultado.Avisos);
    // All written text files are returned, in the order the converter reports them.
    return resultado.Gravados;
}

} // namespace corvane::teste
