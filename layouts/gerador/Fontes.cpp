#include "Fontes.h"

#include "app/Comum.Erros.h"
#include "app/Comum.Plataforma.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>
#include <sstream>

namespace corvane::layouts {
namespace {

std::vector<std::string> dividir(const std::string& aLinha, char aSeparador)
{
    std::vector<std::string> partes;
    std::string parte;
    std::istringstream entrada(aLinha);
    while (std::getline(entrada, parte, aSeparador))
        partes.push_back(parte);
    if (!aLinha.empty() && aLinha.back() == aSeparador)
        partes.emplace_back();
    return partes;
}

std::vector<std::string> linhasDoArquivo(const std::filesystem::path& aArquivo)
{
    std::vector<std::string> linhas = dividir(lerBytesArquivo(aArquivo), '\n');
    if (!linhas.empty() && linhas.back().empty())
        linhas.pop_back();
    for (auto& linha : linhas)
        if (!linha.empty() && linha.back() == '\r')
            linha.pop_back();
    return linhas;
}

int inteiro(const std::string& aTexto, const std::filesystem::path& aArquivo, int aLinha, const char* aColuna)
{
    try {
        std::size_t lidos = 0;
        const int valor = std::stoi(aTexto, &lidos);
        if (lidos == aTexto.size())
            return valor;
    } catch (const std::exception&) {
    }
    throw erroFonte(aArquivo, aLinha, std::string("a coluna ") + aColuna + " não é um número: \"" + aTexto + "\".");
}

std::vector<std::string> palavras(const std::string& aTexto, const std::filesystem::path& aArquivo, int aLinha)
{
    std::vector<std::string> resultado;
    std::size_t i = 0;
    while (i < aTexto.size()) {
        if (aTexto[i] == ' ' || aTexto[i] == '\t') {
            ++i;
            continue;
        }
        if (aTexto[i] == '"') {
            const auto fim = aTexto.find('"', i + 1);
            if (fim == std::string::npos)
                throw erroFonte(aArquivo, aLinha, "aspas sem fechamento.");
            resultado.push_back(aTexto.substr(i + 1, fim - i - 1));
            i = fim + 1;
            continue;
        }
        const auto fim = aTexto.find_first_of(" \t", i);
        resultado.push_back(aTexto.substr(i, fim == std::string::npos ? std::string::npos : fim - i));
        i = fim == std::string::npos ? aTexto.size() : fim;
    }
    return resultado;
}

} // namespace

ELayout erroFonte(const std::filesystem::path& aArquivo, int aLinha, const std::string& aMensagem)
{
    TLocalErro local;
    local.Arquivo = aArquivo.string();
    local.Linha = aLinha;
    return ELayout("Arquivo \"" + aArquivo.string() + "\", linha " + std::to_string(aLinha) + ": " + aMensagem, local);
}

std::string textoJson(const std::string& aTexto)
{
    return nlohmann::json(aTexto).dump();
}

std::vector<TRegistroFonte> lerTabela(const std::filesystem::path& aArquivo)
{
    const auto linhas = linhasDoArquivo(aArquivo);
    if (linhas.empty())
        throw ELayout("Arquivo \"" + aArquivo.string() + "\": tabela vazia.");

    // The tables do not share one column order: columns are found by their header.
    const auto cabecalho = dividir(linhas[0], '\t');
    std::map<std::string, std::size_t> coluna;
    for (std::size_t i = 0; i < cabecalho.size(); ++i)
        coluna[cabecalho[i]] = i;
    for (const char* nome :
         {"record", "level", "parent", "occurrence", "field_no", "field_name", "type", "size", "decimals", "is_date"})
        if (!coluna.count(nome))
            throw erroFonte(aArquivo, 1, std::string("falta a coluna \"") + nome + "\".");

    std::vector<TRegistroFonte> registros;
    for (std::size_t n = 1; n < linhas.size(); ++n) {
        const int numeroLinha = static_cast<int>(n) + 1;
        const auto celulas = dividir(linhas[n], '\t');
        if (celulas.size() != cabecalho.size())
            throw erroFonte(aArquivo, numeroLinha,
                            "a linha tem " + std::to_string(celulas.size()) + " colunas, o cabeçalho " +
                                std::to_string(cabecalho.size()) + ".");
        const auto celula = [&](const char* aNome) { return celulas[coluna.at(aNome)]; };

        const std::string nomeRegistro = celula("record");
        if (registros.empty() || registros.back().Nome != nomeRegistro) {
            for (const auto& anterior : registros)
                if (anterior.Nome == nomeRegistro)
                    throw erroFonte(aArquivo, numeroLinha,
                                    "o registro " + nomeRegistro + " aparece separado em dois trechos.");
            TRegistroFonte registro;
            registro.Nome = nomeRegistro;
            registro.Nivel = inteiro(celula("level"), aArquivo, numeroLinha, "level");
            registro.Pai = celula("parent");
            registro.Ocorrencia = celula("occurrence");
            registros.push_back(std::move(registro));
        }
        TRegistroFonte& registro = registros.back();

        TCampoFonte campo;
        campo.Numero = inteiro(celula("field_no"), aArquivo, numeroLinha, "field_no");
        if (campo.Numero != static_cast<int>(registro.Campos.size()) + 1)
            throw erroFonte(aArquivo, numeroLinha,
                            "o campo " + celula("field_no") + " do registro " + nomeRegistro + " está fora de ordem.");
        campo.Nome = celula("field_name");
        campo.Tipo = celula("type");
        campo.Tamanho = celula("size");
        campo.Decimais = celula("decimals");
        campo.Data = celula("is_date") == "1";
        if (campo.Nome.empty())
            throw erroFonte(aArquivo, numeroLinha, "campo sem nome.");
        registro.Campos.push_back(std::move(campo));
    }
    return registros;
}

std::vector<TLinhaTabela> lerTabelaLivre(const std::filesystem::path& aArquivo,
                                         const std::vector<std::string>& aExigidas)
{
    const auto linhas = linhasDoArquivo(aArquivo);
    if (linhas.empty())
        throw ELayout("Arquivo \"" + aArquivo.string() + "\": tabela vazia.");
    const auto cabecalho = dividir(linhas[0], '\t');
    for (const auto& nome : aExigidas)
        if (std::find(cabecalho.begin(), cabecalho.end(), nome) == cabecalho.end())
            throw erroFonte(aArquivo, 1, "falta a coluna \"" + nome + "\".");
    std::vector<TLinhaTabela> resultado;
    for (std::size_t n = 1; n < linhas.size(); ++n) {
        if (linhas[n].empty())
            continue;
        TLinhaTabela linha;
        linha.Numero = static_cast<int>(n) + 1;
        const auto celulas = dividir(linhas[n], '\t');
        if (celulas.size() > cabecalho.size())
            throw erroFonte(aArquivo, linha.Numero,
                            "a linha tem " + std::to_string(celulas.size()) + " colunas, o cabeçalho " +
                                std::to_string(cabecalho.size()) + ".");
        // Trailing empty cells may be left out.
        for (std::size_t i = 0; i < cabecalho.size(); ++i)
            linha.Celulas[cabecalho[i]] = i < celulas.size() ? celulas[i] : std::string();
        resultado.push_back(std::move(linha));
    }
    return resultado;
}

std::vector<TLinhaFonte> lerLinhas(const std::filesystem::path& aArquivo)
{
    std::vector<TLinhaFonte> resultado;
    const auto linhas = linhasDoArquivo(aArquivo);
    for (std::size_t n = 0; n < linhas.size(); ++n) {
        const std::string& texto = linhas[n];
        const auto inicio = texto.find_first_not_of(' ');
        if (inicio == std::string::npos || texto[inicio] == '#')
            continue;
        TLinhaFonte linha;
        linha.Numero = static_cast<int>(n) + 1;
        if (texto.find('\t') != std::string::npos)
            throw erroFonte(aArquivo, linha.Numero, "use espaços, não tabulações.");
        linha.Recuo = static_cast<int>(inicio);
        std::string conteudo = texto.substr(inicio);
        const auto motivo = conteudo.find(" -- ");
        if (motivo != std::string::npos) {
            linha.Motivo = conteudo.substr(motivo + 4);
            conteudo.erase(motivo);
        }
        linha.Palavras = palavras(conteudo, aArquivo, linha.Numero);
        if (linha.Palavras.empty())
            throw erroFonte(aArquivo, linha.Numero, "linha sem diretiva antes de \" -- \".");
        resultado.push_back(std::move(linha));
    }
    return resultado;
}

} // namespace corvane::layouts
