#pragma once
// Writing a ZIP package whose entries come already deflated: raw copies of another package's
// entries, and sheet parts deflated piece by piece (pieces joined as one deflate stream).
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::planilha {

// Raw deflate of aDados as one piece of a longer stream: ended by a sync flush (byte aligned, not
// final) or, with aFinal, by the stream's last block.
std::string deflatePedaco(std::string_view aDados, int aNivel, bool aFinal);

class TGravadorZip {
public:
    // Raises ECorvane naming the file when it cannot be created.
    explicit TGravadorZip(const std::filesystem::path& aCaminho);
    ~TGravadorZip();
    TGravadorZip(const TGravadorZip&) = delete;
    TGravadorZip& operator=(const TGravadorZip&) = delete;

    // Starts an entry of aCompactado bytes (method 8 deflate, 0 stored) that inflate to aTamanho
    // bytes of CRC aCrc; its bytes follow through escrever().
    void iniciarEntrada(const std::string& aNome, uint16_t aMetodo, uint32_t aCrc, uint64_t aTamanho,
                        uint64_t aCompactado);
    void escrever(const void* aDados, size_t aTamanho);
    // Appends the whole of a file.
    void copiar(const std::filesystem::path& aArquivo);
    // Writes the central directory and closes the file.
    void fechar();

private:
    struct TEntrada {
        std::string Nome;
        uint16_t Metodo;
        uint32_t Crc;
        uint64_t Tamanho;
        uint64_t Compactado;
        uint64_t Posicao;
    };
    void gravar(const void* aDados, size_t aTamanho);

    std::filesystem::path FCaminho;
    std::FILE* FArquivo = nullptr;
    uint64_t FPosicao = 0;
    uint64_t FEsperado = 0;
    std::vector<TEntrada> FEntradas;
};

} // namespace corvane::planilha
