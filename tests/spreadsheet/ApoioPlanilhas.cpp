/*
 * Helpers that reach tools outside the test program through the shell: popen runs a command and
 * collects its standard output, and paths and values on a command line are single-quoted first. An
 * openpyxl script turns a workbook into JSON, which the sheet and cell lookups search by name and
 * reference. LibreOffice headless converts files with one profile folder kept for the whole run.
 * Python programs run from a file, which is also how hand-made ZIP packages are written from a
 * part map such as the one-sheet workbook built here.
 */
#include "ApoioPlanilhas.h"

#include "PastaTemporaria.h"

#include <gtest/gtest.h>

#include <array>
#include <charconv>
#include <cstdio>
#include <stdexcept>
#include <sys/wait.h>

namespace corvane::teste {

// Only standard output is read; standard error reaches the test log unless the command redirects
// it. A process ended by a signal yields Status -1 instead of an exit code.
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

// Inside single quotes the shell takes every character literally except the quote itself, written
// as close quote, escaped quote, reopen: it's becomes 'it'\''s', and an empty text becomes ''.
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
    // Failure is judged by the exit status alone; on success the whole output must be JSON, and
    // parse throws if it is not.
    if (resultado.Status != 0)
        throw std::runtime_error("planilha_para_json.py falhou para " + aPlanilha.string());
    return nlohmann::json::parse(resultado.Saida);
}

// Returns the first sheet whose name matches; at() throws if the JSON lacks the sheets or name
// keys.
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
    // Callers index the result with ["value"], which turns a non-const null into an object holding
    // null, so a missing cell fails the comparison instead of throwing.
    return nullptr;
}

std::filesystem::path converterLibreOffice(const std::filesystem::path& aArquivo, const std::string& aFormato,
                                           const std::filesystem::path& aPastaSaida)
{
    // Static, so the profile folder is set up once and reused by every conversion until the
    // program ends, and the user's own profile is never used.
    static TPastaTemporaria perfil;
    const std::string comando = "soffice -env:UserInstallation=file://" + perfil.caminho().string() +
                                " --headless --norestore --convert-to " + aspasShell(aFormato) + " --outdir " +
                                aspasShell(aPastaSaida.string()) + " " + aspasShell(aArquivo.string()) +
                                " >/dev/null 2>&1";
    // The exit status is ignored and all output discarded; success is decided only by whether the
    // converted file appears.
    executarComando(comando);
    auto convertido = aPastaSaida / aArquivo.filename();
    // The output is named after the input with the format as extension: a.ods converted to xlsx
    // gives aPastaSaida/a.xlsx.
    convertido.replace_extension("." + aFormato);
    if (!std::filesystem::exists(convertido))
        throw std::runtime_error("LibreOffice não converteu " + aArquivo.string() + " para " + aFormato);
    return convertido;
}

std::string descrever(const TValorCelula& aValor)
{
    // Strings come back quoted and numbers carry a type word, so the text "12" and the number 12
    // describe differently and compare unequal.
    return std::visit(
        [](const auto& aValor) -> std::string {
            using T = std::decay_t<decltype(aValor)>;
            if constexpr (std::is_same_v<T, std::monostate>)
                return "<vazio>";
            else if constexpr (std::is_same_v<T, std::string>)
                return "\"" + aValor + "\"";
            else if constexpr (std::is_same_v<T, TDataCelula>)
                return "data " + formatarDataBR(aValor);
            else if constexpr (std::is_same_v<T, double>) {
                char texto[64];
                // to_chars writes the shortest form that reads back to the same double, with a dot
                // whatever the locale: 1234.56 gives "1234.56".
                const auto fim = std::to_chars(texto, texto + sizeof texto, aValor);
                return "número " + std::string(texto, fim.ptr);
            } else
                return "inteiro " + std::to_string(aValor);
        },
        aValor);
}

// Sizes use ASSERT because indexing a shorter block would go out of range, and a failing ASSERT
// returns from this function only; cells use EXPECT so every mismatch is reported with its 1-based
// row and column.
void compararBloco(const TMatrizValores& aLido, const TMatrizValores& aEsperado, const std::string& aOnde)
{
    ASSERT_EQ(aLido.size(), aEsperado.size()) << aOnde;
    for (size_t linha = 0; linha < aLido.size(); ++linha) {
        ASSERT_EQ(aLido[linha].size(), aEsperado[linha].size()) << aOnde << ", linha " << linha + 1;
        for (size_t coluna = 0; coluna < aLido[linha].size(); ++coluna)
            EXPECT_EQ(descrever(aLido[linha][coluna]), descrever(aEsperado[linha][coluna]))
                << aOnde << ", linha " << linha + 1 << ", coluna " << coluna + 1;
    }
}

void criarPacote(const std::filesystem::path& aArquivo, const std::map<std::string, std::string>& aPartes)
{
    TPastaTemporaria pasta;
    // Contents travel through a JSON file rather than the program text, so no XML needs escaping
    // in Python source; the paths enter as JSON string literals, which Python also reads as string
    // literals.
    const auto partes = pasta.escrever("partes.json", nlohmann::json(aPartes).dump());
    const auto resultado = executarPython("import json, zipfile\n"
                                          "partes = json.load(open(" +
                                          nlohmann::json(partes.string()).dump() +
                                          ", encoding='utf-8'))\n"
                                          "with zipfile.ZipFile(" +
                                          nlohmann::json(aArquivo.string()).dump() +
                                          ", 'w', zipfile.ZIP_DEFLATED) as z:\n"
                                          "    for nome, conteudo in partes.items():\n"
                                          "        z.writestr(nome, conteudo)\n");
    // executarPython merges standard error into Saida, so the message carries Python's own error
    // text.
    if (resultado.Status != 0)
        throw std::runtime_error("não foi possível criar o pacote " + aArquivo.string() + ": " + resultado.Saida);
}

TResultadoComando executarPython(const std::string& aPrograma)
{
    TPastaTemporaria pasta;
    const auto arquivo = pasta.escrever("programa.py", aPrograma);
    return executarComando("/usr/bin/python3 " + aspasShell(arquivo.string()) + " 2>&1");
}

// Starts with a space so it can follow an element name directly, as in "<sst" + NsPlanilha.
const std::string NsPlanilha = R"( xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main")";

std::map<std::string, std::string> pacoteUmaFolha(const std::string& aFolha, const std::string& aTextos)
{
    const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    return {
        {"_rels/.rels", R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
                        R"(<Relationship Id="r1" Type=")" +
                            rel + R"(officeDocument" Target="xl/workbook.xml"/></Relationships>)"},
        {"xl/workbook.xml", R"(<workbook)" + NsPlanilha + R"( xmlns:r=")" + rel.substr(0, rel.size() - 1) +
                                R"("><sheets><sheet name="F" sheetId="1" r:id="rF"/></sheets></workbook>)"},
        {"xl/_rels/workbook.xml.rels",
         R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
         R"(<Relationship Id="rF" Type=")" +
             rel +
             R"(worksheet" Target="f.xml"/>)"
             R"(<Relationship Id="rS" Type=")" +
             rel + R"(sharedStrings" Target="t.xml"/></Relationships>)"},
        {"xl/f.xml", "<worksheet" + NsPlanilha + ">" + aFolha + "</worksheet>"},
        {"xl/t.xml", aTextos.empty() ? "<sst" + NsPlanilha + "/>" : aTextos},
    };
}

} // namespace corvane::teste
