/*
 * Reads the workbook part: workbookPr's date1904 sets Sistema1904, and each sheet is appended in
 * order with its name and id, a missing attribute becoming empty. Parsing stops at the end of
 * sheets.
 */
#include "spreadsheet/Planilha.LivroXlsx.h"

namespace corvane::planilha {
namespace {

bool verdadeiro(const char* aValor)
{
    // A missing attribute counts as false.
    return aValor && (std::string_view(aValor) == "1" || std::string_view(aValor) == "true");
}

} // namespace

void TAnalisadorLivro::inicio(std::string_view aNome, const char** aAtributos)
{
    if (aNome == "workbookPr") {
        Sistema1904 = verdadeiro(atributo(aAtributos, "date1904"));
    } else if (aNome == "sheet") {
        const char* nome = atributo(aAtributos, "name");
        const char* id = atributo(aAtributos, "id");
        Folhas.push_back({nome ? nome : "", id ? id : ""});
    }
}

void TAnalisadorLivro::fim(std::string_view aNome)
{
    if (aNome == "sheets")
        parar();
}

} // namespace corvane::planilha
