#include "VersoesSped.h"

#include "app/Comum.Erros.h"

#include <algorithm>
#include <cctype>
#include <map>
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

// The fields a record_removed row lists (positions "01-NN" and their names), or none.
std::vector<std::string> camposListados(const TLinhaTabela& aMudanca)
{
    const auto nomes = nomesCampos(aMudanca["field_name"]);
    return primeiraPosicao(aMudanca["field_no"]) == 1 && !nomes.empty() && nomes.front() == "REG"
               ? nomes
               : std::vector<std::string>();
}

// "child of J005" in a row's note; empty when the note does not say.
std::string paiNaNota(const std::string& aNota)
{
    static const std::regex pai(R"(child of ([0-9A-Z]{4}))");
    std::smatch partes;
    return std::regex_search(aNota, partes, pai) ? partes[1].str() : std::string();
}

// "old types (source): VL_CTA N 19,2; IND_DC_BAL C 1" in a row's note: the decimals of the numeric
// fields it names, -1 for a field it does not give as an amount.
int decimaisNaNota(const std::string& aNota, const std::string& aCampo)
{
    const std::regex tipo("\\b" + aCampo + R"( N\s*\d+,(\d+))");
    std::smatch partes;
    return std::regex_search(aNota, partes, tipo) ? std::stoi(partes[1].str()) : -1;
}

class TDesfazer {
public:
    TDesfazer(TLayout& aLayout, std::vector<const TLinhaTabela*>& aFalhas,
              const std::map<std::string, std::string>& aPais)
        : FLayout(aLayout), FFalhas(aFalhas), FPais(aPais)
    {
    }

    // The changes one version made to one record, undone in the order the tables are written for:
    // the record dropped if the version added it (its field rows then only document a draft), else
    // renames, then additions from the highest position down, then removals from the lowest up;
    // last, a removed record restored from the fields its row lists.
    void registro(const std::string& aNome, const std::vector<const TLinhaTabela*>& aMudancas)
    {
        const auto doTipo = [&](const char* aTipo) {
            std::vector<const TLinhaTabela*> linhas;
            for (const TLinhaTabela* mudanca : aMudancas)
                if ((*mudanca)["change_kind"] == aTipo)
                    linhas.push_back(mudanca);
            return linhas;
        };
        const auto adicionado = doTipo("record_added");
        const auto removido = doTipo("record_removed");
        std::size_t posicao = FLayout.size();
        if (!adicionado.empty()) {
            const auto achado =
                std::find_if(FLayout.begin(), FLayout.end(), [&](const TBloco& b) { return b.Nome == aNome; });
            if (achado == FLayout.end())
                return falhar(adicionado);
            posicao = static_cast<std::size_t>(achado - FLayout.begin());
            FLayout.erase(achado);
        } else if (TBloco* bloco = localizar(FLayout, aNome)) {
            for (const TLinhaTabela* mudanca : doTipo("field_renamed"))
                if (!renomear(*bloco, *mudanca))
                    falhar({mudanca});
            auto adicoes = doTipo("field_appended");
            for (const TLinhaTabela* mudanca : doTipo("field_inserted"))
                adicoes.push_back(mudanca);
            std::stable_sort(adicoes.begin(), adicoes.end(), [](const TLinhaTabela* a, const TLinhaTabela* b) {
                return primeiraPosicao((*a)["field_no"]) > primeiraPosicao((*b)["field_no"]);
            });
            for (const TLinhaTabela* mudanca : adicoes)
                if (!retirar(*bloco, *mudanca))
                    falhar({mudanca});
            auto remocoes = doTipo("field_removed");
            std::stable_sort(remocoes.begin(), remocoes.end(), [](const TLinhaTabela* a, const TLinhaTabela* b) {
                return primeiraPosicao((*a)["field_no"]) < primeiraPosicao((*b)["field_no"]);
            });
            for (const TLinhaTabela* mudanca : remocoes)
                if (!reinserir(*bloco, *mudanca))
                    falhar({mudanca});
            for (const TLinhaTabela* mudanca : doTipo("decimals_changed"))
                if (!decimais(*bloco, *mudanca))
                    falhar({mudanca});
            // Present already: a record the project keeps in every version (0210, 1600).
            return;
        }
        for (const TLinhaTabela* mudanca : removido)
            if (!restaurar(aNome, *mudanca, posicao))
                falhar({mudanca});
    }

private:
    void falhar(const std::vector<const TLinhaTabela*>& aMudancas)
    {
        FFalhas.insert(FFalhas.end(), aMudancas.begin(), aMudancas.end());
    }

