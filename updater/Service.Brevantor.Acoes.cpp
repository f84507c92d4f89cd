#include "Service.Brevantor.Acoes.h"

#include "Service.Brevantor.h"
#include "app/Comum.Codificacao.h"
#include "app/Comum.Erros.h"
#include "app/Comum.Plataforma.h"

#include <nlohmann/json.hpp>

#include <strings.h>

#include <algorithm>

namespace corvane {
namespace {

namespace fs = std::filesystem;

// Every key is read, active entry or not, so an entry missing one fails whatever it says.
template <typename T>
T lerChave(const nlohmann::json& aAcao, const char* aChave, const char* aTipo)
{
    const auto achado = aAcao.find(aChave);
    if (achado == aAcao.end())
        throw EServico(std::string("a chave \"") + aChave + "\" não foi encontrada.");
    if constexpr (std::is_same_v<T, bool>) {
        if (!achado->is_boolean())
            throw EServico(std::string("a chave \"") + aChave + "\" deve ser " + aTipo + ".");
    } else if (!achado->is_string()) {
        throw EServico(std::string("a chave \"") + aChave + "\" deve ser " + aTipo + ".");
    }
    return achado->get<T>();
}

// aCaminho, made absolute and normal, when it names something strictly inside aPasta; else raises.
fs::path dentroDaPasta(const fs::path& aPasta, const fs::path& aCaminho, const std::string& aDescricao)
{
    const auto pasta = fs::absolute(aPasta).lexically_normal();
    const auto caminho = fs::absolute(aCaminho).lexically_normal();
    const auto relativo = caminho.lexically_relative(pasta);
    if (relativo.empty() || relativo == "." || *relativo.begin() == "..")
        throw EServico("\"" + aCaminho.string() + "\" fica fora da " + aDescricao + ".");
    return caminho;
}

std::string substituirTodos(std::string aTexto, const std::string& aDe, const std::string& aPara)
{
    for (auto posicao = aTexto.find(aDe); posicao != std::string::npos;
         posicao = aTexto.find(aDe, posicao + aPara.size()))
        aTexto.replace(posicao, aDe.size(), aPara);
    return aTexto;
}

nlohmann::json lerActTxt(const fs::path& aArquivo, uintmax_t aTamanhoMaximo)
{
    if (!fs::is_regular_file(aArquivo))
        throw EServico("o arquivo não veio no pacote de atualização.");
    const auto tamanho = fs::file_size(aArquivo);
    if (tamanho > aTamanhoMaximo)
        throw EServico("o arquivo tem " + textoMegabytes(tamanho) + "; o máximo é " + textoMegabytes(aTamanhoMaximo) +
                       ".");
    const auto acoes = nlohmann::json::parse(decodificarTexto(lerBytesArquivo(aArquivo)), nullptr, false);
    if (acoes.is_discarded())
        throw EServico("o arquivo não é um JSON válido.");
    if (!acoes.is_object())
        throw EServico("o conteúdo deve ser um objeto JSON.");
    return acoes;
}

class TLeitorPlano {
public:
    TLeitorPlano(const fs::path& aPastaAtualizacao, const fs::path& aPastaPrograma)
        : FAtualizacao(aPastaAtualizacao), FPrograma(fs::absolute(aPastaPrograma).lexically_normal())
    {
    }

    void acao(const std::string& aAcao, const std::string& aDestino, const std::string& aNomeArquivo)
    {
        const auto origem = dentroDaPasta(FAtualizacao, FAtualizacao / aNomeArquivo, "pasta de atualização");
        if (!fs::exists(fs::symlink_status(origem)))
            return;
        if (::strcasecmp(aAcao.c_str(), "Run") == 0) {
            Plano.Programas.push_back(origem);
        } else if (::strcasecmp(aAcao.c_str(), "Move") == 0) {
            const auto destino = substituirTodos(aDestino, "#main", (FPrograma / "").string()) + aNomeArquivo;
            const auto relativo = dentroDaPasta(FPrograma, destino, "pasta do programa").lexically_relative(FPrograma);
            if (!fs::is_directory(fs::symlink_status(origem))) {
                incluir(origem, relativo);
                return;
            }
            // A folder goes file by file: what the program folder holds beside them stays.
            for (const auto& item : fs::recursive_directory_iterator(origem)) {
                if (fs::is_directory(item.symlink_status()))
                    continue;
                if (!fs::is_regular_file(item.symlink_status()))
                    throw EServico("\"" + item.path().string() + "\" não é um arquivo comum.");
                incluir(item.path(), relativo / item.path().lexically_relative(origem));
            }
        }
    }

    TPlanoAtualizacao Plano;

private:
    void incluir(const fs::path& aOrigem, const fs::path& aRelativo)
    {
        const std::string nome = aRelativo.generic_string();
        if (arquivoDaInstalacao(aRelativo))
            throw EServico("o arquivo " + nome + " pertence a esta instalação e não é substituído por atualizações.");
        if (fs::is_directory(fs::symlink_status(FPrograma / aRelativo)))
            throw EServico("o destino " + nome + " é uma pasta do programa; ela não é substituída por um arquivo.");
        const bool repetido = std::any_of(Plano.Arquivos.begin(), Plano.Arquivos.end(),
                                          [&](const TArquivoInstalar& a) { return a.Destino == aRelativo; });
        if (repetido)
            throw EServico("o arquivo " + nome + " é destino de mais de uma ação.");
        Plano.Arquivos.push_back({aOrigem, aRelativo});
    }

    fs::path FAtualizacao;
    fs::path FPrograma;
};

} // namespace

TPlanoAtualizacao lerPlanoAtualizacao(const fs::path& aPastaAtualizacao, const fs::path& aPastaPrograma,
                                      uintmax_t aTamanhoMaximo)
{
    const auto acoes = lerActTxt(aPastaAtualizacao / "act.txt", aTamanhoMaximo);
    const auto lista = acoes.find("Actions");
    if (lista == acoes.end())
        throw EServico("a chave \"Actions\" não foi encontrada.");
    if (!lista->is_array())
        throw EServico("a chave \"Actions\" deve ser uma lista de ações.");
    TLeitorPlano leitor(aPastaAtualizacao, aPastaPrograma);
    for (const auto& acao : *lista) {
        if (!acao.is_object())
            throw EServico("cada ação deve ser um objeto JSON.");
        const auto tipo = lerChave<std::string>(acao, "Action", "um texto");
        const auto destino = lerChave<std::string>(acao, "DestnationFolder", "um texto");
        const auto ativo = lerChave<bool>(acao, "Active", "true ou false");
        const auto nomeArquivo = lerChave<std::string>(acao, "FileName", "um texto");
        if (ativo)
            leitor.acao(tipo, destino, nomeArquivo);
    }
    return leitor.Plano;
}

} // namespace corvane
