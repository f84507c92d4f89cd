/*
 * Converts a configuration record between its fields and JSON text. getAsJson writes the fields as
 * a one-line object, and LoadFromJson reads them back through the shared JSON helpers.
 */
#include "service/Model.Configuracoes.h"

#include "app/Comum.Json.h"

namespace corvane {

std::string TConfiguracoes::getAsJson() const
{
    // ordered_json keeps the keys in the order they are listed here, so the output always has them
    // in this sequence.
    const nlohmann::ordered_json objeto{{"idConfiguracao", IdConfiguracao},
                                        {"descricao", Descricao},
                                        {"config", Config},
                                        {"config2", Config2},
                                        {"versao", Versao},
                                        {"versaoSistema", VersaoSistema},
                                        {"linkDownloadSistema", LinkDownloadSistema},
                                        {"ativo", Ativo}};
    // An indent of -1 gives a single line. Invalid UTF-8 in a text field is replaced instead of
    // raising, and non-ASCII text is written unescaped.
    return objeto.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void TConfiguracoes::LoadFromJson(const std::string& aJsonString)
{
    const auto texto = apararTexto(aJsonString);
    // Blank input returns before any field is assigned, so the object keeps its previous values.
    if (texto.empty())
        return;
    const auto objeto = lerObjetoJson(texto, "Configuração inválida: o texto não é um objeto JSON.");
    lerCampo(objeto, "IdConfiguracao", IdConfiguracao);
    lerCampo(objeto, "Descricao", Descricao);
    lerCampo(objeto, "Config", Config);
    lerCampo(objeto, "Config2", Config2);
    lerCampo(objeto, "Versao", Versao);
    lerCampo(objeto, "VersaoSistema", VersaoSistema);
    lerCampo(objeto, "LinkDownloadSistema", LinkDownloadSistema);
    lerCampo(objeto, "Ativo", Ativo);
}

} // namespace corvane
