#include "Planilha.Leitor.h"

#include "Comum.Erros.h"

namespace corvane::planilha {

std::unique_ptr<ILeitorPasta> abrirPastaXlsx(const std::string& aCaminho)
{
    throw ECorvane("Leitura de .xlsx ainda não disponível: " + aCaminho);
}

std::unique_ptr<ILeitorPasta> abrirPastaXls(const std::string& aCaminho)
{
    throw ECorvane("Leitura de .xls ainda não disponível: " + aCaminho);
}

} // namespace corvane::planilha
