#pragma once
// A pull scanner for the XML of the sheet parts, fed straight from inflate: start tags, end tags
// and pieces of text, names as local names, attributes read on demand. It checks what the sheets
// need to be read right (nesting, entities, UTF-8, characters XML forbids) and no more; a
// DOCTYPE is refused, since no workbook part has one.
#include "spreadsheet/Planilha.Inflador.h"

#include <string>
#include <string_view>
#include <vector>

namespace corvane::planilha {

class TVarredorXml {
public:
    enum class TToken { tInicio, tFim, tTexto, tFimParte };

    // aDescricao names the part in messages ("planilha \"C100\""). With aAdiantado the part is
    // inflated ahead by a thread of its own (see TInfladorAdiantado).
    TVarredorXml(std::shared_ptr<TPacoteZip> aPacote, const std::string& aParte, const std::string& aDescricao,
                 bool aAdiantado = false);

    TToken proximo();
    // Local name of the element of the last tInicio or tFim (valid until the next token).
    std::string_view nome() const { return FNome; }
    // The value of the attribute of the last tInicio with this local name, decoded; false when
    // the element has none. The view lasts until the next token.
    bool atributo(std::string_view aNome, std::string_view& aValor);
    // The attributes of the last tInicio one after the other, from aPosicao 0: local name (an
    // "xmlns..." name whole) and decoded value; false after the last.
    bool proximoAtributo(size_t& aPosicao, std::string_view& aNome, std::string_view& aValor);
    // The decoded piece of text of the last tTexto; a long text comes in several pieces.
    std::string_view texto() const { return FTexto; }
    // A cell element in one of the shapes sheet writers use, whole in the buffer and at the current
    // position: <c .../>, <c ...></c>, <c ...><v>text</v></c> or <c ...><is><t>text</t></is></c>,
    // no prefix, attributes in double quotes, text of plain characters and valid UTF-8. Consumed, with
    // its attributes r, s and t and its text; false (nothing consumed) for any other shape, left
    // to the tokens. The views last until the next call.
    struct TCelulaSimples {
        std::string_view Referencia, Estilo, Tipo, Texto;
        bool TemReferencia = false, TemEstilo = false, TemTipo = false, TemTexto = false;
    };
    bool celulaSimples(TCelulaSimples& aCelula);
    // Raises ECorvane: invalid XML at the current line of the part.
    [[noreturn]] void falhar(const std::string& aDetalhe) const;
    const std::string& arquivo() const { return FFluxo.arquivo(); }

private:
    bool encher();
    bool garantir(size_t aBytes);
    TToken marca();
    TToken textoCru();
    TToken secaoCData();
    void pular(std::string_view aFim);
    // Entity references (unless aEntidades is false: CDATA), line ends, UTF-8 and the characters XML
    // forbids; attribute values have their blanks made spaces.
    void decodificar(const char* aInicio, const char* aFim, std::string& aSaida, bool aAtributo,
                     bool aEntidades = true);
    void contarLinhas(const char* aInicio, const char* aFim);

    TInfladorAdiantado FFluxo;
    std::vector<char> FBuffer;
    size_t FPosicao = 0;
    size_t FFim = 0;
    bool FAcabou = false;
    int64_t FLinha = 1;
    // The tag being handed out: its name and the raw text of its attributes.
    std::string_view FNome;
    std::string_view FAtributos;
    bool FVazioPendente = false;
    bool FDentroCData = false;
    bool FRaizVista = false;
    // The names of the open elements one after the other, and where each starts.
    std::string FPilha;
    std::vector<uint32_t> FInicios;
    std::string_view FTexto;
    std::string FDecodificado;
    std::string FValor;
};

} // namespace corvane::planilha
