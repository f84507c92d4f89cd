#pragma once
// Which SPED kind a text file or a workbook of the SPED import holds, read from its opening record
// "0000": ECD and ECF name themselves ("LECD", "LECF" in the second field); the two EFD kinds differ
// in where the period's dates stand (fields 4 and 5 of EFD ICMS-IPI, 6 and 7 of EFD Contribuições).
#include "config/SPED.Config.h"
#include "sped/SPED.Efd.Excel.h"
#include "sped/SPED.Efd.Txt.h"

#include <optional>
#include <string>
#include <vector>

namespace corvane {

// The kind of an opening record given as its fields (the record type "0000" first); none when the
// fields are no opening record of a known kind.
std::optional<TTipoConfig> tipoSpedDoRegistroAbertura(const std::vector<std::string>& aCampos);

// The kind of a SPED text file, from its first line; none when that line is no opening record of
// a known kind. Raises ECorvane when the file cannot be read.
std::optional<TTipoConfig> detectarTipoTexto(const std::string& aCaminho);

// The kind of a workbook of the SPED import, from the first data row of its opening sheet ("0000");
// none when it has no such sheet or row. Raises when the workbook cannot be read.
std::optional<TTipoConfig> detectarTipoPlanilha(const std::string& aCaminho);

// The same kinds as each import direction numbers them.
TTipoConfig tipoConfig(TTipoImportacaoEfdTXT aTipo);
TTipoConfig tipoConfig(TTipoImportacaoEfdExcel aTipo);
TTipoImportacaoEfdTXT tipoImportacaoTxt(TTipoConfig aTipo);
TTipoImportacaoEfdExcel tipoImportacaoExcel(TTipoConfig aTipo);

// The kind as accountants call it: "EFD ICMS-IPI", "EFD Contribuições", "ECF", "ECD".
std::string nomeTipoSped(TTipoConfig aTipo);

// Refuses, before any conversion starts, files whose opening record tells another kind than
// aEsperado (text files, or workbooks when aPlanilhas), one line per file: 'O arquivo "…" é uma EFD
// Contribuições, não uma EFD ICMS-IPI.' Files whose kind cannot be told pass: the conversion reports
// what it finds in them.
void exigirTipoSped(TTipoConfig aEsperado, const std::vector<std::string>& aArquivos, bool aPlanilhas);

} // namespace corvane
