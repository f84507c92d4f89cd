#include "VariavelAmbiente.h"

#include <cstdlib>

#ifdef CORVANE_AMBIENTE_QT
#include <QByteArray>
#include <QtGlobal>
#endif

namespace corvane::teste {
namespace {

// A plain setenv beside a thread reading the environment can leave that thread on freed memory;
// Qt reads and writes it under one lock, so in programs with Qt every change goes through it.
void definir(const std::string& aNome, const std::optional<std::string>& aValor)
{
#ifdef CORVANE_AMBIENTE_QT
    if (aValor)
        qputenv(aNome.c_str(), QByteArray::fromStdString(*aValor));
    else
        qunsetenv(aNome.c_str());
#else
    if (aValor)
        ::setenv(aNome.c_str(), aValor->c_str(), 1);
    else
        ::unsetenv(aNome.c_str());
#endif
}

std::optional<std::string> ler(const std::string& aNome)
{
#ifdef CORVANE_AMBIENTE_QT
    if (!qEnvironmentVariableIsSet(aNome.c_str()))
        return std::nullopt;
    return qgetenv(aNome.c_str()).toStdString();
#else
    if (const char* valor = std::getenv(aNome.c_str()))
        return std::string(valor);
    return std::nullopt;
#endif
}

} // namespace

TVariavelAmbiente::TVariavelAmbiente(std::string aNome, const std::optional<std::string>& aValor)
    : FNome(std::move(aNome))
{
    FAnterior = ler(FNome);
    definir(FNome, aValor);
}

TVariavelAmbiente::~TVariavelAmbiente()
{
    definir(FNome, FAnterior);
}

} // namespace corvane::teste
