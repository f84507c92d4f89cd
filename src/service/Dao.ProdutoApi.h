#pragma once
// The products of the service, group "/Produtos".
#include "service/Model.Produto.h"
#include "service/uApi.DaoApi.h"

#include <memory>
#include <string>

namespace corvane {

class TDaoProdutoApi final : public TDaoApi {
public:
    static std::shared_ptr<TDaoProdutoApi> New();
    // GET "GetProdutoBySigla" with the query parameter "Sigla"; "data"[0] loaded into a new record.
    std::unique_ptr<TProduto> GetProdutoBySigla(const std::string& aSigla);

private:
    TDaoProdutoApi() : TDaoApi("/Produtos") {}
};

} // namespace corvane
