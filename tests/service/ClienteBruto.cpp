#include "ClienteBruto.h"

#include "service/Model.Cliente.h"

#include <curl/curl.h>
#include <nlohmann/json.hpp>

#include <memory>

namespace corvane::teste {

TRespostaBruta requisitar(const TServicoTeste& aServico, const std::string& aEndereco, const std::string& aCaminho,
                          const std::string& aCorpo)
{
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    TRespostaBruta resposta;
    const std::string url = aServico.host() + aCaminho;
    const std::string interface = "host!" + aEndereco;
    const std::string ca = aServico.ca().string();
    const std::string usuario = "API_CORVANE:" + aServico.opcoes().SenhaApiBasic;
    curl_slist* cabecalhos = curl_slist_append(nullptr, "Content-Type: application/json");
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_INTERFACE, interface.c_str());
    curl_easy_setopt(c, CURLOPT_CAINFO, ca.c_str());
    curl_easy_setopt(c, CURLOPT_USERPWD, usuario.c_str());
    curl_easy_setopt(c, CURLOPT_TIMEOUT, 5L);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, cabecalhos);
    if (!aCorpo.empty())
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, aCorpo.c_str());
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &resposta.Corpo);
    curl_easy_setopt(
        c, CURLOPT_WRITEFUNCTION, +[](char* aDados, size_t aTamanho, size_t aQuantidade, void* aSaida) {
            static_cast<std::string*>(aSaida)->append(aDados, aTamanho * aQuantidade);
            return aTamanho * aQuantidade;
        });
    const CURLcode resultado = curl_easy_perform(c);
    curl_slist_free_all(cabecalhos);
    if (resultado != CURLE_OK) {
        resposta.Mensagem = curl_easy_strerror(resultado);
        return resposta;
    }
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &resposta.Status);
    const auto envelope = nlohmann::json::parse(resposta.Corpo, nullptr, false);
    if (envelope.is_object()) {
        resposta.Sucesso = envelope.value("success", false);
        resposta.Mensagem = envelope.value("message", "");
    }
    return resposta;
}

std::string corpoCliente(const std::string& aCpfCnpj, const std::string& aChave, const std::string& aValor)
{
    TCliente cliente;
    cliente.Cpf_Cnpj = aCpfCnpj;
    auto endereco = std::make_unique<TClienteEnderecos>();
    endereco->CEP = "01001000";
    endereco->Endereco = "Rua do Invasor";
    endereco->Numero = "1";
    cliente.ClienteEnderecos.push_back(std::move(endereco));
    nlohmann::ordered_json corpo = nlohmann::ordered_json::object();
    if (!aChave.empty())
        corpo[aChave] = aValor;
    corpo["Cliente"] = cliente.getAsJsonCrypt();
    return corpo.dump();
}

} // namespace corvane::teste
