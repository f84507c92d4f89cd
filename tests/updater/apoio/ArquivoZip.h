#pragma once
// Builds ZIP archives for the updater's tests with libzip, entry names taken as
// given (including the ones a careful archiver would never write).
#include <string>
#include <vector>

namespace corvane::teste {

struct TEntradaZip {
    std::string Nome;
    std::string Conteudo;
    unsigned Modo = 0644;
};

// The bytes of an archive holding the entries in order, deflated.
std::string criarZip(const std::vector<TEntradaZip>& aEntradas);

} // namespace corvane::teste
