#pragma once
// Which parents' totals are the sum of their children's: the columns a layout marks, less the
// records whose situation leaves them without totals.
#include <string_view>

namespace corvane {

// A document record of type aTipo whose situation (COD_SIT) is aSituacao carries no totals from its
// children: the C100 of a cancelled, denied or unused number (02, 03, 04, 05).
bool semTotaisDosFilhos(std::string_view aTipo, std::string_view aSituacao);

} // namespace corvane
