/*
 * Supplies the XML tests with layouts parsed from JSON text, a one-layout JSON document wrapper
 * and a one-line text form of a flattened row, so assertions can compare rows as plain strings.
 */
#include "AuxiliarXml.h"

namespace corvane::teste {

std::unique_ptr<TLayout> layoutDeTexto(const std::string& aJson)
{
    auto layout = std::make_unique<TLayout>();
    layout->LerJsonConfigLayout(aJson);
    return layout;
}

std::string documentoLayouts(const std::string& aLayoutJson)
{
    // For example {"NOME": "NFE"} becomes {"Layout": [{"NOME": "NFE"}]}; the argument is pasted in
    // unchecked.
    return R"({"Layout": [)" + aLayoutJson + "]}";
}

std::string textoLinha(const TLinhaXml& aLinha)
{
    std::string texto;
    for (const auto& coluna : aLinha.Colunas) {
        if (!texto.empty())
            texto += " | ";
        texto += std::string(coluna.Cabecalho) + "=";
        if (const auto* valor = std::get_if<std::string>(&coluna.Valor))
            texto += *valor;
        else if (const auto* contador = std::get_if<int32_t>(&coluna.Valor))
            texto += "#" + std::to_string(*contador);
        else
            texto += "∅";
    }
    return texto;
}

} // namespace corvane::teste
