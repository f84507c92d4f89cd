#pragma once
// The workbook's shared strings, written as the cells are: each text is appended to the part when
// its cell is written (the format allows the same text twice), except where a small cache of
// recently written texts gives the index it already has. Memory stays the cache and a few buffers
// whatever the number of distinct texts; the part is deflated into a temporary file.
#include "spreadsheet/Planilha.Compactador.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace corvane::planilha {

class TTabelaTextos {
public:
    TTabelaTextos(const std::filesystem::path& aArquivo, int aNivel);

    // The index of aTexto (UTF-8, valid XML once escaped) in the part.
    uint32_t indice(std::string_view aTexto);

    // Ends the list of entries; the part is then cabeca() + the file's deflated entries + cauda().
    TPedacoDeflate terminar() { return FEntradas.terminar(); }
    const std::filesystem::path& caminho() const { return FEntradas.caminho(); }
    std::string cabeca() const;
    static std::string cauda() { return "</sst>"; }

    // The part's count (cells that refer to it) and uniqueCount (entries it holds).
    uint64_t referencias() const { return FReferencias; }
    uint64_t entradas() const { return FQuantidade; }

    // Texts longer than this are always appended: long texts rarely repeat.
    static constexpr size_t MaiorTextoNoCache = 40;

private:
    struct TLembrado {
        uint64_t Hash = 0;
        uint32_t Indice = 0;
        uint8_t Tamanho = 0;
        bool Usado = false;
        char Texto[MaiorTextoNoCache];
    };
    // Two places per hash, the less recently used one taken by a new text: a code repeated row
    // after row stays while distinct texts pass through its set.
    struct TConjunto {
        TLembrado Lugar[2];
        uint8_t Recente = 0;
    };
    static constexpr size_t Conjuntos = 1 << 13;

    uint32_t acrescentar(std::string_view aTexto);

    TCompactador FEntradas;
    std::string& FBuffer;
    std::unique_ptr<std::array<TConjunto, Conjuntos>> FCache;
    uint64_t FQuantidade = 0;
    uint64_t FReferencias = 0;
};

} // namespace corvane::planilha
