#include "spreadsheet/Planilha.TabelaTextos.h"

#include "app/Comum.Erros.h"
#include <array>
#include <cstring>
#include <functional>
#include <limits>

namespace corvane::planilha {
namespace {

bool espacoNaPonta(char c)
{
    return c == ' ' || c == '\t' || c == '\n';
}

// Bytes that a cell's XML text cannot carry as they are.
constexpr auto TabelaEspeciais = [] {
    std::array<bool, 256> tabela{};
    for (int c = 0; c < 0x20; ++c)
        tabela[c] = c != '\t' && c != '\n';
    tabela['&'] = tabela['<'] = tabela['>'] = true;
    return tabela;
}();

// The XML text of a cell: markup characters as entities, control characters other than tab and
// line feed as the format's _xHHHH_ (XML cannot carry them, and a raw CR would read back as LF).
void acrescentarEscapado(std::string& aTexto, std::string_view aValor)
{
    static constexpr char Hexa[] = "0123456789ABCDEF";
    size_t inicio = 0;
    for (size_t i = 0; i < aValor.size(); ++i) {
        const auto c = static_cast<unsigned char>(aValor[i]);
        if (!TabelaEspeciais[c])
            continue;
        aTexto.append(aValor.data() + inicio, i - inicio);
        inicio = i + 1;
        if (c == '&') {
            aTexto += "&amp;";
        } else if (c == '<') {
            aTexto += "&lt;";
        } else if (c == '>') {
            aTexto += "&gt;";
        } else {
            const char escape[] = {'_', 'x', '0', '0', Hexa[c >> 4], Hexa[c & 0xF], '_'};
            aTexto.append(escape, sizeof escape);
        }
    }
    aTexto.append(aValor.data() + inicio, aValor.size() - inicio);
}

} // namespace

TTabelaTextos::TTabelaTextos(const std::filesystem::path& aArquivo, int aNivel)
    : FEntradas(aArquivo, aNivel), FBuffer(FEntradas.buffer()),
      FCache(std::make_unique<std::array<TConjunto, Conjuntos>>())
{
}

uint32_t TTabelaTextos::indice(std::string_view aTexto)
{
    ++FReferencias;
    if (aTexto.size() > MaiorTextoNoCache)
        return acrescentar(aTexto);
    const uint64_t hash = std::hash<std::string_view>{}(aTexto);
    TConjunto& conjunto = (*FCache)[hash & (Conjuntos - 1)];
    for (uint8_t lugar = 0; lugar < 2; ++lugar) {
        const TLembrado& lembrado = conjunto.Lugar[lugar];
        if (lembrado.Usado && lembrado.Hash == hash && lembrado.Tamanho == aTexto.size() &&
            std::memcmp(lembrado.Texto, aTexto.data(), aTexto.size()) == 0) {
            conjunto.Recente = lugar;
            return lembrado.Indice;
        }
    }
    const uint32_t novo = acrescentar(aTexto);
    conjunto.Recente = static_cast<uint8_t>(1 - conjunto.Recente);
    TLembrado& lembrado = conjunto.Lugar[conjunto.Recente];
    lembrado.Hash = hash;
    lembrado.Indice = novo;
    lembrado.Tamanho = static_cast<uint8_t>(aTexto.size());
    lembrado.Usado = true;
    std::memcpy(lembrado.Texto, aTexto.data(), aTexto.size());
    return novo;
}

uint32_t TTabelaTextos::acrescentar(std::string_view aTexto)
{
    // Cells refer to entries by a 32-bit index in every reader.
    if (FQuantidade > std::numeric_limits<uint32_t>::max())
        throw EDadosEntrada("A pasta de trabalho passa de 4.294.967.296 textos distintos.");
    const bool preservar = !aTexto.empty() && (espacoNaPonta(aTexto.front()) || espacoNaPonta(aTexto.back()));
    FBuffer += preservar ? "<si><t xml:space=\"preserve\">" : "<si><t>";
    acrescentarEscapado(FBuffer, aTexto);
    FBuffer += "</t></si>";
    FEntradas.talvezEntregar();
    return static_cast<uint32_t>(FQuantidade++);
}

std::string TTabelaTextos::cabeca() const
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
           "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"" +
           std::to_string(FReferencias) + "\" uniqueCount=\"" + std::to_string(FQuantidade) + "\">";
}

} // namespace corvane::planilha
