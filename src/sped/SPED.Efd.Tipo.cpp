/*
 * Works out which SPED type a text file or a workbook holds by reading its opening record "0000",
 * maps between the import and configuration type enums, and refuses a list of files whose detected
 * type differs from the expected one. Both detectors end in tipoSpedDoRegistroAbertura, which
 * takes the record's fields starting at its type; exigirTipoSped calls one of the two detectors on
 * each file.
 */
#include "sped/SPED.Efd.Tipo.h"

#include "app/Comum.Codificacao.h"
#include "app/Comum.Erros.h"
#include "app/Comum.Regional.h"
#include "sped/SPED.Efd.Excel.h"
#include "sped/SPED.Linha.h"
#include "spreadsheet/Comum.ExcelUtils.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace corvane {
namespace {

// Checking the index first makes a record that is too short count as "no date" instead of reading
// past its end.
bool ehData(const std::vector<std::string>& aCampos, std::size_t aIndice)
{
    TDataCelula data;
    return aIndice < aCampos.size() && lerDataDDMMAAAA(aCampos[aIndice], data);
}

} // namespace

std::optional<TTipoConfig> tipoSpedDoRegistroAbertura(const std::vector<std::string>& aCampos)
{
    // The size check comes before aCampos[1] is read.
    if (aCampos.size() < 2 || aCampos[0] != "0000")
        return std::nullopt;
    if (aCampos[1] == "LECD")
        return TTipoConfig::configECD;
    if (aCampos[1] == "LECF")
        return TTipoConfig::configECF;
    // |0000|COD_VER|COD_FIN|DT_INI|DT_FIN|... against
    // |0000|COD_VER|TIPO_ESCRIT|IND_SIT_ESP|NUM_REC_ANTERIOR|DT_INI|DT_FIN|...
    if (ehData(aCampos, 3) && ehData(aCampos, 4))
        return TTipoConfig::configEfdICMS;
    if (ehData(aCampos, 5) && ehData(aCampos, 6))
        return TTipoConfig::configEFDContribuicoes;
    return std::nullopt;
}

std::optional<TTipoConfig> detectarTipoTexto(const std::string& aCaminho)
{
    std::ifstream arquivo(aCaminho, std::ios::binary);
    if (!arquivo)
        throw EEntradaSaida("Não foi possível abrir o arquivo \"" + aCaminho + "\".");
    // The opening record is short; a few kilobytes hold it in any encoding.
    std::string bytes(8192, '\0');
    arquivo.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // The buffer is cut to the bytes actually read, so a file shorter than 8192 bytes leaves no
    // trailing zero bytes for decodificarTexto.
    bytes.resize(static_cast<std::size_t>(arquivo.gcount()));
    const std::string texto = decodificarTexto(bytes);
    TLeitorLinhas leitor(texto);
    std::string_view linha;
    // An empty file has no first line and gives nullopt.
    if (!leitor.proxima(linha))
        return std::nullopt;
    std::vector<std::string_view> partes;
    separarPartes(linha, partes);
    if (partes.size() < 2)
        return std::nullopt;
    // The first part is dropped so that aCampos[0] is the record type the check compares with
    // "0000".
    return tipoSpedDoRegistroAbertura(std::vector<std::string>(partes.begin() + 1, partes.end()));
}

std::optional<TTipoConfig> detectarTipoPlanilha(const std::string& aCaminho)
{
    auto excel = TExcelUtils::New();
    excel->Open(aCaminho);
    // Sheets are numbered from 1 through getCountSheets().
    for (int i = 1; i <= excel->getCountSheets(); ++i) {
        // Only a sheet named "0000" with at least two rows can hold a data row; other sheets are
        // skipped.
        if (excel->getWorkSheetName(i) != "0000" || excel->getCountWorkSheetRows(i) < 2)
            continue;
        const TMatrizValores linhas = excel->getWorkSheetUsedRange(i)->getValue(2, 2);
        if (linhas.empty())
            return std::nullopt;
        // The record's fields start at its type, after the identification columns.
        std::vector<std::string> campos;
        bool registro = false;
        for (const auto& celula : linhas.front()) {
            // Date cells are written as ddmmyyyy, the form ehData reads, so a workbook is judged
            // like a text file.
            const auto* data = std::get_if<TDataCelula>(&celula);
            const std::string texto = data ? formatarDataDDMMAAAA(*data) : textoCelula(celula);
            // Once the cell "0000" is seen, it and every cell after it are kept; the
            // identification cells before it are dropped.
            registro = registro || texto == "0000";
            if (registro)
                campos.push_back(texto);
        }
        // The first qualifying "0000" sheet decides, even when its record gives no type.
        return tipoSpedDoRegistroAbertura(campos);
    }
    return std::nullopt;
}

