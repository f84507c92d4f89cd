#pragma once
// The XML layout model: which elements of a fiscal document are visited, which attributes and
// child values become columns, and how each column is headed and typed. Read-only once loaded;
// an import keeps its own deep copy.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace corvane {

enum class TTipoAtributo : uint8_t { scAtributo = 0, scChildValue = 1, scTag = 2 };

// What an unknown "TIPO_ATRIBUTO" is stored as: the entry stays in its list and does nothing.
constexpr TTipoAtributo scTipoAtributoInvalido = static_cast<TTipoAtributo>(0xFF);

class TAtributos {
public:
    // Fills the entry from the JSON text of one attribute object.
    void LerJsonConfigAtributo(const std::string& aJsonString);
    void lerJson(const nlohmann::json& aObjeto);
    std::unique_ptr<TAtributos> Clone() const { return std::make_unique<TAtributos>(*this); }

    TTipoAtributo TipoAtributo = TTipoAtributo::scChildValue;
    std::string NomeAtributo;
    std::string DsAtributo;
    int32_t TAMANHO = 0;
    std::string TIPO = "STRING";
};

using TListaAtributos = std::vector<std::unique_ptr<TAtributos>>;

class TTAGS {
public:
    void LerJsonConfigTag(const std::string& aJsonString);
    void lerJson(const nlohmann::json& aObjeto);
    std::unique_ptr<TTAGS> Clone() const;

    std::string DsTag;
    bool IsArray = false;
    bool IsAtributo = false;
    bool ExibeColuna = true;
    std::vector<std::unique_ptr<TTAGS>> Tags;
    TListaAtributos Atributos;
};

using TListaTags = std::vector<std::unique_ptr<TTAGS>>;

class TLayout {
public:
    void LerJsonConfigLayout(const std::string& aJsonString);
    void lerJson(const nlohmann::json& aObjeto);
    std::unique_ptr<TLayout> Clone() const;

    std::string NOME;
    std::string TAG_ID;
    TListaTags TAGS;
};

class TMainLayoutConfig {
public:
    // Text that is not JSON, or has no "Layout" array, gives no layouts. A root that is not an
    // object raises ECorvane. A failure inside the layouts ends the reading with a line
    // "Erro ao processar JSON: ..." on stderr; the layouts read before it are kept.
    void LerJsonConfigLayouts(const std::string& aJsonString);

    std::vector<std::unique_ptr<TLayout>> Layout;
};

} // namespace corvane
