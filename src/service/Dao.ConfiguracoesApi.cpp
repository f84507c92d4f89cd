/*
 * Fetches the active configuration with a GET that carries no parameters, loads the first "data"
 * entry into a new record and lets every exception reach the caller.
 */
#include "service/Dao.ConfiguracoesApi.h"

namespace corvane {

std::shared_ptr<TDaoConfiguracoesApi> TDaoConfiguracoesApi::New()
{
    return std::shared_ptr<TDaoConfiguracoesApi>(new TDaoConfiguracoesApi());
}

std::unique_ptr<TConfiguracoes> TDaoConfiguracoesApi::GetConfiguracaoAtiva()
{
    FMethod = TRESTRequestMethod::rmGET;
    FResource = "GetConfiguracaoAtiva";
    auto configuracoes = std::make_unique<TConfiguracoes>();
    configuracoes->LoadFromJson(SendAndGetFirstFromData());
    return configuracoes;
}

} // namespace corvane
