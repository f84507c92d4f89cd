#pragma once
// The shared strings a workbook's cells refer to, held for reading: texts packed in blocks that are
// never moved (growing never copies what is held, so the peak stays near the texts' own size), and
// one 32-bit place per item.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace corvane::planilha {

class TTextosCompartilhados {
public:
    size_t size() const { return FQuantidade; }
    std::string_view operator[](size_t aIndice) const;
    // Raises ECorvane past 4 GB of text (no workbook of real data comes near).
    void adicionar(std::string_view aTexto);

private:
    // A text, with its length before it, always fits in one block: cells hold at most 224 KB.
    static constexpr size_t BytesBloco = size_t(1) << 20;
    static constexpr size_t ItensPedaco = size_t(1) << 16;

    std::vector<std::unique_ptr<char[]>> FBlocos;
    size_t FUsadoUltimo = BytesBloco;
    std::vector<std::unique_ptr<uint32_t[]>> FLugares;
    size_t FQuantidade = 0;
};

} // namespace corvane::planilha
