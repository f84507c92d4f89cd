#include "ApoioPlanilhas.h"

#include "PastaTemporaria.h"

#include <array>
#include <cstdio>
#include <stdexcept>
#include <sys/wait.h>

namespace corvane::teste {

TResultadoComando executarComando(const std::string& aComando)
{
    TResultadoComando resultado;
    FILE* processo = ::popen(aComando.c_str(), "r");
    if (!processo)
        throw std::runtime_error("não foi possível executar: " + aComando);
    std::array<char, 65536> bloco;
    size_t lidos;
    while ((lidos = std::fread(bloco.data(), 1, bloco.size(), processo)) > 0)
        resultado.Saida.append(bloco.data(), lidos);
    const int status = ::pclose(processo);
    resultado.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return resultado;
}

std::string aspasShell(const std::string& aTexto)
{
    std::string resultado = "'";
    for (char c : aTexto) {
        if (c == '\'')
            resultado += "'\\''";
        else
            resultado += c;
    }
    return resultado + "'";
}

nlohmann::json planilhaParaJson(const std::filesystem::path& aPlanilha)
{
    const std::string script = std::string(CORVANE_TEST_DATA) + "/support/planilha_para_json.py";
    const auto resultado =
        executarComando("/usr/bin/python3 " + aspasShell(script) + " " + aspasShell(aPlanilha.string()));
    if (resultado.Status != 0)
        throw std::runtime_error("planilha_para_json.py falhou para " + aPlanilha.string());
    return nlohmann::json::parse(resultado.Saida);
}

const nlohmann::json& folhaJson(const nlohmann::json& aPasta, const std::string& aNome)
{
    for (const auto& folha : aPasta.at("sheets"))
        if (folha.at("name") == aNome)
            return folha;
    throw std::runtime_error("planilha ausente no JSON: " + aNome);
}

nlohmann::json celulaJson(const nlohmann::json& aFolha, const std::string& aReferencia)
{
    for (const auto& celula : aFolha.at("cells"))
        if (celula.at("ref") == aReferencia)
            return celula;
    return nullptr;
}

std::filesystem::path converterLibreOffice(const std::filesystem::path& aArquivo, const std::string& aFormato,
                                           const std::filesystem::path& aPastaSaida)
{
    static TPastaTemporaria perfil;
    const std::string comando = "soffice -env:UserInstallation=file://" + perfil.caminho().string() +
                                " --headless --norestore --convert-to " + aspasShell(aFormato) + " --outdir " +
                                aspasShell(aPastaSaida.string()) + " " + aspasShell(aArquivo.string()) +
                                " >/dev/null 2>&1";
    executarComando(comando);
    auto convertido = aPastaSaida / aArquivo.filename();
    convertido.replace_extension("." + aFormato);
    if (!std::filesystem::exists(convertido))
        throw std::runtime_error("LibreOffice não converteu " + aArquivo.string() + " para " + aFormato);
    return convertido;
}

TResultadoComando executarPython(const std::string& aPrograma)
{
    TPastaTemporaria pasta;
    const auto arquivo = pasta.escrever("programa.py", aPrograma);
    return executarComando("/usr/bin/python3 " + aspasShell(arquivo.string()) + " 2>&1");
}

} // namespace corvane::teste
