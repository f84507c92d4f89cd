#include "BrevantorTeste.h"

#include "Comum.Erros.h"
#include "Service.Brevantor.h"

#include <algorithm>

namespace corvane::teste {

std::unique_ptr<TPastaTemporaria> BrevantorTeste::FCertificados;
TCertificados BrevantorTeste::FConfiavel;
TCertificados BrevantorTeste::FDesconhecido;

void BrevantorTeste::SetUpTestSuite()
{
    FCertificados = std::make_unique<TPastaTemporaria>();
    FConfiavel = criarCertificados(FCertificados->caminho() / "confiavel");
    FDesconhecido = criarCertificados(FCertificados->caminho() / "desconhecido");
}

void BrevantorTeste::TearDownTestSuite()
{
    FCertificados.reset();
}

void BrevantorTeste::SetUp()
{
    FPrograma = FRaiz / "programa";
    FTemporaria = FRaiz / "tmp";
    std::filesystem::create_directories(FPrograma);
    std::filesystem::create_directories(FTemporaria);
    FTmpdir = std::make_unique<TVariavelAmbiente>("TMPDIR", FTemporaria.string());
    FHome = std::make_unique<TVariavelAmbiente>("CORVANE_HOME", FPrograma.string());
    FCa = std::make_unique<TVariavelAmbiente>("CORVANE_ARQUIVOCA", FConfiavel.Ca.string());
}

std::string BrevantorTeste::publicar(const std::string& aArquivo)
{
    FPublicado = aArquivo;
    FServidor = std::make_unique<TServidorHttps>(FConfiavel);
    FServidor->servidor().Get("/releases/Corvane.zip", [this](const httplib::Request&, httplib::Response& aResposta) {
        aResposta.set_content(FPublicado, "application/zip");
    });
    FServidor->iniciar();
    return FServidor->url("/releases/Corvane.zip");
}

TResultadoAtualizacao BrevantorTeste::atualizar(const std::string& aLink)
{
    TRotuloRegistrado rotulo;
    TBarraRegistrada barra;
    TResultadoAtualizacao resultado;
    const auto brevantor = TBrevantor::New(aLink, barra, rotulo);
    try {
        brevantor->AtualizarVersao(resultado.AbrirSistema);
    } catch (const ECorvane& e) {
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
    std::sort(arquivos.begin(), arquivos.end());
    return arquivos;
}

} // namespace corvane::teste
