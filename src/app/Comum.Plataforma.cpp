#include "Comum.Plataforma.h"

#include <cstdlib>
#include <fstream>
#include <string>

namespace corvane {

std::filesystem::path pastaPrograma()
{
    if (const char* home = std::getenv("CORVANE_HOME"); home && *home)
        return std::filesystem::path(home);
    std::error_code erro;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", erro);
    if (erro)
        return std::filesystem::current_path();
    return exe.parent_path();
}

std::filesystem::path pastaDados()
{
    return pastaPrograma() / "Data";
}

bool depuradorPresente()
{
    std::ifstream status("/proc/self/status");
    std::string linha;
    const std::string chave = "TracerPid:";
    while (std::getline(status, linha)) {
        if (linha.rfind(chave, 0) == 0)
            return std::atoi(linha.c_str() + chave.size()) != 0;
    }
    return false;
}

} // namespace corvane
