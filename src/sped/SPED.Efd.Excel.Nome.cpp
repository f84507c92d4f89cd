/*
 * Builds the base name of a SPED text file from its opening record line. Each layout field is
 * matched by column name to one name part, made safe by parteNomeArquivo. The parts are then
 * joined in the pattern of the import kind, ending with the caller's identifier.
 */
#include "sped/SPED.Efd.Excel.Nome.h"

#include "app/Comum.FileUtils.h"
#include "sped/SPED.Linha.h"

#include <vector>

namespace corvane {
namespace {

// "ddmmyyyy" → "yyyymmdd".
std::string anoMesDia(const std::string& aData)
{
    // "31012024" gives "20240131"; text of any other length passes unchanged.
    return aData.size() == 8 ? aData.substr(4, 4) + aData.substr(2, 2) + aData.substr(0, 2) : aData;
}

} // namespace

std::string nomeArquivoSped(TTipoImportacaoEfdExcel aTipo, const TBLOCOS& aAbertura, std::string_view aLinha,
                            const std::string& aIdentificador)
{
    std::vector<std::string_view> itens;
    separarPartes(aLinha, itens);
    std::string documento, dtIni, dtFin, ie, codFin, indFinEsc;
    for (std::size_t i = 0; i < aAbertura.COLUNAS.size(); ++i) {
        const std::string& nome = aAbertura.COLUNAS[i]->NomeColuna;
        // Field i of the layout is part i + 1 of the split line; a field past the line's end reads
        // as empty.
        const std::string_view valor = i + 1 < itens.size() ? itens[i + 1] : std::string_view();
        // Every part comes from the workbook: made safe before it can name a folder.
        const std::string parte = parteNomeArquivo(valor);
        // An empty CNPJ or CPF does not clear a document already taken from the other column.
        if ((nome == "CNPJ" || nome == "CPF") && !valor.empty())
            documento = parte;
        else if (nome == "DT_INI")
            dtIni = anoMesDia(parte);
        else if (nome == "DT_FIN")
            dtFin = anoMesDia(parte);
        else if (nome == "IE")
            ie = "-" + parte;
        else if (nome == "COD_FIN")
            codFin = parte;
        else if (nome == "IND_FIN_ESC")
            indFinEsc = parte;
    }
    switch (aTipo) {
    case TTipoImportacaoEfdExcel::tEfdICMS:
        return documento + ie + "-" + dtIni + "-" + dtFin + "-" + codFin + "-" + aIdentificador;
    case TTipoImportacaoEfdExcel::tEFDContribuicoes:
        return "PISCOFINS_" + dtIni + "_" + dtFin + "_" + documento + "_" + aIdentificador;
    case TTipoImportacaoEfdExcel::tECF:
        return "SPEDECF_" + documento + "_" + dtIni + "_" + dtFin + "_" + aIdentificador;
    case TTipoImportacaoEfdExcel::tECD:
        return "SPEDECD_" + documento + "_" + dtIni + "_" + dtFin + "_" + indFinEsc + "_" + aIdentificador;
    }
    return aIdentificador;
}

} // namespace corvane
