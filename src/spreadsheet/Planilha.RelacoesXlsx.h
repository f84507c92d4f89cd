#pragma once
// The relationship parts of an .xlsx package: which parts a part points to, by id and type.
#include "spreadsheet/Planilha.Xml.h"

#include <memory>
#include <string>
#include <vector>

namespace corvane::planilha {

struct TRelacao {
    std::string Id;
    std::string Tipo;
    std::string Alvo;
};

// A relationship part: its internal relationships in order (external ones left out), targets as
// written.
class TAnalisadorRelacoes final : public TAnalisadorParte {
public:
    using TAnalisadorParte::TAnalisadorParte;
    std::vector<TRelacao> Relacoes;

protected:
    void inicio(std::string_view aNome, const char** aAtributos) override;
    void fim(std::string_view) override {}
};

// The relationship part of aParte ("xl/workbook.xml" gives "xl/_rels/workbook.xml.rels"; "" the
// package's own, "_rels/.rels").
std::string relacoesDaParte(const std::string& aParte);

// The relationships of aParte with their targets as package paths (relative ones resolved against
// aParte's folder); none when the package has no relationship part for it.
std::vector<TRelacao> lerRelacoes(const std::shared_ptr<TPacoteZip>& aPacote, const std::string& aParte);

} // namespace corvane::planilha
