/*
 * Finds JSON object members by field name, ignoring letter case and an optional leading F, and
 * copies a value into a string or int field only when its type fits. Also trims text, and parses a
 * text as an object or raises EDadosEntrada.
 */
#include "app/Comum.Json.h"

#include "app/Comum.Erros.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <limits>

namespace corvane {
namespace {

bool mesmoNome(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

} // namespace

const nlohmann::ordered_json* valorCampo(const nlohmann::ordered_json& aObjeto, std::string_view aCampo)
{
    if (!aObjeto.is_object())
        return nullptr;
    const nlohmann::ordered_json* valor = nullptr;
    for (auto item = aObjeto.begin(); item != aObjeto.end(); ++item) {
        std::string_view chave = item.key();
        // A key one character longer that starts with F or f also matches once the F is dropped.
        // The loop does not stop at a match, so the last one wins: in {"nome":1,"FNOME":2} the
        // value is 2.
        if (mesmoNome(chave, aCampo) || (chave.size() == aCampo.size() + 1 && (chave[0] == 'F' || chave[0] == 'f') &&
                                         mesmoNome(chave.substr(1), aCampo)))
            valor = &item.value();
    }
    return valor;
}

void lerCampo(const nlohmann::ordered_json& aObjeto, std::string_view aCampo, std::string& aValor)
{
    if (const auto* valor = valorCampo(aObjeto, aCampo); valor && valor->is_string())
        aValor = valor->get<std::string>();
}

void lerCampo(const nlohmann::ordered_json& aObjeto, std::string_view aCampo, int& aValor)
{
    const auto* valor = valorCampo(aObjeto, aCampo);
    if (!valor || !valor->is_number_integer())
        return;
    // Unsigned values above INT_MAX and signed ones outside the int range leave aValor untouched.
    if (valor->is_number_unsigned()) {
        const auto numero = valor->get<std::uint64_t>();
        if (numero <= static_cast<std::uint64_t>(std::numeric_limits<int>::max()))
            aValor = static_cast<int>(numero);
        return;
    }
    const auto numero = valor->get<std::int64_t>();
    if (numero >= std::numeric_limits<int>::min() && numero <= std::numeric_limits<int>::max())
        aValor = static_cast<int>(numero);
}

std::string apararTexto(const std::string& aTexto)
{
    const auto inicio = aTexto.find_first_not_of(" \t\r\n");
    if (inicio == std::string::npos)
        return {};
    return aTexto.substr(inicio, aTexto.find_last_not_of(" \t\r\n") - inicio + 1);
}

nlohmann::ordered_json lerObjetoJson(const std::string& aTexto, const std::string& aMensagem)
{
    // Without exceptions, a parse error yields a discarded value instead of a throw, so bad JSON
    // and a non-object both end in the same EDadosEntrada.
    auto valor = nlohmann::ordered_json::parse(aTexto, nullptr, false);
    if (valor.is_discarded() || !valor.is_object())
        throw EDadosEntrada(aMensagem);
    return valor;
}

} // namespace corvane
