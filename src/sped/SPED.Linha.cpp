/*
 * Splits and counts the fields of SPED text lines, and walks the lines of a text held in memory or
 * of an open file. The file reader keeps one buffer whose unread part runs from FInicio to FFim.
 * proxima looks for the next terminator there. When it finds none, encher moves the unread part to
 * the front, doubles the buffer when it is full and reads more, so a returned view stays valid
 * only until the next call. espiar and pular work on the same window, which lets a caller skip a
 * byte-order mark before the first line.
 */
#include "sped/SPED.Linha.h"

#include "app/Comum.Erros.h"

#include <algorithm>
#include <cstring>

namespace corvane {

void separarPartes(std::string_view aLinha, std::vector<std::string_view>& aPartes)
{
    // Each call starts from an empty list, so a vector reused from line to line keeps its capacity
    // but none of the previous line's parts.
    aPartes.clear();
    std::size_t inicio = 0;
    for (;;) {
        const std::size_t fim = aLinha.find(delimitadorSped, inicio);
        // The text after the last "|" is always pushed, even when empty, so n delimiters give n+1
        // parts: "|A|" gives "", "A", "".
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
    // This counts delimiters only, so it agrees with separarPartes without building views:
    // "|A||B|" has four "|" and gives 5.
    return static_cast<std::size_t>(std::count(aLinha.begin(), aLinha.end(), delimitadorSped)) + 1;
}

bool tipoRegistro(std::string_view aLinha, std::string_view& aTipo)
{
    // For "|C100|0|1|" the first "|" is at 0 and the second at 5, so aTipo is "C100". For a line
    // with a single "|", such as "|C100", aTipo is everything after it.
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
    // Once FPosicao reaches the end no line is returned, which is why a text ending in a
    // terminator gives no final empty line.
    if (FPosicao >= FTexto.size())
        return false;
    // CR and LF both end a line, and a CR followed by LF is consumed as one terminator below, so
    // "A\r\nB" gives "A" then "B" with no empty line between them.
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

// A piece size of 0 is raised to 1 so that encher always has room to read and its doubling never
// stays at 0.
TLeitorLinhasArquivo::TLeitorLinhasArquivo(std::FILE* aArquivo, std::string aNome, std::size_t aTamanhoPedaco)
    : FArquivo(aArquivo), FNome(std::move(aNome)), FBuffer(std::max<std::size_t>(aTamanhoPedaco, 1), '\0')
{
}

void TLeitorLinhasArquivo::reiniciar()
{
    // The buffer keeps its size; only the window, the end-of-file flag and the line count start
    // again.
    FInicio = FFim = 0;
    FFimArquivo = false;
    FNumero = 0;
}

bool TLeitorLinhasArquivo::encher()
{
    if (FFimArquivo)
        return false;
    // The unread bytes move to the front so that the read below appends after them; views returned
    // earlier then point at shifted bytes.
    if (FInicio > 0) {
        std::memmove(FBuffer.data(), FBuffer.data() + FInicio, FFim - FInicio);
        FFim -= FInicio;
        FInicio = 0;
    }
    // A line longer than the buffer makes it grow.
    if (FFim == FBuffer.size())
        FBuffer.resize(FBuffer.size() * 2);
    const std::size_t lidos = std::fread(FBuffer.data() + FFim, 1, FBuffer.size() - FFim, FArquivo);
    // When fread returns 0, an error is raised here; otherwise the end of file is remembered, so
    // later calls return false without reading.
    if (lidos == 0) {
        if (std::ferror(FArquivo))
            throw EEntradaSaida("Não foi possível ler o arquivo \"" + FNome + "\".");
        FFimArquivo = true;
        return false;
    }
    FFim += lidos;
    return true;
}

std::string_view TLeitorLinhasArquivo::espiar(std::size_t aQuantidade)
{
    // Reads until aQuantidade bytes are buffered or the file ends, and cuts the view to what is
    // actually there.
    while (FFim - FInicio < aQuantidade && encher()) {
    }
    return std::string_view(FBuffer.data() + FInicio, std::min(aQuantidade, FFim - FInicio));
}

void TLeitorLinhasArquivo::pular(std::size_t aBytes)
{
    // Advances only by what espiar found, so skipping past the end of a short file stops at its
    // end.
    FInicio += espiar(aBytes).size();
}

bool TLeitorLinhasArquivo::proxima(std::string_view& aLinha)
{
    // procurado marks how far the window has already been searched, so a refill does not scan the
    // same bytes again.
    std::size_t procurado = FInicio;
    for (;;) {
        const char* inicio = FBuffer.data() + FInicio;
        const char* busca = FBuffer.data() + procurado;
        const std::size_t resto = FFim - procurado;
        const char* lf = static_cast<const char*>(std::memchr(busca, '\n', resto));
        const std::size_t ateLf = lf ? static_cast<std::size_t>(lf - busca) : resto;
        // The CR is looked for only before the first LF, so whichever of the two comes first ends
        // the line.
        const char* cr = static_cast<const char*>(std::memchr(busca, '\r', ateLf));
        const char* fim = cr ? cr : lf;
        // A CR at the end of what is read may be the first half of a CR LF.
        if (fim && !(fim == cr && fim + 1 == FBuffer.data() + FFim && !FFimArquivo)) {
            aLinha = std::string_view(inicio, static_cast<std::size_t>(fim - inicio));
            std::size_t depois = static_cast<std::size_t>(fim - FBuffer.data()) + 1;
            // A CR that closes a line also takes an LF right after it; the condition above
            // guarantees that LF is already buffered unless the file has ended.
            if (*fim == '\r' && depois < FFim && FBuffer[depois] == '\n')
                ++depois;
            FInicio = depois;
            ++FNumero;
            return true;
        }
        // lidos is the window's length measured from FInicio, so it still points past the searched
        // bytes after encher moves them to the front.
        const std::size_t lidos = FFim - FInicio;
        if (!encher()) {
            // At end of file with nothing unread, no empty line is made from a final terminator.
            if (FInicio == FFim)
                return false;
            // At end of file, bytes without a terminator form the last line. When fim is set here,
            // it is a CR that was last in the buffer; the loop runs again and now returns that
            // line, since FFimArquivo is true.
            if (!fim) {
                aLinha = std::string_view(FBuffer.data() + FInicio, FFim - FInicio);
                FInicio = FFim;
                ++FNumero;
                return true;
            }
        }
        // The buffer may have moved: search again past what was already searched.
        procurado = FInicio + (fim ? static_cast<std::size_t>(fim - inicio) : lidos);
    }
}

// Takes the parts minus the two empty ones around the line, and adds one back for text after a
// last "|" that has no closing one. So "|A|B|" gives 4-2 = 2, "|A|B" gives 3-2+1 = 2, and an empty
// line gives max(1-2, 0) = 0.
int contarCampos(std::string_view aLinha)
{
    const auto partes = static_cast<int>(contarPartes(aLinha));
    const bool restoAposUltimo = !aLinha.empty() && aLinha.back() != delimitadorSped;
    return std::max(partes - colunasDifLinha + (restoAposUltimo ? 1 : 0), 0);
}

TTipoCampo tipoCampo(std::string_view aTipo)
{
    // Only the layout's text is folded to upper case, since the names it is compared with are
    // upper case already. So "float" gives tNumero, and anything unknown, including an empty type,
    // gives tTexto.
    const auto igual = [aTipo](std::string_view aNome) {
        return aTipo.size() == aNome.size() &&
               std::equal(aTipo.begin(), aTipo.end(), aNome.begin(), [](char a, char b) {
                   return (a >= 'a' && a <= 'z' ? static_cast<char>(a - 'a' + 'A') : a) == b;
               });
    };
    return igual("DATE") ? TTipoCampo::tData : igual("FLOAT") ? TTipoCampo::tNumero : TTipoCampo::tTexto;
}

} // namespace corvane
