#include "Servico.Configuracao.h"

#include "Servico.Seguranca.h"
#include "app/Comum.Ambiente.h"
#include "app/Comum.Erros.h"
#include "app/Comum.Json.h"
#include "app/Comum.Plataforma.h"
#include "app/uFuncoesUteis.h"

#include <fstream>
#include <map>

namespace corvane::servico {
namespace {

// A leading UTF-8 BOM is removed from any line, CRLF endings are accepted, and lines starting with
// ';' or '#' are skipped. Section headers are recognised after trimming. Keys outside [Servico]
// and lines without '=' are ignored. A repeated key keeps its last value.
std::map<std::string, std::string> lerSecao(const std::filesystem::path& aArquivo)
{
    std::map<std::string, std::string> valores;
    std::ifstream arquivo(aArquivo);
    if (!arquivo)
        throw EEntradaSaida("Não foi possível ler \"" + aArquivo.string() + "\".");
    std::string linha, secao;
    while (std::getline(arquivo, linha)) {
        if (linha.rfind("\xEF\xBB\xBF", 0) == 0)
            linha.erase(0, 3);
        if (!linha.empty() && linha.back() == '\r')
            linha.pop_back();
        const std::string aparada = apararTexto(linha);
        if (aparada.empty() || aparada[0] == ';' || aparada[0] == '#')
            continue;
        if (aparada.front() == '[' && aparada.back() == ']') {
            secao = aparada.substr(1, aparada.size() - 2);
            continue;
        }
        // The line splits at its first '=', so a value may contain '=': "Chave = a=b" gives key
        // "Chave" and value "a=b".
        const auto igual = linha.find('=');
        // Trimmed as the program trims its own settings, so that both read the same password.
        if (secao == "Servico" && igual != std::string::npos)
            valores[apararTexto(linha.substr(0, igual))] = apararTexto(linha.substr(igual + 1));
    }
    return valores;
}

// An absent or blank key keeps aPadrao. Any other value must parse as an int greater than 0,
// otherwise EUso names the key. stoi reads leading digits, so "15abc" gives 15, while "0", "-3",
// "abc" and an out-of-range "99999999999" all raise EUso.
int inteiro(const std::map<std::string, std::string>& aValores, const std::string& aNome, int aPadrao)
{
    const auto achado = aValores.find(aNome);
    if (achado == aValores.end() || apararTexto(achado->second).empty())
        return aPadrao;
    try {
        const int valor = std::stoi(achado->second);
        if (valor > 0)
            return valor;
    } catch (const std::exception&) {
    }
    throw EUso("Valor inválido para " + aNome + " em corvane-servico.ini: \"" + achado->second + "\".");
}

// Password and key are taken from the environment when set there, so this service and the program
// share them. Otherwise they are random texts of 16 and 94 characters. The file is written
// atomically and then limited to owner read and write, since it holds both secrets.
void criar(const std::filesystem::path& aArquivo)
{
    std::string senha = configuracaoAmbiente("SenhaApiBasic");
    if (senha.empty())
        senha = textoAleatorio(16);
    std::string chave = configuracaoAmbiente("ChaveCriptografia");
    if (chave.empty())
        chave = textoAleatorio(94);
    const std::string texto =
        "; Settings of the stand-in of the vendor's service (corvane-servico).\n"
        "[Servico]\n"
        "; Basic-authentication password of the user API_CORVANE.\n"
        "SenhaApiBasic=" +
        senha +
        "\n"
        "; Key of the sealed texts: the program's ChaveCriptografia.\n"
        "ChaveCriptografia=" +
        chave +
        "\n"
        "; The program version the active configuration declares current.\n"
        "VersaoSistema=" +
        versaoSistema() +
        "\n"
        "; Where the updater downloads it; empty: this stand-in's releases/Corvane.zip.\n"
        "LinkDownloadSistema=\n"
        "; Version of the active layout configuration.\n"
        "VersaoConfiguracao=1\n"
        "; Mailed codes: lifetime in seconds and wrong tries allowed.\n"
        "ValidadeCodigoSegundos=900\n"
        "TentativasCodigo=5\n"
        "; Within JanelaTentativasSegundos, per CPF/CNPJ and per address: codes mailed,\n"
        "; wrong codes or passwords.\n"
        "JanelaTentativasSegundos=3600\n"
        "CodigosPorCpf=5\n"
        "CodigosPorEndereco=30\n"
        "ErrosPorCpf=10\n"
        "ErrosPorEndereco=30\n"
        "; How long a login opens the customer's own data to its address; how soon after\n"
        "; the recovery code a password reset must come.\n"
        "SessaoSegundos=1800\n"
        "RedefinicaoSegundos=300\n"
        "; Slow clients: seconds for a TLS handshake and for a request; connections per address.\n"
        "PrazoHandshakeSegundos=5\n"
        "PrazoRequisicaoSegundos=10\n"
        "ConexoesPorEndereco=8\n";
    gravarArquivoAtomico(aArquivo, texto);
    std::filesystem::permissions(aArquivo, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

} // namespace

// The file is created only when it does not exist; an existing file is never rewritten. Keys
// missing from an older file take the struct's defaults.
TConfiguracaoServico lerOuCriarConfiguracao(const std::filesystem::path& aArquivo)
{
    if (!std::filesystem::exists(aArquivo))
        criar(aArquivo);
    const auto valores = lerSecao(aArquivo);
    const auto texto = [&valores](const std::string& aNome) {
        const auto achado = valores.find(aNome);
        return achado == valores.end() ? std::string() : achado->second;
    };
    TConfiguracaoServico config;
    config.SenhaApiBasic = texto("SenhaApiBasic");
    config.ChaveCriptografia = texto("ChaveCriptografia");
    // The password and key keep the value as lerSecao trimmed it; version and link are trimmed
    // again.
    config.VersaoSistema = apararTexto(texto("VersaoSistema"));
    config.LinkDownloadSistema = apararTexto(texto("LinkDownloadSistema"));
    config.VersaoConfiguracao = inteiro(valores, "VersaoConfiguracao", config.VersaoConfiguracao);
    config.ValidadeCodigoSegundos = inteiro(valores, "ValidadeCodigoSegundos", config.ValidadeCodigoSegundos);
    config.TentativasCodigo = inteiro(valores, "TentativasCodigo", config.TentativasCodigo);
    // Each pair points into config, so one loop applies the same positive-int rule and default to
    // every remaining setting.
    for (const auto& [nome, valor] :
         {std::pair{"JanelaTentativasSegundos", &config.JanelaTentativasSegundos},
          std::pair{"CodigosPorCpf", &config.CodigosPorCpf},
          std::pair{"CodigosPorEndereco", &config.CodigosPorEndereco}, std::pair{"ErrosPorCpf", &config.ErrosPorCpf},
          std::pair{"ErrosPorEndereco", &config.ErrosPorEndereco}, std::pair{"SessaoSegundos", &config.SessaoSegundos},
          std::pair{"RedefinicaoSegundos", &config.RedefinicaoSegundos},
          std::pair{"PrazoHandshakeSegundos", &config.PrazoHandshakeSegundos},
          std::pair{"PrazoRequisicaoSegundos", &config.PrazoRequisicaoSegundos},
          std::pair{"ConexoesPorEndereco", &config.ConexoesPorEndereco}})
        *valor = inteiro(valores, nome, *valor);
    // Checked after all numbers, so an invalid number is reported before a missing secret.
    if (config.SenhaApiBasic.empty())
        throw EUso("SenhaApiBasic não está definida em \"" + aArquivo.string() + "\".");
    if (config.ChaveCriptografia.empty())
        throw EUso("ChaveCriptografia não está definida em \"" + aArquivo.string() + "\".");
    return config;
}

} // namespace corvane::servico
