#include "SPED.Efd.Txt.Blocos.h"

namespace corvane {

TDadosBloco* TListaBlocos::localizar(std::string_view aNome) const
{
    const auto achado = FPorNome.find(std::string(aNome));
    return achado == FPorNome.end() ? nullptr : achado->second;
}

TDadosBloco& TListaBlocos::adicionar(std::unique_ptr<TDadosBloco> aBloco)
{
    TDadosBloco& bloco = *aBloco;
    FBloco.push_back(std::move(aBloco));
    FPorNome.emplace(bloco.FNomeBloco, &bloco);
    return bloco;
}

TDadosBlocoPai* TListaBlocosPai::localizar(std::string_view aNome) const
{
    for (const auto& pai : FBlocoPai)
        if (pai->FNomeBloco == aNome)
            return pai.get();
    return nullptr;
}

TDadosBlocoPai& TListaBlocosPai::obter(std::string_view aNome)
{
    if (auto* pai = localizar(aNome))
        return *pai;
    FBlocoPai.push_back(std::make_unique<TDadosBlocoPai>());
    FBlocoPai.back()->FNomeBloco = std::string(aNome);
    return *FBlocoPai.back();
}

TListaColunas copiarColunas(const TListaColunas& aColunas)
{
    TListaColunas copia;
    copia.reserve(aColunas.size());
    for (const auto& coluna : aColunas)
        copia.push_back(coluna->Clone());
    return copia;
}

} // namespace corvane
