// bench-ida-volta: times SPED text → workbook → SPED text on a sample file and on a synthetic file
// of tens of MB, and NF-e XML → workbook on copies of the sample NF-e, in one run. Prints times,
// M cells/s, peak memory (peak RSS of the process during each step) and the ratio against the
// same cells written by libxlsxwriter in constant-memory mode (setting EscritaPlanilha).
//   bench-ida-volta [--mb 49] [--tipo EFD_ICMS] [--amostra ARQUIVO] [--layout layouts/sped-layouts.json]
//                   [--nfe 500] [--layout-xml layouts/xml-layouts.json] [--pasta-nfe tests/fixtures/xml/nfe]
//                   [--so-ida 1]   (only text → workbook on the synthetic file: the run on files of GBs)
#include "GeradorSped.h"
#include "Medidas.h"

#include "app/Comum.Conversao.h"
#include "config/SPED.Config.h"
#include "sped/SPED.Efd.Excel.h"
#include "sped/SPED.Efd.Txt.h"
#include "xml/Xml.XmlToExcel.h"

#include <zip.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <random>

namespace {

using namespace corvane;
using namespace corvane::bench;
namespace fs = std::filesystem;

// The written file of a conversion, its warnings on stderr.
std::string gravado(const TResultadoConversao& aResultado, const std::string& aErro)
{
    // The warnings are printed before the check below, so they still show when it throws.
    for (const auto& aviso : aResultado.Avisos)
        std::cerr << aviso << "\n";
    // Exactly one written file is expected. None, or more than one, throws with aErro.
    if (aResultado.Gravados.size() != 1)
        throw std::runtime_error(aErro);
    return aResultado.Gravados.front();
}

// Cells of a workbook: rows × columns of each sheet's used range, as the sheet's dimension gives it
// (our writer and libxlsxwriter both write the used range there): counted without reading the cells.
double celulas(const std::string& aPlanilha)
{
    // Opens the workbook read-only, as a zip archive.
    int erro = 0;
    zip_t* zip = zip_open(aPlanilha.c_str(), ZIP_RDONLY, &erro);
    if (!zip)
        throw std::runtime_error("planilha ilegível: " + aPlanilha);
    double total = 0;
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
        const std::string nome = zip_get_name(zip, static_cast<zip_uint64_t>(i), 0);
        // Only the worksheet parts are counted. Every other entry is skipped.
        if (nome.rfind("xl/worksheets/sheet", 0) != 0)
            continue;
        zip_file_t* parte = zip_fopen_index(zip, static_cast<zip_uint64_t>(i), 0);
        // Only the first 2047 bytes of each sheet are read, so the dimension element has to lie
        // within them.
        char cabeca[2048] = {};
        // A part that cannot be opened gives -1. Clamped to 0, that becomes an empty text, which
        // then fails with "folha sem dimensão".
        const zip_int64_t lidos = parte ? zip_fread(parte, cabeca, sizeof cabeca - 1) : -1;
        if (parte)
            zip_fclose(parte);
        const std::string texto(cabeca, static_cast<size_t>(std::max<zip_int64_t>(lidos, 0)));
        const size_t inicio = texto.find("<dimension ref=\"");
        // 16 is the length of the opening `<dimension ref="`. When that text is missing, fim stays
        // npos.
        const size_t fim = inicio == std::string::npos ? inicio : texto.find('"', inicio + 16);
        if (fim == std::string::npos)
            throw std::runtime_error("folha sem dimensão: " + nome);
        // The range, such as "A1:AB100".
        const std::string area = texto.substr(inicio + 16, fim - inicio - 16);
        const size_t doisPontos = area.find(':');
        // The last cell of the range, or the whole reference when it names a single cell.
        const std::string ultima = doisPontos == std::string::npos ? area : area.substr(doisPontos + 1);
        double colunas = 0;
        size_t p = 0;
        // Column letters are read in base 26 with A = 1: "AB" is 1 × 26 + 2 = 28.
        for (; p < ultima.size() && std::isalpha(static_cast<unsigned char>(ultima[p])); ++p)
            colunas = colunas * 26 + (std::toupper(static_cast<unsigned char>(ultima[p])) - 'A' + 1);
        // The row number follows the letters. "AB100" counts 28 × 100 = 2800 cells, that is from
        // A1 up to the last cell, whatever the range's first cell is.
        total += colunas * std::stod(ultima.substr(p));
    }
    // Closes the archive without writing anything back to it.
    zip_discard(zip);
    return total;
}