TTipoConfig tipoConfig(TTipoImportacaoEfdTXT aTipo)
{
    switch (aTipo) {
    case TTipoImportacaoEfdTXT::EfdICMS:
        return TTipoConfig::configEfdICMS;
    case TTipoImportacaoEfdTXT::EFDContribuicoes:
        return TTipoConfig::configEFDContribuicoes;
    case TTipoImportacaoEfdTXT::ECF:
        return TTipoConfig::configECF;
    case TTipoImportacaoEfdTXT::ECD:
        return TTipoConfig::configECD;
    }
    // Reached only for a value outside the enum.
    return TTipoConfig::configEfdICMS;
}

TTipoConfig tipoConfig(TTipoImportacaoEfdExcel aTipo)
{
    switch (aTipo) {
    case TTipoImportacaoEfdExcel::tEfdICMS:
        return TTipoConfig::configEfdICMS;
    case TTipoImportacaoEfdExcel::tEFDContribuicoes:
        return TTipoConfig::configEFDContribuicoes;
    case TTipoImportacaoEfdExcel::tECF:
        return TTipoConfig::configECF;
    case TTipoImportacaoEfdExcel::tECD:
        return TTipoConfig::configECD;
    }
    return TTipoConfig::configEfdICMS;
}

TTipoImportacaoEfdTXT tipoImportacaoTxt(TTipoConfig aTipo)
{
    switch (aTipo) {
    case TTipoConfig::configEfdICMS:
        return TTipoImportacaoEfdTXT::EfdICMS;
    case TTipoConfig::configEFDContribuicoes:
        return TTipoImportacaoEfdTXT::EFDContribuicoes;
    case TTipoConfig::configECF:
        return TTipoImportacaoEfdTXT::ECF;
    case TTipoConfig::configECD:
        // ECD shares the final return with any value outside the enum.
        break;
    }
    return TTipoImportacaoEfdTXT::ECD;
}

TTipoImportacaoEfdExcel tipoImportacaoExcel(TTipoConfig aTipo)
{
    switch (aTipo) {
    case TTipoConfig::configEfdICMS:
        return TTipoImportacaoEfdExcel::tEfdICMS;
    case TTipoConfig::configEFDContribuicoes:
        return TTipoImportacaoEfdExcel::tEFDContribuicoes;
    case TTipoConfig::configECF:
        return TTipoImportacaoEfdExcel::tECF;
    case TTipoConfig::configECD:
        break;
    }
    return TTipoImportacaoEfdExcel::tECD;
}

std::string nomeTipoSped(TTipoConfig aTipo)
{
    switch (aTipo) {
    case TTipoConfig::configEfdICMS:
        return "EFD ICMS-IPI";
    case TTipoConfig::configEFDContribuicoes:
        return "EFD Contribuições";
    case TTipoConfig::configECF:
        return "ECF";
    case TTipoConfig::configECD:
        break;
    }
    return "ECD";
}

void exigirTipoSped(TTipoConfig aEsperado, const std::vector<std::string>& aArquivos, bool aPlanilhas)
{
    std::string recusa;
    std::string primeiroRecusado;
    for (const auto& arquivo : aArquivos) {
        const auto tipo = aPlanilhas ? detectarTipoPlanilha(arquivo) : detectarTipoTexto(arquivo);
        // A file whose type cannot be detected is let through; only a detected, different type is
        // refused.
        if (!tipo || *tipo == aEsperado)
            continue;
        // The first refused file is remembered for the error location; each later message is
        // preceded by CR LF, so two refused workbooks give two lines.
        if (recusa.empty())
            primeiroRecusado = arquivo;
        else
            recusa += "\r\n";
        recusa += std::string(aPlanilhas ? "A planilha \"" : "O arquivo \"") +
                  std::filesystem::path(arquivo).filename().string() + "\" é " + (aPlanilhas ? "de uma " : "uma ") +
                  nomeTipoSped(*tipo) + ", não " + (aPlanilhas ? "de uma " : "uma ") + nomeTipoSped(aEsperado) + ".";
    }
    if (!recusa.empty()) {
        // The location names only the first refused file, while the message lists all of them.
        TLocalErro local;
        local.Arquivo = primeiroRecusado;
        throw EDadosEntrada(recusa, local);
    }
}

} // namespace corvane
