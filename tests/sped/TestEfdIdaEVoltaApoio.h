#pragma once
// The real pieces of both ways for the round-trip tests: the committed default layouts, a text
// import into a workbook file and the way back into text files.
#include "InterfaceRoteirizada.h"
#include "SPED.Config.h"
#include "SPED.Efd.Excel.h"
#include "SPED.Efd.Txt.h"

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace corvane::teste {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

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
    static const std::string texto = lerArquivoTexto(CORVANE_SOURCE_DIR "/layouts/sped-layouts.json");
    return texto;
}

inline TFontesImportacao fontes()
{
    TFontesImportacao fontes;
    fontes.CarregarLayout = [](TTipoConfig aTipo) { return TSpedConfig::NewDeTexto(aTipo, documentoLayouts()); };
    return fontes;
}

// aMensagens, when given, receives what the import showed.
inline fs::path paraPlanilha(const TTipoSped& aTipo, const std::vector<fs::path>& aTextos,
                             std::vector<TMensagemMostrada>* aMensagens = nullptr, TFontesImportacao aFontes = fontes())
{
    TInterfaceInstalada interface;
    std::vector<std::string> caminhos;
    for (const auto& texto : aTextos)
        caminhos.push_back(texto.string());
    interface->Arquivos.push_back(caminhos);
    const auto importador = TEfdTXT::New(aTipo.Txt, std::move(aFontes));
    if (!importador->importarTxt(nullptr, nullptr))
        throw std::runtime_error("a planilha não foi gerada de " + caminhos.front());
    if (aMensagens)
        *aMensagens = interface->Mensagens;
    return importador->arquivoExcelGerado();
}

inline std::vector<std::string> paraTextos(const TTipoSped& aTipo, const fs::path& aPlanilha, const fs::path& aSaida,
                                           std::vector<TMensagemMostrada>* aMensagens = nullptr)
{
    TInterfaceInstalada interface;
    interface->Arquivos.push_back({aPlanilha.string()});
    const auto importador = TEfdExcel::New(aTipo.Excel, fontes());
    importador->setPausaPorArquivo(0ms).setPastaSaida(aSaida.string());
    if (!importador->importarExcel(nullptr, nullptr))
        throw std::runtime_error("nenhum texto gerado de " + aPlanilha.string());
    if (aMensagens)
        *aMensagens = interface->Mensagens;
    return importador->getArquivosGerados();
}

inline std::vector<std::string> alertas(const std::vector<TMensagemMostrada>& aMensagens)
{
    std::vector<std::string> textos;
    for (const auto& mensagem : aMensagens)
        if (mensagem.Tipo == TTipoMensagem::tmAlerta)
            textos.push_back(mensagem.Texto.substr(0, mensagem.Texto.find_last_not_of("\r\n") + 1));
    return textos;
}

} // namespace corvane::teste
