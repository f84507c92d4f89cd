#pragma once
// The exit status of corvane-cli for each kind of failure (the README lists them).
#include "app/Comum.Erros.h"

namespace corvane::cli {

int codigoSaida(TCategoriaErro aCategoria);

} // namespace corvane::cli
