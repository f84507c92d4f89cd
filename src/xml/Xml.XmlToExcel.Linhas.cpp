/*
 * Row creation for flattened XML documents, keeping the list's row total.
 */
#include "xml/Xml.XmlToExcel.Linhas.h"

namespace corvane {

void TListaXml::AddLinha(TXml& aXml, TLinhaXml aLinha)
{
    aXml.Linhas.push_back(std::move(aLinha));
    ++ContLinhas;
}

} // namespace corvane
