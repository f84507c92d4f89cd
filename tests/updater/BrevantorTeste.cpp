/*
 * Builds the shared test setup. The suite-wide certificates, the release service and the trusted
 * CA file are created once per suite, and the program folder, temporary folder and environment
 * variables are created once per test. SetUp reads FCasConfiaveis, so it relies on SetUpTestSuite
 * having run first. A test calls publicar to put an archive on the service, then atualizar to run
 * TBrevantor against that link with a recording bar and label. Afterwards it inspects the folders
 * with arquivosEm.
 */
#include "BrevantorTeste.h"

#include "Service.Brevantor.h"
#include "app/Comum.Erros.h"

#include <algorithm>
#include <fstream>

namespace corvane::teste {

std::unique_ptr<TPastaTemporaria> BrevantorTeste::FCertificados;
TCertificados BrevantorTeste::FConfiavel;
TCertificados BrevantorTeste::FDesconhecido;
std::unique_ptr<TServicoTeste> BrevantorTeste::FServico;
std::filesystem::path BrevantorTeste::FCasConfiaveis;

void BrevantorTeste::SetUpTestSuite()
{
    FCertificados = std::make_unique<TPastaTemporaria>();
    FConfiavel = criarCertificados(FCertificados->caminho() / "confiavel");
    FDesconhecido = criarCertificados(FCertificados->caminho() / "desconhecido");
    FServico = std::make_unique<TServicoTeste>();
    // The two CA certificates are concatenated into one PEM file, so one trust setting covers both
    // the service and any server signed by FConfiavel. FDesconhecido's CA is not in the file, so
    // servers built on it stay untrusted.
    FCasConfiaveis = FCertificados->escrever("cas.pem", lerBytes(FServico->ca()) + lerBytes(FConfiavel.Ca));
}

void BrevantorTeste::TearDownTestSuite()
{
    FServico.reset();
    FCertificados.reset();
}

void BrevantorTeste::SetUp()
{
    FPrograma = FRaiz / "programa";
    FTemporaria = FRaiz / "tmp";
    std::filesystem::create_directories(FPrograma);
    std::filesystem::create_directories(FTemporaria);
    // TMPDIR points inside this test's root, which places pastaAtualizacao (tmp/Corvane) under
    // FRaiz as well.
    FTmpdir = std::make_unique<TVariavelAmbiente>("TMPDIR", FTemporaria.string());
    FHome = std::make_unique<TVariavelAmbiente>("CORVANE_HOME", FPrograma.string());
    FCa = std::make_unique<TVariavelAmbiente>("CORVANE_ARQUIVOCA", FCasConfiaveis.string());
}

std::string BrevantorTeste::publicar(const std::string& aArquivo)
{
    // Every call writes the same name and truncates it, so the returned link never changes and
    // only the most recent archive is served.
    std::ofstream(FServico->pasta() / "releases" / "Corvane.zip", std::ios::binary | std::ios::trunc) << aArquivo;
    return FServico->host() + "/releases/Corvane.zip";
}

TResultadoAtualizacao BrevantorTeste::atualizar(const std::string& aLink, TLimitesAtualizacao aLimites)
{
    TRotuloRegistrado rotulo;
    rotulo.AoMostrar = FAoMostrar;
    TBarraRegistrada barra;
    TResultadoAtualizacao resultado;
    const auto brevantor = TBrevantor::New(aLink, barra, rotulo, aLimites);
    try {
        // resultado.AbrirSistema is handed to AtualizarVersao, and the test reads it afterwards as
        // whether the program is opened again.
        brevantor->AtualizarVersao(resultado.AbrirSistema);
    } catch (const ECorvane& e) {
        // Only ECorvane is caught. Falha, the texts and the bar values are still collected
        // afterwards, so a result can carry both Erro and Falha.
        resultado.Erro = e.what();
    }
    resultado.Falha = brevantor->Falha();
    resultado.Textos = rotulo.Textos;
    resultado.Maximo = barra.Maximo;
    resultado.Valor = barra.Valor;
    return resultado;
}

std::vector<std::string> BrevantorTeste::arquivosEm(const std::filesystem::path& aPasta)
{
    std::vector<std::string> arquivos;
    if (!std::filesystem::exists(aPasta))
        return arquivos;
    for (const auto& item : std::filesystem::recursive_directory_iterator(aPasta))
        if (item.is_regular_file())
            arquivos.push_back(item.path().lexically_relative(aPasta).string());
    // The order of recursive_directory_iterator is unspecified, and tests compare whole vectors,
    // so the list is sorted.
    std::sort(arquivos.begin(), arquivos.end());
    return arquivos;
}

} // namespace corvane::teste
