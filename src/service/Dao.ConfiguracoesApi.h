#pragma once
// The active configuration of the service, group "/Configuracoes".
#include "service/Model.Configuracoes.h"
#include "service/uApi.DaoApi.h"

#include <memory>

namespace corvane {

class TDaoConfiguracoesApi final : public TDaoApi {
public:
    static std::shared_ptr<TDaoConfiguracoesApi> New();
    // GET "GetConfiguracaoAtiva"; "data"[0] loaded into a new record (an empty "data" leaves it
    // with zeros and empty texts). "success" is not examined; errors propagate.
    std::unique_ptr<TConfiguracoes> GetConfiguracaoAtiva();

private:
    TDaoConfiguracoesApi() : TDaoApi("/Configuracoes") {}
};

} // namespace corvane
