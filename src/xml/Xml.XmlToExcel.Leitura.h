#pragma once
// The flattening phase of the XML import: each file's tree becomes rows of columns, driven only by
// the layout. Array tags turn repeated elements into one row each, with the document's values
// repeated on every row.
#include "app/Comum.Conversao.h"
#include "config/Xml.Config.Model.h"
#include "xml/Xml.XmlToExcel.Linhas.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pugi {
class xml_node;
}

namespace corvane {

class TIndiceFilhos;

// Receives each document as soon as it is flattened, with the number (from 1) of its file.
using TDocumentoLido = std::function<void(TXml& aXml, int64_t aNumeroArquivo)>;

class TLeitorXml {
public:
    // aConfig must outlive aListaXml's rows: their headers and types point into it.
    TLeitorXml(const TLayout& aConfig, TListaXml& aListaXml, const TAndamento& aAndamento);
    ~TLeitorXml();

    // One TXml per file that has a root element; false when aArquivos is empty. A file that
    // cannot be read or is not well-formed raises ECorvane naming it (with line and column).
    // Without aDocumentoLido the documents are appended to the list; with it, each one is handed
    // over and released before the next file is read, so only the row count grows in the list.
    bool lerArquivosXml(const std::vector<std::string>& aArquivos, const TDocumentoLido& aDocumentoLido = {});

private:
    void processarTag(const TTAGS& aTag, const pugi::xml_node& aNo, size_t aLinha, bool& aDentroItem, bool aNoPresente);
    void processarAtributos(const TListaAtributos& aAtributos, const pugi::xml_node& aNo, size_t aLinha,
                            const TListaTags& aSubTags, bool& aDentroItem, bool aNoPresente);
    void processarSubTags(const TListaTags& aSubTags, const pugi::xml_node& aNo, size_t aLinha, bool aDentroItem,
                          bool aNoPresente);
    void adicionarColuna(size_t aLinha, std::string_view aCabecalho, TValorXml aValor, std::string_view aTipo,
                         int32_t aTamanho);

    const TLayout& FConfig;
    TListaXml& FListaXml;
    const TAndamento& FAndamento;
    IBarraProgresso& FProgresso;
    ITextoStatus& FStatus;
    TXml* FXml = nullptr;
    // The current document's children by name.
    std::unique_ptr<TIndiceFilhos> FIndice;
    size_t FLarguraVista = 0;
};

} // namespace corvane