    static bool renomear(TBloco& aBloco, const TLinhaTabela& aMudanca)
    {
        const auto nomes = nomesCampos(aMudanca["field_name"]);
        const auto antigos = nomesCampos(aMudanca["old_value"]);
        if (nomes.empty() || antigos.size() != nomes.size())
            return false;
        TBloco copia = aBloco;
        for (std::size_t k = 0; k < nomes.size(); ++k) {
            const int indice = indiceCampo(copia, nomes[k]);
            if (indice < 0)
                return false;
            TColuna& coluna = copia.Colunas[static_cast<std::size_t>(indice)];
            if (coluna.NomeAtual.empty())
                coluna.NomeAtual = coluna.Nome;
            coluna.Nome = antigos[k];
        }
        for (std::size_t i = 0; i < copia.Colunas.size(); ++i)
            for (std::size_t j = i + 1; j < copia.Colunas.size(); ++j)
                if (copia.Colunas[i].Nome == copia.Colunas[j].Nome)
                    return false;
        aBloco = std::move(copia);
        return true;
    }

    static bool retirar(TBloco& aBloco, const TLinhaTabela& aMudanca)
    {
        const auto nomes = nomesCampos(aMudanca["field_name"]);
        if (nomes.empty())
            return false;
        TBloco copia = aBloco;
        for (auto nome = nomes.rbegin(); nome != nomes.rend(); ++nome) {
            const int indice = indiceCampo(copia, *nome);
            if (indice < 0)
                return false;
            copia.Colunas.erase(copia.Colunas.begin() + indice);
        }
        renumerar(copia);
        aBloco = std::move(copia);
        return true;
    }

    static bool reinserir(TBloco& aBloco, const TLinhaTabela& aMudanca)
    {
        const auto nomes = nomesCampos(aMudanca["field_name"]);
        const int posicao = primeiraPosicao(aMudanca["field_no"]);
        if (nomes.empty() || posicao < 2 || posicao > static_cast<int>(aBloco.Colunas.size()) + 1)
            return false;
        for (const auto& nome : nomes)
            if (indiceCampo(aBloco, nome) >= 0)
                return false;
        for (std::size_t k = 0; k < nomes.size(); ++k)
            aBloco.Colunas.insert(aBloco.Colunas.begin() + posicao - 1 + static_cast<int>(k),
                                  campoRestaurado(nomes[k], aMudanca));
        renumerar(aBloco);
        return true;
    }

    static bool decimais(TBloco& aBloco, const TLinhaTabela& aMudanca)
    {
        const auto nomes = nomesCampos(aMudanca["field_name"]);
        const std::string& antigo = aMudanca["old_value"];
        if (nomes.size() != 1 || antigo.empty() || !std::all_of(antigo.begin(), antigo.end(), ::isdigit))
            return false;
        const int indice = indiceCampo(aBloco, nomes.front());
        if (indice < 0)
            return false;
        TColuna& coluna = aBloco.Colunas[static_cast<std::size_t>(indice)];
        const int casas = std::stoi(antigo);
        coluna.Tipo = casas > 0 ? "FLOAT" : "STRING";
        coluna.Tamanho = casas;
        // The size the tables give is the newest form's.
        coluna.Maximo = 0;
        return true;
    }

