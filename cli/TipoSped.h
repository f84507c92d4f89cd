#pragma once
// The SPED kind of a conversion: the one --tipo names, or the one the inputs' opening record tells.
#include "config/SPED.Config.h"

#include <string>
#include <vector>

namespace corvane::cli {

// The values --tipo takes, and the kind each names.
const std::vector<std::string>& nomesTiposSped();
TTipoConfig tipoConfigDoNome(const std::string& aNome);

// With aOpcao empty, the kind read from the inputs (text files, or workbooks when aPlanilhas); with
// aOpcao, that kind. Either way every input whose kind is recognised must be of it: inputs of
// different kinds in one call are refused, naming each file and its kind.
TTipoConfig tipoSpedDaConversao(const std::string& aOpcao, const std::vector<std::string>& aEntradas, bool aPlanilhas);

} // namespace corvane::cli
