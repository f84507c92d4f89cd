// bench-ida-volta: times SPED text → workbook → SPED text on a sample file and on a synthetic file
// of tens of MB, in one run, and prints the times and their ratios.
//   bench-ida-volta [--mb 30] [--tipo EFD_ICMS] [--amostra ARQUIVO] [--layout layouts/sped-layouts.json]
#include "GeradorSped.h"

#include "Comum.InterfaceUsuario.h"
#include "SPED.Config.h"
#include "SPED.Efd.Excel.h"
#include "SPED.Efd.Txt.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <random>

namespace {

using namespace corvane;
namespace fs = std::filesystem;

// The only port a conversion needs here: the file choice answers with the next file.
class TInterfaceBench final : public IInterfaceUsuario {
public:
    void mostrarMensagem(TTipoMensagem, const std::string&, const std::string& aTexto) override
    {
        std::cerr << aTexto << "\n";
    }
    bool perguntar(const std::string&, const std::string&) override { return false; }
    std::string selecionarPasta(const std::string&) override { return {}; }
    std::vector<std::string> selecionarArquivos(const std::string&, bool) override { return {Arquivo}; }
    void processarEventos() override {}
    std::string Arquivo;
};

struct TTipo {
    TTipoImportacaoEfdTXT Txt;
    TTipoImportacaoEfdExcel Excel;
    TTipoConfig Config;
};

const std::map<std::string, TTipo> kTipos{
    {"EFD_ICMS", {TTipoImportacaoEfdTXT::EfdICMS, TTipoImportacaoEfdExcel::tEfdICMS, TTipoConfig::configEfdICMS}},
    {"EFD_CONTRIB",
     {TTipoImportacaoEfdTXT::EFDContribuicoes, TTipoImportacaoEfdExcel::tEFDContribuicoes,
      TTipoConfig::configEFDContribuicoes}},
    {"ECF", {TTipoImportacaoEfdTXT::ECF, TTipoImportacaoEfdExcel::tECF, TTipoConfig::configECF}},
    {"ECD", {TTipoImportacaoEfdTXT::ECD, TTipoImportacaoEfdExcel::tECD, TTipoConfig::configECD}},
};

double segundosDesde(std::chrono::steady_clock::time_point aInicio)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - aInicio).count();
}

struct TMedida {
    double Mb = 0;
    double Ida = 0;   // text → workbook
    double Volta = 0; // workbook → text
    double MbPlanilha = 0;
};

TMedida medir(const TTipo& aTipo, const TFontesImportacao& aFontes, TInterfaceBench& aInterface, const fs::path& aTexto,
              const fs::path& aPasta)
{
    TMedida medida;
    medida.Mb = static_cast<double>(fs::file_size(aTexto)) / (1024.0 * 1024.0);
    aInterface.Arquivo = aTexto.string();
    auto inicio = std::chrono::steady_clock::now();
    const auto ida = TEfdTXT::New(aTipo.Txt, aFontes);
    if (!ida->importarTxt(nullptr, nullptr))
        throw std::runtime_error("a planilha não foi gerada de " + aTexto.string());
    medida.Ida = segundosDesde(inicio);
    const std::string planilha = ida->arquivoExcelGerado();
    medida.MbPlanilha = static_cast<double>(fs::file_size(planilha)) / (1024.0 * 1024.0);

    aInterface.Arquivo = planilha;
    inicio = std::chrono::steady_clock::now();
    const auto volta = TEfdExcel::New(aTipo.Excel, aFontes);
    volta->setPausaPorArquivo(std::chrono::milliseconds(0)).setPastaSaida(aPasta.string());
    if (!volta->importarExcel(nullptr, nullptr) || volta->getArquivosGerados().size() != 1)
        throw std::runtime_error("o texto não foi gerado de " + planilha);
    medida.Volta = segundosDesde(inicio);
    if (fs::file_size(volta->getArquivosGerados().front()) < fs::file_size(aTexto) / 2)
        throw std::runtime_error("o texto gerado é bem menor que a entrada: " + volta->getArquivosGerados().front());
    return medida;
}