// Who writes the cells: our writer, or libxlsxwriter as the reference.
void escritaPlanilha(bool aLibxlsxwriter)
{
    // The third argument, 1, overwrites any value already set. Unsetting the variable returns the
    // conversion to its default writer.
    if (aLibxlsxwriter)
        setenv("CORVANE_ESCRITAPLANILHA", "libxlsxwriter", 1);
    else
        unsetenv("CORVANE_ESCRITAPLANILHA");
}

// The three values that name the same file type for the text reader, the workbook reader and the
// layout.
struct TTipo {
    TTipoImportacaoEfdTXT Txt;
    TTipoImportacaoEfdExcel Excel;
    TTipoConfig Config;
};

// Keyed by the --tipo values. kTipos.at throws std::out_of_range for any other key, and main
// reports that as an error.
const std::map<std::string, TTipo> kTipos{
    {"EFD_ICMS", {TTipoImportacaoEfdTXT::EfdICMS, TTipoImportacaoEfdExcel::tEfdICMS, TTipoConfig::configEfdICMS}},
    {"EFD_CONTRIB",
     {TTipoImportacaoEfdTXT::EFDContribuicoes, TTipoImportacaoEfdExcel::tEFDContribuicoes,
      TTipoConfig::configEFDContribuicoes}},
    {"ECF", {TTipoImportacaoEfdTXT::ECF, TTipoImportacaoEfdExcel::tECF, TTipoConfig::configECF}},
    {"ECD", {TTipoImportacaoEfdTXT::ECD, TTipoImportacaoEfdExcel::tECD, TTipoConfig::configECD}},
};

// Sizes are in MB of 1024 × 1024 bytes. Times are in seconds. Peaks are what picoMemoria returns
// for each step.
struct TMedida {
    double Mb = 0;
    double Ida = 0;   // text → workbook
    double Volta = 0; // workbook → text
    double MbPlanilha = 0;
    double Celulas = 0;
    double PicoIda = 0;
    double PicoVolta = 0;
    double MbTextoGerado = 0;
};

// Times one round trip: text to workbook, then that workbook back to text. Each picoMemoria call
// after a step returns that step's peak and resets the mark for the next step.
TMedida medir(const TTipo& aTipo, const TFontesImportacao& aFontes, const fs::path& aTexto, const fs::path& aPasta)
{
    TMedida medida;
    medida.Mb = static_cast<double>(fs::file_size(aTexto)) / (1024.0 * 1024.0);
    // This call only resets the mark, so its result is dropped.
    picoMemoria();
    auto inicio = std::chrono::steady_clock::now();
    const std::string planilha = gravado(TEfdTXT::New(aTipo.Txt, aFontes)->converter({aTexto.string()}, TAndamento()),
                                         "a planilha não foi gerada de " + aTexto.string());
    medida.Ida = segundosDesde(inicio);
    medida.PicoIda = picoMemoria();
    medida.MbPlanilha = static_cast<double>(fs::file_size(planilha)) / (1024.0 * 1024.0);
    medida.Celulas = celulas(planilha);

    // A copy of the sources with a different output folder, so that the text written back lands in
    // aPasta, apart from the input.
    auto fontesVolta = aFontes;
    fontesVolta.PastaSaida = aPasta.string();
    inicio = std::chrono::steady_clock::now();
    picoMemoria();
    const std::string texto = gravado(TEfdExcel::New(aTipo.Excel, fontesVolta)->converter(planilha, TAndamento()),
                                      "o texto não foi gerado de " + planilha);
    medida.Volta = segundosDesde(inicio);
    medida.PicoVolta = picoMemoria();
    medida.MbTextoGerado = static_cast<double>(fs::file_size(texto)) / (1024.0 * 1024.0);
    // A text written back at under half the input's size stops the run, since it means most lines
    // were lost on the way.
    if (fs::file_size(texto) < fs::file_size(aTexto) / 2)
        throw std::runtime_error("o texto gerado é bem menor que a entrada: " + texto);
    // Both outputs are removed, so repeated runs do not pile up files in the folder.
    fs::remove(texto);
    fs::remove(planilha);
    return medida;
}

