// The committed XML layouts: every element and attribute they name exists in real documents of
// their kind, one array per layout, and amounts typed as numbers.
#include "LayoutsTeste.h"

#include "PastaTemporaria.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include <cctype>
#include <set>

namespace corvane::teste {
namespace {

using nlohmann::json;

const json& documentoXml()
{
    static const json documento = json::parse(lerBytes(pastaLayouts() / "xml-layouts.json"));
    return documento;
}

std::string nomeLocal(const char* aNome)
{
    const std::string nome = aNome;
    const auto doisPontos = nome.find(':');
    return doisPontos == std::string::npos ? nome : nome.substr(doisPontos + 1);
}

void caminhosDoElemento(const pugi::xml_node& aNo, const std::string& aCaminho, std::set<std::string>& aCaminhos)
{
    const std::string caminho = (aCaminho.empty() ? "" : aCaminho + "/") + nomeLocal(aNo.name());
    aCaminhos.insert(caminho);
    for (const auto& atributo : aNo.attributes())
        aCaminhos.insert(caminho + "@" + nomeLocal(atributo.name()));
    for (const auto& filho : aNo.children())
        if (filho.type() == pugi::node_element)
            caminhosDoElemento(filho, caminho, aCaminhos);
}

// Element paths ("a/b/c") and attribute paths ("a/b@x") of every sample of a kind, from the root.
std::set<std::string> caminhosDasAmostras(const std::string& aPasta)
{
    std::set<std::string> caminhos;
    for (const auto& arquivo : std::filesystem::directory_iterator(std::filesystem::path(CORVANE_TEST_DATA) /
                                                                   "layouts" / "amostras-xml" / aPasta)) {
        pugi::xml_document documento;
        const auto resultado = documento.load_file(arquivo.path().c_str());
        EXPECT_TRUE(resultado) << arquivo.path() << ": " << resultado.description();
        caminhosDoElemento(documento.document_element(), "", caminhos);
    }
    return caminhos;
}

// Walks the tags of a layout, handing each tag with its path below the document's root element.
template <typename F>
void percorrer(const json& aTags, const std::string& aCaminho, F&& aVisitar)
{
    for (const auto& tag : aTags) {
        const std::string caminho = (aCaminho.empty() ? "" : aCaminho + "/") + tag.at("DS_TAG").get<std::string>();
        aVisitar(tag, caminho);
        percorrer(tag.at("TAGS"), caminho, aVisitar);
    }
}

bool existe(const std::set<std::string>& aCaminhos, const std::string& aCaminho)
{
    for (const auto& c : aCaminhos)
        if (c == aCaminho || (c.size() > aCaminho.size() &&
                              c.compare(c.size() - aCaminho.size() - 1, std::string::npos, "/" + aCaminho) == 0))
            return true;
    return false;
}

const json& leiaute(const std::string& aNome)
{
    for (const auto& l : documentoXml().at("Layout"))
        if (l.at("NOME") == aNome)
            return l;
    throw std::runtime_error("sem o leiaute " + aNome);
}

TEST(LayoutsXml, CadaElementoEAtributoExisteNasAmostras)
{
    for (const auto& [nome, pasta] :
         std::vector<std::pair<std::string, std::string>>{{"NFE", "nfe"}, {"CTE", "cte"}, {"NFSE", "nfse"}}) {
        SCOPED_TRACE(nome);
        const auto caminhos = caminhosDasAmostras(pasta);
        int verificados = 0;
        percorrer(leiaute(nome).at("TAGS"), "", [&](const json& aTag, const std::string& aCaminho) {
            EXPECT_TRUE(existe(caminhos, aCaminho)) << aCaminho;
            for (const auto& entrada : aTag.at("ATRIBUTOS")) {
                const bool atributo = entrada.at("TIPO_ATRIBUTO") == "ATRIBUTO";
                const std::string caminho =
                    aCaminho + (atributo ? "@" : "/") + entrada.at("NOME_ATRIBUTO").get<std::string>();
                EXPECT_TRUE(existe(caminhos, caminho)) << caminho;
                ++verificados;
            }
        });
        EXPECT_GT(verificados, 20);
    }
}

TEST(LayoutsXml, UmaListaPorLeiauteENadaDepoisDelaNaMesmaTagDeTopo)
{
    const std::map<std::string, std::string> listas = {
        {"NFE", "NFe/infNFe/det"}, {"CTE", ""}, {"NFSE", "ListaNfse/CompNfse"}};
    std::vector<std::string> nomes;
    for (const auto& l : documentoXml().at("Layout"))
        nomes.push_back(l.at("NOME"));
    EXPECT_EQ(nomes, (std::vector<std::string>{"NFE", "CTE", "NFSE"}));

    for (const auto& [nome, lista] : listas) {
        SCOPED_TRACE(nome);
        std::vector<std::string> achadas;
        percorrer(leiaute(nome).at("TAGS"), "", [&](const json& aTag, const std::string& aCaminho) {
            EXPECT_FALSE(aTag.at("IS_ATRIBUTO").get<bool>()) << aCaminho;
            if (!aTag.at("IS_ARRAY").get<bool>())
                return;
            achadas.push_back(aCaminho);
            // Its own column numbers the rows; without it the numbering overwrites the column before.
            EXPECT_TRUE(aTag.at("EXIBE_COLUNA").get<bool>()) << aCaminho;
        });
        EXPECT_EQ(achadas, lista.empty() ? std::vector<std::string>{} : std::vector<std::string>{lista});

        // Rows of the array are filled from row 0: a value read after it inside the same top-level tag
        // would reach row 0 only. Within that top-level tag nothing with columns may follow the array.
        for (const auto& topo : leiaute(nome).at("TAGS")) {
            bool depoisDaLista = false;
            percorrer(json::array({topo}), "", [&](const json& aTag, const std::string& aCaminho) {
                if (lista.empty() || aCaminho.rfind(lista + "/", 0) == 0)
                    return;
                if (depoisDaLista) {
                    EXPECT_TRUE(aTag.at("ATRIBUTOS").empty() && !aTag.at("EXIBE_COLUNA").get<bool>()) << aCaminho;
                }
                if (aCaminho == lista)
                    depoisDaLista = true;
            });
        }
    }
}

TEST(LayoutsXml, ValoresSaoNumerosEDatasSaoDatas)
{
    for (const auto& l : documentoXml().at("Layout")) {
        SCOPED_TRACE(l.at("NOME").get<std::string>());
        std::set<std::string> cabecalhos;
        percorrer(l.at("TAGS"), "", [&](const json& aTag, const std::string& aCaminho) {
            if (aTag.at("EXIBE_COLUNA").get<bool>()) {
                EXPECT_TRUE(cabecalhos.insert(aTag.at("DS_TAG")).second) << aCaminho;
            }
            for (const auto& entrada : aTag.at("ATRIBUTOS")) {
                const std::string nome = entrada.at("NOME_ATRIBUTO");
                const std::string tipo = entrada.at("TIPO");
                EXPECT_TRUE(cabecalhos.insert(entrada.at("DS_ATRIBUTO").get<std::string>()).second)
                    << entrada.at("DS_ATRIBUTO");
                // dhEmi, dCompet... (NF-e, CT-e, national NFS-e), DataEmissao and Competencia (ABRASF)
                // are dates, and nothing else is.
                const bool data =
                    (nome.size() > 1 && nome[0] == 'd' && std::isupper(static_cast<unsigned char>(nome[1]))) ||
                    (nome.size() > 2 && nome.rfind("dh", 0) == 0 &&
                     std::isupper(static_cast<unsigned char>(nome[2]))) ||
                    nome.rfind("Data", 0) == 0 || nome == "Competencia";
                EXPECT_EQ(tipo == "DATE", data) << aCaminho << "/" << nome << " " << tipo;
                // vBC, vICMS, vProd... (NF-e, CT-e) and Valor... (NFS-e) are amounts.
                const bool valor =
                    (nome.size() > 1 && nome[0] == 'v' && std::isupper(static_cast<unsigned char>(nome[1]))) ||
                    nome.rfind("Valor", 0) == 0;
                if (valor) {
                    EXPECT_EQ(tipo, "FLOAT") << aCaminho << "/" << nome;
                }
                if (tipo == "FLOAT") {
                    EXPECT_GT(entrada.at("TAMANHO").get<int>(), 0) << aCaminho << "/" << nome;
                }
            }
        });
    }
}

} // namespace
} // namespace corvane::teste
