#pragma once
// The file-open dialog wrapper: keeps the files of the last selection.
#include <memory>
#include <string>
#include <vector>

namespace corvane {

enum class TAtributoArquivo { aNome, aCaminho };

// Options of the file-open dialog that the importers use.
enum class TOpcaoArquivo { ofAllowMultiSelect, ofFileMustExist };

struct TDadosArquivo {
    std::string Nome;
    std::string Caminho;
};

class IFileUtils {
public:
    virtual ~IFileUtils() = default;
    virtual IFileUtils& SelecionarArquivos(const std::vector<TOpcaoArquivo>& aOptions, const std::string& aFilter) = 0;
    // Names or full paths of the chosen files, sorted without regard to letter case.
    virtual std::vector<std::string> ToStringList(TAtributoArquivo aAtributo) const = 0;
    // The same values joined with no separator (meaningful for one file).
    virtual std::string ToString(TAtributoArquivo aAtributo) const = 0;
};

class TFileUtils final : public IFileUtils {
public:
    static std::shared_ptr<IFileUtils> New();

    IFileUtils& SelecionarArquivos(const std::vector<TOpcaoArquivo>& aOptions, const std::string& aFilter) override;
    std::vector<std::string> ToStringList(TAtributoArquivo aAtributo) const override;
    std::string ToString(TAtributoArquivo aAtributo) const override;

private:
    std::vector<TDadosArquivo> FlistaDadosArquivo;
};

} // namespace corvane