// Text → workbook only; with aReferencia, the cells written by libxlsxwriter.
TMedida medirIda(const TTipo& aTipo, const TFontesImportacao& aFontes, const fs::path& aTexto, bool aReferencia)
{
    TMedida medida;
    medida.Mb = static_cast<double>(fs::file_size(aTexto)) / (1024.0 * 1024.0);
    // The writer is chosen before the reset and the timer start, so the measured step uses it from
    // the first cell.
    escritaPlanilha(aReferencia);
    picoMemoria();
    const auto inicio = std::chrono::steady_clock::now();
    // Only the conversion is timed. Printing warnings and counting cells come after the timer
    // stops.
    const auto resultado = TEfdTXT::New(aTipo.Txt, aFontes)->converter({aTexto.string()}, TAndamento());
    medida.Ida = segundosDesde(inicio);
    medida.PicoIda = picoMemoria();
    // The default writer is restored before gravado can throw, so the next step never inherits the
    // reference writer.
    escritaPlanilha(false);
    const std::string planilha = gravado(resultado, "a planilha não foi gerada de " + aTexto.string());
    medida.MbPlanilha = static_cast<double>(fs::file_size(planilha)) / (1024.0 * 1024.0);
    medida.Celulas = celulas(planilha);
    fs::remove(planilha);
    return medida;
}

// Like TMedida, but for the XML step. MaiorDocumentoMb is the largest sample used.
struct TMedidaXml {
    int Documentos = 0;
    double Segundos = 0;
    double Celulas = 0;
    double Pico = 0;
    double MaiorDocumentoMb = 0;
};

// NF-e XML → workbook on aQuantidade copies of the sample NF-e.
TMedidaXml medirXml(const fs::path& aPastaNfe, const std::string& aJsonXml, int aQuantidade, bool aReferencia,
                    const fs::path& aPasta)
{
    TMedidaXml medida;
    std::vector<fs::path> amostras;
    // Only .xml files are taken, and they are sorted so that each run copies the samples in the
    // same order.
    for (const auto& entrada : fs::directory_iterator(aPastaNfe))
        if (entrada.path().extension() == ".xml")
            amostras.push_back(entrada.path());
    std::sort(amostras.begin(), amostras.end());
    if (amostras.empty())
        throw std::runtime_error("nenhuma NF-e em " + aPastaNfe.string());
    const fs::path pasta = aPasta / (aReferencia ? "xml-referencia" : "xml");
    fs::create_directories(pasta);
    std::vector<std::string> arquivos;
    for (int i = 0; i < aQuantidade; ++i) {
        // The copies cycle through the samples: with 3 samples, copy i comes from sample i modulo
        // 3.
        const auto& amostra = amostras[static_cast<size_t>(i) % amostras.size()];
        // The prefix 100000 + i keeps every copy's name distinct even when two copies share a
        // sample.
        const fs::path copia = pasta / (std::to_string(100000 + i) + "-" + amostra.filename().string());
        fs::copy_file(amostra, copia, fs::copy_options::overwrite_existing);
        arquivos.push_back(copia.string());
        medida.MaiorDocumentoMb =
            std::max(medida.MaiorDocumentoMb, static_cast<double>(fs::file_size(amostra)) / (1024.0 * 1024.0));
    }
    TFontesXml fontes;
    // Each call parses the captured layout text again.
    fontes.CarregarLayout = [aJsonXml](TTipoConfigXml aTipo) { return TXmlLayouConfig::NewDeTexto(aTipo, aJsonXml); };
    fontes.PastaSaida = pasta.string();
    escritaPlanilha(aReferencia);
    picoMemoria();
    const auto inicio = std::chrono::steady_clock::now();
    // One conversion over every copy. Its peak, compared with the fourfold run, shows whether
    // memory follows the number of documents.
    const auto resultado = TXmlToExel::New(TTipoXML::scNFE, fontes)->converter(arquivos, TAndamento());
    medida.Segundos = segundosDesde(inicio);
    medida.Pico = picoMemoria();
    escritaPlanilha(false);
    const std::string planilha = gravado(resultado, "a planilha das NF-e não foi gerada");
    medida.Documentos = aQuantidade;
    medida.Celulas = celulas(planilha);
    // The copies are removed, along with anything else written into that folder.
    fs::remove_all(pasta);
    return medida;
}

