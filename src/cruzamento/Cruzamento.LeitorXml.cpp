/*
 * Reads one NF-e, CT-e or cancellation-event XML file into a TLadoXml. lerArquivoXml first checks
 * the opening 512 bytes, loads the whole file into pugixml only when it looks like XML, and picks
 * a reader by the root element's local name. lerNfe or lerCte fill one TDocumentoXml through
 * identificacao and situacaoProtocolo, while lerCancelamentos scans the whole tree for
 * cancellation events. guardarDocumento then checks the access key, indexes the document in
 * PorChave and reports bad or repeated keys in Problemas. The file is listed in Arquivos before
 * reading, so every Origem can point at it, and is taken back out when it yielded nothing.
 */
#include "cruzamento/Cruzamento.LeitorXml.h"

#include "app/Comum.Regional.h"
#include "cruzamento/Cruzamento.Chave.h"

#include <pugixml.hpp>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>

namespace corvane::cruzamento {
namespace {

// Element names compared without their namespace prefix.
std::string_view nomeLocal(const pugi::xml_node& aNo)
{
    // Everything after the first colon, so "nfe:infNFe" gives "infNFe"; a name with no colon is
    // returned whole.
    const std::string_view nome = aNo.name();
    const auto doisPontos = nome.find(':');
    return doisPontos == std::string_view::npos ? nome : nome.substr(doisPontos + 1);
}

pugi::xml_node filho(const pugi::xml_node& aNo, std::string_view aNome)
{
    // Only the first matching element child is returned, and a null node when none matches. Calls
    // on a null node yield null nodes and empty text, so a missing branch ends as empty text
    // rather than an error.
    for (const auto& no : aNo.children())
        if (no.type() == pugi::node_element && nomeLocal(no) == aNome)
            return no;
    return {};
}

std::string texto(const pugi::xml_node& aNo, std::string_view aNome)
{
    return filho(aNo, aNome).child_value();
}

std::string cnpjOuCpf(const pugi::xml_node& aNo)
{
    const std::string cnpj = texto(aNo, "CNPJ");
    // The CNPJ wins when both are present; with neither the result is empty.
    return cnpj.empty() ? texto(aNo, "CPF") : cnpj;
}

// "1234.56" as the schemas write amounts; absent or unreadable is zero.
double valor(const pugi::xml_node& aNo, std::string_view aNome)
{
    const std::string_view escrito = filho(aNo, aNome).child_value();
    // from_chars leaves numero untouched when nothing parses, which is what makes an absent or
    // unreadable field zero.
    double numero = 0;
    std::from_chars(escrito.data(), escrito.data() + escrito.size(), numero);
    return numero;
}

// The date part of "2024-01-31T10:00:00-03:00" or "2024-01-31".
std::optional<TDataCelula> dataEmissao(const pugi::xml_node& aIde)
{
    std::string_view escrito = filho(aIde, "dhEmi").child_value();
    // dhEmi first, dEmi as the fallback. Only the first ten characters go to lerDataIso, and when
    // it rejects them the document has no date.
    if (escrito.empty())
        escrito = filho(aIde, "dEmi").child_value();
    TDataCelula data;
    if (!lerDataIso(escrito.substr(0, 10), data))
        return std::nullopt;
    return data;
}

// Key, model, series, number and date of an infNFe or infCte; returns its ide. The key is the Id
// after its prefix ("NFe", "CTe"), else the protocol's.
pugi::xml_node identificacao(const pugi::xml_node& aInf, const pugi::xml_node& aProtocolo, std::string_view aPrefixo,
                             TDocumentoXml& aDoc)
{
    std::string_view id = aInf.attribute("Id").value();
    // An Id without the prefix is kept as written: "NFe" followed by the 44 digits loses "NFe",
    // but a bare key stays unchanged.
    if (id.substr(0, aPrefixo.size()) == aPrefixo)
        id.remove_prefix(aPrefixo.size());
    aDoc.Chave = id;
    if (aDoc.Chave.empty())
        aDoc.Chave = texto(filho(aProtocolo, "infProt"), aDoc.Cte ? "chCTe" : "chNFe");
    const pugi::xml_node ide = filho(aInf, "ide");
    aDoc.Modelo = texto(ide, "mod");
    aDoc.Serie = texto(ide, "serie");
    aDoc.Numero = texto(ide, aDoc.Cte ? "nCT" : "nNF");
    aDoc.Data = dataEmissao(ide);
    return ide;
}

// cStat of the authorisation protocol: 100 and 150 authorise, 101 and 151 cancel.
void situacaoProtocolo(const pugi::xml_node& aProtocolo, TDocumentoXml& aDoc)
{
    aDoc.StatusProtocolo = texto(filho(aProtocolo, "infProt"), "cStat");
    // A document read without its protocol (a bare NFe or CTe root, given a null node) has no
    // cStat and so ends SemProtocolo.
    if (aDoc.StatusProtocolo.empty())
        aDoc.Situacao = TSituacaoXml::SemProtocolo;
    else if (aDoc.StatusProtocolo == "100" || aDoc.StatusProtocolo == "150")
        aDoc.Situacao = TSituacaoXml::Autorizado;
    else if (aDoc.StatusProtocolo == "101" || aDoc.StatusProtocolo == "151")
        aDoc.Situacao = TSituacaoXml::Cancelado;
    else
        aDoc.Situacao = TSituacaoXml::Outra;
}

bool lerNfe(const pugi::xml_node& aNfe, const pugi::xml_node& aProtocolo, TDocumentoXml& aDoc)
{
    const pugi::xml_node inf = filho(aNfe, "infNFe");
    if (!inf)
        return false;
    identificacao(inf, aProtocolo, "NFe", aDoc);
    aDoc.Emitente = cnpjOuCpf(filho(inf, "emit"));
    aDoc.Destinatario = cnpjOuCpf(filho(inf, "dest"));
    const pugi::xml_node totais = filho(filho(inf, "total"), "ICMSTot");
    // Each value slot is read from its ICMSTot field; a missing total group gives zero for each.
    for (const TParValor& par : paresNfe)
        aDoc.Valores[par.Valor] = valor(totais, par.CampoXml);
    for (const auto& no : inf.children())
        aDoc.Itens += no.type() == pugi::node_element && nomeLocal(no) == "det";
    situacaoProtocolo(aProtocolo, aDoc);
    return true;
}

// The taker of a CT-e: one of the parties named by toma3 (0 sender, 1 dispatcher, 2 receiver,
// 3 recipient), or toma4 with its own identification; a CT-e OS names it directly.
std::string tomador(const pugi::xml_node& aInf, const pugi::xml_node& aIde)
{
    // Tried in order: the CT-e OS toma under infCte, then toma4 with its own identification, then
    // the toma3 code.
    if (const pugi::xml_node os = filho(aInf, "toma"))
        return cnpjOuCpf(os);
    for (const char* nome : {"toma4", "toma04"})
        if (const pugi::xml_node outro = filho(aIde, nome))
            return cnpjOuCpf(outro);
    for (const char* nome : {"toma3", "toma03"}) {
        const std::string codigo = texto(filho(aIde, nome), "toma");
        static const char* const partes[] = {"rem", "exped", "receb", "dest"};
        // A single digit 0 to 3 indexes partes, so code "2" takes the CNPJ or CPF of receb. Any
        // other code falls through to the next spelling and finally to an empty taker.
        if (codigo.size() == 1 && codigo[0] >= '0' && codigo[0] <= '3')
            return cnpjOuCpf(filho(aInf, partes[codigo[0] - '0']));
    }
    return {};
}

bool lerCte(const pugi::xml_node& aCte, const pugi::xml_node& aProtocolo, TDocumentoXml& aDoc)
{
    const pugi::xml_node inf = filho(aCte, "infCte");
    if (!inf)
        return false;
    // Set before identificacao, which reads the key from chCTe only when Cte is true.
    aDoc.Cte = true;
    const pugi::xml_node ide = identificacao(inf, aProtocolo, "CTe", aDoc);
    aDoc.Emitente = cnpjOuCpf(filho(inf, "emit"));
    aDoc.Destinatario = tomador(inf, ide);
    aDoc.Valores[vDoc] = valor(filho(inf, "vPrest"), "vTPrest");
    // The ICMS group holds one situation (ICMS00, ICMS20, ..., ICMSOutraUF).
    for (const auto& grupo : filho(filho(inf, "imp"), "ICMS").children()) {
        // Only the first element child is read, since the break leaves after it. ICMSOutraUF names
        // its base and tax differently from the other groups.
        if (grupo.type() != pugi::node_element)
            continue;
        const bool outraUf = nomeLocal(grupo) == "ICMSOutraUF";
        aDoc.Valores[vBcIcms] = valor(grupo, outraUf ? "vBCOutraUF" : "vBC");
        aDoc.Valores[vIcms] = valor(grupo, outraUf ? "vICMSOutraUF" : "vICMS");
        break;
    }
    situacaoProtocolo(aProtocolo, aDoc);
    return true;
}

// Every cancellation event (tpEvento 110111) in the tree; false when there is none.
bool lerCancelamentos(const pugi::xml_node& aRaiz, uint32_t aArquivo, TLadoXml& aLado)
{
    // Compiled once. local-name() matches infEvento under any namespace prefix and at any depth,
    // whatever element wraps it.
    static const pugi::xpath_query eventos("//*[local-name()='infEvento']");
    bool achou = false;
    for (const pugi::xpath_node& no : eventos.evaluate_node_set(aRaiz)) {
        const pugi::xml_node evento = no.node();
        if (texto(evento, "tpEvento") != "110111")
            continue;
        std::string chave = texto(evento, "chNFe");
        if (chave.empty())
            chave = texto(evento, "chCTe");
        if (chave.empty())
            continue;
        // emplace keeps the first event seen for a key; the line is 0 because XML origins carry
        // none.
        aLado.Cancelamentos.emplace(chave, TOrigem{aArquivo, 0});
        achou = true;
    }
    return achou;
}

void problema(TLadoXml& aLado, const std::string& aTipo, const std::string& aChave, const std::string& aArquivo,
              int64_t aLinha, const std::string& aDetalhe)
{
    aLado.Problemas.push_back({aTipo, "XML", aChave, aArquivo, aLinha, aDetalhe});
}

void guardarDocumento(TDocumentoXml aDoc, const std::string& aArquivo, TLadoXml& aLado)
{
    // An unreadable key drops the document. A wrong check digit is only reported, and the document
    // is still kept and compared.
    const TEstadoChave estado = verificarChave(aDoc.Chave);
    if (estado == TEstadoChave::FormatoInvalido) {
        problema(aLado, "Chave inválida", aDoc.Chave, aArquivo, 0, "a chave de acesso não tem 44 dígitos");
        return;
    }
    if (estado == TEstadoChave::DigitoInvalido)
        problema(aLado, "Dígito verificador da chave inválido", aDoc.Chave, aArquivo, 0,
                 "o dígito calculado é " + std::to_string(digitoChave(aDoc.Chave)));
    // The new document's position is Documentos.size() before the push_back. On a repeat, the
    // first file's document stays, this one is discarded, and the problem names the earlier file.
    const auto [posicao, nova] = aLado.PorChave.emplace(aDoc.Chave, aLado.Documentos.size());
    if (!nova) {
        problema(aLado, "Chave repetida no XML", aDoc.Chave, aArquivo, 0,
                 "já lida em \"" + aLado.Arquivos[aLado.Documentos[posicao->second].Origem.Arquivo] +
                     "\"; este arquivo não foi conferido");
        return;
    }
    aLado.Documentos.push_back(std::move(aDoc));
}

// What the parser found wrong, as the user reads it.
std::string motivoXmlInvalido(pugi::xml_parse_status aStatus)
{
    switch (aStatus) {
    case pugi::status_end_element_mismatch:
    case pugi::status_bad_end_element:
        return "tag de fechamento que não corresponde à aberta (arquivo truncado?)";
    case pugi::status_unrecognized_tag:
    case pugi::status_bad_start_element:
        return "tag malformada";
    case pugi::status_bad_attribute:
        return "atributo malformado";
    case pugi::status_bad_pcdata:
    case pugi::status_bad_cdata:
        return "texto malformado";
    case pugi::status_no_document_element:
        return "nenhum elemento raiz";
    default:
        return "o arquivo não é um XML bem formado";
    }
}

// XML starts with "<" after blanks and a UTF-8 mark; a UTF-16 mark is taken as XML too.
bool pareceXml(const std::string& aBytes)
{
    // A UTF-16 byte-order mark in either byte order is accepted with no further check.
    if (aBytes.size() >= 2 &&
        ((aBytes[0] == '\xFF' && aBytes[1] == '\xFE') || (aBytes[0] == '\xFE' && aBytes[1] == '\xFF')))
        return true;
    // A UTF-8 mark is skipped, then blanks; an empty file or one of blanks only is not XML.
    std::size_t i = aBytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    while (i < aBytes.size() && (aBytes[i] == ' ' || aBytes[i] == '\t' || aBytes[i] == '\r' || aBytes[i] == '\n'))
        ++i;
    return i < aBytes.size() && aBytes[i] == '<';
}

} // namespace

void lerArquivoXml(const std::string& aArquivo, TLadoXml& aLado)
{
    std::ifstream entrada(aArquivo, std::ios::binary);
    // Its first bytes tell whether the file is XML at all: a large file of another kind is never read whole.
    std::string bytes(512, '\0');
    // A file shorter than 512 bytes sets eof and fail together; gcount gives the bytes actually
    // read, and the string is cut to them.
    entrada.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(std::max<std::streamsize>(entrada.gcount(), 0)));
    // Fail without eof means the read itself failed, as when the file could not be opened; a short
    // file is not an error.
    if (entrada.bad() || (!entrada && !entrada.eof())) {
        problema(aLado, "Arquivo ilegível", "", aArquivo, 0, "não foi possível ler o arquivo");
        return;
    }
    if (!pareceXml(bytes)) {
        ++aLado.Ignorados;
        return;
    }
    // The rest is appended after the bytes already read, so the buffer holds the whole file.
    bytes.append(std::istreambuf_iterator<char>(entrada), std::istreambuf_iterator<char>());
    pugi::xml_document documento;
    // Parsing happens inside bytes, which is declared before documento and so outlives it.
    const pugi::xml_parse_result lido = documento.load_buffer_inplace(bytes.data(), bytes.size());
    if (!lido) {
        const auto ate =
            bytes.begin() + std::min<std::ptrdiff_t>(lido.offset, static_cast<std::ptrdiff_t>(bytes.size()));
        problema(aLado, "XML inválido", "", aArquivo, 1 + std::count(bytes.begin(), ate, '\n'),
                 motivoXmlInvalido(lido.status));
        return;
    }
    const pugi::xml_node raiz = documento.document_element();
    const std::string_view nome = nomeLocal(raiz);
    // Registered before reading so that doc.Origem and any cancellation events carry this file's
    // index.
    const auto indice = static_cast<uint32_t>(aLado.Arquivos.size());
    aLado.Arquivos.push_back(aArquivo);
    TDocumentoXml doc;
    doc.Origem = {indice, 0};
    bool lidoDocumento = false;
    // A processed root (nfeProc, cteProc, cteOSProc) supplies its protocol, and a bare document
    // gets a null protocol node. Any other root reads no document but may still hold events.
    if (nome == "nfeProc")
        lidoDocumento = lerNfe(filho(raiz, "NFe"), filho(raiz, "protNFe"), doc);
    else if (nome == "NFe")
        lidoDocumento = lerNfe(raiz, {}, doc);
    else if (nome == "cteProc" || nome == "cteOSProc")
        lidoDocumento = lerCte(filho(raiz, nome == "cteProc" ? "CTe" : "CTeOS"), filho(raiz, "protCTe"), doc);
    else if (nome == "CTe" || nome == "CTeOS")
        lidoDocumento = lerCte(raiz, {}, doc);
    // Runs for every root, so one file can add both a document and events.
    const bool evento = lerCancelamentos(raiz, indice, aLado);
    if (lidoDocumento)
        guardarDocumento(std::move(doc), aArquivo, aLado);
    else if (!evento) {
        // Only files with neither a document nor an event are unlisted and counted as skipped. A
        // document later dropped by guardarDocumento still leaves its file listed.
        aLado.Arquivos.pop_back();
        ++aLado.Ignorados;
    }
}

} // namespace corvane::cruzamento
