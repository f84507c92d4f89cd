#pragma once
// The findings as a workbook: sheet "Achados", one row per finding in the columns the command line
// prints, written as they come; sheet "Resumo", the count per rule, record and severity.
#include "spreadsheet/Comum.ExcelUtils.h"
#include "validacao/Validacao.h"

#include <map>
#include <memory>
#include <string>
#include <tuple>

namespace corvane::validacao {

class TPlanilhaAchados final : public IReceptorAchados {
public:
    explicit TPlanilhaAchados(std::shared_ptr<IExcelUtils> aExcel);

    void achado(const TAchado& aAchado) override;
    // Writes the summary and saves the workbook at aCaminho; false when it could not be saved.
    bool salvar(const std::string& aCaminho);

private:
    void descarregar();

    std::shared_ptr<IExcelUtils> FExcel;
    TMatrizValores FBloco;
    std::size_t FNoBloco = 0;
    // The sheet row the block's first row goes to.
    int64_t FLinhaBloco = 2;
    std::map<std::tuple<TRegra, std::string, TSeveridade>, int64_t> FContagem;
};

} // namespace corvane::validacao
