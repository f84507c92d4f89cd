#include "SPED.Linha.h"

#include <algorithm>

namespace corvane {

void separarPartes(std::string_view aLinha, std::vector<std::string_view>& aPartes)
{
    aPartes.clear();
    std::size_t inicio = 0;
    for (;;) {
        const std::size_t fim = aLinha.find(delimitadorSped, inicio);
        if (fim == std::string_view::npos) {
            aPartes.push_back(aLinha.substr(inicio));
            return;
        }
        aPartes.push_back(aLinha.substr(inicio, fim - inicio));
        inicio = fim + 1;
    }
}

std::size_t contarPartes(std::string_view aLinha)
{
    return static_cast<std::size_t>(std::count(aLinha.begin(), aLinha.end(), delimitadorSped)) + 1;
}

bool tipoRegistro(std::string_view aLinha, std::string_view& aTipo)
{
    const std::size_t primeiro = aLinha.find(delimitadorSped);
    if (primeiro == std::string_view::npos)
        return false;
    const std::size_t segundo = aLinha.find(delimitadorSped, primeiro + 1);
    aTipo = segundo == std::string_view::npos ? aLinha.substr(primeiro + 1)
                                              : aLinha.substr(primeiro + 1, segundo - primeiro - 1);
    return true;
}

bool TLeitorLinhas::proxima(std::string_view& aLinha)
{
    if (FPosicao >= FTexto.size())
        return false;
    const std::size_t fim = FTexto.find_first_of("\r\n", FPosicao);
    if (fim == std::string_view::npos) {
        aLinha = FTexto.substr(FPosicao);
        FPosicao = FTexto.size();
    } else {
        aLinha = FTexto.substr(FPosicao, fim - FPosicao);
        FPosicao = fim + 1;
        if (FTexto[fim] == '\r' && FPosicao < FTexto.size() && FTexto[FPosicao] == '\n')
            ++FPosicao;
    }
    ++FNumero;
    return true;
}

std::size_t tamanhoAteFechamento(std::string_view aBytes, std::string_view aTipoFechamento)
{
    TLeitorLinhas leitor(aBytes);
    std::string_view linha;
    std::string_view tipo;
    while (leitor.proxima(linha))
        if (tipoRegistro(linha, tipo) && tipo == aTipoFechamento)
            return leitor.posicao();
    return aBytes.size();
}

} // namespace corvane
