#pragma once
// A fresh temporary folder, removed with everything in it when the object goes.
#include <filesystem>
#include <string>

namespace corvane::teste {

class TPastaTemporaria {
public:
    TPastaTemporaria();
    ~TPastaTemporaria();
    const std::filesystem::path& caminho() const { return FCaminho; }
    std::filesystem::path operator/(const std::string& aNome) const { return FCaminho / aNome; }
    // Writes aConteudo (bytes as given) to aNome inside the folder and returns its path.
    std::filesystem::path escrever(const std::string& aNome, const std::string& aConteudo) const;

private:
    std::filesystem::path FCaminho;
};

// The whole content of a file, as bytes.
std::string lerBytes(const std::filesystem::path& aCaminho);

} // namespace corvane::teste
