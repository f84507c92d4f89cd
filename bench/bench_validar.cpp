// bench-validar: lines per second and peak memory of the validator beside the text import's (text
// → workbook) on the same synthetic SPED file, and the validator again on a file four times as
// large (its peak must not follow the size), in one run.
//   bench-validar [--mb 49] [--tipo EFD_ICMS] [--layout layouts/sped-layouts.json]
#include "GeradorSped.h"
#include "Medidas.h"

#include "app/Comum.InterfaceUsuario.h"
#include "config/SPED.Config.h"
#include "sped/SPED.Efd.Txt.h"
#include "validacao/Validacao.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <random>

namespace {

using namespace corvane;
using namespace corvane::bench;
namespace fs = std::filesystem;

// The import asks for its files through the port; here it answers with the file measured.
class TInterfaceBench final : public IInterfaceUsuario {
public:
    void mostrarMensagem(TTipoMensagem, const std::string&, const std::string&) override {}
    bool perguntar(const std::string&, const std::string&) override { return false; }
    std::string selecionarPasta(const std::string&) override { return {}; }
    // Hands back the single path held in Arquivo for every file request, so medirImportacao must
    // set Arquivo before it starts an import; the other port methods show nothing, answer no to
    // every question and choose no folder.
    std::vector<std::string> selecionarArquivos(const std::string&, bool) override { return {Arquivo}; }
    void processarEventos() override {}
    std::string Arquivo;
};

// Counts each finding the validator reports and keeps none of them, so only the count reaches the
// printed results.
class TContador final : public validacao::IReceptorAchados {
public:
    void achado(const validacao::TAchado&) override { ++Achados; }
    int64_t Achados = 0;
};

// One measured run: the wall time in seconds, the second picoMemoria reading (printed as MB), the
// lines processed and, for validation only, the findings counted.
struct TMedida {
    double Segundos = 0;
    double Pico = 0;
    int64_t Linhas = 0;
    int64_t Achados = 0;
};

// Maps the --tipo name to the layout kind used for loading and to the import kind used for text
// import; an unknown name makes kTipos.at throw std::out_of_range, which main reports with exit
// status 1.
const std::map<std::string, std::pair<TTipoConfig, TTipoImportacaoEfdTXT>> kTipos{
    {"EFD_ICMS", {TTipoConfig::configEfdICMS, TTipoImportacaoEfdTXT::EfdICMS}},
    {"EFD_CONTRIB", {TTipoConfig::configEFDContribuicoes, TTipoImportacaoEfdTXT::EFDContribuicoes}},
    {"ECF", {TTipoConfig::configECF, TTipoImportacaoEfdTXT::ECF}},
    {"ECD", {TTipoConfig::configECD, TTipoImportacaoEfdTXT::ECD}},
};

// Generates twice: once at default options to measure one unit, then at the scale that reaches the
// target. For example, a 2 MB unit and aMb 49 give 49 MB / 2 MB = 24.5, truncated to 24; targets
// smaller than one unit still get scale 1.
void gerar(const TEfdConfiguracoes& aLayout, double aMb, const fs::path& aArquivo)
{
    gerador::TOpcoesGerador parametros;
    {
        // The inner scope closes the stream, so its bytes are written before fs::file_size reads
        // the size.
        std::ofstream arquivo(aArquivo, std::ios::binary);
        gerador::TGeradorSped(aLayout, parametros).gerar(arquivo);
    }
    parametros.Escala =
        std::max<int64_t>(1, static_cast<int64_t>(aMb * 1024 * 1024 / static_cast<double>(fs::file_size(aArquivo))));
    // trunc replaces the measuring pass with the scaled file.
    std::ofstream arquivo(aArquivo, std::ios::binary | std::ios::trunc);
    gerador::TGeradorSped(aLayout, parametros).gerar(arquivo);
}

TMedida medirValidacao(const fs::path& aArquivo, const validacao::TOpcoesValidacao& aOpcoes)
{
    TContador contador;
    // Read once before the clock starts and once after the run; only the later reading is
    // reported.
    picoMemoria();
    const auto inicio = std::chrono::steady_clock::now();
    const auto resultado = validacao::validarArquivos({aArquivo.string()}, aOpcoes, contador);
    TMedida medida;
    medida.Segundos = segundosDesde(inicio);
    medida.Pico = picoMemoria();
    medida.Linhas = resultado.Linhas;
    medida.Achados = contador.Achados;
    return medida;
}

// The import reports no line count, so the count from the validation of the same file is passed in
// as aLinhas.
TMedida medirImportacao(const fs::path& aArquivo, TTipoImportacaoEfdTXT aTipo, const TFontesImportacao& aFontes,
                        TInterfaceBench& aInterface, int64_t aLinhas)
{
    aInterface.Arquivo = aArquivo.string();
    picoMemoria();
    const auto inicio = std::chrono::steady_clock::now();
    const auto importacao = TEfdTXT::New(aTipo, aFontes);
    // A failed import throws, and main turns that into exit status 1.
    if (!importacao->importarTxt(nullptr, nullptr))
        throw std::runtime_error("a planilha não foi gerada de " + aArquivo.string());
    TMedida medida;
    medida.Segundos = segundosDesde(inicio);
    medida.Pico = picoMemoria();
    medida.Linhas = aLinhas;
    // The generated workbook is deleted after the clock is read, so the deletion is not part of
    // the measured time.
    fs::remove(importacao->arquivoExcelGerado());
    return medida;
}

void mostrar(const char* aNome, double aMb, const TMedida& aMedida)
{
    std::printf("%-22s %8.1f MB %10lld linhas %7.2f s %10.0f linhas/s  pico RSS %7.1f MB", aNome, aMb,
                static_cast<long long>(aMedida.Linhas), aMedida.Segundos,
                static_cast<double>(aMedida.Linhas) / aMedida.Segundos, aMedida.Pico);
    // Only validation fills Achados, so the import row never shows a findings count.
    if (aMedida.Achados > 0)
        std::printf("  (%lld achados)", static_cast<long long>(aMedida.Achados));
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv)
{
    std::map<std::string, std::string> opcoes{
        {"mb", "49"}, {"tipo", "EFD_ICMS"}, {"layout", CORVANE_SOURCE_DIR "/layouts/sped-layouts.json"}};
    // Arguments are read in pairs "--name value": substr(2) drops the first two characters
    // whatever they are, and a final argument without a value is ignored.
    for (int i = 1; i + 1 < argc; i += 2)
        opcoes[std::string(argv[i]).substr(2)] = argv[i + 1];
    try {
        const auto& [tipoConfig, tipoTxt] = kTipos.at(opcoes["tipo"]);
        const std::string json = lerArquivoTexto(opcoes["layout"]);
        // The lambda holds its own copy of the layout text, and each call builds a new config from
        // it.
        const auto carregar = [json](TTipoConfig aTipo) { return TSpedConfig::NewDeTexto(aTipo, json); };
        TFontesImportacao fontes;
        fontes.CarregarLayout = carregar;
        validacao::TOpcoesValidacao opcoesValidacao;
        opcoesValidacao.CarregarLayout = carregar;
        auto interface = std::make_shared<TInterfaceBench>();
        // Installed before any import, because the import asks this port for its files.
        instalarInterfaceUsuario(interface);

        // A random suffix keeps concurrent runs out of each other's folders.
        const fs::path pasta =
            fs::temp_directory_path() / ("corvane-bench-validar-" + std::to_string(std::random_device{}()));
        fs::create_directories(pasta);
        // The destructor removes the folder and both generated files on every exit from the try
        // block, including exceptions.
        struct TLimpar {
            fs::path Pasta;
            ~TLimpar() { fs::remove_all(Pasta); }
        } limpar{pasta};
        const auto layout = carregar(tipoConfig)->GetConfig();
        const double mb = std::stod(opcoes["mb"]);
        const fs::path arquivo = pasta / "sintetico.txt";
        const fs::path quadruplo = pasta / "sintetico4.txt";
        gerar(*layout, mb, arquivo);
        gerar(*layout, 4 * mb, quadruplo);
        const auto tamanho = [](const fs::path& aArquivo) {
            return static_cast<double>(fs::file_size(aArquivo)) / (1024.0 * 1024.0);
        };

        // Validation runs first so that its line count can be handed to the import measurement.
        const TMedida validacao = medirValidacao(arquivo, opcoesValidacao);
        const TMedida importacao = medirImportacao(arquivo, tipoTxt, fontes, *interface, validacao.Linhas);
        const TMedida validacao4 = medirValidacao(quadruplo, opcoesValidacao);
        mostrar("validar", tamanho(arquivo), validacao);
        mostrar("texto→planilha", tamanho(arquivo), importacao);
        mostrar("validar (4x)", tamanho(quadruplo), validacao4);
        // Both runs process the same lines, so the ratio of times equals the ratio of lines per
        // second: an import of 10 s against a validation of 2 s prints 5.0x.
        std::printf("validar / texto→planilha: %.1fx as linhas por segundo; pico %.2fx; pico 4x / 1x: %.2f\n",
                    importacao.Segundos / validacao.Segundos, validacao.Pico / importacao.Pico,
                    validacao4.Pico / validacao.Pico);
        return 0;
    } catch (const std::exception& erro) {
        std::cerr << "Erro: " << erro.what() << "\n";
        return 1;
    }
}
