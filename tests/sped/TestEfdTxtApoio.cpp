/*
 * Implements the test helpers. TExcelMemoria records sheets, row blocks and formatting calls in
 * memory, and throws as soon as the writer breaks its ordering rules. TImportacaoTeste hands that
 * same TExcelMemoria and a JSON layout text to one TEfdTXT import, and then reads rows back from
 * it. textoCelula renders cells with a type prefix so that tests can compare plain strings.
 * Written workbooks are read back either through the project's workbook component or through an
 * external Python script.
 */
#include "TestEfdTxtApoio.h"

#include "config/SPED.Config.h"

#include <array>
#include <cstdio>
#include <fstream>
#include <stdexcept>

#include <sys/wait.h>

namespace corvane::teste {

IExcelUtils& TExcelMemoria::AddWorkBook()
{
    // Counts creations and runs the hook. The object returns itself because it acts as the
    // workbook too.
    ++Criacoes;
    if (AoCriarWorkbook)
        AoCriarWorkbook();
    return *this;
}

IExcelUtils& TExcelMemoria::AddSheet(const std::string& aName)
{
    // A sheet name that already exists is rejected.
    for (const auto& planilha : Planilhas)
        if (planilha.Nome == aName)
            throw std::runtime_error("planilha repetida: " + aName);
    Planilhas.push_back({});
    Planilhas.back().Nome = aName;
    return *this;
}

TPlanilhaMemoria& TExcelMemoria::atual()
{
    // Every write and format goes to the sheet added last; calling any of them before AddSheet
    // throws.
    if (Planilhas.empty())
        throw std::runtime_error("nenhuma planilha adicionada");
    return Planilhas.back();
}

IExcelUtils& TExcelMemoria::setSheetRange(const TMatrizValores& aRangeValue, int64_t aTotalLinhas, int aTotalColunas)
{
    // Always starts at row 1, so it only succeeds on a sheet with no rows yet. A second call
    // throws because 1 is no longer TotalLinhas + 1.
    return setSheetRange(aRangeValue, 1, aTotalLinhas, aTotalColunas);
}

IExcelUtils& TExcelMemoria::setSheetRange(const TMatrizValores& aRangeValue, int64_t aLinhaInicial, int64_t aLinhaFinal,
                                          int aTotalColunas)
{
    TPlanilhaMemoria& planilha = atual();
    // A block must continue right after the last row: a sheet with 10 rows accepts only a block
    // starting at row 11, and a block whose end comes before its start is rejected.
    if (aLinhaInicial != planilha.TotalLinhas + 1 || aLinhaFinal < aLinhaInicial)
        throw std::runtime_error("linhas fora de ordem em " + planilha.Nome);
    // The row count must match the range; rows 11..15 need exactly 5 rows.
    if (static_cast<int64_t>(aRangeValue.size()) != aLinhaFinal - aLinhaInicial + 1)
        throw std::runtime_error("bloco com número de linhas errado em " + planilha.Nome);
    // Every row must be exactly aTotalColunas wide, so a ragged block throws.
    for (const auto& linha : aRangeValue)
        if (static_cast<int>(linha.size()) != aTotalColunas)
            throw std::runtime_error("bloco com número de colunas errado em " + planilha.Nome);
    planilha.Blocos.emplace_back(aLinhaInicial, aLinhaFinal);
    planilha.TotalLinhas = aLinhaFinal;
    // Colunas keeps the widest block seen so far.
    planilha.Colunas = std::max(planilha.Colunas, aTotalColunas);
    // The hook sees the sheet with this block's range and totals already updated, but before its
    // rows are appended.
    if (AoGravarBloco)
        AoGravarBloco(planilha, aRangeValue, aLinhaInicial);
    // With GuardarLinhas false, only the totals, ranges and formats are kept.
    if (GuardarLinhas)
        planilha.Linhas.insert(planilha.Linhas.end(), aRangeValue.begin(), aRangeValue.end());
    return *this;
}

IExcelUtils& TExcelMemoria::setSheetAutoFit()
{
    atual().Formatos.push_back("autoajuste");
    return *this;
}

IExcelUtils& TExcelMemoria::setColumnBold(const std::string& aRangeColumn, bool aBold)
{
    atual().Formatos.push_back(std::string(aBold ? "negrito " : "normal ") + aRangeColumn);
    return *this;
}

IExcelUtils& TExcelMemoria::setColumnFontSize(const std::string& aRangeColumn, int aFontSize)
{
    atual().Formatos.push_back("fonte " + aRangeColumn + " " + std::to_string(aFontSize));
    return *this;
}

IExcelUtils& TExcelMemoria::setColumnHorizontalAlignment(const std::string& aRangeColumn, int16_t aAlinhamento)
{
    atual().Formatos.push_back("alinhamento " + aRangeColumn + " " + std::to_string(aAlinhamento));
    return *this;
}

IExcelUtils& TExcelMemoria::setColumnNumberFormat(const std::string& aRangeColumn, const std::string& aNumberFormat)
{
    atual().Formatos.push_back("formato " + aRangeColumn + " " + aNumberFormat);
    return *this;
}

IExcelUtils& TExcelMemoria::setColumnNumberFormatbyType(const std::string& aRangeColumn, const std::string& aType,
                                                        int aTamanho)
{
    atual().Formatos.push_back("tipo " + aRangeColumn + " " + aType + " " + std::to_string(aTamanho));
    return *this;
}

IExcelUtils& TExcelMemoria::setColumnNumberFormatbyType(const std::string& aRangeColumn, TTypeCell aType, int aTamanho)
{
    atual().Formatos.push_back("tipo " + aRangeColumn + " " + std::to_string(static_cast<int>(aType)) + " " +
                               std::to_string(aTamanho));
    return *this;
}

IExcelUtils& TExcelMemoria::setColumnsAutoFilter(const std::string& aRangeColumn)
{
    atual().Formatos.push_back("filtro " + aRangeColumn);
    return *this;
}

bool TExcelMemoria::Save(const std::string& aPath, int aFileFormat)
{
    std::ofstream arquivo(aPath, std::ios::binary | std::ios::trunc);
    // The bytes are written before the failure check, so a failing save leaves a short file at the
    // path.
    arquivo << "PK";
    if (FalharAoSalvar)
        throw std::runtime_error("Disco cheio ao gravar " + aPath);
    // SalvoEm and FormatoSalvo change only when the save succeeds.
    SalvoEm = aPath;
    FormatoSalvo = aFileFormat;
    return true;
}

const TPlanilhaMemoria& TExcelMemoria::planilha(const std::string& aNome) const
{
    for (const auto& planilha : Planilhas)
        if (planilha.Nome == aNome)
            return planilha;
    throw std::runtime_error("planilha inexistente: " + aNome);
}

std::vector<std::string> TExcelMemoria::nomes() const
{
    std::vector<std::string> nomes;
    for (const auto& planilha : Planilhas)
        nomes.push_back(planilha.Nome);
    return nomes;
}

nlohmann::json layoutsTeste()
{
    // The path comes from the CORVANE_TEST_DATA compile definition.
    std::ifstream arquivo(std::string(CORVANE_TEST_DATA) + "/sped/fixtures/txt/layouts.json");
    if (!arquivo)
        throw std::runtime_error("layouts de teste ausentes");
    return nlohmann::json::parse(arquivo);
}

nlohmann::json& blocoLayout(nlohmann::json& aLayouts, const std::string& aTipo, const std::string& aBloco)
{
    // Returns a reference into aLayouts, so an edit made through it changes the layout that is
    // later passed to TImportacaoTeste.
    for (auto& layout : aLayouts["EfdConfiguracoes"])
        if (layout["NOME"] == aTipo)
            for (auto& bloco : layout["BLOCOS"])
                if (bloco["NOME"] == aBloco)
                    return bloco;
    throw std::runtime_error("bloco inexistente: " + aTipo + " " + aBloco);
}

TImportacaoTeste::TImportacaoTeste(TTipoImportacaoEfdTXT aTipo, nlohmann::json aLayouts, int64_t aCapacidade,
                                   const std::string& aPastaSaida)
{
    TFontesImportacao fontes;
    fontes.PastaSaida = aPastaSaida;
    // The layouts are serialized once. The lambda captures that text by value, so layouts can
    // still be loaded after aLayouts is gone.
    const std::string texto = aLayouts.dump();
    fontes.CarregarLayout = [texto](TTipoConfig aTipoConfig) { return TSpedConfig::NewDeTexto(aTipoConfig, texto); };
    // The importer gets a copy of the same pointer, so its writes land in the Excel that linhas
    // reads.
    auto excel = Excel;
    fontes.CriarExcel = [excel]() -> std::shared_ptr<IExcelUtils> { return excel; };
    Importador = TEfdTXT::New(aTipo, fontes, aCapacidade);
}

bool TImportacaoTeste::importar(const std::vector<std::string>& aArquivos, const TAndamento& aAndamento)
{
    Resultado = Importador->converter(aArquivos, aAndamento);
    // Success means at least one workbook was written.
    return !Resultado.Gravados.empty();
}

// For example, 1234.5 becomes "n:1234.5" (%.10g, up to ten significant digits), integer 7 becomes
// "i:7" and a date becomes "d:2024-02-01". Any other alternative becomes "".
std::string textoCelula(const TValorCelula& aValor)
{
    if (const auto* texto = std::get_if<std::string>(&aValor))
        return *texto;
    if (const auto* numero = std::get_if<double>(&aValor)) {
        char saida[64];
        std::snprintf(saida, sizeof saida, "n:%.10g", *numero);
        return saida;
    }
    if (const auto* inteiro = std::get_if<int64_t>(&aValor))
        return "i:" + std::to_string(*inteiro);
    if (const auto* data = std::get_if<TDataCelula>(&aValor)) {
        char saida[32];
        std::snprintf(saida, sizeof saida, "d:%04d-%02d-%02d", data->Ano, data->Mes, data->Dia);
        return saida;
    }
    return {};
}

std::vector<std::vector<std::string>> TImportacaoTeste::linhas(const std::string& aPlanilha) const
{
    std::vector<std::vector<std::string>> resultado;
    // Throws if the sheet is missing, and is empty when GuardarLinhas was false.
    for (const auto& linha : Excel->planilha(aPlanilha).Linhas) {
        std::vector<std::string> textos;
        for (const auto& valor : linha)
            textos.push_back(textoCelula(valor));
        resultado.push_back(std::move(textos));
    }
    return resultado;
}

std::vector<TPlanilhaLida> lerComNossoLeitor(const std::filesystem::path& aPlanilha)
{
    auto excel = TExcelUtils::New();
    excel->Open(aPlanilha.string());
    std::vector<TPlanilhaLida> planilhas;
    // Sheet indices run from 1 to getCountSheets.
    for (int i = 1; i <= excel->getCountSheets(); ++i) {
        TPlanilhaLida lida;
        lida.Nome = excel->getWorkSheetName(i);
        const auto faixa = excel->getWorkSheetUsedRange(i);
        // An empty used range leaves Linhas empty; otherwise rows 1 through the last used row are
        // read.
        if (faixa->getCountRows() > 0)
            lida.Linhas = faixa->getValue(1, faixa->getCountRows());
        planilhas.push_back(std::move(lida));
    }
    return planilhas;
}

nlohmann::json lerComOpenpyxl(const std::filesystem::path& aPlanilha)
{
    // Both paths are wrapped in single quotes for the shell.
    const std::string comando = "/usr/bin/python3 '" + std::string(CORVANE_TEST_DATA) +
                                "/support/planilha_para_json.py' '" + aPlanilha.string() + "'";
    FILE* processo = ::popen(comando.c_str(), "r");
    if (!processo)
        throw std::runtime_error("não foi possível executar: " + comando);
    std::string saida;
    std::array<char, 65536> bloco;
    std::size_t lidos;
    // Reads the script's whole standard output in 64 KiB chunks until end of file.
    while ((lidos = std::fread(bloco.data(), 1, bloco.size(), processo)) > 0)
        saida.append(bloco.data(), lidos);
    const int status = ::pclose(processo);
    // The output is parsed only when the script exited normally with status 0.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("openpyxl não leu " + aPlanilha.string());
    return nlohmann::json::parse(saida);
}

} // namespace corvane::teste
