#pragma once
// The file-open dialog wrapper: keeps the files of the last selection.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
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

// Paths named outside a dialog (a command line, a test) as a file dialog returns them: each an
// existing file (EEntradaSaida naming the first that is not), made absolute, sorted without regard
// to letter case.
std::vector<std::string> arquivosEscolhidos(const std::vector<std::string>& aCaminhos);

// A part of a file name taken from data (a CNPJ, a date, a layout name): ASCII letters, digits, "-"
// and "_" are kept, every other character becomes one "_", so the part can neither name a folder
// nor be refused by Linux or Windows.
std::string parteNomeArquivo(std::string_view aValor);

// A path's extension in lower case, dot included (".XML" → ".xml"; "" without one): the kind a
// chosen or dropped file claims, whatever case its name was written in.
std::string extensaoMinuscula(const std::filesystem::path& aCaminho);

// aPasta/aNome after normalisation. Raises ECorvane when the result would not lie directly inside
// aPasta (an absolute name, "..", a separator): nothing is ever written outside the chosen folder.
std::filesystem::path caminhoNaPasta(const std::filesystem::path& aPasta, const std::string& aNome);

// Files and folders that exist only while work is under way (the workbook's assembly folder, a
// text file being written): registered while they live so that an interrupted run (SIGINT,
// SIGTERM) removes them instead of leaving them behind. Safe to call from any thread.
void registrarTemporario(const std::filesystem::path& aCaminho);
void esquecerTemporario(const std::filesystem::path& aCaminho);
// Removes every registered path that is still there; called when the program is interrupted.
void removerTemporariosPendentes();

} // namespace corvane
