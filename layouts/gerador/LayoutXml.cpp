#include "LayoutXml.h"

#include "Fontes.h"

#include "app/Comum.Erros.h"

#include <memory>
#include <set>
#include <sstream>

namespace corvane::layouts {
namespace {

struct TEntrada {
    std::string Tipo; // ATRIBUTO or CHILD
    std::string Nome;
    std::string Cabecalho;
    std::string TipoValor = "STRING";
    int Tamanho = 0;
    int Linha = 0;
};

struct TTag {
    std::string Nome;
    bool Lista = false;
    bool Coluna = false;
    int Linha = 0;
    std::vector<TEntrada> Entradas;
    std::vector<std::unique_ptr<TTag>> Tags;
};

struct TLeiaute {
    std::string Nome;
    std::string TagId;
    int Linha = 0;
    std::vector<std::unique_ptr<TTag>> Tags;
};

bool produzColunas(const TTag& aTag)
{
    if (aTag.Coluna || !aTag.Entradas.empty())
        return true;
    for (const auto& filha : aTag.Tags)
        if (produzColunas(*filha))
            return true;
    return false;
}

// The path from aTag down to the array tag, or empty when none lies below.
bool caminhoAteLista(const TTag& aTag, std::vector<const TTag*>& aCaminho)
{
    aCaminho.push_back(&aTag);
    if (aTag.Lista)
        return true;
    for (const auto& filha : aTag.Tags)
        if (caminhoAteLista(*filha, aCaminho))
            return true;
    aCaminho.pop_back();
    return false;
}

class TLeitorEsboco {
public:
    explicit TLeitorEsboco(std::filesystem::path aArquivo) : FArquivo(std::move(aArquivo)) {}

    std::vector<TLeiaute> ler()
    {
        for (const auto& linha : lerLinhas(FArquivo))
            lerLinha(linha);
        for (const auto& leiaute : FLeiautes)
            validar(leiaute);
        return std::move(FLeiautes);
    }

private:
    [[noreturn]] void falhar(int aLinha, const std::string& aMensagem) const
    {
        throw erroFonte(FArquivo, aLinha, aMensagem);
    }

    void lerLinha(const TLinhaFonte& aLinha)
    {
        const auto& p = aLinha.Palavras;
        if (aLinha.Recuo % 2 != 0)
            falhar(aLinha.Numero, "o recuo deve ser de dois em dois espaços.");
        const std::size_t nivel = static_cast<std::size_t>(aLinha.Recuo / 2);

        if (p[0] == "leiaute") {
            if (nivel != 0 || p.size() != 3)
                falhar(aLinha.Numero, "forma esperada, sem recuo: leiaute NOME TAG_ID.");
            FLeiautes.push_back({p[1], p[2], aLinha.Numero, {}});
            FPilha.clear();
            return;
        }
        if (FLeiautes.empty())
            falhar(aLinha.Numero, "falta a linha \"leiaute\" antes.");
        if (nivel == 0 || nivel > FPilha.size() + 1)
            falhar(aLinha.Numero, "recuo fora da estrutura.");
        FPilha.resize(nivel - 1);

        if (p[0] == "tag") {
            auto tag = std::make_unique<TTag>();
            tag->Nome = p.size() > 1 ? p[1] : "";
            tag->Linha = aLinha.Numero;
            if (tag->Nome.empty())
                falhar(aLinha.Numero, "forma esperada: tag NOME [lista] [coluna].");
            for (std::size_t i = 2; i < p.size(); ++i) {
                if (p[i] == "lista")
                    tag->Lista = true;
                else if (p[i] == "coluna")
                    tag->Coluna = true;
                else
                    falhar(aLinha.Numero, "opção desconhecida \"" + p[i] + "\" (use lista, coluna).");
            }
            auto& destino = FPilha.empty() ? FLeiautes.back().Tags : FPilha.back()->Tags;
            destino.push_back(std::move(tag));
            FPilha.push_back(destino.back().get());
            return;
        }

        if (p[0] != "filho" && p[0] != "atributo")
            falhar(aLinha.Numero, "linha desconhecida \"" + p[0] + "\" (use leiaute, tag, filho, atributo).");
        if (FPilha.empty())
            falhar(aLinha.Numero, "um valor precisa estar dentro de uma tag.");
        if (p.size() < 3 || p.size() > 5)
            falhar(aLinha.Numero, "forma esperada: " + p[0] + " NOME \"Cabeçalho\" [TIPO [TAMANHO]].");
        TTag& dona = *FPilha.back();
        // The flattening reads a tag's own values before its inner tags: the outline says so too.
        if (!dona.Tags.empty())
            falhar(aLinha.Numero, "os valores de uma tag vêm antes das suas tags internas.");
        TEntrada entrada;
        entrada.Tipo = p[0] == "filho" ? "CHILD" : "ATRIBUTO";
        entrada.Nome = p[1];
        entrada.Cabecalho = p[2];
        entrada.Linha = aLinha.Numero;
        if (p.size() > 3)
            entrada.TipoValor = p[3];
        if (entrada.TipoValor != "STRING" && entrada.TipoValor != "FLOAT" && entrada.TipoValor != "DATE" &&
            entrada.TipoValor != "INTEGER")
            falhar(aLinha.Numero, "tipo desconhecido \"" + entrada.TipoValor + "\".");
        if (p.size() > 4) {
            try {
                entrada.Tamanho = std::stoi(p[4]);
            } catch (const std::exception&) {
                falhar(aLinha.Numero, "o tamanho \"" + p[4] + "\" não é um número.");
            }
        }
        dona.Entradas.push_back(std::move(entrada));
    }

