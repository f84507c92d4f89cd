#pragma once
// The flattened documents: one table per XML file, rows of columns. The import hands each one to
// the sheet as soon as it is read; the list then only counts the rows.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace corvane {

// A cell value: null (nothing found), a text (possibly empty), or an occurrence counter.
using TValorXml = std::variant<std::monostate, std::string, int32_t>;

// Headers and types are views into the layout the rows were built from; the importer keeps that
// layout alive as long as its rows, so a million cells do not carry a million header copies.
class TColunaXml {
public:
    TColunaXml Clone() const { return *this; }

    std::string_view Cabecalho;
    TValorXml Valor = std::string();
    std::string_view Tipo = "STRING";
    int32_t Tamanho = 0;
};

class TLinhaXml {
public:
    TLinhaXml Clone() const { return *this; }

    std::vector<TColunaXml> Colunas;
};

class TXml {
public:
    std::vector<TLinhaXml> Linhas;
};

class TListaXml {
public:
    // Appends aLinha to aXml's rows; every row is created through here so ContLinhas stays the total.
    void AddLinha(TXml& aXml, TLinhaXml aLinha);

    std::vector<std::unique_ptr<TXml>> Xmls;
    int64_t ContLinhas = 0;
};

} // namespace corvane
