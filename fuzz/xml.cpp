// The XML import: any bytes, as a document of each kind (NF-e, CT-e, NFS-e) flattened with the
// default layouts. A refusal (ECorvane) is an answer; anything else is a finding.
#include "ApoioFuzz.h"
#include "app/Comum.Erros.h"
#include "config/Xml.Config.h"
#include "xml/Xml.XmlToExcel.h"

#include <map>

using namespace corvane;

namespace {

// Parsed once: reading the whole layout document for every input would be most of each run.
std::shared_ptr<IXmlLayouConfig> layout(TTipoConfigXml aTipo)
{
    static const std::string texto = fuzz::lerFonte("layouts/xml-layouts.json");
    static std::map<TTipoConfigXml, std::shared_ptr<IXmlLayouConfig>> carregados;
    auto& config = carregados[aTipo];
    if (!config)
        config = TXmlLayouConfig::NewDeTexto(aTipo, texto);
    return config;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::prepararAmbiente();
    for (const auto tipo : {TTipoConfigXml::configNFE, TTipoConfigXml::configCTE, TTipoConfigXml::configNFSE})
        layout(tipo);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aDados, size_t aTamanho)
{
    const auto arquivo = fuzz::gravarEntrada(aDados, aTamanho, "entrada.xml");
    for (const auto tipo : {TTipoXML::scNFE, TTipoXML::scCTE, TTipoXML::scNFSE}) {
        TFontesXml fontes;
        fontes.CarregarLayout = &layout;
        fontes.CriarExcel = &fuzz::excelDescarte;
        fontes.PastaSaida = fuzz::pastaSaidaVazia().string();
        try {
            TXmlToExel::New(tipo, fontes)->converter({arquivo.string()}, TAndamento());
        } catch (const ECorvane&) {
        }
    }
    return 0;
}