    void validar(const TLeiaute& aLeiaute) const
    {
        if (aLeiaute.Tags.empty())
            falhar(aLeiaute.Linha, "o leiaute " + aLeiaute.Nome + " não tem tags.");
        int listas = 0;
        std::set<std::string> cabecalhos;
        for (const auto& tag : aLeiaute.Tags)
            validarTag(*tag, listas, cabecalhos);

        for (const auto& topo : aLeiaute.Tags) {
            std::vector<const TTag*> caminho;
            if (!caminhoAteLista(*topo, caminho))
                continue;
            // Each row of an array is filled from row 0 of the document: a value read after the
            // array inside the same top-level tag would land on the first row only.
            for (std::size_t i = 0; i + 1 < caminho.size(); ++i) {
                const auto& irmas = caminho[i]->Tags;
                bool depois = false;
                for (const auto& irma : irmas) {
                    if (depois && produzColunas(*irma))
                        falhar(irma->Linha, "a tag " + irma->Nome + " vem depois da lista " + caminho.back()->Nome +
                                                " na mesma tag de topo: seus valores só chegariam à primeira linha;"
                                                " repita a tag de topo depois dela.");
                    if (irma.get() == caminho[i + 1])
                        depois = true;
                }
            }
        }
    }

    void validarTag(const TTag& aTag, int& aListas, std::set<std::string>& aCabecalhos) const
    {
        if (!produzColunas(aTag))
            falhar(aTag.Linha, "a tag " + aTag.Nome + " não dá nenhuma coluna.");
        if (aTag.Lista) {
            // Every array row is numbered in the array's own column; without it the numbering
            // would overwrite the column before.
            if (!aTag.Coluna)
                falhar(aTag.Linha, "a lista " + aTag.Nome + " precisa da opção coluna.");
            if (++aListas > 1)
                falhar(aTag.Linha, "só uma tag lista por leiaute: as linhas de duas listas se misturariam.");
        }
        if (aTag.Coluna && !aCabecalhos.insert(aTag.Nome).second)
            falhar(aTag.Linha, "cabeçalho repetido \"" + aTag.Nome + "\".");
        for (const auto& entrada : aTag.Entradas)
            if (!aCabecalhos.insert(entrada.Cabecalho).second)
                falhar(entrada.Linha, "cabeçalho repetido \"" + entrada.Cabecalho + "\".");
        for (const auto& filha : aTag.Tags)
            validarTag(*filha, aListas, aCabecalhos);
    }

    std::filesystem::path FArquivo;
    std::vector<TLeiaute> FLeiautes;
    std::vector<TTag*> FPilha;
};

std::string textoBool(bool aValor)
{
    return aValor ? "true" : "false";
}

void escreverTags(std::ostringstream& aSaida, const std::vector<std::unique_ptr<TTag>>& aTags,
                  const std::string& aRecuo)
{
    if (aTags.empty()) {
        aSaida << "[]";
        return;
    }
    aSaida << "[";
    for (std::size_t i = 0; i < aTags.size(); ++i) {
        const TTag& tag = *aTags[i];
        const std::string recuo = aRecuo + "  ";
        aSaida << (i ? ",\n" : "\n") << recuo << "{\n";
        aSaida << recuo << "  \"DS_TAG\": " << textoJson(tag.Nome) << ", \"EXIBE_COLUNA\": " << textoBool(tag.Coluna)
               << ", \"IS_ARRAY\": " << textoBool(tag.Lista) << ", \"IS_ATRIBUTO\": false,\n";
        aSaida << recuo << "  \"ATRIBUTOS\": [";
        for (std::size_t e = 0; e < tag.Entradas.size(); ++e) {
            const TEntrada& entrada = tag.Entradas[e];
            aSaida << (e ? ",\n" : "\n") << recuo << "    {\"TIPO_ATRIBUTO\": " << textoJson(entrada.Tipo)
                   << ", \"NOME_ATRIBUTO\": " << textoJson(entrada.Nome)
                   << ", \"DS_ATRIBUTO\": " << textoJson(entrada.Cabecalho)
                   << ", \"TIPO\": " << textoJson(entrada.TipoValor) << ", \"TAMANHO\": " << entrada.Tamanho << "}";
        }
        aSaida << (tag.Entradas.empty() ? "]" : "\n" + recuo + "  ]") << ",\n";
        aSaida << recuo << "  \"TAGS\": ";
        escreverTags(aSaida, tag.Tags, recuo + "  ");
        aSaida << "\n" << recuo << "}";
    }
    aSaida << "\n" << aRecuo << "]";
}

} // namespace

std::string gerarLayoutsXml(const std::filesystem::path& aArquivo)
{
    const auto leiautes = TLeitorEsboco(aArquivo).ler();
    if (leiautes.empty())
        throw ELayout("Arquivo \"" + aArquivo.string() + "\": nenhum leiaute definido.");
    std::ostringstream saida;
    saida << "{\n  \"Layout\": [";
    for (std::size_t i = 0; i < leiautes.size(); ++i) {
        const auto& leiaute = leiautes[i];
        saida << (i ? ",\n" : "\n") << "    {\n";
        saida << "      \"NOME\": " << textoJson(leiaute.Nome) << ",\n";
        saida << "      \"TAG_ID\": " << textoJson(leiaute.TagId) << ",\n";
        saida << "      \"TAGS\": ";
        escreverTags(saida, leiaute.Tags, "      ");
        saida << "\n    }";
    }
    saida << "\n  ]\n}\n";
    return saida.str();
}

} // namespace corvane::layouts
