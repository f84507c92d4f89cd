/*
 * Opens a workbook by its first bytes rather than its name: it reads up to 8 bytes, then uses
 * abrirPastaXlsx for a ZIP signature, abrirPastaXls for the compound-document signature, and
 * refuses anything else.
 */
#include "spreadsheet/Planilha.Leitor.h"

#include "app/Comum.Erros.h"

#include <fstream>

namespace corvane::planilha {

std::unique_ptr<ILeitorPasta> abrirPasta(const std::string& aCaminho)
{
    std::ifstream arquivo(aCaminho, std::ios::binary);
    if (!arquivo)
        throw EEntradaSaida("Não foi possível abrir a planilha " + aCaminho +
                            ": arquivo não encontrado ou sem permissão de leitura.");
    unsigned char assinatura[8] = {};
    arquivo.read(reinterpret_cast<char*>(assinatura), sizeof assinatura);
    // A file shorter than 4 bytes matches neither signature and is refused.
    const auto lidos = arquivo.gcount();
    arquivo.close();
    // A ZIP container is Office Open XML; a compound document is the older binary format.
    if (lidos >= 4 && assinatura[0] == 'P' && assinatura[1] == 'K' && assinatura[2] == 3 && assinatura[3] == 4)
        return abrirPastaXlsx(aCaminho);
    static const unsigned char ole[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    if (lidos == 8 && std::equal(assinatura, assinatura + 8, ole))
        return abrirPastaXls(aCaminho);
    throw EDadosEntrada("O arquivo " + aCaminho + " não é uma planilha do Excel (.xlsx ou .xls).");
}

} // namespace corvane::planilha
