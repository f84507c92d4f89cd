#include "CodigoSaida.h"

namespace corvane::cli {

int codigoSaida(TCategoriaErro aCategoria)
{
    switch (aCategoria) {
    case TCategoriaErro::Interno:
        return 1;
    case TCategoriaErro::Uso:
        return 2;
    case TCategoriaErro::DadosEntrada:
        return 3;
    case TCategoriaErro::Layout:
        return 4;
    case TCategoriaErro::EntradaSaida:
        return 5;
    case TCategoriaErro::Servico:
        return 6;
    case TCategoriaErro::Cancelado:
        // As a shell reports a program ended by Ctrl+C.
        return 130;
    }
    return 1;
}

} // namespace corvane::cli
