// The XML import: any bytes, as a document of each kind (NF-e, CT-e, NFS-e) flattened with the
// default layouts. A refusal (ECorvane) is an answer; anything else is a finding.
#include "ApoioFuzz.h"
#include "Comum.Erros.h"
#include "Xml.Config.h"
#include "Xml.XmlToExcel.h"

using namespace corvane;

namespace {

std::string& layouts()
{
    static std::string texto = fuzz::lerFonte("layouts/xml-layouts.json");
    return texto;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::prepararAmbiente();
    layouts();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aDados, size_t aTamanho)
{
    const auto arquivo = fuzz::gravarEntrada(aDados, aTamanho, "entrada.xml");
    fuzz::escolherArquivos({arquivo.string()});
    for (const auto tipo : {TTipoXML::scNFE, TTipoXML::scCTE, TTipoXML::scNFSE}) {
        TFontesXml fontes;
        fontes.CarregarLayout = [](TTipoConfigXml aTipo) { return TXmlLayouConfig::NewDeTexto(aTipo, layouts()); };
        fontes.CriarExcel = &fuzz::excelDescarte;
        fontes.PastaSaida = fuzz::pastaSaidaVazia().string();
        try {
            TXmlToExel::New(tipo, fontes)->importarXML(nullptr, nullptr);
        } catch (const ECorvane&) {
        }
    }
    return 0;
}
