#include "VariavelAmbiente.h"

#include <cstdlib>

namespace corvane::teste {
namespace {

void definir(const std::string& aNome, const std::optional<std::string>& aValor)
{
    if (aValor)
        ::setenv(aNome.c_str(), aValor->c_str(), 1);
    else
        ::unsetenv(aNome.c_str());
}

} // namespace

TVariavelAmbiente::TVariavelAmbiente(std::string aNome, const std::optional<std::string>& aValor)
    : FNome(std::move(aNome))
{
    if (const char* anterior = std::getenv(FNome.c_str()))
        FAnterior = anterior;
    definir(FNome, aValor);
}

TVariavelAmbiente::~TVariavelAmbiente()
{
    definir(FNome, FAnterior);
}

} // namespace corvane::teste
