#pragma once
// Deployment settings: the INI file "Corvane.ini" beside the program, read once. An environment
// variable CORVANE_<NAME> (the name in capitals) overrides a setting, for tests.
#include <string>

namespace corvane {

// The value of a setting of section [Corvane], or aPadrao when it is not set.
std::string configuracaoAmbiente(const std::string& aNome, const std::string& aPadrao = "");

} // namespace corvane
