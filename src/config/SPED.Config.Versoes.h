#pragma once
// The layout versions of one kind: which version a file is in (by its code, or by its period when
// the code is missing or unknown), which form of each record that version has, and the columns a
// workbook gives a record whose files are of several versions.
#include "config/SPED.Config.Model.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace corvane {

class TVersoesLayout {
public:
    // aConfig must outlive this index.
    explicit TVersoesLayout(const TEfdConfiguracoes& aConfig);

    // A document without versions: every record has one form, valid for every file.
    bool semVersoes() const { return FConfig.VERSOES.empty(); }
    // The version whose code is aCodigo as a file writes it (blanks around it ignored); null when unknown.
    const TVersaoLayout* porCodigo(std::string_view aCodigo) const;
    // The version in force on aData ("ddmmyyyy", as SPED files write dates): of the versions whose
    // periods hold the date, the one that began last. Null when the date does not read or no period holds it.
    const TVersaoLayout* porPeriodo(std::string_view aData) const;
    const TVersaoLayout* maisRecente() const;

    // The form of record aNome in version aCodigo (any code in a document without versions); null
    // when the record has no form in that version.
    const TBLOCOS* registro(std::string_view aNome, const std::string& aCodigo) const;
    // Every form of record aNome, from the one of the newest version down; empty when unknown.
    const std::vector<const TBLOCOS*>& formas(std::string_view aNome) const;

private:
    int indiceVersao(const TBLOCOS& aBloco) const;

    const TEfdConfiguracoes& FConfig;
    std::unordered_map<std::string, std::vector<const TBLOCOS*>> FFormas;
};

// The columns of one record whose rows come from files of the given forms (newest first): the
// first form's columns, then every column of an older form whose field (by TCOLUNAS::chave) the
// newer ones lack, right after the column it follows there. A column keeps the name and type of the
// newest form that has it. One form gives exactly its own columns.
std::unique_ptr<TBLOCOS> uniaoColunas(const std::vector<const TBLOCOS*>& aFormas);

} // namespace corvane
