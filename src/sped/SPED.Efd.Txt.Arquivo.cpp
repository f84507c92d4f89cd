/*
 * Opens a SPED text file and settles its encoding before the first line is handed over. A UTF-8
 * mark is skipped and lines pass as they are, with their first invalid byte noted; a UTF-16 mark
 * makes the whole file decode into memory. Without a mark, one pass up to the closing record
 * chooses UTF-8 or Windows-1252 and then rewinds. proxima turns Windows-1252 lines into UTF-8 in
 * FLinha, and numero answers from whichever reader the encoding uses.
 */
#include "sped/SPED.Efd.Txt.Arquivo.h"

#include "app/Comum.Codificacao.h"
#include "app/Comum.Erros.h"

#include <algorithm>

namespace corvane {
namespace {

bool temByteAlto(std::string_view aTexto)
{
    // A line with no byte of 0x80 or above reads the same in UTF-8 and Windows-1252, so it needs
    // no check or conversion.
    return std::any_of(aTexto.begin(), aTexto.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

} // namespace

TArquivoTextoSped::TArquivoTextoSped(const std::string& aCaminho, std::string_view aTipoFechamento) : FCaminho(aCaminho)
{
    FArquivo = std::fopen(aCaminho.c_str(), "rb");
    if (!FArquivo)
        throw EEntradaSaida("Não foi possível abrir o arquivo \"" + aCaminho + "\".");
    FLeitor = std::make_unique<TLeitorLinhasArquivo>(FArquivo, aCaminho);
    // The three bytes are only peeked: without a mark, reading still starts at byte 0.
    const std::string_view marca = FLeitor->espiar(3);
    if (marca == "\xEF\xBB\xBF") {
        FCodificacao = TCodificacao::Utf8Marcado;
        FLeitor->pular(3);
    } else if (marca.substr(0, 2) == "\xFF\xFE" || marca.substr(0, 2) == "\xFE\xFF") {
        FCodificacao = TCodificacao::Utf16;
        std::string bytes;
        // Pieces of up to 1 MiB are appended until a one-byte peek comes back empty.
        while (!FLeitor->espiar(1).empty()) {
            const std::string_view pedaco = FLeitor->espiar(1 << 20);
            bytes.append(pedaco);
            FLeitor->pular(pedaco.size());
        }
        FTextoUtf16 = decodificarTexto(bytes);
        FLeitorUtf16 = std::make_unique<TLeitorLinhas>(FTextoUtf16);
    } else {
        FCodificacao = decidirSemMarca(aTipoFechamento);
    }
}

TArquivoTextoSped::~TArquivoTextoSped()
{
    if (FArquivo)
        std::fclose(FArquivo);
}

// Without a byte-order mark, a text that is valid UTF-8 and holds multi-byte sequences is UTF-8,
// anything else Windows-1252. Only the text counts: a signature after the closing record is binary.
TArquivoTextoSped::TCodificacao TArquivoTextoSped::decidirSemMarca(std::string_view aTipoFechamento)
{
    bool multibyte = false;
    bool valido = true;
    std::string_view linha;
    std::string_view tipo;
    // The pass ends at the first line that is not UTF-8, at the closing record, or at the end of
    // the file.
    while (valido && FLeitor->proxima(linha)) {
        if (temByteAlto(linha)) {
            multibyte = true;
            valido = posicaoUtf8Invalido(linha) == std::string_view::npos;
        }
        if (tipoRegistro(linha, tipo) && tipo == aTipoFechamento)
            break;
    }
    if (std::fseek(FArquivo, 0, SEEK_SET) != 0)
        throw EEntradaSaida("Não foi possível ler o arquivo \"" + FCaminho + "\".");
    FLeitor->reiniciar();
    // For example, a line holding "\xE7" alone sets both flags and gives Windows-1252, while
    // "\xC3\xA7" stays valid and gives UTF-8.
    return multibyte && !valido ? TCodificacao::Windows1252 : TCodificacao::Utf8;
}

bool TArquivoTextoSped::proxima(std::string_view& aLinha)
{
    if (FCodificacao == TCodificacao::Utf16)
        return FLeitorUtf16->proxima(aLinha);
    if (!FLeitor->proxima(aLinha))
        return false;
    if (FCodificacao == TCodificacao::Utf8Marcado) {
        // Set again for every line; in unmarked UTF-8 it stays npos.
        FInvalido = posicaoUtf8Invalido(aLinha);
    } else if (FCodificacao == TCodificacao::Windows1252 && temByteAlto(aLinha)) {
        FLinha.clear();
        anexarWindows1252ComoUtf8(FLinha, aLinha);
        // aLinha now points into FLinha, which the next converted line overwrites.
        aLinha = FLinha;
    }
    return true;
}

int64_t TArquivoTextoSped::numero() const
{
    return FCodificacao == TCodificacao::Utf16 ? FLeitorUtf16->numero() : FLeitor->numero();
}

} // namespace corvane
