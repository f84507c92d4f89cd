#pragma once
// What the program needs of the operating system: where it is installed and whether a debugger
// watches it.
#include <filesystem>

namespace corvane {

// The folder of the running program; the environment variable CORVANE_HOME overrides it (tests use it).
std::filesystem::path pastaPrograma();
// The program's Data folder: pastaPrograma() / "Data".
std::filesystem::path pastaDados();
// True when a debugger is attached (TracerPid in /proc/self/status is not 0).
bool depuradorPresente();

} // namespace corvane
