#pragma once
// The product as the service sends it; the program's own product code is "CORVANE".
#include <memory>
#include <string>

namespace corvane {

inline constexpr const char* kSiglaProduto = "CORVANE";

class TProduto {
public:
    // Compact JSON with the keys "idProduto", "descricaoProduto", "sigla".
    std::string getAsJson() const;
    // As TConfiguracoes::LoadFromJson.
    void LoadFromJson(const std::string& aJsonString);
    std::unique_ptr<TProduto> Clone() const { return std::make_unique<TProduto>(*this); }

    int IdProduto = 0;
    std::string DescricaoProduto;
    std::string Sigla;
};

} // namespace corvane