    // A record of older versions only, at aPosicao (the place of the form it swaps with) or else
    // after its parent; without a parent in the note or the decisions it hangs from its block's
    // opening.
    bool restaurar(const std::string& aNome, const TLinhaTabela& aMudanca, std::size_t aPosicao)
    {
        const auto campos = camposListados(aMudanca);
        if (campos.empty() || localizar(FLayout, aNome))
            return false;
        TBloco bloco;
        bloco.Nome = aNome;
        std::string pai = paiNaNota(nota(aMudanca));
        if (const auto decidido = FPais.find(aNome); pai.empty() && decidido != FPais.end())
            pai = decidido->second;
        bloco.Pai = pai.empty() ? aNome.substr(0, 1) + "001" : pai;
        TBloco* registroPai = localizar(FLayout, bloco.Pai);
        if (!registroPai)
            return false;
        bloco.Nivel = registroPai->Nivel + 1;
        if (bloco.Nivel == 1)
            bloco.Nivel = 2;
        for (const auto& nome : campos)
            bloco.Colunas.push_back(campoRestaurado(nome, aMudanca));
        renumerar(bloco);
        // Parents update the current parent line by line, as in the newest version.
        bloco.ComAtualizacao =
            std::any_of(FLayout.begin(), FLayout.end(), [&](const TBloco& b) { return b.Pai == aNome; });
        registroPai->ComAtualizacao = true;
        // Among its siblings by code, as the guides order a block's records (and files write them).
        if (aPosicao >= FLayout.size()) {
            const auto depoisDoPai =
                std::find_if(FLayout.begin(), FLayout.end(), [&](const TBloco& b) { return b.Nome == bloco.Pai; });
            aPosicao = static_cast<std::size_t>(depoisDoPai - FLayout.begin()) + 1;
            while (aPosicao < FLayout.size() && FLayout[aPosicao].Nivel > registroPai->Nivel &&
                   !(FLayout[aPosicao].Nivel == bloco.Nivel && FLayout[aPosicao].Nome > aNome))
                ++aPosicao;
        }
        FLayout.insert(FLayout.begin() + static_cast<std::ptrdiff_t>(aPosicao), std::move(bloco));
        return true;
    }

    static std::string nota(const TLinhaTabela& aMudanca)
    {
        return aMudanca.Celulas.count("note") ? aMudanca["note"] : std::string();
    }

    // A field the tables restore: an amount where the row's note gives its decimals, else text,
    // which comes back as it was (the decisions may type it later).
    static TColuna campoRestaurado(const std::string& aNome, const TLinhaTabela& aMudanca)
    {
        TColuna coluna;
        coluna.Nome = aNome;
        const int casas = decimaisNaNota(nota(aMudanca), aNome);
        coluna.Tipo = casas >= 0 ? "FLOAT" : "STRING";
        coluna.Tamanho = std::max(casas, 0);
        return coluna;
    }

    TLayout& FLayout;
    std::vector<const TLinhaTabela*>& FFalhas;
    const std::map<std::string, std::string>& FPais;
};

// Amounts among the fields only older versions have, typed by the decisions: every form that has
// the field as restored text.
void tiparCamposAntigos(std::vector<TLayout>& aPorVersao, const TDecisoesVersoes& aDecisoes)
{
    for (const auto& tipo : aDecisoes.TiposAntigos) {
        const TBloco* atual = localizar(aPorVersao.back(), tipo.Registro);
        if (atual && indiceCampo(*atual, tipo.Campo) >= 0)
            throw ELayout("o campo " + tipo.Campo + " do registro " + tipo.Registro + " existe na versão mais nova.");
        bool aplicado = false;
        for (std::size_t v = 0; v + 1 < aPorVersao.size(); ++v) {
            TBloco* bloco = localizar(aPorVersao[v], tipo.Registro);
            const int indice = bloco ? indiceCampo(*bloco, tipo.Campo) : -1;
            if (indice < 0)
                continue;
            TColuna& coluna = bloco->Colunas[static_cast<std::size_t>(indice)];
            if (coluna.Tipo != "STRING")
                throw ELayout("o campo " + tipo.Campo + " do registro " + tipo.Registro + " já tem tipo (" +
                              coluna.Tipo + ").");
            coluna.Tipo = "FLOAT";
            coluna.Tamanho = tipo.Decimais;
            aplicado = true;
        }
        if (!aplicado)
            throw ELayout("nenhuma versão antiga tem o campo " + tipo.Campo + " no registro " + tipo.Registro + ".");
    }
}

// The record rebuilt before a version, whole from its table, in the place and hierarchy of the form
// it replaces.
void substituir(TLayout& aLayout, const TDecisoesVersoes::TAntes& aAntes)
{
    TBloco* bloco = localizar(aLayout, aAntes.Forma.Nome);
    if (!bloco)
        throw ELayout("o registro " + aAntes.Forma.Nome + " não existe na versão " + aAntes.Versao +
                      " para ser substituído na anterior.");
    bloco->Colunas.clear();
    for (const auto& campo : aAntes.Forma.Campos)
        bloco->Colunas.push_back(colunaDoCampo(campo));
}

