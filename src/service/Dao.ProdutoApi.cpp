/*
 * Looks up one product by its Sigla through a GET query parameter and loads the first "data" entry
 * into a new record. New exists because the constructor is private.
 */
#include "service/Dao.ProdutoApi.h"

namespace corvane {

std::shared_ptr<TDaoProdutoApi> TDaoProdutoApi::New()
{
    return std::shared_ptr<TDaoProdutoApi>(new TDaoProdutoApi());
}

std::unique_ptr<TProduto> TDaoProdutoApi::GetProdutoBySigla(const std::string& aSigla)
{
    FMethod = TRESTRequestMethod::rmGET;
    FResource = "GetProdutoBySigla";
    FApi->addParam(TRESTRequestParameterKind::pkGETorPOST, "Sigla", aSigla);
    auto produto = std::make_unique<TProduto>();
    produto->LoadFromJson(SendAndGetFirstFromData());
    return produto;
}

} // namespace corvane
