#pragma once
// The name of each text file the way back writes, from its opening record: who, which period and,
// per kind, which establishment or bookkeeping form, so that the files of one workbook sort and
// read by name.
#include "config/SPED.Config.Model.h"

#include <string>
#include <string_view>

namespace corvane {

enum class TTipoImportacaoEfdExcel { tEfdICMS, tEFDContribuicoes, tECF, tECD };

// The name without folder and extension: the opening record aLinha ("|0000|...|", fields as
// aAbertura lays them out) gives the parts, each made safe for a file name; aIdentificador ends the
// name, so that two files of one workbook never share one.
std::string nomeArquivoSped(TTipoImportacaoEfdExcel aTipo, const TBLOCOS& aAbertura, std::string_view aLinha,
                            const std::string& aIdentificador);

} // namespace corvane
