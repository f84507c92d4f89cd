/*
 * Answers, for C100 records only, whether their situation code leaves them without children's
 * totals.
 */
#include "sped/SPED.Totais.h"

namespace corvane {

bool semTotaisDosFilhos(std::string_view aTipo, std::string_view aSituacao)
{
    return aTipo == "C100" && (aSituacao == "02" || aSituacao == "03" || aSituacao == "04" || aSituacao == "05");
}

} // namespace corvane
