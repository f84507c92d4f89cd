/*
 * Builds the program's failures and reads a category back from any caught exception; comIntroducao
 * prefixes the text and keeps the category and the location.
 */
#include "app/Comum.Erros.h"

namespace corvane {

ECorvane::ECorvane(TCategoriaErro aCategoria, const std::string& aMensagem, TLocalErro aLocal)
    : std::runtime_error(aMensagem), FCategoria(aCategoria), FLocal(std::move(aLocal))
{
}

ECorvane ECorvane::comIntroducao(const std::string& aIntroducao) const
{
    return ECorvane(FCategoria, aIntroducao + what(), FLocal);
}

TCategoriaErro categoriaErro(const std::exception& aErro) noexcept
{
    if (const auto* erro = dynamic_cast<const ECorvane*>(&aErro))
        return erro->categoria();
    return TCategoriaErro::Interno;
}

} // namespace corvane
