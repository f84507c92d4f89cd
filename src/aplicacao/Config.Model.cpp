#include "aplicacao/Config.Model.h"

#include "app/Comum.Json.h"

namespace corvane {

std::string TArquivoConfig::getAsJson() const
{
    const nlohmann::ordered_json objeto{{"IdCliente", IdCLiente},
                                        {"NomeCliente", NomeCliente},
                                        {"Email", Email},
                                        {"Telefone", Telefone},
                                        {"Cpf_Cnpj", Cpf_Cnpj},
                                        {"Status", Status},
                                        {"IdProduto", IdProduto},
                                        {"DescricaoProduto", DescricaoProduto},
                                        {"IdConfiguracao", IdConfiguracao},
                                        {"VersaoConfiguracao", VersaoConfiguracao}};
    return objeto.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void TArquivoConfig::LoadFromJson(const std::string& aJsonString)
{
    const auto objeto = lerObjetoJson(aJsonString, "Arquivo de Configuração inválido.");
    lerCampo(objeto, "IdCLiente", IdCLiente);
    lerCampo(objeto, "NomeCliente", NomeCliente);
    lerCampo(objeto, "Email", Email);
    lerCampo(objeto, "Telefone", Telefone);
    lerCampo(objeto, "Cpf_Cnpj", Cpf_Cnpj);
    lerCampo(objeto, "Status", Status);
    lerCampo(objeto, "IdProduto", IdProduto);
    lerCampo(objeto, "DescricaoProduto", DescricaoProduto);
    lerCampo(objeto, "IdConfiguracao", IdConfiguracao);
    lerCampo(objeto, "VersaoConfiguracao", VersaoConfiguracao);
}

} // namespace corvane
