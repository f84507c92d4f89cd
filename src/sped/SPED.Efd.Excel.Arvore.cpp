#include "SPED.Efd.Excel.Arvore.h"

namespace corvane::efdexcel {

TBloco* TListaRegistros::localizar(std::string_view aLinha) const
{
    const auto achado = FPorLinha.find(aLinha);
    return achado == FPorLinha.end() ? nullptr : achado->second;
}

TBloco* TListaRegistros::primeiroDoTipo(std::string_view aNomeBloco) const
{
    const auto achado = FPorTipo.find(aNomeBloco);
    return achado == FPorTipo.end() ? nullptr : achado->second;
}

TBloco& TListaRegistros::adicionar(std::unique_ptr<TBloco> aBloco)
{
    TBloco& bloco = *aBloco;
    FItens.push_back(std::move(aBloco));
    // emplace keeps the first record of a line or type, which is the one a lookup must find.
    FPorLinha.emplace(bloco.FLinha, &bloco);
    FPorTipo.emplace(bloco.FNomeBloco, &bloco);
    return bloco;
}

TListaRegistros& TBloco::FBlocosFilhoCriar()
{
    if (!FBlocosFilho)
        FBlocosFilho = std::make_unique<TListaRegistros>();
    return *FBlocosFilho;
}

TArquivo* TListaArquivos::localizarArquivo(const std::string& aId) const
{
    const auto achado = FPorId.find(aId);
    return achado == FPorId.end() ? nullptr : achado->second;
}

TArquivo& TListaArquivos::adicionar(std::unique_ptr<TArquivo> aArquivo)
{
    TArquivo& arquivo = *aArquivo;
    FItens.push_back(std::move(aArquivo));
    FPorId.emplace(arquivo.FId, &arquivo);
    return arquivo;
}

} // namespace corvane::efdexcel
