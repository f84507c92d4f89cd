#pragma once
// Files dropped on the window: which conversion they make. Several files of one kind make one
// workbook as a dialog's multiple choice does; kinds or directions mixed are refused, naming each
// file and what it is.
#include "config/SPED.Config.h"

#include <string>
#include <vector>

namespace corvane::gui {

// Where the files were dropped: on home anything goes, on an import page only its direction.
enum class TDestinoSoltura { Qualquer, Textos, Planilhas };

struct TPlanoSoltura {
    // Workbooks back to text (true) or text files to a workbook.
    bool Planilhas = false;
    TTipoConfig Tipo = TTipoConfig::configEfdICMS;
    std::vector<std::string> Arquivos;
};

// A workbook by its name (.xlsx, .xls); any other file is taken for SPED text.
bool ehPlanilha(const std::string& aCaminho);
// An XML file by its name (.xml).
bool ehXml(const std::string& aCaminho);

// The conversion aArquivos make; raises ECorvane with the reason, in the user's words, when they make
// none.
TPlanoSoltura planejarSoltura(const std::vector<std::string>& aArquivos, TDestinoSoltura aDestino);

} // namespace corvane::gui
