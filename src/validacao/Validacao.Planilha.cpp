/*
 * Collects findings into a workbook. Each finding is counted by rule, record and severity. Up to
 * the sheet's row limit, each finding is also buffered into blocks of 100 rows, and each block
 * goes to the Achados sheet as one range. salvar writes the last partial block, then adds the
 * Resumo sheet from the counts and saves.
 */
#include "validacao/Validacao.Planilha.h"

#include "spreadsheet/Planilha.Comum.h"

#include <vector>

namespace corvane::validacao {
namespace {

constexpr int colunasAchados = 8;
constexpr std::size_t linhasPorBloco = 100;

// Bolds and filters the header row, formats column aNumeros as integers from row 2 to the sheet's
// last row, and writes the names in row 1.
void cabecalho(IExcelUtils& aExcel, const std::vector<std::string>& aNomes, const std::string& aNumeros)
{
    const std::string ultima = letraColuna(static_cast<int>(aNomes.size()));
    aExcel.setColumnBold("A1:" + ultima + "1", true).setColumnsAutoFilter("A1:" + ultima + "1");
    aExcel.setColumnNumberFormatbyType(aNumeros + "2:" + aNumeros + std::to_string(planilha::MaximoLinhas), "INTEGER",
                                       0);
    TMatrizValores linha(1);
    for (const auto& nome : aNomes)
        linha[0].emplace_back(nome);
    aExcel.setSheetRange(linha, 1, 1, static_cast<int>(aNomes.size()));
}

} // namespace

TPlanilhaAchados::TPlanilhaAchados(std::shared_ptr<IExcelUtils> aExcel)
    : FExcel(std::move(aExcel)), FBloco(linhasPorBloco, std::vector<TValorCelula>(colunasAchados))
{
    FExcel->AddWorkBook().AddSheet("Achados");
    cabecalho(*FExcel, {"Arquivo", "Linha", "Registro", "Campo", "Valor", "Regra", "Severidade", "Mensagem"}, "B");
}

void TPlanilhaAchados::achado(const TAchado& aAchado)
{
    // Counted before the row limit check, so the summary includes findings that get no row.
    ++FContagem[{aAchado.Regra, aAchado.Registro, aAchado.Severidade}];
    // A sheet holds a limited number of rows; the summary still counts every finding.
    if (FLinhaBloco + static_cast<int64_t>(FNoBloco) > planilha::MaximoLinhas)
        return;
    // FLinhaBloco plus FNoBloco is the sheet row this finding takes. E.g. 2 and 0 give row 2, the
    // first one under the header.
    auto& linha = FBloco[FNoBloco++];
    linha[0] = aAchado.Arquivo;
    linha[1] = aAchado.Linha;
    linha[2] = aAchado.Registro;
    linha[3] = aAchado.Campo;
    linha[4] = aAchado.Valor;
    linha[5] = std::string(nomeRegra(aAchado.Regra));
    linha[6] = std::string(nomeSeveridade(aAchado.Severidade));
    linha[7] = aAchado.Mensagem;
    // A full block of 100 rows goes to the sheet as one range.
    if (FNoBloco == linhasPorBloco)
        descarregar();
}

void TPlanilhaAchados::descarregar()
{
    if (FNoBloco == 0)
        return;
    // Shrinking to the filled rows keeps a partial block from writing empty rows. The buffer is
    // rebuilt at full size afterwards.
    FBloco.resize(FNoBloco);
    FExcel->setSheetRange(FBloco, FLinhaBloco, FLinhaBloco + static_cast<int64_t>(FNoBloco) - 1, colunasAchados);
    FLinhaBloco += static_cast<int64_t>(FNoBloco);
    FBloco.assign(linhasPorBloco, std::vector<TValorCelula>(colunasAchados));
    FNoBloco = 0;
}

bool TPlanilhaAchados::salvar(const std::string& aCaminho)
{
    descarregar();
    FExcel->setSheetAutoFit();
    FExcel->AddSheet("Resumo");
    cabecalho(*FExcel, {"Regra", "Registro", "Severidade", "Achados"}, "D");
    TMatrizValores linhas;
    // Rows come in the map's key order: by rule, then record type, then severity.
    for (const auto& [chave, quantidade] : FContagem) {
        const auto& [regra, registro, severidade] = chave;
        linhas.push_back(
            {std::string(nomeRegra(regra)), registro, std::string(nomeSeveridade(severidade)), quantidade});
    }
    // Written only when there are counts; with none, Resumo holds just its header.
    if (!linhas.empty())
        FExcel->setSheetRange(linhas, 2, 1 + static_cast<int64_t>(linhas.size()), 4);
    FExcel->setSheetAutoFit();
    return FExcel->Save(aCaminho, xlOpenXMLWorkbook);
}

} // namespace corvane::validacao
