#include "xml/Xml.XmlToExcel.Leitura.h"

#include "app/Comum.Codificacao.h"
#include "app/Comum.Erros.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unordered_map>
#include <vector>

namespace corvane {
namespace {

std::string descricaoErro(pugi::xml_parse_status aStatus)
{
    switch (aStatus) {
    case pugi::status_out_of_memory:
        return "memória insuficiente para ler o documento";
    case pugi::status_unrecognized_tag:
        return "marcação não reconhecida";
    case pugi::status_bad_pi:
        return "declaração XML ou instrução de processamento inválida";
    case pugi::status_bad_comment:
        return "comentário inválido";
    case pugi::status_bad_cdata:
        return "seção CDATA inválida";
    case pugi::status_bad_doctype:
        return "declaração DOCTYPE inválida";
    case pugi::status_bad_pcdata:
        return "texto inválido";
    case pugi::status_bad_start_element:
        return "marcação de abertura inválida";
    case pugi::status_bad_attribute:
        return "atributo inválido";
    case pugi::status_bad_end_element:
        return "marcação de fechamento inválida";
    case pugi::status_end_element_mismatch:
        return "marcação de fechamento sem a abertura correspondente";
    default:
        return "documento mal formado";
    }
}

// Line and column (from 1, the column in characters) of a byte offset into UTF-8 text.
std::pair<size_t, size_t> linhaColuna(const std::string& aTexto, std::ptrdiff_t aDeslocamento)
{
    const size_t fim = std::min(static_cast<size_t>(std::max<std::ptrdiff_t>(aDeslocamento, 0)), aTexto.size());
    size_t linha = 1;
    size_t inicioLinha = 0;
    for (size_t i = 0; i < fim; ++i)
        if (aTexto[i] == '\n') {
            ++linha;
            inicioLinha = i + 1;
        }
    size_t coluna = 1;
    for (size_t i = inicioLinha; i < fim; ++i)
        if ((static_cast<unsigned char>(aTexto[i]) & 0xC0) != 0x80)
            ++coluna;
    return {linha, coluna};
}

// Far past any fiscal document or batch of them; a bigger file is refused before it is read.
constexpr std::uintmax_t MaximoBytesXml = std::uintmax_t(1) << 30;
// Fiscal documents nest a dozen levels; thousands only come from a file made to exhaust the reader.
constexpr size_t MaximaProfundidadeXml = 256;

std::string lerArquivo(const std::string& aArquivo)
{
    std::error_code erro;
    const auto tamanho = std::filesystem::file_size(aArquivo, erro);
    if (!erro && tamanho > MaximoBytesXml)
        throw EDadosEntrada("O arquivo XML \"" + aArquivo + "\" foi recusado: tem " + std::to_string(tamanho >> 20) +
                            " MB, mais que o limite de " + std::to_string(MaximoBytesXml >> 20) + " MB.");
    std::ifstream arquivo(aArquivo, std::ios::binary);
    std::ostringstream bytes;
    if (arquivo)
        bytes << arquivo.rdbuf();
    if (!arquivo || arquivo.bad())
        throw EEntradaSaida("Não foi possível ler o arquivo XML \"" + aArquivo + "\".");
    return bytes.str();
}

[[noreturn]] void erroXml(const std::string& aArquivo, const std::string& aTexto, std::ptrdiff_t aDeslocamento,
                          const std::string& aDescricao)
{
    const auto [linha, coluna] = linhaColuna(aTexto, aDeslocamento);
    throw EDadosEntrada("O arquivo \"" + aArquivo + "\" não é um XML válido: " + aDescricao + " (linha " +
                        std::to_string(linha) + ", coluna " + std::to_string(coluna) + ").");
}

// The encoding named by the XML declaration, in capitals; empty when there is none.
std::string codificacaoDeclarada(const std::string& aBytes)
{
    if (aBytes.rfind("<?xml", 0) != 0)
        return {};
    const auto fim = aBytes.find("?>");
    const std::string declaracao = aBytes.substr(0, fim);
    const auto chave = declaracao.find("encoding");
    if (chave == std::string::npos)
        return {};
    const auto aspas = declaracao.find_first_of("\"'", chave);
    if (aspas == std::string::npos)
        return {};
    const auto fecha = declaracao.find(declaracao[aspas], aspas + 1);
    std::string nome = declaracao.substr(aspas + 1, fecha == std::string::npos ? 0 : fecha - aspas - 1);
    for (char& c : nome)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return nome;
}

// The file's text as UTF-8. A single-byte encoding is used only when the declaration names it;
// otherwise the document is UTF-8 (or UTF-16 by its byte-order mark), as XML says, and a byte
// that is not UTF-8 is an error: guessing again would garble every accent of the document.
std::string decodificarXml(const std::string& aArquivo, const std::string& aBytes)
{
    const std::string declarada = codificacaoDeclarada(aBytes);
    if (declarada == "ISO-8859-1" || declarada == "ISO8859-1" || declarada == "LATIN1" || declarada == "WINDOWS-1252" ||
        declarada == "CP1252")
        return windows1252ParaUtf8(aBytes);
    const bool comMarca =
        aBytes.rfind("\xEF\xBB\xBF", 0) == 0 || aBytes.rfind("\xFF\xFE", 0) == 0 || aBytes.rfind("\xFE\xFF", 0) == 0;
    std::string texto = comMarca ? decodificarTexto(aBytes) : aBytes;
    const auto invalido = posicaoUtf8Invalido(texto);
    if (invalido != std::string::npos) {
        const auto [linha, coluna] = linhaColuna(texto, static_cast<std::ptrdiff_t>(invalido));
        char byte[8];
        std::snprintf(byte, sizeof byte, "0x%02X", static_cast<unsigned char>(texto[invalido]));
        throw EDadosEntrada("O arquivo \"" + aArquivo + "\" não é um XML válido: o byte " + byte + " (linha " +
                            std::to_string(linha) + ", coluna " + std::to_string(coluna) +
                            ") não é UTF-8, a codificação do documento.");
    }
    return texto;
}

// Deeper than any fiscal document: checked without recursion, the way the document is walked.
void verificarProfundidade(const std::string& aArquivo, const pugi::xml_document& aDocumento)
{
    std::vector<std::pair<pugi::xml_node, size_t>> pendentes{{aDocumento, 0}};
    while (!pendentes.empty()) {
        const auto [no, nivel] = pendentes.back();
        pendentes.pop_back();
        if (nivel > MaximaProfundidadeXml)
            throw EDadosEntrada("O arquivo XML \"" + aArquivo + "\" foi recusado: os elementos se aninham em mais de " +
                                std::to_string(MaximaProfundidadeXml) + " níveis.");
        for (const auto& filho : no.children())
            if (filho.type() == pugi::node_element)
                pendentes.emplace_back(filho, nivel + 1);
    }
}

// False when the file holds no root element. The text is decoded to UTF-8 first so that the
// parser's offsets count the characters we report. Parsing as a fragment keeps what lies beside
// the root element, which a well-formed document may not have: text, or a second element.
bool carregarXml(const std::string& aArquivo, pugi::xml_document& aDocumento)
{
    const std::string texto = decodificarXml(aArquivo, lerArquivo(aArquivo));
    const auto resultado =
        aDocumento.load_buffer(texto.data(), texto.size(),
                               pugi::parse_default | pugi::parse_fragment | pugi::parse_doctype, pugi::encoding_utf8);
    if (!resultado) {
        // The parser reports an unclosed element at the input's last character.
        const auto tamanho = static_cast<std::ptrdiff_t>(texto.size());
        if (resultado.status == pugi::status_end_element_mismatch && resultado.offset + 1 >= tamanho)
            erroXml(aArquivo, texto, tamanho, "o documento termina antes de fechar todos os elementos");
        erroXml(aArquivo, texto, resultado.offset, descricaoErro(resultado.status));
    }
    bool temRaiz = false;
    for (const auto& no : aDocumento.children()) {
        // Entities a DOCTYPE declares are never expanded (nothing outside the file is read), but
        // their references would land in the cells as written: such a document is refused.
        if (no.type() == pugi::node_doctype)
            erroXml(aArquivo, texto, no.offset_debug(),
                    "documentos com declaração DOCTYPE (entidades) não são aceitos");
        if (no.type() == pugi::node_pcdata || no.type() == pugi::node_cdata) {
            // A text node starts with the blanks before it; the fault is its first visible character.
            const auto inicio = texto.find_first_not_of(" \t\r\n", static_cast<size_t>(no.offset_debug()));
            erroXml(aArquivo, texto, static_cast<std::ptrdiff_t>(inicio), "texto fora do elemento raiz");
        }
        if (no.type() != pugi::node_element)
            continue;
        // The offset points at the name; the element starts at its '<'.
        if (temRaiz)
            erroXml(aArquivo, texto, no.offset_debug() - 1, "mais de um elemento raiz");
        temRaiz = true;
    }
    verificarProfundidade(aArquivo, aDocumento);
    return temRaiz;
}

std::string_view nomeLocal(std::string_view aNome)
{
    const auto doisPontos = aNome.rfind(':');
    return doisPontos == std::string_view::npos ? aNome : aNome.substr(doisPontos + 1);
}

} // namespace

// The first child element of each name, qualified or local, from one pass over a node's children.
// Document-level values are looked up again for every row: scanning a parent of many items each
// time made the import quadratic in the item count.
class TIndiceFilhos {
public:
    // The first child element named aNome, written with or without a namespace prefix.
    pugi::xml_node filho(const pugi::xml_node& aNo, const std::string& aNome)
    {
        // The values of one element are looked up one after the other.
        if (aNo.internal_object() != FUltimoNo) {
            auto [indice, novo] = FPorNo.try_emplace(aNo.internal_object());
            if (novo)
                for (const auto& filho : aNo.children()) {
                    if (filho.type() != pugi::node_element)
                        continue;
                    // Children in document order: the first of each name stays.
                    const std::string_view nome = filho.name();
                    indice->second.try_emplace(nome, filho);
                    indice->second.try_emplace(nomeLocal(nome), filho);
                }
            FUltimoNo = aNo.internal_object();
            FUltimoIndice = &indice->second;
        }
        const auto achado = FUltimoIndice->find(aNome);
        return achado == FUltimoIndice->end() ? pugi::xml_node() : achado->second;
    }

private:
    using TPorNome = std::unordered_map<std::string_view, pugi::xml_node>;
    std::unordered_map<const void*, TPorNome> FPorNo;
    const void* FUltimoNo = nullptr;
    const TPorNome* FUltimoIndice = nullptr;
};

namespace {

bool ehTagDeTopo(const pugi::xml_node& aNo, const TLayout& aLayout)
{
    for (const auto& tag : aLayout.TAGS)
        if (tag->DsTag == aNo.name() || tag->DsTag == nomeLocal(aNo.name()))
            return true;
    return false;
}

// Where the layout's top-level tags are looked up: under the root element when one of them is
// there. Otherwise the document is looked for level by level, the root first: a document kept
// without its protocol wrapper (a bare NFe or CTe as root), or carried inside a transmission
// envelope or batch, holds the same elements at another depth. Nothing found: the root, as usual.
pugi::xml_node origemDasTags(const pugi::xml_document& aDocumento, const TLayout& aLayout)
{
    const auto raiz = aDocumento.document_element();
    std::vector<pugi::xml_node> nivel{raiz};
    while (!nivel.empty()) {
        std::vector<pugi::xml_node> proximo;
        for (const auto& no : nivel) {
            if (ehTagDeTopo(no, aLayout))
                return no.parent();
            for (const auto& filho : no.children())
                if (filho.type() == pugi::node_element)
                    proximo.push_back(filho);
        }
        nivel = std::move(proximo);
    }
    return raiz;
}

// Array occurrences are counted by the qualified name only.
bool ocorrencia(const pugi::xml_node& aFilho, const std::string& aNome)
{
    return aFilho.type() == pugi::node_element && aNome == aFilho.name();
}

// The text of a child element; null when there is no such child, when its text is empty, or when
// it holds elements rather than a single text.
TValorXml valorFilho(TIndiceFilhos& aIndice, const pugi::xml_node& aNo, const std::string& aNome)
{
    const auto filho = aIndice.filho(aNo, aNome);
    if (!filho)
        return std::monostate();
    std::string texto;
    for (const auto& parte : filho.children()) {
        if (parte.type() == pugi::node_element)
            return std::monostate();
        if (parte.type() == pugi::node_pcdata || parte.type() == pugi::node_cdata)
            texto += parte.value();
    }
    if (texto.empty())
        return std::monostate();
    return texto;
}

TValorXml valorAtributo(const pugi::xml_node& aNo, const std::string& aNome)
{
    const auto atributo = aNo.attribute(aNome.c_str());
    if (!atributo)
        return std::monostate();
    return std::string(atributo.value());
}

} // namespace

TLeitorXml::TLeitorXml(const TLayout& aConfig, TListaXml& aListaXml, const TAndamento& aAndamento)
    : FConfig(aConfig), FListaXml(aListaXml), FAndamento(aAndamento), FProgresso(aAndamento.barra()),
      FStatus(aAndamento.status())
{
}

TLeitorXml::~TLeitorXml() = default;

bool TLeitorXml::lerArquivosXml(const std::vector<std::string>& aArquivos, const TDocumentoLido& aDocumentoLido)
{
    if (aArquivos.empty())
        return false;
    const auto total = static_cast<int64_t>(aArquivos.size());
    FProgresso.setMaximo(total);
    FStatus.setTexto("Iniciando a Importação...");
    FProgresso.setValor(0);
    FStatus.setVisivel(true);
    FProgresso.setVisivel(true);
    int64_t numero = 0;
    for (const auto& arquivo : aArquivos) {
        ++numero;
        FStatus.setTexto("Importando " + std::to_string(numero) + " de " + std::to_string(total) + " arquivos...");
        FProgresso.setValor(numero);
        FAndamento.verificar();

        pugi::xml_document documento;
        if (!carregarXml(arquivo, documento))
            continue;
        FIndice = std::make_unique<TIndiceFilhos>();
        auto xml = std::make_unique<TXml>();
        FXml = xml.get();
        FListaXml.AddLinha(*xml, TLinhaXml());
        const auto origem = origemDasTags(documento, FConfig);
        for (const auto& tag : FConfig.TAGS) {
            bool dentroItem = false;
            processarTag(*tag, origem, 0, dentroItem, true);
        }
        FXml = nullptr;
        FIndice.reset();
        if (aDocumentoLido)
            aDocumentoLido(*xml, numero);
        else
            FListaXml.Xmls.push_back(std::move(xml));
    }
    return true;
}

void TLeitorXml::processarTag(const TTAGS& aTag, const pugi::xml_node& aNo, size_t aLinha, bool& aDentroItem,
                              bool aNoPresente)
{
    const pugi::xml_node elemento = aNo ? FIndice->filho(aNo, aTag.DsTag) : pugi::xml_node();
    if (aTag.ExibeColuna)
        adicionarColuna(aLinha, aTag.DsTag, std::string(), "STRING", 0);

    if (aTag.IsArray) {
        auto& linhas = FXml->Linhas;
        int64_t k = -1;
        for (const auto& filho : aNo.children()) {
            if (!ocorrencia(filho, aTag.DsTag))
                continue;
            ++k;
            const auto indice = static_cast<size_t>(k);
            if (indice >= linhas.size())
                FListaXml.AddLinha(*FXml, linhas[indice - 1].Clone());
            if (!linhas[indice].Colunas.empty())
                linhas[indice].Colunas.back().Valor = static_cast<int32_t>(k + 1);
        }
        if (k < 0) {
            processarAtributos(aTag.Atributos, aNo, aLinha, aTag.Tags, aDentroItem, false);
            processarSubTags(aTag.Tags, aNo, aLinha, aDentroItem, false);
            return;
        }
        // Occurrence i fills row i of the document, whatever row the tag was reached from.
        size_t i = 0;
        for (const auto& filho : aNo.children()) {
            if (!ocorrencia(filho, aTag.DsTag))
                continue;
            aDentroItem = true;
            processarAtributos(aTag.Atributos, filho, i, aTag.Tags, aDentroItem, true);
            processarSubTags(aTag.Tags, filho, i, aDentroItem, true);
            aDentroItem = false;
            ++i;
        }
        return;
    }

    if (aDentroItem) {
        processarAtributos(aTag.Atributos, elemento, aLinha, aTag.Tags, aDentroItem, aNoPresente);
        processarSubTags(aTag.Tags, elemento, aLinha, aDentroItem, aNoPresente);
        return;
    }
    // Document-level values go to every row that exists now; rows an array clones later inherit them.
    aDentroItem = true;
    const size_t linhas = FXml->Linhas.size();
    for (size_t j = 0; j < linhas; ++j) {
        processarAtributos(aTag.Atributos, elemento, j, aTag.Tags, aDentroItem, aNoPresente);
        processarSubTags(aTag.Tags, elemento, j, aDentroItem, aNoPresente);
    }
    aDentroItem = false;
}

void TLeitorXml::processarAtributos(const TListaAtributos& aAtributos, const pugi::xml_node& aNo, size_t aLinha,
                                    const TListaTags& aSubTags, bool& aDentroItem, bool aNoPresente)
{
    for (const auto& atributo : aAtributos) {
        switch (atributo->TipoAtributo) {
        case TTipoAtributo::scAtributo:
        case TTipoAtributo::scChildValue: {
            TValorXml valor = std::string();
            if (aNoPresente) {
                if (!aNo)
                    valor = std::monostate();
                else if (atributo->TipoAtributo == TTipoAtributo::scAtributo)
                    valor = valorAtributo(aNo, atributo->NomeAtributo);
                else
                    valor = valorFilho(*FIndice, aNo, atributo->NomeAtributo);
            }
            adicionarColuna(aLinha, atributo->DsAtributo, std::move(valor), atributo->TIPO, atributo->TAMANHO);
            break;
        }
        case TTipoAtributo::scTag:
            for (const auto& subTag : aSubTags)
                if (subTag->DsTag == atributo->NomeAtributo)
                    processarTag(*subTag, aNo, aLinha, aDentroItem, true);
            break;
        default:
            break;
        }
    }
}

void TLeitorXml::processarSubTags(const TListaTags& aSubTags, const pugi::xml_node& aNo, size_t aLinha,
                                  bool aDentroItem, bool aNoPresente)
{
    // aDentroItem is this call's own copy: what a sub-tag does to it is seen by the next sub-tags
    // of this list, never by the caller.
    for (const auto& subTag : aSubTags)
        if (!subTag->IsAtributo)
            processarTag(*subTag, aNo, aLinha, aDentroItem, aNoPresente);
}

void TLeitorXml::adicionarColuna(size_t aLinha, std::string_view aCabecalho, TValorXml aValor, std::string_view aTipo,
                                 int32_t aTamanho)
{
    auto& colunas = FXml->Linhas[aLinha].Colunas;
    // Rows of one layout are about as wide as the widest seen: room for that many from the start
    // spares growing (and moving) every row's cells several times.
    if (colunas.size() == colunas.capacity())
        colunas.reserve(std::max(FLarguraVista, colunas.size() * 2));
    auto& coluna = colunas.emplace_back();
    coluna.Cabecalho = aCabecalho;
    coluna.Valor = std::move(aValor);
    coluna.Tipo = aTipo;
    coluna.Tamanho = aTamanho;
    FLarguraVista = std::max(FLarguraVista, colunas.size());
}

} // namespace corvane
