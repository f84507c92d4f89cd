#pragma once
// One SPED text file read line by line, never whole: memory holds a piece of the file and the
// longest line, whatever its size. The encoding is decided before the first line is handed over,
// from the byte-order mark or, without one, from the bytes up to the closing record.
#include "sped/SPED.Linha.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace corvane {

class TArquivoTextoSped {
public:
    // Raises ECorvane naming the file when it cannot be opened or read.
    TArquivoTextoSped(const std::string& aCaminho, std::string_view aTipoFechamento);
    ~TArquivoTextoSped();
    TArquivoTextoSped(const TArquivoTextoSped&) = delete;
    TArquivoTextoSped& operator=(const TArquivoTextoSped&) = delete;

    // The next line as UTF-8, without its terminator; valid until the next call. False at the end.
    bool proxima(std::string_view& aLinha);
    // Number (from 1) of the line proxima returned last.
    int64_t numero() const;
    // In a file marked UTF-8: the byte of the line proxima returned last that begins a sequence
    // that is not UTF-8, or npos.
    std::size_t invalidoUtf8() const { return FInvalido; }

private:
    enum class TCodificacao { Utf8, Utf8Marcado, Windows1252, Utf16 };
    TCodificacao decidirSemMarca(std::string_view aTipoFechamento);

    std::string FCaminho;
    std::FILE* FArquivo = nullptr;
    std::unique_ptr<TLeitorLinhasArquivo> FLeitor;
    TCodificacao FCodificacao = TCodificacao::Utf8;
    std::string FLinha;
    std::size_t FInvalido = std::string::npos;
    // UTF-16 files (rare) are decoded whole.
    std::string FTextoUtf16;
    std::unique_ptr<TLeitorLinhas> FLeitorUtf16;
};

} // namespace corvane
