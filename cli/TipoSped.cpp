/*
 * Resolves the SPED kind of a conversion from the --tipo name and from the 0000 record detected in
 * each input. It refuses missing inputs, unrecognised inputs when no --tipo is given, and mixed
 * kinds. nomesTiposSped supplies the names CLI11 accepts, and tipoConfigDoNome looks them up
 * exactly, so both lists must hold the same names.
 */
#include "TipoSped.h"

#include "app/Comum.Erros.h"
#include "sped/SPED.Efd.Tipo.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>

namespace corvane::cli {
namespace {

// Option values reach this map only after passing nomesTiposSped, so a name added there and not
// here makes at() throw std::out_of_range.
const std::map<std::string, TTipoConfig> kTipos = {
    {"efd-icms", TTipoConfig::configEfdICMS},
    {"efd-contrib", TTipoConfig::configEFDContribuicoes},
    {"ecf", TTipoConfig::configECF},
    {"ecd", TTipoConfig::configECD},
};

// Reverse lookup used only to label each input in error messages; a kind not listed gives an empty
// name.
std::string nomeOpcao(TTipoConfig aTipo)
{
    for (const auto& [nome, tipo] : kTipos)
        if (tipo == aTipo)
            return nome;
    return {};
}

} // namespace

TTipoConfig tipoConfigDoNome(const std::string& aNome)
{
    return kTipos.at(aNome);
}

const std::vector<std::string>& nomesTiposSped()
{
    static const std::vector<std::string> nomes{"efd-icms", "efd-contrib", "ecf", "ecd"};
    return nomes;
}

// aPlanilhas selects workbook detection (the "0000" sheet) instead of the first line of a text
// file; every input must exist as a regular file.
TTipoConfig tipoSpedDaConversao(const std::string& aOpcao, const std::vector<std::string>& aEntradas, bool aPlanilhas)
{
    std::optional<TTipoConfig> tipo;
    if (!aOpcao.empty())
        tipo = tipoConfigDoNome(aOpcao);
    std::string tipos;
    bool misturados = false;
    for (const auto& entrada : aEntradas) {
        if (!std::filesystem::is_regular_file(entrada))
            throw EEntradaSaida("Arquivo não encontrado: \"" + entrada + "\".");
        const auto detectado = aPlanilhas ? detectarTipoPlanilha(entrada) : detectarTipoTexto(entrada);
        // With --tipo an input whose kind cannot be read is skipped and left to the named kind;
        // without it, it is an error.
        if (!detectado) {
            if (!aOpcao.empty())
                continue;
            throw EDadosEntrada("Não foi possível reconhecer o tipo de SPED de \"" + entrada + "\" pelo registro 0000" +
                                (aPlanilhas ? " da planilha \"0000\"" : std::string(" da primeira linha")) +
                                "; informe --tipo.");
        }
        // Every recognised input is listed, so a mixed-kinds message shows each file with its
        // kind, not just the first one that differs.
        tipos += "\n  " + entrada + ": " + nomeOpcao(*detectado);
        // With --tipo ecd and inputs of kinds ecd and ecf, tipo starts as ecd, the ecf file sets
        // misturados, and the message names --tipo ecd.
        if (!tipo)
            tipo = detectado;
        else if (*tipo != *detectado)
            misturados = true;
    }
    if (misturados)
        throw EDadosEntrada(aOpcao.empty()
                                ? "Os arquivos são de tipos de SPED diferentes; converta um tipo por chamada:" + tipos
                                : "Arquivos de outro tipo de SPED que --tipo " + aOpcao + ":" + tipos);
    // Reached only when --tipo is empty and no input was given.
    if (!tipo)
        throw EUso("Nenhum arquivo informado.");
    return *tipo;
}

} // namespace corvane::cli
