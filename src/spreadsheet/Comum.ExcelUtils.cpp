#include "Comum.ExcelUtils.h"

namespace corvane {

std::string letraColuna(int n)
{
    std::string letras;
    while (n > 0) {
        letras.insert(letras.begin(), static_cast<char>('A' + (n - 1) % 26));
        n = (n - 1) / 26;
    }
    return letras;
}

} // namespace corvane
