#include "PastaTemporaria.h"

#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace corvane::teste {

TPastaTemporaria::TPastaTemporaria()
{
    std::random_device aleatorio;
    FCaminho = std::filesystem::temp_directory_path() /
               ("corvane-teste-" + std::to_string(aleatorio()) + std::to_string(aleatorio()));
    std::filesystem::create_directories(FCaminho);
}

TPastaTemporaria::~TPastaTemporaria()
{
    std::error_code erro;
    std::filesystem::permissions(FCaminho, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, erro);
    std::filesystem::remove_all(FCaminho, erro);
}

std::filesystem::path TPastaTemporaria::escrever(const std::string& aNome, const std::string& aConteudo) const
{
    const auto caminho = FCaminho / aNome;
    std::filesystem::create_directories(caminho.parent_path());
    std::ofstream arquivo(caminho, std::ios::binary | std::ios::trunc);
    arquivo << aConteudo;
    if (!arquivo)
        throw std::runtime_error("não foi possível escrever " + caminho.string());
    return caminho;
}

std::string lerBytes(const std::filesystem::path& aCaminho)
{
    std::ifstream arquivo(aCaminho, std::ios::binary);
    std::ostringstream conteudo;
    conteudo << arquivo.rdbuf();
    return conteudo.str();
}

} // namespace corvane::teste
