#include "Config.RegistroConfig.h"

#include "Comum.Erros.h"
#include "Comum.Json.h"
#include "Comum.Mensagens.h"
#include "Comum.Plataforma.h"
#include "Model.Cliente.h"
#include "Model.Configuracoes.h"
#include "Model.Produto.h"
#include "uFuncoesUteis.h"

#include <system_error>

namespace corvane {

TRegistroConfig::TRegistroConfig()
    : FCaminhoArquivo(pastaDados() / "Data.ini"), FCaminhoConfig(pastaDados() / "Config.ini"),
      FCaminhoConfig2(pastaDados() / "Config2.ini")
{
}

std::shared_ptr<IRegistroConfig> TRegistroConfig::New()
{
    return std::shared_ptr<IRegistroConfig>(new TRegistroConfig());
}

std::unique_ptr<TArquivoConfig> TRegistroConfig::GetDadosConfiguracao()
{
    std::error_code erro;
    if (std::filesystem::exists(FCaminhoArquivo, erro)) {
        try {
            const std::string texto = apararTexto(lerBytesArquivo(FCaminhoArquivo));
            if (!texto.empty()) {
                TArquivoConfig lido;
                lido.LoadFromJson(Descriptografar(texto));
                FArquivoConfig = lido;
            }
        } catch (const std::exception&) {
            mensagemAlerta("Arquivo de Configuração inválido.");
        }
    }
    return FArquivoConfig.Clone();
}

bool TRegistroConfig::GravarDadosConfiguracao(const TCliente& aCliente, const TProduto& aProduto,
                                              const TConfiguracoes& aConfiguracoes)
{
    FArquivoConfig.IdCLiente = aCliente.IdCliente;
    FArquivoConfig.NomeCliente = aCliente.NomeCliente;
    FArquivoConfig.Email = aCliente.Email;
    FArquivoConfig.Telefone = aCliente.Telefone;
    FArquivoConfig.Cpf_Cnpj = aCliente.Cpf_Cnpj;
    FArquivoConfig.Status = "A";
    FArquivoConfig.IdProduto = aProduto.IdProduto;
    FArquivoConfig.DescricaoProduto = aProduto.DescricaoProduto;
    FArquivoConfig.IdConfiguracao = aConfiguracoes.IdConfiguracao;
    FArquivoConfig.VersaoConfiguracao = aConfiguracoes.Versao;

    std::error_code erro;
    std::filesystem::create_directories(pastaDados(), erro);
    if (erro)
        throw EEntradaSaida("Não foi possível criar a pasta \"" + pastaDados().string() + "\": " + erro.message() + ".");
    gravarArquivosAtomicos({{FCaminhoArquivo, Criptografar(FArquivoConfig.getAsJson())},
                            {FCaminhoConfig, aConfiguracoes.Config},
                            {FCaminhoConfig2, aConfiguracoes.Config2}});
    return true;
}

void TRegistroConfig::RemoverDadosConfiguracao()
{
    std::error_code erro;
    std::filesystem::remove(FCaminhoArquivo, erro);
    if (erro)
        throw EEntradaSaida("Não foi possível remover o arquivo \"" + FCaminhoArquivo.string() + "\": " + erro.message());
    FArquivoConfig = TArquivoConfig();
}

} // namespace corvane
