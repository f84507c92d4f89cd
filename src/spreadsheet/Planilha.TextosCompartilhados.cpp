#include "spreadsheet/Planilha.TextosCompartilhados.h"

#include "app/Comum.Erros.h"
#include "spreadsheet/Planilha.Xml.h"

#include <cstring>
#include <limits>

namespace corvane::planilha {

static_assert(MaximoBytesCelula + 8 <= size_t(1) << 20);

std::string_view TTextosCompartilhados::operator[](size_t aIndice) const
{
    const uint32_t lugar = FLugares[aIndice / ItensPedaco][aIndice % ItensPedaco];
    const char* p = FBlocos[lugar / BytesBloco].get() + lugar % BytesBloco;
    // The length as 7-bit groups, low first.
    size_t tamanho = 0;
    for (int deslocamento = 0;; deslocamento += 7) {
        const auto byte = static_cast<unsigned char>(*p++);
        tamanho |= size_t(byte & 0x7F) << deslocamento;
        if (!(byte & 0x80))
            break;
    }
    return {p, tamanho};
}

void TTextosCompartilhados::adicionar(std::string_view aTexto)
{
    const size_t necessario = aTexto.size() + 8;
    if (FUsadoUltimo + necessario > BytesBloco) {
        if ((FBlocos.size() + 1) * BytesBloco > std::numeric_limits<uint32_t>::max())
            throw EDadosEntrada("A tabela de textos compartilhados passa de 4 GB.");
        FBlocos.push_back(std::make_unique_for_overwrite<char[]>(BytesBloco));
        FUsadoUltimo = 0;
    }
    if (FQuantidade % ItensPedaco == 0)
        FLugares.push_back(std::make_unique_for_overwrite<uint32_t[]>(ItensPedaco));
    FLugares.back()[FQuantidade % ItensPedaco] =
        static_cast<uint32_t>((FBlocos.size() - 1) * BytesBloco + FUsadoUltimo);
    char* p = FBlocos.back().get() + FUsadoUltimo;
    size_t tamanho = aTexto.size();
    do {
        *p++ = static_cast<char>((tamanho & 0x7F) | (tamanho > 0x7F ? 0x80 : 0));
        tamanho >>= 7;
    } while (tamanho);
    std::memcpy(p, aTexto.data(), aTexto.size());
    FUsadoUltimo = static_cast<size_t>(p + aTexto.size() - FBlocos.back().get());
    ++FQuantidade;
}

} // namespace corvane::planilha
