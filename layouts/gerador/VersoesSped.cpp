#include "VersoesSped.h"

#include "Comum.Erros.h"

#include <algorithm>
#include <cctype>
#include <regex>
#include <set>
#include <sstream>

namespace corvane::layouts {
namespace {

using TLayout = std::vector<TBloco>;

// "31/12/2019 (and ...)" → "2019-12-31"; a cell without a date gives an open end.
std::string dataIso(const std::string& aTexto)
{
    static const std::regex data(R"((\d{2})/(\d{2})/(\d{4}))");
    std::smatch partes;
    if (!std::regex_search(aTexto, partes, data))
        return {};
    return partes[3].str() + "-" + partes[2].str() + "-" + partes[1].str();
}

TBloco* localizar(TLayout& aLayout, const std::string& aNome)
{
    for (auto& bloco : aLayout)
        if (bloco.Nome == aNome)
            return &bloco;
    return nullptr;
}

int indiceCampo(const TBloco& aBloco, const std::string& aNome)
{
    for (std::size_t i = 0; i < aBloco.Colunas.size(); ++i)
        if (aBloco.Colunas[i].Nome == aNome)
            return static_cast<int>(i);
    return -1;
}

// Field names of a change row, in order; empty when the cell holds prose rather than names.
std::vector<std::string> nomesCampos(const std::string& aTexto)
{
    std::vector<std::string> nomes;
    std::istringstream entrada(aTexto);
    for (std::string nome; entrada >> nome;) {
        if (!std::all_of(nome.begin(), nome.end(), [](unsigned char c) { return std::isalnum(c) || c == '_'; }))
            return {};
        nomes.push_back(nome);
    }
    return nomes;
}

// "05" or "05-08" → its first position; 0 when absent or not a position.
int primeiraPosicao(const std::string& aTexto)
{
    static const std::regex posicao(R"((\d+)(-\d+)?)");
    std::smatch partes;
    return std::regex_match(aTexto, partes, posicao) ? std::stoi(partes[1].str()) : 0;
}

void renumerar(TBloco& aBloco)
{
    for (std::size_t i = 0; i < aBloco.Colunas.size(); ++i)
        aBloco.Colunas[i].Numero = static_cast<int>(i) + 1;
}

// Undoes one change in aLayout (the version before the one that made it). False when the row does
// not give what undoing it needs.
bool desfazer(TLayout& aLayout, const TLinhaTabela& aMudanca)
{
    const std::string& tipo = aMudanca["change_kind"];
    const std::string& nomeRegistro = aMudanca["record"];
    if (tipo == "size_changed" || tipo == "type_changed" || tipo == "occurrence/level_changed")
        return true; // the columns carry neither sizes nor the letter types
    if (tipo == "record_added") {
        const auto achado = std::find_if(aLayout.begin(), aLayout.end(), [&](const TBloco& b) { return b.Nome == nomeRegistro; });
        if (achado == aLayout.end())
            return false;
        aLayout.erase(achado);
        return true;
    }
    if (tipo == "record_removed")
        return localizar(aLayout, nomeRegistro) != nullptr;

    TBloco* bloco = localizar(aLayout, nomeRegistro);
    const auto nomes = nomesCampos(aMudanca["field_name"]);
    if (!bloco || nomes.empty())
        return false;
    if (tipo == "field_appended" || tipo == "field_inserted") {
        TBloco copia = *bloco;
        for (const auto& nome : nomes) {
            const int indice = indiceCampo(copia, nome);
            if (indice < 0)
                return false;
            copia.Colunas.erase(copia.Colunas.begin() + indice);
        }
        renumerar(copia);
        *bloco = std::move(copia);
        return true;
    }
    if (tipo == "field_removed") {
        const int posicao = primeiraPosicao(aMudanca["field_no"]);
        if (posicao < 2 || posicao > static_cast<int>(bloco->Colunas.size()) + 1)
            return false;
        for (const auto& nome : nomes)
            if (indiceCampo(*bloco, nome) >= 0)
                return false;
        for (std::size_t k = 0; k < nomes.size(); ++k) {
            // The tables give no type for a removed field: its text comes back as it was.
            TColuna coluna;
            coluna.Nome = nomes[k];
            coluna.Tipo = "STRING";
            bloco->Colunas.insert(bloco->Colunas.begin() + posicao - 1 + static_cast<int>(k), std::move(coluna));
        }
        renumerar(*bloco);
        return true;
    }
    if (tipo == "field_renamed") {
        const auto antigos = nomesCampos(aMudanca["old_value"]);
        if (antigos.size() != nomes.size())
            return false;
        TBloco copia = *bloco;
        std::vector<int> indices;
        for (const auto& nome : nomes)
            indices.push_back(indiceCampo(copia, nome));
        if (std::find(indices.begin(), indices.end(), -1) != indices.end())
            return false;
        for (std::size_t k = 0; k < nomes.size(); ++k) {
            TColuna& coluna = copia.Colunas[static_cast<std::size_t>(indices[k])];
            if (coluna.NomeAtual.empty())
                coluna.NomeAtual = coluna.Nome;
            coluna.Nome = antigos[k];
        }
        for (std::size_t i = 0; i < copia.Colunas.size(); ++i)
            for (std::size_t j = i + 1; j < copia.Colunas.size(); ++j)
                if (copia.Colunas[i].Nome == copia.Colunas[j].Nome)
                    return false;
        *bloco = std::move(copia);
        return true;
    }
    if (tipo == "decimals_changed") {
        const std::string& antigo = aMudanca["old_value"];
        if (nomes.size() != 1 || antigo.empty() || !std::all_of(antigo.begin(), antigo.end(), ::isdigit))
            return false;
        const int indice = indiceCampo(*bloco, nomes.front());
        if (indice < 0)
            return false;
        TColuna& coluna = bloco->Colunas[static_cast<std::size_t>(indice)];
        const int decimais = std::stoi(antigo);
        coluna.Tipo = decimais > 0 ? "FLOAT" : "STRING";
        coluna.Tamanho = decimais;
        return true;
    }
    return false;
}

// The record rebuilt before a version, whole from its table, in the place and hierarchy of the form
// it replaces.
void substituir(TLayout& aLayout, const TDecisoesVersoes::TAntes& aAntes)
{
    TBloco* bloco = localizar(aLayout, aAntes.Forma.Nome);
    if (!bloco)
        throw ECorvane("o registro " + aAntes.Forma.Nome + " não existe na versão " + aAntes.Versao +
                       " para ser substituído na anterior.");
    std::vector<TColuna> colunas;
    for (const auto& campo : aAntes.Forma.Campos)
        colunas.push_back(colunaDoCampo(campo));
    for (const auto& palavra : aAntes.Campos) {
        const auto doisPontos = palavra.find(':');
        const auto cerquilha = palavra.find('#');
        const std::string nome = palavra.substr(0, std::min(doisPontos, cerquilha));
        const std::string atual = doisPontos == std::string::npos ? nome : palavra.substr(doisPontos + 1);
        TColuna coluna;
        const int indice = indiceCampo(*bloco, atual);
        if (indice >= 0) {
            coluna = bloco->Colunas[static_cast<std::size_t>(indice)];
            if (nome != coluna.Nome && coluna.NomeAtual.empty())
                coluna.NomeAtual = coluna.Nome;
        } else if (doisPontos != std::string::npos) {
            throw ECorvane("o registro " + bloco->Nome + " da versão " + aAntes.Versao + " não tem o campo " + atual + ".");
        } else if (cerquilha != std::string::npos) {
            coluna.Tipo = "FLOAT";
            coluna.Tamanho = std::stoi(palavra.substr(cerquilha + 1));
        } else {
            coluna.Tipo = "STRING";
        }
        coluna.Nome = nome;
        colunas.push_back(std::move(coluna));
    }
    bloco->Colunas = std::move(colunas);
    renumerar(*bloco);
}

std::string descricao(const TLinhaTabela& aMudanca)
{
    return aMudanca["version"] + " " + aMudanca["record"] + " " + aMudanca["change_kind"] + " " +
           aMudanca["field_no"] + " " + aMudanca["field_name"];
}

// Record names in the newest version's order; a record only older versions have comes right
// after the record it follows there.
std::vector<std::string> ordemRegistros(const std::vector<TLayout>& aPorVersao)
{
    std::vector<std::string> ordem;
    for (auto versao = aPorVersao.rbegin(); versao != aPorVersao.rend(); ++versao) {
        auto posicao = ordem.begin();
        for (const auto& bloco : *versao) {
            const auto achado = std::find(ordem.begin(), ordem.end(), bloco.Nome);
            if (achado != ordem.end()) {
                posicao = achado + 1;
                continue;
            }
            posicao = ordem.insert(posicao, bloco.Nome) + 1;
        }
    }
    return ordem;
}

} // namespace

void montarVersoes(TTipoSped& aTipo, const TDecisoesVersoes& aDecisoes, std::vector<std::string>& aNaoAplicadas)
{
    if (!aDecisoes.Definidas)
        return;
    aTipo.RegistroVersao = aDecisoes.RegistroVersao;
    aTipo.CampoVersao = aDecisoes.CampoVersao;
    for (const auto& linha : lerTabelaLivre(aDecisoes.TabelaVersoes, {"version_code", "first_period_from", "last_period_to"}))
        aTipo.Versoes.push_back({linha["version_code"], dataIso(linha["first_period_from"]), dataIso(linha["last_period_to"])});
    if (aTipo.Versoes.empty())
        throw ECorvane("a tabela " + aDecisoes.TabelaVersoes.string() + " não tem versões.");

    const auto mudancas = lerTabelaLivre(aDecisoes.TabelaMudancas,
                                         {"version", "record", "change_kind", "field_no", "field_name", "old_value"});
    const auto versaoDa = [&](const TLinhaTabela& aMudanca) {
        const auto incerta = aDecisoes.VersaoIncerta.find(aMudanca["version"]);
        return incerta == aDecisoes.VersaoIncerta.end() ? aMudanca["version"] : incerta->second;
    };
    for (const auto& mudanca : mudancas) {
        const std::string versao = versaoDa(mudanca);
        if (std::none_of(aTipo.Versoes.begin(), aTipo.Versoes.end(), [&](const TVersao& v) { return v.Codigo == versao; }))
            aNaoAplicadas.push_back(aTipo.Nome + ": versão desconhecida em " + descricao(mudanca));
    }

    // From the newest down: the layout of each version is the next one with its changes undone.
    std::vector<TLayout> porVersao(aTipo.Versoes.size());
    porVersao.back() = aTipo.Blocos;
    for (std::size_t v = aTipo.Versoes.size() - 1; v > 0; --v) {
        const std::string& codigo = aTipo.Versoes[v].Codigo;
        TLayout layout = porVersao[v];
        std::set<std::string> reconstruidos;
        for (const auto& antes : aDecisoes.Antes)
            if (antes.Versao == codigo)
                reconstruidos.insert(antes.Forma.Nome);
        // A change that cannot be undone leaves the rest of its record's changes undone all the same:
        // a file of that version then meets a field count the layout does not expect, and its
        // surplus fields stop the import, rather than sit silently under another field's header.
        for (const auto& mudanca : mudancas)
            if (versaoDa(mudanca) == codigo && !reconstruidos.count(mudanca["record"]) && !desfazer(layout, mudanca))
                aNaoAplicadas.push_back(aTipo.Nome + ": não desfeita, " + descricao(mudanca));
        for (const auto& antes : aDecisoes.Antes)
            if (antes.Versao == codigo)
                substituir(layout, antes);
        porVersao[v - 1] = std::move(layout);
    }

    for (const auto& opcional : aDecisoes.Opcionais) {
        const auto versao = std::find_if(aTipo.Versoes.begin(), aTipo.Versoes.end(),
                                         [&](const TVersao& v) { return v.Codigo == opcional.Versao; });
        TBloco* bloco = versao == aTipo.Versoes.end()
                            ? nullptr
                            : localizar(porVersao[static_cast<std::size_t>(versao - aTipo.Versoes.begin())], opcional.Registro);
        const int indice = bloco ? indiceCampo(*bloco, opcional.Campo) : -1;
        if (indice < 0)
            throw ECorvane("a versão " + opcional.Versao + " não tem o campo " + opcional.Campo + " no registro " +
                           opcional.Registro + ".");
        if (indice + 1 != static_cast<int>(bloco->Colunas.size()))
            throw ECorvane("só o último campo de um registro pode faltar: " + opcional.Registro + " " + opcional.Campo + ".");
        bloco->Colunas[static_cast<std::size_t>(indice)].Opcional = true;
    }

    // Each record's distinct forms, the newest first, each with the versions that have it.
    std::vector<TBloco> blocos;
    for (const auto& nome : ordemRegistros(porVersao)) {
        std::vector<TBloco> formas;
        for (std::size_t v = porVersao.size(); v-- > 0;) {
            const TBloco* bloco = localizar(porVersao[v], nome);
            if (!bloco)
                continue;
            auto forma = std::find_if(formas.begin(), formas.end(), [&](TBloco f) {
                f.Versoes.clear();
                return f == *bloco;
            });
            if (forma == formas.end())
                forma = formas.insert(formas.end(), *bloco);
            forma->Versoes.insert(forma->Versoes.begin(), aTipo.Versoes[v].Codigo);
        }
        if (formas.size() == 1 && formas.front().Versoes.size() == aTipo.Versoes.size())
            formas.front().Versoes.clear();
        for (auto& forma : formas)
            blocos.push_back(std::move(forma));
    }
    aTipo.Blocos = std::move(blocos);
}

} // namespace corvane::layouts
