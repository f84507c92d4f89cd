/*
 * Decides what a drop of files on the window should do, or refuses it with a message for the user.
 * planejarSoltura checks that each file is a regular file and suits the page it landed on, and
 * detects its SPED type with detectarTipoPlanilha or detectarTipoTexto. All files are compared
 * with the first one. The result is one plan (direction, type, files), or an EUso/EDadosEntrada
 * exception. The helpers in the anonymous namespace only format file names and descriptions for
 * those messages.
 */
#include "Importacao.Soltar.h"

#include "app/Comum.Erros.h"
#include "app/Comum.FileUtils.h"
#include "sped/SPED.Efd.Tipo.h"

#include <filesystem>
#include <optional>

namespace corvane::gui {
namespace {

// Gives the bare name for messages; for example, "/dados/efd.txt" gives "efd.txt".
std::string nomeArquivo(const std::string& aCaminho)
{
    return std::filesystem::path(aCaminho).filename().string();
}

std::string descricao(bool aPlanilha, const std::optional<TTipoConfig>& aTipo)
{
    // A type that was not detected is described as "tipo não reconhecido"; for a workbook, the
    // text is wrapped as "planilha (…)".
    const std::string tipo = aTipo ? nomeTipoSped(*aTipo) : std::string("tipo não reconhecido");
    return aPlanilha ? "planilha (" + tipo + ")" : tipo;
}

} // namespace

bool ehPlanilha(const std::string& aCaminho)
{
    const std::string extensao = extensaoMinuscula(aCaminho);
    // Any other extension, including none at all, counts as not a workbook.
    return extensao == ".xlsx" || extensao == ".xls";
}

bool ehXml(const std::string& aCaminho)
{
    return extensaoMinuscula(aCaminho) == ".xml";
}

TPlanoSoltura planejarSoltura(const std::vector<std::string>& aArquivos, TDestinoSoltura aDestino)
{
    if (aArquivos.empty())
        throw EUso("Nenhum arquivo foi solto.");
    std::string lista;
    bool misturados = false;
    // planilhas and tipo are set together from the first file and serve as the reference every
    // later file is compared with.
    std::optional<bool> planilhas;
    std::optional<TTipoConfig> tipo;
    for (const auto& arquivo : aArquivos) {
        // Directories and missing paths stop the whole drop at the first one found.
        if (!std::filesystem::is_regular_file(arquivo))
            throw EUso("\"" + nomeArquivo(arquivo) + "\" não é um arquivo.");
        const bool planilha = ehPlanilha(arquivo);
        if (aDestino == TDestinoSoltura::Textos && planilha)
            throw EDadosEntrada("Esta página converte arquivos texto do SPED em planilha; \"" + nomeArquivo(arquivo) +
                                "\" é uma planilha. Solte-a na página \"Importar Excel para TXT\".");
        if (aDestino == TDestinoSoltura::Planilhas && !planilha)
            throw EDadosEntrada("Esta página converte planilhas em arquivos texto do SPED; \"" + nomeArquivo(arquivo) +
                                "\" não é uma planilha. Solte-o na página \"Importar TXT para Excel\".");
        const auto detectado = planilha ? detectarTipoPlanilha(arquivo) : detectarTipoTexto(arquivo);
        lista += "\r\n  " + nomeArquivo(arquivo) + ": " + descricao(planilha, detectado);
        // A file marks the drop as mixed when its type is not recognised, or when it differs from
        // the first file in direction or type.
        if (!detectado || (planilhas && (*planilhas != planilha || *tipo != *detectado)))
            misturados = true;
        if (!planilhas) {
            planilhas = planilha;
            tipo = detectado;
        }
    }
    // With a single file, "mixed" can only come from an unrecognised type, so the message says
    // that instead.
    if (misturados && aArquivos.size() == 1)
        throw EDadosEntrada("Não foi possível reconhecer o tipo de SPED de \"" + nomeArquivo(aArquivos.front()) +
                            "\" pelo registro 0000.");
    // lista names each file with its description, so the user can see which file differs.
    if (misturados)
        throw EDadosEntrada("Os arquivos soltos não são todos do mesmo tipo; solte um tipo de cada vez:" + lista);
    // A workbook goes back to text files one at a time.
    if (*planilhas && aArquivos.size() > 1)
        throw EDadosEntrada("Solte uma planilha de cada vez:" + lista);
    // Reached only when nothing was mixed, so planilhas and tipo hold the first file's values.
    return {*planilhas, *tipo, aArquivos};
}

} // namespace corvane::gui
