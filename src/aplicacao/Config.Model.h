#pragma once
// The local customer record: who logged in or signed up on this machine and which layout
// configuration the last refresh installed. Stored sealed in Data/Data.ini.
#include <memory>
#include <string>

namespace corvane {

class TArquivoConfig {
public:
    // Compact JSON, keys "IdCliente", "NomeCliente", "Email", "Telefone", "Cpf_Cnpj", "Status",
    // "IdProduto", "DescricaoProduto", "IdConfiguracao", "VersaoConfiguracao" in this order.
    std::string getAsJson() const;
    // Keys matched whatever their letter case; raises ECorvane when the text is no JSON object.
    void LoadFromJson(const std::string& aJsonString);
    std::unique_ptr<TArquivoConfig> Clone() const { return std::make_unique<TArquivoConfig>(*this); }

    // 0: no customer stored.
    int IdCLiente = 0;
    std::string NomeCliente;
    std::string Email;
    std::string Telefone;
    std::string Cpf_Cnpj;
    // "A" whenever written.
    std::string Status;
    int IdProduto = 0;
    std::string DescricaoProduto;
    int IdConfiguracao = 0;
    int VersaoConfiguracao = 0;
};

} // namespace corvane
