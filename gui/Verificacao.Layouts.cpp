#include "Verificacao.Layouts.h"

#include "app/Comum.Erros.h"
#include "sped/SPED.Efd.Tipo.h"

#include <map>

namespace corvane::gui {

TCarregarLayout lerLayoutsDosArquivos(const std::vector<std::string>& aArquivos)
{
    auto lidos = std::make_shared<std::map<TTipoConfig, std::shared_ptr<ISpedConfig>>>();
    for (const auto& arquivo : aArquivos)
        if (const auto tipo = detectarTipoTexto(arquivo); tipo && !lidos->count(*tipo))
            (*lidos)[*tipo] = TSpedConfig::New(*tipo);
    return [lidos](TTipoConfig aTipo) {
        const auto lido = lidos->find(aTipo);
        if (lido == lidos->end() || !lido->second)
            throw ELayout("O layout da " + nomeTipoSped(aTipo) + " não foi carregado.");
        return lido->second;
    };
}

} // namespace corvane::gui
