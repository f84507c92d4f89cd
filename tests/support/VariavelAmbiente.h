#pragma once
// Sets (or, with no value, removes) an environment variable for the lifetime of the object and
// restores what was there before. Settings (CORVANE_<NAME>) and CORVANE_HOME are steered this way.
#include <optional>
#include <string>

namespace corvane::teste {

class TVariavelAmbiente {
public:
    TVariavelAmbiente(std::string aNome, const std::optional<std::string>& aValor);
    ~TVariavelAmbiente();
    TVariavelAmbiente(const TVariavelAmbiente&) = delete;
    TVariavelAmbiente& operator=(const TVariavelAmbiente&) = delete;

private:
    std::string FNome;
    std::optional<std::string> FAnterior;
};

} // namespace corvane::teste
