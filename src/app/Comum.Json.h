#pragma once
// Reading records by field name: a JSON key names a field whatever its letter case, with or
// without the field's leading F ("idCliente", "IDCLIENTE" and "FIdCliente" all name FIdCliente).
#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace corvane {

// The value of the last key naming aCampo (the field name without its F), or null.
const nlohmann::ordered_json* valorCampo(const nlohmann::ordered_json& aObjeto, std::string_view aCampo);

// Copies the value into the field when the key is present and of a fitting type; null, an absent
// key or another type leaves the field as it was. Integers beyond 32 bits are refused the same way.
void lerCampo(const nlohmann::ordered_json& aObjeto, std::string_view aCampo, std::string& aValor);
void lerCampo(const nlohmann::ordered_json& aObjeto, std::string_view aCampo, int& aValor);

// aTexto without blanks and line breaks around it.
std::string apararTexto(const std::string& aTexto);

// Parses aTexto as a JSON object; raises ECorvane with aMensagem when it is no JSON or another type.
nlohmann::ordered_json lerObjetoJson(const std::string& aTexto, const std::string& aMensagem);

} // namespace corvane
