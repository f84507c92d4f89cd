/*
 * Reads the XML layout configuration from JSON strictly. Unlike the SPED model, a key of the wrong
 * type raises ELayout naming the key, while an absent or null key keeps the field's default. Each
 * type's lerJson reads its own keys, and lerLista builds nested TTAGS and TAtributos, so
 * TMainLayoutConfig reaches TLayout, its tags and their attributes recursively. The LerJsonConfig*
 * entry points parse a text, demand an object and hand it to lerJson; the Clone methods deep-copy
 * tags and attributes.
 */
#include "config/Xml.Config.Model.h"

#include "app/Comum.Erros.h"

#include <nlohmann/json.hpp>

#include <iostream>
#include <limits>

namespace corvane {
namespace {

using nlohmann::json;

// The value of aChave, or null when the key is absent or holds JSON null: both give the default.
const json* valorDe(const json& aObjeto, const char* aChave)
{
    const auto achado = aObjeto.find(aChave);
    if (achado == aObjeto.end() || achado->is_null())
        return nullptr;
    return &*achado;
}

[[noreturn]] void tipoErrado(const char* aChave, const char* aTipoEsperado)
{
    // The message names the key and the expected kind, e.g. o valor de "IS_ARRAY" deve ser true ou
    // false.
    throw ELayout(std::string("o valor de \"") + aChave + "\" deve ser " + aTipoEsperado + ".");
}

void ler(const json& aObjeto, const char* aChave, std::string& aCampo)
{
    if (const json* valor = valorDe(aObjeto, aChave)) {
        if (!valor->is_string())
            tipoErrado(aChave, "um texto");
        aCampo = valor->get<std::string>();
    }
}

void ler(const json& aObjeto, const char* aChave, bool& aCampo)
{
    if (const json* valor = valorDe(aObjeto, aChave)) {
        if (!valor->is_boolean())
            tipoErrado(aChave, "true ou false");
        aCampo = valor->get<bool>();
    }
}

void ler(const json& aObjeto, const char* aChave, int32_t& aCampo)
{
    const json* valor = valorDe(aObjeto, aChave);
    if (!valor)
        return;
    // JSON integers may be stored unsigned or signed; both are range-checked, so 3000000000 raises
    // instead of wrapping.
    if (valor->is_number_unsigned()) {
        if (valor->get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
            tipoErrado(aChave, "um número inteiro de 32 bits");
        aCampo = static_cast<int32_t>(valor->get<uint64_t>());
    } else if (valor->is_number_integer()) {
        const int64_t numero = valor->get<int64_t>();
        if (numero < std::numeric_limits<int32_t>::min() || numero > std::numeric_limits<int32_t>::max())
            tipoErrado(aChave, "um número inteiro de 32 bits");
        aCampo = static_cast<int32_t>(numero);
    } else {
        // A float, a text or any other non-integer raises; 2.5 is not truncated.
        tipoErrado(aChave, "um número inteiro");
    }
}

const json& exigirObjeto(const json& aValor, const char* aOnde)
{
    if (!aValor.is_object())
        throw ELayout(std::string(aOnde) + " não é um objeto JSON.");
    return aValor;
}

// A list key that is absent, null or not an array leaves the list empty.
template <typename T>
void lerLista(const json& aObjeto, const char* aChave, std::vector<std::unique_ptr<T>>& aLista)
{
    const json* valor = valorDe(aObjeto, aChave);
    if (!valor || !valor->is_array())
        return;
    for (const auto& elemento : *valor) {
        // Unlike the SPED reader, an element that is not an object aborts the whole list with
        // ELayout.
        if (!elemento.is_object())
            throw ELayout(std::string("um elemento de \"") + aChave + "\" não é um objeto JSON.");
        auto item = std::make_unique<T>();
        item->lerJson(elemento);
        aLista.push_back(std::move(item));
    }
}

json objetoDeTexto(const std::string& aJsonString)
{
    // Parsing with exceptions off yields a discarded value on bad syntax, which is turned into
    // ELayout here.
    json objeto = json::parse(aJsonString, nullptr, false);
    if (objeto.is_discarded())
        throw ELayout("texto JSON inválido.");
    // Top-level arrays and scalars are refused.
    exigirObjeto(objeto, "o texto");
    return objeto;
}

std::string maiusculasAscii(std::string aTexto)
{
    for (char& c : aTexto)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return aTexto;
}

TTipoAtributo tipoAtributoDeTexto(const std::string& aTexto)
{
    static const char* const nomes[] = {"ATRIBUTO", "CHILD", "TAG"};
    const std::string texto = maiusculasAscii(aTexto);
    // Comparison is on the upper-cased text, so "child" or "Tag" match; the position in nomes
    // becomes the enum value: ATRIBUTO 0, CHILD 1, TAG 2.
    for (uint8_t i = 0; i < 3; ++i)
        if (texto == nomes[i])
            return static_cast<TTipoAtributo>(i);
    // Any other text yields scTipoAtributoInvalido rather than raising.
    return scTipoAtributoInvalido;
}

template <typename T>
std::vector<std::unique_ptr<T>> clonarLista(const std::vector<std::unique_ptr<T>>& aLista)
{
    std::vector<std::unique_ptr<T>> copia;
    copia.reserve(aLista.size());
    for (const auto& item : aLista)
        copia.push_back(item->Clone());
    return copia;
}

} // namespace

void TAtributos::LerJsonConfigAtributo(const std::string& aJsonString)
{
    lerJson(objetoDeTexto(aJsonString));
}

void TAtributos::lerJson(const json& aObjeto)
{
    exigirObjeto(aObjeto, "o atributo");
    // An absent or null TIPO_ATRIBUTO leaves "CHILD", so the type becomes the CHILD value.
    std::string tipoAtributo = "CHILD";
    ler(aObjeto, "TIPO_ATRIBUTO", tipoAtributo);
    TipoAtributo = tipoAtributoDeTexto(tipoAtributo);
    ler(aObjeto, "NOME_ATRIBUTO", NomeAtributo);
    // DsAtributo starts as the name, so it falls back to NomeAtributo when DS_ATRIBUTO is absent
    // or null.
    DsAtributo = NomeAtributo;
    ler(aObjeto, "DS_ATRIBUTO", DsAtributo);
    ler(aObjeto, "TAMANHO", TAMANHO);
    ler(aObjeto, "TIPO", TIPO);
}

void TTAGS::LerJsonConfigTag(const std::string& aJsonString)
{
    lerJson(objetoDeTexto(aJsonString));
}

void TTAGS::lerJson(const json& aObjeto)
{
    exigirObjeto(aObjeto, "a tag");
    ler(aObjeto, "DS_TAG", DsTag);
    ler(aObjeto, "IS_ARRAY", IsArray);
    ler(aObjeto, "IS_ATRIBUTO", IsAtributo);
    ler(aObjeto, "EXIBE_COLUNA", ExibeColuna);
    // Nested TAGS recurse through TTAGS::lerJson, so a tag tree of any depth is read; an error
    // deep inside unwinds out of the whole tag.
    lerLista(aObjeto, "TAGS", Tags);
    lerLista(aObjeto, "ATRIBUTOS", Atributos);
}

std::unique_ptr<TTAGS> TTAGS::Clone() const
{
    // Fields are copied one by one and children through clonarLista, so a new field needs a line
    // here too.
    auto copia = std::make_unique<TTAGS>();
    copia->DsTag = DsTag;
    copia->IsArray = IsArray;
    copia->IsAtributo = IsAtributo;
    copia->ExibeColuna = ExibeColuna;
    copia->Tags = clonarLista(Tags);
    copia->Atributos = clonarLista(Atributos);
    return copia;
}

void TLayout::LerJsonConfigLayout(const std::string& aJsonString)
{
    lerJson(objetoDeTexto(aJsonString));
}

void TLayout::lerJson(const json& aObjeto)
{
    exigirObjeto(aObjeto, "o layout");
    ler(aObjeto, "NOME", NOME);
    ler(aObjeto, "TAG_ID", TAG_ID);
    lerLista(aObjeto, "TAGS", TAGS);
}

std::unique_ptr<TLayout> TLayout::Clone() const
{
    auto copia = std::make_unique<TLayout>();
    copia->NOME = NOME;
    copia->TAG_ID = TAG_ID;
    copia->TAGS = clonarLista(TAGS);
    return copia;
}

void TMainLayoutConfig::LerJsonConfigLayouts(const std::string& aJsonString)
{
    // Unlike objetoDeTexto, invalid JSON here returns quietly and leaves Layout unchanged.
    const json documento = json::parse(aJsonString, nullptr, false);
    if (documento.is_discarded())
        return;
    // This throw is outside the try below, so a non-object document reaches the caller.
    if (!documento.is_object())
        throw ELayout("O arquivo de configurações XML não contém um objeto JSON.");
    const json* layouts = valorDe(documento, "Layout");
    // An absent, null or non-array Layout key loads nothing.
    if (!layouts || !layouts->is_array())
        return;
    try {
        for (const auto& elemento : *layouts) {
            // Appended only when read whole: a layout that fails half-way is dropped.
            auto layout = std::make_unique<TLayout>();
            layout->lerJson(elemento);
            Layout.push_back(std::move(layout));
        }
    } catch (const std::exception& erro) {
        // An error derived from std::exception ends the loop and is written to standard error;
        // layouts read before it stay in Layout, and later ones are not read.
        std::cerr << "Erro ao processar JSON: " << erro.what() << std::endl;
    }
}

} // namespace corvane
