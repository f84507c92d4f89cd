#pragma once
// What the program needs of the operating system: where it is installed, whether a debugger
// watches it, and files written without leaving a half-written one behind.
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace corvane {

// The folder of the running program; the environment variable CORVANE_HOME overrides it (tests use it).
std::filesystem::path pastaPrograma();
// The program's Data folder: pastaPrograma() / "Data".
std::filesystem::path pastaDados();
// True when a debugger is attached (TracerPid in /proc/self/status is not 0).
bool depuradorPresente();
// Tests stand in for an attached debugger (true/false); an empty value restores the real test.
void simularDepurador(std::optional<bool> aPresente);

// Starts aPrograma as a program of its own, in a new session, with exactly the arguments given (an
// argument vector, never a shell command line) and returns without waiting for it. Raises ECorvane
// naming the program when it cannot be started (missing, not executable).
void iniciarPrograma(const std::filesystem::path& aPrograma, const std::vector<std::string>& aArgumentos);

// Creates a new, empty file aPrefixo + random + aSufixo in aPasta without ever opening an existing
// file; returns its path. Raises std::filesystem::filesystem_error when the folder refuses it.
std::filesystem::path criarArquivoUnico(const std::filesystem::path& aPasta, const std::string& aPrefixo,
                                        const std::string& aSufixo);

// The whole content of a file, byte for byte. Raises ECorvane naming the file.
std::string lerBytesArquivo(const std::filesystem::path& aCaminho);

// Writes aConteudo to aCaminho through a new file in the same folder renamed over it, so that a
// failure leaves the previous file (or none) in place. Raises ECorvane naming the file.
void gravarArquivoAtomico(const std::filesystem::path& aCaminho, const std::string& aConteudo);

// Writes several files so that either all take their new contents or all keep their old ones
// (or stay absent): each goes to a new file beside it first; only when all are written are they
// renamed over the old ones, and a failed rename puts back the ones already replaced.
void gravarArquivosAtomicos(const std::vector<std::pair<std::filesystem::path, std::string>>& aArquivos);

} // namespace corvane
