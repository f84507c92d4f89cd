/*
 * Converts a product record between its three fields and JSON text, the same way as the
 * configuration model: one-line ordered output, and blank input leaves every field unchanged.
 */
#include "service/Model.Produto.h"

#include "app/Comum.Json.h"

namespace corvane {

std::string TProduto::getAsJson() const
{
    const nlohmann::ordered_json objeto{
        {"idProduto", IdProduto}, {"descricaoProduto", DescricaoProduto}, {"sigla", Sigla}};
    return objeto.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void TProduto::LoadFromJson(const std::string& aJsonString)
{
    const auto texto = apararTexto(aJsonString);
    if (texto.empty())
        return;
    const auto objeto = lerObjetoJson(texto, "Produto inválido: o texto não é um objeto JSON.");
    lerCampo(objeto, "IdProduto", IdProduto);
    lerCampo(objeto, "DescricaoProduto", DescricaoProduto);
    lerCampo(objeto, "Sigla", Sigla);
}

} // namespace corvane
