#include "Comum.FileUtils.h"

#include "Comum.Erros.h"
#include "Comum.InterfaceUsuario.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace corvane {

std::shared_ptr<IFileUtils> TFileUtils::New()
{
    return std::make_shared<TFileUtils>();
}

IFileUtils& TFileUtils::SelecionarArquivos(const std::vector<TOpcaoArquivo>& aOptions, const std::string& aFilter)
{
    const bool multiplos =
        std::find(aOptions.begin(), aOptions.end(), TOpcaoArquivo::ofAllowMultiSelect) != aOptions.end();
    const bool devemExistir =
        std::find(aOptions.begin(), aOptions.end(), TOpcaoArquivo::ofFileMustExist) != aOptions.end();
    FlistaDadosArquivo.clear();
    for (const auto& caminho : interfaceUsuario().selecionarArquivos(aFilter, multiplos)) {
        const std::filesystem::path arquivo(caminho);
        // A dialog never returns a missing file; a command line can.
        if (devemExistir && !std::filesystem::is_regular_file(arquivo))
            throw ECorvane("Arquivo não encontrado: \"" + caminho + "\".");
        FlistaDadosArquivo.push_back({arquivo.filename().string(), std::filesystem::absolute(arquivo).string()});
    }
    return *this;
}

std::vector<std::string> TFileUtils::ToStringList(TAtributoArquivo aAtributo) const
{
    std::vector<std::string> valores;
    for (const auto& dados : FlistaDadosArquivo)
        valores.push_back(aAtributo == TAtributoArquivo::aNome ? dados.Nome : dados.Caminho);
    std::stable_sort(valores.begin(), valores.end(), [](const std::string& a, const std::string& b) {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
            return std::tolower(x) < std::tolower(y);
        });
    });
    return valores;
}

std::string TFileUtils::ToString(TAtributoArquivo aAtributo) const
{
    std::string texto;
    for (const auto& valor : ToStringList(aAtributo))
        texto += valor;
    return texto;
}

} // namespace corvane
