/*
 * Builds the service address and the Basic credentials from the deployment settings, failing at
 * construction when either setting is blank. The user name is fixed, and the password is checked
 * in time independent of where texts differ.
 */
#include "service/uApiConfig.h"

#include "app/Comum.Ambiente.h"
#include "app/Comum.Erros.h"

#include <openssl/crypto.h>

namespace corvane {

TApiConfig::TApiConfig() : FUsuarioApiBasic("API_CORVANE")
{
    std::string host = configuracaoAmbiente("HostServico");
    while (!host.empty() && host.back() == '/')
        host.pop_back();
    if (host.empty())
        throw EUso("O endereço do serviço (HostServico) não está configurado em Corvane.ini.");
    FBaseUrl = host + "/Api-Corvane";
    FSenhaApiBasic = configuracaoAmbiente("SenhaApiBasic");
    if (FSenhaApiBasic.empty())
        throw EUso("A senha do serviço (SenhaApiBasic) não está configurada em Corvane.ini.");
}

std::shared_ptr<iApiConfig> TApiConfig::New()
{
    return std::shared_ptr<iApiConfig>(new TApiConfig());
}

bool TApiConfig::ValidaUsuarioApiBasic(const std::string& AUsername, const std::string& APassword) const
{
    // Both compared every time, so that the time taken tells nothing about which one differed.
    const bool usuario = textosIguaisTempoConstante(AUsername, FUsuarioApiBasic);
    const bool senha = textosIguaisTempoConstante(APassword, FSenhaApiBasic);
    return usuario && senha;
}

bool textosIguaisTempoConstante(const std::string& a, const std::string& b)
{
    // Texts of different lengths are unequal at once. For equal lengths, CRYPTO_memcmp reads every
    // byte whatever the first difference.
    if (a.size() != b.size())
        return false;
    return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

} // namespace corvane
