#pragma once
// The SPED text line format: "|" before and after every field, no quoting or escaping, lines ended
// by CR LF, LF or CR. Shared by the reader and the writer of SPED text.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

constexpr char delimitadorSped = '|';
// How many places a warning about values (kept as text, totals rewritten) lists before its count.
constexpr std::size_t maximoLocaisAviso = 10;

// Header of the last column of a workbook's rows: the line number of the row's record in its source
// text, by which the way back tells equal records apart and finds each one's parent.
inline constexpr const char* colunaLinhaArquivo = "LINHA_ARQUIVO";
// Header of the column before it on the sheets of records whose version accepts two field counts
// (empty trailing fields the guides let a file leave out): how many fields the line had, so that
// the way back writes the same count.
inline constexpr const char* colunaCamposArquivo = "QTD_CAMPOS_ARQUIVO";

// Parts of a split line minus its fields: the empty part before the first "|" and the one after the last.
constexpr int colunasDifLinha = 2;

// Splits aLinha strictly at every "|" into aPartes (views into aLinha); "|A||B|" gives "", "A", "", "B", "".
void separarPartes(std::string_view aLinha, std::vector<std::string_view>& aPartes);

// Number of parts the line splits into: the count of "|" plus one.
std::size_t contarPartes(std::string_view aLinha);

// The record type: the text between the first and the second "|" (or to the end when there is only
// one "|"). False when the line holds no "|" at all.
bool tipoRegistro(std::string_view aLinha, std::string_view& aTipo);

// Walks the physical lines of a text, one after the other, without copying them.
class TLeitorLinhas {
public:
    explicit TLeitorLinhas(std::string_view aTexto) : FTexto(aTexto) {}
    // The next line without its terminator; false at the end. A final terminator opens no empty line.
    bool proxima(std::string_view& aLinha);
    // Number (from 1) of the line proxima returned last.
    int64_t numero() const { return FNumero; }

private:
    std::string_view FTexto;
    std::size_t FPosicao = 0;
    int64_t FNumero = 0;
};

// Walks the lines of an open file, reading it in pieces: memory holds a piece and the longest line,
// whatever the file's size. Lines end as in TLeitorLinhas.
class TLeitorLinhasArquivo {
public:
    // aArquivo stays open and owned by the caller; reading starts where it stands, aTamanhoPedaco
    // bytes at a time. aNome names it in the errors.
    TLeitorLinhasArquivo(std::FILE* aArquivo, std::string aNome, std::size_t aTamanhoPedaco = 1 << 20);
    // The next line without its terminator, valid until the next call; false at the end. Raises
    // ECorvane when the file cannot be read.
    bool proxima(std::string_view& aLinha);
    int64_t numero() const { return FNumero; }
    // Drops what was read and starts again from the file's current position.
    void reiniciar();
    // Skips aBytes at the current position (a byte-order mark).
    void pular(std::size_t aBytes);
    // The first bytes of what is left to read, at most aQuantidade (fewer at the end of the file).
    std::string_view espiar(std::size_t aQuantidade);

private:
    bool encher();

    std::FILE* FArquivo;
    std::string FNome;
    std::string FBuffer;
    std::size_t FInicio = 0;
    std::size_t FFim = 0;
    bool FFimArquivo = false;
    int64_t FNumero = 0;
};

// Fields of a line; text after the last "|" counts as a field whose closing "|" is missing.
int contarCampos(std::string_view aLinha);

// A layout column's type as the conversion tells it: "DATE", "FLOAT" (any letter case), any other.
enum class TTipoCampo : uint8_t { tTexto, tData, tNumero };
TTipoCampo tipoCampo(std::string_view aTipo);

} // namespace corvane
