#include "spreadsheet/Planilha.RelacoesXlsx.h"

namespace corvane::planilha {
namespace {

std::string pastaDaParte(const std::string& aParte)
{
    const size_t barra = aParte.rfind('/');
    return barra == std::string::npos ? std::string() : aParte.substr(0, barra + 1);
}

// A relationship target, relative to its source's folder or absolute within the package.
std::string resolverAlvo(const std::string& aPastaOrigem, const std::string& aAlvo)
{
    const std::string caminho = !aAlvo.empty() && aAlvo[0] == '/' ? aAlvo.substr(1) : aPastaOrigem + aAlvo;
    std::vector<std::string> partes;
    size_t inicio = 0;
    while (inicio <= caminho.size()) {
        size_t barra = caminho.find('/', inicio);
        if (barra == std::string::npos)
            barra = caminho.size();
        const std::string parte = caminho.substr(inicio, barra - inicio);
        if (parte == "..") {
            if (!partes.empty())
                partes.pop_back();
        } else if (!parte.empty() && parte != ".") {
            partes.push_back(parte);
        }
        inicio = barra + 1;
    }
    std::string resultado;
    for (const auto& parte : partes)
        resultado += (resultado.empty() ? "" : "/") + parte;
    return resultado;
}

} // namespace

std::string relacoesDaParte(const std::string& aParte)
{
    const size_t barra = aParte.rfind('/');
    const std::string nome = barra == std::string::npos ? aParte : aParte.substr(barra + 1);
    return pastaDaParte(aParte) + "_rels/" + nome + ".rels";
}

void TAnalisadorRelacoes::inicio(std::string_view aNome, const char** aAtributos)
{
    if (aNome != "Relationship")
        return;
    const char* modo = atributo(aAtributos, "TargetMode");
    if (modo && std::string_view(modo) == "External")
        return;
    const char* id = atributo(aAtributos, "Id");
    const char* tipo = atributo(aAtributos, "Type");
    const char* alvo = atributo(aAtributos, "Target");
    if (id && tipo && alvo)
        Relacoes.push_back({id, tipo, alvo});
}

std::vector<TRelacao> lerRelacoes(const std::shared_ptr<TPacoteZip>& aPacote, const std::string& aParte)
{
    const std::string rels = relacoesDaParte(aParte);
    if (!aPacote->existe(rels))
        return {};
    TAnalisadorRelacoes analisador(aPacote, rels);
    analisador.analisarTudo();
    for (auto& relacao : analisador.Relacoes)
        relacao.Alvo = resolverAlvo(pastaDaParte(aParte), relacao.Alvo);
    return std::move(analisador.Relacoes);
}
} // namespace corvane::planilha
