#pragma once
// Reading the layout sources: the official fact tables (TSV, one row per field) and the small
// line-oriented files of the project's own decisions.
#include "app/Comum.Erros.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace corvane::layouts {

// A field of the official layout, as one table row.
struct TCampoFonte {
    int Numero = 0;
    std::string Nome;
    std::string Tipo;     // C, N, NS, D or "-", as printed
    std::string Tamanho;  // empty when unbounded
    std::string Decimais; // empty when the field has none
    bool Data = false;
};

// A record type of the official layout, with its fields in line order.
struct TRegistroFonte {
    std::string Nome;
    int Nivel = 0;
    std::string Pai;
    std::string Ocorrencia; // as printed: "1", "0:1", "1:N", "0:12", "V"…
    std::vector<TCampoFonte> Campos;
};

// Records in table order. Raises ECorvane naming the file and line of a malformed row.
std::vector<TRegistroFonte> lerTabela(const std::filesystem::path& aArquivo);

// The rows of any tab-separated table with a header, each cell under its column's name; a
// missing column among aExigidas raises ECorvane naming the file.
struct TLinhaTabela {
    int Numero = 0;
    std::map<std::string, std::string> Celulas;
    const std::string& operator[](const std::string& aColuna) const { return Celulas.at(aColuna); }
};
std::vector<TLinhaTabela> lerTabelaLivre(const std::filesystem::path& aArquivo,
                                         const std::vector<std::string>& aExigidas);

// One meaningful line of a decisions or outline file: its indentation, its words (a word in
// double quotes may hold blanks) and the text after " -- ".
struct TLinhaFonte {
    int Numero = 0;
    int Recuo = 0;
    std::vector<std::string> Palavras;
    std::string Motivo;
};

// Blank lines and lines starting with '#' are skipped.
std::vector<TLinhaFonte> lerLinhas(const std::filesystem::path& aArquivo);

// A layout fault at line aLinha of a source: "Arquivo \"x\", linha n: " + aMensagem, and the place as fields.
ELayout erroFonte(const std::filesystem::path& aArquivo, int aLinha, const std::string& aMensagem);

// The text as a JSON string literal (UTF-8 kept).
std::string textoJson(const std::string& aTexto);

} // namespace corvane::layouts