std::string descricao(const TLinhaTabela& aMudanca)
{
    return aMudanca["version"] + " " + aMudanca["record"] + " " + aMudanca["change_kind"] + " " + aMudanca["field_no"] +
           " " + aMudanca["field_name"];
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
    for (const auto& linha :
         lerTabelaLivre(aDecisoes.TabelaVersoes, {"version_code", "first_period_from", "last_period_to"}))
        aTipo.Versoes.push_back(
            {linha["version_code"], dataIso(linha["first_period_from"]), dataIso(linha["last_period_to"])});
    if (aTipo.Versoes.empty())
        throw ELayout("a tabela " + aDecisoes.TabelaVersoes.string() + " não tem versões.");

    const auto mudancas = lerTabelaLivre(aDecisoes.TabelaMudancas,
                                         {"version", "record", "change_kind", "field_no", "field_name", "old_value"});
    for (const auto& mudanca : mudancas)
        if (std::none_of(aTipo.Versoes.begin(), aTipo.Versoes.end(),
                         [&](const TVersao& v) { return v.Codigo == mudanca["version"]; }))
            aNaoAplicadas.push_back(aTipo.Nome + ": versão desconhecida em " + descricao(mudanca));

    // From the newest down: the layout of each version is the next one with its changes undone. A
    // change that cannot be undone is skipped alone: a file of that version then meets a field
    // count its layout does not expect, and surplus fields stop the import rather than sit
    // silently under another field's header.
    std::vector<TLayout> porVersao(aTipo.Versoes.size());
    porVersao.back() = aTipo.Blocos;
    for (std::size_t v = aTipo.Versoes.size() - 1; v > 0; --v) {
        const std::string& codigo = aTipo.Versoes[v].Codigo;
        TLayout layout = porVersao[v];
        std::set<std::string> reconstruidos;
        for (const auto& antes : aDecisoes.Antes)
            if (antes.Versao == codigo)
                reconstruidos.insert(antes.Forma.Nome);
        std::vector<std::string> ordem;
        std::map<std::string, std::vector<const TLinhaTabela*>> porRegistro;
        for (const auto& mudanca : mudancas) {
            if (mudanca["version"] != codigo || reconstruidos.count(mudanca["record"]))
                continue;
            auto& lista = porRegistro[mudanca["record"]];
            if (lista.empty())
                ordem.push_back(mudanca["record"]);
            lista.push_back(&mudanca);
        }
        std::vector<const TLinhaTabela*> falhas;
        TDesfazer desfazer(layout, falhas, aDecisoes.PaisAntigos);
        for (const auto& registro : ordem)
            desfazer.registro(registro, porRegistro[registro]);
        for (const TLinhaTabela* mudanca : falhas)
            aNaoAplicadas.push_back(aTipo.Nome + ": não desfeita, " + descricao(*mudanca));
        for (const auto& antes : aDecisoes.Antes)
            if (antes.Versao == codigo)
                substituir(layout, antes);
        porVersao[v - 1] = std::move(layout);
    }

    tiparCamposAntigos(porVersao, aDecisoes);

    for (const auto& opcional : aDecisoes.Opcionais) {
        const auto versao = std::find_if(aTipo.Versoes.begin(), aTipo.Versoes.end(),
                                         [&](const TVersao& v) { return v.Codigo == opcional.Versao; });
        TBloco* bloco =
            versao == aTipo.Versoes.end()
                ? nullptr
                : localizar(porVersao[static_cast<std::size_t>(versao - aTipo.Versoes.begin())], opcional.Registro);
        const int indice = bloco ? indiceCampo(*bloco, opcional.Campo) : -1;
        if (indice < 0)
            throw ELayout("a versão " + opcional.Versao + " não tem o campo " + opcional.Campo + " no registro " +
                          opcional.Registro + ".");
        if (indice + 1 != static_cast<int>(bloco->Colunas.size()))
            throw ELayout("só o último campo de um registro pode faltar: " + opcional.Registro + " " + opcional.Campo +
                          ".");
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