// MB/s is the text's size divided by each direction's time.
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
    // Defaults for every option. A value given on the command line replaces the default.
    std::map<std::string, std::string> opcoes{
        {"mb", "49"},
        {"nfe", "500"},
        {"layout-xml", CORVANE_SOURCE_DIR "/layouts/xml-layouts.json"},
        {"pasta-nfe", CORVANE_SOURCE_DIR "/tests/fixtures/xml/nfe"},
        {"tipo", "EFD_ICMS"},
        {"layout", CORVANE_SOURCE_DIR "/layouts/sped-layouts.json"},
        {"amostra", CORVANE_SOURCE_DIR "/tests/fixtures/sped/efd-icms-ipi/eficaz__EFD_ICMS_IPI_2020_signed.txt"}};
    // Each "--name value" pair is stored under the name minus its first two characters. Unknown
    // names are stored too and never read.
    for (int i = 1; i + 1 < argc; i += 2)
        opcoes[std::string(argv[i]).substr(2)] = argv[i + 1];
    try {
        // An unknown --tipo throws here, and the catch at the end reports it.
        const TTipo& tipo = kTipos.at(opcoes["tipo"]);
        const std::string json = lerArquivoTexto(opcoes["layout"]);
        TFontesImportacao fontes;
        fontes.CarregarLayout = [json](TTipoConfig aTipo) { return TSpedConfig::NewDeTexto(aTipo, json); };

        // A random number in the folder's name keeps runs started at the same time from sharing a
        // folder.
        const fs::path pasta = fs::temp_directory_path() / ("corvane-bench-" + std::to_string(std::random_device{}()));
        fs::create_directories(pasta / "amostra" / "volta");
        fs::create_directories(pasta / "sintetico" / "volta");
        // Its destructor removes the folder on every way out of the try block: the early return,
        // the normal end, or an exception.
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
            // First pass at Escala 1: its size is the unit used to scale.
            gerador::TGeradorSped(*layout, parametros).gerar(arquivo);
        }
        const double unidade = static_cast<double>(fs::file_size(sintetico));
        // The scale is the size asked for divided by the unit, but at least 1. For 49 MB and a
        // unit of 102,400 bytes, 49 × 1,048,576 / 102,400 = 501.76, which gives 501.
        parametros.Escala = std::max<int64_t>(1, static_cast<int64_t>(std::stod(opcoes["mb"]) * 1024 * 1024 / unidade));
        {
            // The second pass replaces the first file with the scaled one.
            std::ofstream arquivo(sintetico, std::ios::binary | std::ios::trunc);
            gerador::TGeradorSped(*layout, parametros).gerar(arquivo);
        }

        // A missing "so-ida" key is inserted empty by operator[], so only the explicit value "1"
        // takes this path.
        if (opcoes["so-ida"] == "1") {
            const TMedida ida = medirIda(tipo, fontes, sintetico, false);
            std::printf("sintético: %.2f MB de texto, %.2f M células, planilha %.2f MB | texto→planilha %.2f s, "
                        "%.2f M células/s, pico RSS %.1f MB\n",
                        ida.Mb, ida.Celulas / 1e6, ida.MbPlanilha, ida.Ida, ida.Celulas / 1e6 / ida.Ida, ida.PicoIda);
            return 0;
        }
        const fs::path amostra = pasta / "amostra" / fs::path(opcoes["amostra"]).filename();
        // Copied into the fresh folder, so that what the round trip writes stays inside the folder
        // removed at exit.
        fs::copy_file(opcoes["amostra"], amostra);
        const TMedida medidaAmostra = medir(tipo, fontes, amostra, pasta / "amostra" / "volta");
        const TMedida medidaSintetico = medir(tipo, fontes, sintetico, pasta / "sintetico" / "volta");
        // The same text-to-workbook step with libxlsxwriter writing. Its cells per second divide
        // the "× referência" column.
        const TMedida referencia = medirIda(tipo, fontes, sintetico, true);
        const std::string jsonXml = lerArquivoTexto(opcoes["layout-xml"]);
        const int nfe = std::stoi(opcoes["nfe"]);
        const TMedidaXml xml = medirXml(opcoes["pasta-nfe"], jsonXml, nfe, false, pasta);
        // The same NF-e copies, written by libxlsxwriter, as the XML baseline.
        const TMedidaXml xmlReferencia = medirXml(opcoes["pasta-nfe"], jsonXml, nfe, true, pasta);
        // Four times the documents: the peak must not follow their number.
        const TMedidaXml xmlQuadruplo = medirXml(opcoes["pasta-nfe"], jsonXml, 4 * nfe, false, pasta);

        mostrar("amostra", medidaAmostra);
        mostrar("sintetico", medidaSintetico);
        std::printf("razão sintético/amostra: tamanho %.1fx, texto→planilha %.1fx, planilha→texto %.1fx\n",
                    medidaSintetico.Mb / medidaAmostra.Mb, medidaSintetico.Ida / medidaAmostra.Ida,
                    medidaSintetico.Volta / medidaAmostra.Volta);
        // The cost per MB of the synthetic file over that of the sample. A value of 1.00 means the
        // cost grows in step with size.
        std::printf("tempo por MB (sintético/amostra): texto→planilha %.2f, planilha→texto %.2f\n",
                    (medidaSintetico.Ida / medidaSintetico.Mb) / (medidaAmostra.Ida / medidaAmostra.Mb),
                    (medidaSintetico.Volta / medidaSintetico.Mb) / (medidaAmostra.Volta / medidaAmostra.Mb));

        const double mCelulas = medidaSintetico.Celulas / 1e6;
        // For example, 6 M cells/s against a reference of 4 M cells/s shows 1.50 in the "×
        // referência" column.
        const double referenciaMcs = referencia.Celulas / 1e6 / referencia.Ida;
        std::printf("\nsintético: %.2f MB de texto, %.2f M células; referência = libxlsxwriter (memória constante) "
                    "escrevendo as mesmas células\n",
                    medidaSintetico.Mb, mCelulas);
        std::printf("%-24s %9s %11s %12s %15s %12s\n", "etapa", "segundos", "M células/s", "pico RSS MB",
                    "× referência", "planilha MB");
        std::printf("%-24s %9.2f %11.2f %12.1f %15.2f %12.2f\n", "texto→planilha", medidaSintetico.Ida,
                    mCelulas / medidaSintetico.Ida, medidaSintetico.PicoIda,
                    mCelulas / medidaSintetico.Ida / referenciaMcs, medidaSintetico.MbPlanilha);
        std::printf("%-24s %9.2f %11.2f %12.1f %15.2f %12.2f\n", "  referência", referencia.Ida, referenciaMcs,
                    referencia.PicoIda, 1.0, referencia.MbPlanilha);
        std::printf("%-24s %9.2f %11.2f %12.1f %15.2f %12s\n", "planilha→texto", medidaSintetico.Volta,
                    mCelulas / medidaSintetico.Volta, medidaSintetico.PicoVolta,
                    mCelulas / medidaSintetico.Volta / referenciaMcs, "");
        const double xmlMcs = xml.Celulas / 1e6 / xml.Segundos;
        const double xmlReferenciaMcs = xmlReferencia.Celulas / 1e6 / xmlReferencia.Segundos;
        std::printf("%-24s %9.2f %11.2f %12.1f %15.2f %12s\n",
                    ("XML→planilha (" + std::to_string(xml.Documentos) + " NF-e)").c_str(), xml.Segundos, xmlMcs,
                    xml.Pico, xmlMcs / xmlReferenciaMcs, "");
        std::printf("%-24s %9.2f %11.2f %12.1f %15.2f %12s\n", "  referência", xmlReferencia.Segundos, xmlReferenciaMcs,
                    xmlReferencia.Pico, 1.0, "");
        std::printf("%-24s %9.2f %11.2f %12.1f %15.2f %12s\n",
                    ("XML→planilha (" + std::to_string(xmlQuadruplo.Documentos) + " NF-e)").c_str(),
                    xmlQuadruplo.Segundos, xmlQuadruplo.Celulas / 1e6 / xmlQuadruplo.Segundos, xmlQuadruplo.Pico,
                    xmlQuadruplo.Celulas / 1e6 / xmlQuadruplo.Segundos / xmlReferenciaMcs, "");
        // The synthetic file's workbook size over that of the same cells written by libxlsxwriter.
        const double razaoTamanho = medidaSintetico.MbPlanilha / referencia.MbPlanilha;
        std::printf("planilha / planilha de referência: %.2f×; texto escrito na volta: %.1f MB; maior NF-e: %.3f MB; "
                    "%.2f M células XML\n",
                    razaoTamanho, medidaSintetico.MbTextoGerado, xml.MaiorDocumentoMb, xml.Celulas / 1e6);

        // Prints each goal with "atende" or "NÃO atende". A missed goal does not change the exit
        // code.
        const auto meta = [](const char* aMeta, bool aAtende) {
            std::printf("  %-62s %s\n", aMeta, aAtende ? "atende" : "NÃO atende");
        };
        std::printf("\nmetas:\n");
        meta("texto→planilha >= 5 M células/s", mCelulas / medidaSintetico.Ida >= 5);
        meta("planilha <= 1,5 × a da referência", razaoTamanho <= 1.5);
        meta("texto→planilha: pico <= 64 MB", medidaSintetico.PicoIda <= 64);
        meta("planilha→texto >= 4 M células/s", mCelulas / medidaSintetico.Volta >= 4);
        // The peak while writing the text back may not exceed the size, in MB, of the text
        // written.
        meta("planilha→texto: pico <= tamanho do texto escrito",
             medidaSintetico.PicoVolta <= medidaSintetico.MbTextoGerado);
        meta("XML→planilha >= 2 M células/s", xmlMcs >= 2);
        // The peak may move by a few MB with the heap's layout, never with the number of documents.
        meta("XML→planilha: pico com 4× os documentos <= pico + 8 MB", xmlQuadruplo.Pico <= xml.Pico + 8);
    } catch (const std::exception& erro) {
        // Any failure inside the try block lands here, after TLimpar has already removed the
        // folder, and the program exits with 1.
        std::cerr << "Erro: " << erro.what() << "\n";
        return 1;
    }
    return 0;
}
