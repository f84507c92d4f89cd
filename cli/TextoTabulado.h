#pragma once
// Text in a tab-separated line: tabs, line breaks, the backslash and other control characters
// escaped ("\t", "\n", "\r", "\\", "\xHH"), so every escape reads back one way.
#include <string>
#include <string_view>

namespace corvane::cli {

void acrescentarTexto(std::string& aLinha, std::string_view aTexto);

} // namespace corvane::cli
