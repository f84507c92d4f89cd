#pragma once
// The layouts a check on the worker needs, read beforehand on the user-interface thread: reading a
// layout may ask or show a dialog, which only that thread may do.
#include "config/SPED.Config.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace corvane::gui {

using TCarregarLayout = std::function<std::shared_ptr<ISpedConfig>(TTipoConfig)>;

// Reads the layout of each kind the SPED text files aArquivos open with; the loader returned gives
// them to the worker, and raises ELayout for a kind that was not read.
TCarregarLayout lerLayoutsDosArquivos(const std::vector<std::string>& aArquivos);

} // namespace corvane::gui
