/*
 * Gives every fuzz target a working folder of its own process, made once under the system
 * temporary directory and removed at exit, and the helpers that write into it. prepararAmbiente,
 * called from each target's initializer, points CORVANE_HOME at the built programs' folder and
 * makes that folder. gravarEntrada and pastaSaidaVazia reuse fixed names there, so each run
 * replaces the previous run's input and output. TExcelDescarte answers every write call by
 * returning itself and doing nothing, reports each Save as done, and throws when a range is read.
 */
#include "ApoioFuzz.h"

#include "app/Comum.Erros.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace corvane::fuzz {
namespace {

const std::filesystem::path& pastaTrabalho()
{
    // The process id in the name keeps parallel fuzzing processes apart, e.g. pid 4321 gives
    // corvane-fuzz-4321.
    static const std::filesystem::path pasta = [] {
        const auto caminho = std::filesystem::temp_directory_path() / ("corvane-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(caminho);
        // Registered inside the one-time initializer, so it is registered once; the error_code
        // overload keeps remove_all from throwing while the process exits.
        std::atexit([] {
            std::error_code ignorado;
            std::filesystem::remove_all(pastaTrabalho(), ignorado);
        });
        return caminho;
    }();
    return pasta;
}

class TExcelDescarte final : public IExcelUtils {
public:
    IExcelUtils& AddWorkBook() override { return *this; }
    IExcelUtils& AddSheet(const std::string&) override { return *this; }
    int getCountSheets() override { return 0; }
    std::shared_ptr<IFaixaPlanilha> getWorkSheetUsedRange(int) override
    {
        // This component never opens a workbook, so reading a range throws EInterno.
        throw EInterno("Nenhuma pasta de trabalho aberta para leitura.");
    }
    TValorCelula getWorkSheetCellValue(int, int64_t, int) override { return {}; }
    std::string getWorkSheetName(int) override { return {}; }
    int64_t getCountWorkSheetRows(int) override { return 0; }
    int getCountWorkSheetColumns(int) override { return 0; }
    IExcelUtils& setSheetRange(const TMatrizValores&, int64_t, int) override { return *this; }
    IExcelUtils& setSheetRange(const TMatrizValores&, int64_t, int64_t, int) override { return *this; }
    IExcelUtils& setSheetAutoFit() override { return *this; }
    IExcelUtils& setColumnBold(const std::string&, bool) override { return *this; }
    IExcelUtils& setColumnFontSize(const std::string&, int) override { return *this; }
    IExcelUtils& setColumnHorizontalAlignment(const std::string&, int16_t) override { return *this; }
    IExcelUtils& setColumnNumberFormat(const std::string&, const std::string&) override { return *this; }
    IExcelUtils& setColumnNumberFormatbyType(const std::string&, const std::string&, int) override { return *this; }
    IExcelUtils& setColumnNumberFormatbyType(const std::string&, TTypeCell, int) override { return *this; }
    IExcelUtils& setColumnsAutoFilter(const std::string&) override { return *this; }
    IExcelUtils& Open(const std::string&) override { return *this; }
    // Reports success, so the run under test carries on as if the file had been written.
    bool Save(const std::string&, int) override { return true; }
};

} // namespace

void prepararAmbiente()
{
    // The key of the sealed files and the other settings: the development Corvane.ini.
    ::setenv("CORVANE_HOME", CORVANE_BIN_DIR, 0);
    pastaTrabalho();
}

std::filesystem::path gravarEntrada(const uint8_t* aDados, size_t aTamanho, const std::string& aNome)
{
    const auto caminho = pastaTrabalho() / aNome;
    std::ofstream arquivo(caminho, std::ios::binary | std::ios::trunc);
    arquivo.write(reinterpret_cast<const char*>(aDados), static_cast<std::streamsize>(aTamanho));
    return caminho;
}

std::filesystem::path pastaSaidaVazia()
{
    const auto pasta = pastaTrabalho() / "saida";
    std::error_code ignorado;
    // Removing first leaves only what this run writes; the error_code overload makes a missing
    // folder harmless.
    std::filesystem::remove_all(pasta, ignorado);
    std::filesystem::create_directories(pasta);
    return pasta;
}

std::string lerFonte(const std::string& aRelativo)
{
    std::ifstream arquivo(std::filesystem::path(CORVANE_SOURCE_DIR) / aRelativo, std::ios::binary);
    std::ostringstream texto;
    texto << arquivo.rdbuf();
    return texto.str();
}

std::shared_ptr<IExcelUtils> excelDescarte()
{
    return std::make_shared<TExcelDescarte>();
}

} // namespace corvane::fuzz
