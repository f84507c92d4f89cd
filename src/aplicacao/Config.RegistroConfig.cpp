#include "aplicacao/Config.RegistroConfig.h"

#include "app/Comum.Erros.h"
#include "app/Comum.Json.h"
#include "app/Comum.Mensagens.h"
#include "app/Comum.Plataforma.h"
#include "app/uFuncoesUteis.h"
#include "service/Model.Cliente.h"
#include "service/Model.Configuracoes.h"
#include "service/Model.Produto.h"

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
        throw EEntradaSaida("Não foi possível criar a pasta \"" + pastaDados().string() + "\": " + erro.message() +
                            ".");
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
        throw EEntradaSaida("Não foi possível remover o arquivo \"" + FCaminhoArquivo.string() +
                            "\": " + erro.message());
    FArquivoConfig = TArquivoConfig();
}

} // namespace corvane
