/*
 * Finds which cell styles of an .xlsx styles part show dates. inicio keeps each numFmt code by its
 * id, then, inside cellXfs only, the numFmtId of each xf in order, and fim stops the parse at the
 * end of cellXfs. estilosData then checks each style's format code with formatoEhData when the
 * part defines that id, and otherwise the built-in id with formatoInternoEhData.
 */
#include "spreadsheet/Planilha.EstilosXlsx.h"

#include "spreadsheet/Planilha.Comum.h"

#include <charconv>

namespace corvane::planilha {
namespace {

// An absent or unparsable attribute gives aPadrao; from_chars stops at the first non-digit, so
// "12x" reads as 12.
int lerInteiro(const char* aTexto, int aPadrao)
{
    if (!aTexto)
        return aPadrao;
    int valor = aPadrao;
    const auto fim = aTexto + std::char_traits<char>::length(aTexto);
    if (std::from_chars(aTexto, fim, valor).ec != std::errc())
        return aPadrao;
    return valor;
}

} // namespace

std::vector<bool> TAnalisadorEstilos::estilosData() const
{
    std::vector<bool> resultado;
    for (int id : FFormatosDosEstilos) {
        const auto proprio = FCodigos.find(id);
        resultado.push_back(proprio != FCodigos.end() ? formatoEhData(proprio->second) : formatoInternoEhData(id));
    }
    return resultado;
}

void TAnalisadorEstilos::inicio(std::string_view aNome, const char** aAtributos)
{
    if (aNome == "numFmt") {
        const char* codigo = atributo(aAtributos, "formatCode");
        // A numFmt with an unreadable id is kept under -1, where no xf normally looks.
        FCodigos[lerInteiro(atributo(aAtributos, "numFmtId"), -1)] = codigo ? codigo : "";
    } else if (aNome == "cellXfs") {
        FNosEstilosDeCelula = true;
    } else if (aNome == "xf" && FNosEstilosDeCelula) {
        // An xf without numFmtId counts as format 0; its position in this vector is the style's
        // index.
        FFormatosDosEstilos.push_back(lerInteiro(atributo(aAtributos, "numFmtId"), 0));
    }
}

void TAnalisadorEstilos::fim(std::string_view aNome)
{
    if (aNome == "cellXfs")
        parar();
}

} // namespace corvane::planilha