void mostrar(const char* aNome, const TMedida& aMedida)
{
    std::printf("%-10s %8.2f MB texto, %8.2f MB planilha | texto→planilha %7.2f s (%5.2f MB/s) | "
                "planilha→texto %7.2f s (%5.2f MB/s)\n",
                aNome, aMedida.Mb, aMedida.MbPlanilha, aMedida.Ida, aMedida.Mb / aMedida.Ida, aMedida.Volta,
                aMedida.Mb / aMedida.Volta);
}

} // namespace

int main(int argc, char** argv)
{
    std::map<std::string, std::string> opcoes{
        {"mb", "30"},
        {"tipo", "EFD_ICMS"},
        {"layout", CORVANE_SOURCE_DIR "/layouts/sped-layouts.json"},
        {"amostra", CORVANE_SOURCE_DIR "/tests/fixtures/sped/efd-icms-ipi/eficaz__EFD_ICMS_IPI_2020_signed.txt"}};
    for (int i = 1; i + 1 < argc; i += 2)
        opcoes[std::string(argv[i]).substr(2)] = argv[i + 1];
    try {
        const TTipo& tipo = kTipos.at(opcoes["tipo"]);
        const std::string json = lerArquivoTexto(opcoes["layout"]);
        TFontesImportacao fontes;
        fontes.CarregarLayout = [json](TTipoConfig aTipo) { return TSpedConfig::NewDeTexto(aTipo, json); };
        auto interface = std::make_shared<TInterfaceBench>();
        instalarInterfaceUsuario(interface);

        const fs::path pasta = fs::temp_directory_path() / ("corvane-bench-" + std::to_string(std::random_device{}()));
        fs::create_directories(pasta / "amostra" / "volta");
        fs::create_directories(pasta / "sintetico" / "volta");
        struct TLimpar {
            fs::path Pasta;
            ~TLimpar() { fs::remove_all(Pasta); }
        } limpar{pasta};

        // The synthetic file: one unit measured, then scaled to the size asked for.
        const auto layout = TSpedConfig::NewDeTexto(tipo.Config, json)->GetConfig();
        gerador::TOpcoesGerador parametros;
        const fs::path sintetico = pasta / "sintetico" / "sintetico.txt";
        {
            std::ofstream arquivo(sintetico, std::ios::binary);
            gerador::TGeradorSped(*layout, parametros).gerar(arquivo);
        }
        const double unidade = static_cast<double>(fs::file_size(sintetico));
        parametros.Escala = std::max<int64_t>(1, static_cast<int64_t>(std::stod(opcoes["mb"]) * 1024 * 1024 / unidade));
        {
            std::ofstream arquivo(sintetico, std::ios::binary | std::ios::trunc);
            gerador::TGeradorSped(*layout, parametros).gerar(arquivo);
        }

        const fs::path amostra = pasta / "amostra" / fs::path(opcoes["amostra"]).filename();
        fs::copy_file(opcoes["amostra"], amostra);
        const TMedida medidaAmostra = medir(tipo, fontes, *interface, amostra, pasta / "amostra" / "volta");
        const TMedida medidaSintetico = medir(tipo, fontes, *interface, sintetico, pasta / "sintetico" / "volta");

        mostrar("amostra", medidaAmostra);
        mostrar("sintetico", medidaSintetico);
        std::printf("razão sintético/amostra: tamanho %.1fx, texto→planilha %.1fx, planilha→texto %.1fx\n",
                    medidaSintetico.Mb / medidaAmostra.Mb, medidaSintetico.Ida / medidaAmostra.Ida,
                    medidaSintetico.Volta / medidaAmostra.Volta);
        std::printf("tempo por MB (sintético/amostra): texto→planilha %.2f, planilha→texto %.2f\n",
                    (medidaSintetico.Ida / medidaSintetico.Mb) / (medidaAmostra.Ida / medidaAmostra.Mb),
                    (medidaSintetico.Volta / medidaSintetico.Mb) / (medidaAmostra.Volta / medidaAmostra.Mb));
    } catch (const std::exception& erro) {
        std::cerr << "Erro: " << erro.what() << "\n";
        return 1;
    }
    return 0;
}
