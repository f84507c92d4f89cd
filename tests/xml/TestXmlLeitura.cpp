// Flattening XML documents by layout: rows per array occurrence, document values on every row,
// missing elements, sub-tag references, namespace prefixes, and files that are empty or broken.
#include "AuxiliarXml.h"
#include "InterfaceRoteirizada.h"
#include "PastaTemporaria.h"
#include "app/Comum.Erros.h"
#include "xml/Xml.XmlToExcel.Leitura.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace corvane {
namespace {

using teste::layoutDeTexto;
using teste::textoLinha;
using teste::TInterfaceInstalada;
using teste::TPastaTemporaria;
using teste::TProgressoGravado;

// The rows of every document read from aXmls (file contents, in order) with aLayoutJson.
class Achatamento {
public:
    // Each text becomes doc0.xml, doc1.xml and so on in the temporary folder, and all of them are
    // read in one lerArquivosXml call whose result lands in Lido. Progresso records both the bar
    // and the status text. FPasta, Lista and Progresso are members, so they already exist when the
    // body runs.
    Achatamento(const std::string& aLayoutJson, const std::vector<std::string>& aXmls)
        : FLayout(layoutDeTexto(aLayoutJson))
    {
        std::vector<std::string> arquivos;
        for (size_t i = 0; i < aXmls.size(); ++i)
            arquivos.push_back(FPasta.escrever("doc" + std::to_string(i) + ".xml", aXmls[i]).string());
        const TAndamento andamento(&Progresso, &Progresso);
        TLeitorXml leitor(*FLayout, Lista, andamento);
        Lido = leitor.lerArquivosXml(arquivos);
    }
    // Rows of the document at aDocumento in Lista.Xmls; at() throws if that document does not
    // exist, e.g. when a file gave no document.
    std::vector<std::string> linhas(size_t aDocumento = 0) const
    {
        std::vector<std::string> textos;
        for (const auto& linha : Lista.Xmls.at(aDocumento)->Linhas)
            textos.push_back(textoLinha(linha));
        return textos;
    }

    TPastaTemporaria FPasta;
    std::unique_ptr<TLayout> FLayout;
    TListaXml Lista;
    TProgressoGravado Progresso;
    bool Lido = false;
};

// ide and total add only their attributes, not a column of their own. det is an array, so each
// occurrence makes a row with an occurrence counter, nItem read from the XML attribute and vProd
// typed FLOAT with size 2.
const char* const kLayoutNota = R"({"NOME": "NFE", "TAGS": [
    {"DS_TAG": "ide", "EXIBE_COLUNA": false, "ATRIBUTOS": [{"NOME_ATRIBUTO": "nNF"}]},
    {"DS_TAG": "det", "IS_ARRAY": true, "ATRIBUTOS": [
        {"TIPO_ATRIBUTO": "ATRIBUTO", "NOME_ATRIBUTO": "nItem"},
        {"NOME_ATRIBUTO": "vProd", "TIPO": "FLOAT", "TAMANHO": 2}]},
    {"DS_TAG": "total", "EXIBE_COLUNA": false, "ATRIBUTOS": [{"NOME_ATRIBUTO": "vNF"}]}]})";

// The values of ide and total, read once per document, repeat on every det row. The reader does
// not convert vProd: 1.50 stays as written, and the type and size ride along on the column.
TEST(XmlLeitura, TresItensDaoTresLinhasComOsValoresDoDocumentoEmTodas)
{
    Achatamento achatado(kLayoutNota, {R"(<NFe><ide><nNF>12</nNF></ide>
        <det nItem="1"><vProd>1.50</vProd></det><det nItem="2"><vProd>2</vProd></det>
        <det nItem="3"><vProd>3</vProd></det><total><vNF>6.50</vNF></total></NFe>)"});
    ASSERT_TRUE(achatado.Lido);
    EXPECT_EQ(achatado.linhas(), (std::vector<std::string>{
                                     "nNF=12 | det=#1 | nItem=1 | vProd=1.50 | vNF=6.50",
                                     "nNF=12 | det=#2 | nItem=2 | vProd=2 | vNF=6.50",
                                     "nNF=12 | det=#3 | nItem=3 | vProd=3 | vNF=6.50",
                                 }));
    EXPECT_EQ(achatado.Lista.ContLinhas, 3);
    // Column 3 of the third row is vProd (after nNF, det and nItem), and it carries the layout's
    // type and size.
    const auto& coluna = achatado.Lista.Xmls[0]->Linhas[2].Colunas[3];
    EXPECT_EQ(coluna.Tipo, "FLOAT");
    EXPECT_EQ(coluna.Tamanho, 2);
}

TEST(XmlLeitura, ContLinhasSomaAsLinhasDeTodosOsDocumentos)
{
    const std::string item = R"(<det nItem="1"><vProd>1</vProd></det>)";
    // Documents of 1, 3 and 2 items give 1 + 3 + 2 = 6 rows in ContLinhas.
    Achatamento achatado(kLayoutNota, {"<NFe>" + item + "</NFe>", "<NFe>" + item + item + item + "</NFe>",
                                       "<NFe>" + item + item + "</NFe>"});
    ASSERT_EQ(achatado.Lista.Xmls.size(), 3u);
    EXPECT_EQ(achatado.Lista.Xmls[1]->Linhas.size(), 3u);
    EXPECT_EQ(achatado.Lista.ContLinhas, 6);
}

// The sub-tags of one list share the flag: after an array inside a document-level element has
// cleared it, the following siblings are document values again and reach every row.
TEST(XmlLeitura, IrmaoDepoisDeArrayAninhadoChegaATodasAsLinhas)
{
    Achatamento achatado(R"({"NOME": "NFE", "TAGS": [{"DS_TAG": "NFe", "EXIBE_COLUNA": false, "TAGS": [
        {"DS_TAG": "ide", "EXIBE_COLUNA": false, "ATRIBUTOS": [{"NOME_ATRIBUTO": "nNF"}]},
        {"DS_TAG": "det", "IS_ARRAY": true, "ATRIBUTOS": [{"NOME_ATRIBUTO": "v"}]},
        {"DS_TAG": "total", "EXIBE_COLUNA": false, "ATRIBUTOS": [{"NOME_ATRIBUTO": "vNF"}]}]}]})",
                         {"<nfeProc><NFe><ide><nNF>1</nNF></ide><det><v>a</v></det><det><v>b</v></det>"
                          "<total><vNF>9</vNF></total></NFe></nfeProc>"});
    EXPECT_EQ(achatado.linhas(),
              (std::vector<std::string>{"nNF=1 | det=#1 | v=a | vNF=9", "nNF=1 | det=#2 | v=b | vNF=9"}));
}

// With no det in the document, the array still leaves one row, with its counter and plain columns
// as empty text. The TAG entry imposto puts vICMS in its place after vProd, and the sub-tag prod
// adds cProd at the end.
TEST(XmlLeitura, ArraySemOcorrenciaDeixaUmaLinhaComSuasColunasVazias)
{
    Achatamento achatado(R"({"NOME": "NFE", "TAGS": [
        {"DS_TAG": "ide", "EXIBE_COLUNA": false, "ATRIBUTOS": [{"NOME_ATRIBUTO": "nNF"}]},
        {"DS_TAG": "det", "IS_ARRAY": true,
         "ATRIBUTOS": [{"TIPO_ATRIBUTO": "ATRIBUTO", "NOME_ATRIBUTO": "nItem"}, {"NOME_ATRIBUTO": "vProd"},
                       {"TIPO_ATRIBUTO": "TAG", "NOME_ATRIBUTO": "imposto"}],
         "TAGS": [{"DS_TAG": "prod", "EXIBE_COLUNA": false, "ATRIBUTOS": [{"NOME_ATRIBUTO": "cProd"}]},
                  {"DS_TAG": "imposto", "IS_ATRIBUTO": true, "EXIBE_COLUNA": false,
                   "ATRIBUTOS": [{"NOME_ATRIBUTO": "vICMS"}]}]}]})",
                         {"<NFe><ide><nNF>7</nNF></ide></NFe>"});
    // Only the sub-tag named by a TAG entry is looked up (and missed) with the node present: null.
    EXPECT_EQ(achatado.linhas(), (std::vector<std::string>{"nNF=7 | det= | nItem= | vProd= | vICMS=∅ | cProd="}));
    // The placeholder row counts as a row.
    EXPECT_EQ(achatado.Lista.ContLinhas, 1);
}

// item sits under outro, not under itens, so itens is absent and item has no occurrences; the row
// left behind holds empty text, not nulls.
TEST(XmlLeitura, ArraySobPaiAusenteNaoTemOcorrencias)
{
    Achatamento achatado(R"({"NOME": "CTE", "TAGS": [{"DS_TAG": "itens", "EXIBE_COLUNA": false,
        "TAGS": [{"DS_TAG": "item", "IS_ARRAY": true, "ATRIBUTOS": [{"NOME_ATRIBUTO": "v"}]}]}]})",
                         {"<r><outro><item><v>1</v></item></outro></r>"});
    EXPECT_EQ(achatado.linhas(), (std::vector<std::string>{"item= | v="}));
}

// Null comes from an element with no text, one self-closed, one holding only child elements, a
// missing one, and Texto, which differs in case from texto. Text joins CDATA and entities and
// keeps surrounding spaces. An attribute decodes its entity, b="" gives empty text and a missing c
// gives null. The absent tag falta leaves its counter column empty and its values null.
TEST(XmlLeitura, ValoresAusentesSaoNulosEPresentesVaziosSaoTexto)
{
    Achatamento achatado(R"({"NOME": "NFE", "TAGS": [
        {"DS_TAG": "dados", "EXIBE_COLUNA": false, "ATRIBUTOS": [
            {"NOME_ATRIBUTO": "vazio"}, {"NOME_ATRIBUTO": "fechado"}, {"NOME_ATRIBUTO": "composto"},
            {"NOME_ATRIBUTO": "ausente"}, {"NOME_ATRIBUTO": "texto"}, {"NOME_ATRIBUTO": "cdata"},
            {"NOME_ATRIBUTO": "espaco"},
            {"TIPO_ATRIBUTO": "ATRIBUTO", "NOME_ATRIBUTO": "a"}, {"TIPO_ATRIBUTO": "ATRIBUTO", "NOME_ATRIBUTO": "b"},
            {"TIPO_ATRIBUTO": "ATRIBUTO", "NOME_ATRIBUTO": "c"}]},
        {"DS_TAG": "falta", "ATRIBUTOS": [{"NOME_ATRIBUTO": "x"}, {"TIPO_ATRIBUTO": "ATRIBUTO", "NOME_ATRIBUTO": "y"}]}]})",
                         {R"(<r><dados a="1 &amp; 2" b=""><vazio></vazio><fechado/><composto><x>1</x></composto>
            <Texto>maiúscula</Texto><cdata><![CDATA[a<b]]> &amp; c</cdata><espaco> x </espaco></dados></r>)"});
    EXPECT_EQ(achatado.linhas(),
              (std::vector<std::string>{"vazio=∅ | fechado=∅ | composto=∅ | ausente=∅ | texto=∅ | cdata=a<b & c | "
                                        "espaco= x  | a=1 & 2 | b= | c=∅ | falta= | x=∅ | y=∅"}));
}

// A TAG entry, matched whatever its case, places the sub-tag's columns where the entry stands:
// contato and email before CNPJ, and xMun between CNPJ and xNome. contato is IS_ATRIBUTO and
// appears only there, while enderEmit, an ordinary sub-tag, adds xMun again after the entries.
TEST(XmlLeitura, EntradaTagPoeAsColunasNaSuaPosicaoEDuasVezesSeTambemForSubTag)
{
    Achatamento achatado(R"({"NOME": "NFE", "TAGS": [{"DS_TAG": "emit", "EXIBE_COLUNA": false,
        "ATRIBUTOS": [{"TIPO_ATRIBUTO": "TAG", "NOME_ATRIBUTO": "contato"}, {"NOME_ATRIBUTO": "CNPJ"},
                      {"TIPO_ATRIBUTO": "tag", "NOME_ATRIBUTO": "enderEmit"}, {"NOME_ATRIBUTO": "xNome"}],
        "TAGS": [{"DS_TAG": "enderEmit", "EXIBE_COLUNA": false, "ATRIBUTOS": [{"NOME_ATRIBUTO": "xMun"}]},
                 {"DS_TAG": "contato", "IS_ATRIBUTO": true, "ATRIBUTOS": [{"NOME_ATRIBUTO": "email"}]}]}]})",
                         {R"(<NFe><emit><CNPJ>1</CNPJ><xNome>A</xNome><enderEmit><xMun>F</xMun></enderEmit>
            <contato><email>e@x</email></contato></emit></NFe>)"});
    EXPECT_EQ(achatado.linhas(),
              (std::vector<std::string>{"contato= | email=e@x | CNPJ=1 | xMun=F | xNome=A | xMun=F"}));
}

// An unknown TIPO_ATRIBUTO drops the entry, and the IS_ATRIBUTO sub-tag CNPJ, named by no valid
// TAG entry, adds nothing either.
TEST(XmlLeitura, EntradaDeTipoInvalidoNaoGeraColuna)
{
    Achatamento achatado(R"({"NOME": "NFE", "TAGS": [{"DS_TAG": "emit", "EXIBE_COLUNA": false,
        "ATRIBUTOS": [{"TIPO_ATRIBUTO": "XYZ", "NOME_ATRIBUTO": "CNPJ"}, {"NOME_ATRIBUTO": "xNome"}],
        "TAGS": [{"DS_TAG": "CNPJ", "IS_ATRIBUTO": true}]}]})",
                         {"<NFe><emit><CNPJ>1</CNPJ><xNome>A</xNome></emit></NFe>"});
    EXPECT_EQ(achatado.linhas(), (std::vector<std::string>{"xNome=A"}));
}

// nNF is found under n:ide by its local name. The array named det gets no occurrence and stays
// empty, while n:det matches both n:det elements.
TEST(XmlLeitura, PrefixoDeNamespaceBuscaPeloNomeLocalMasContaOcorrenciasPeloQualificado)
{
    Achatamento achatado(R"({"NOME": "NFE", "TAGS": [
        {"DS_TAG": "ide", "EXIBE_COLUNA": false, "ATRIBUTOS": [{"NOME_ATRIBUTO": "nNF"}]},
        {"DS_TAG": "det", "IS_ARRAY": true, "ATRIBUTOS": [{"NOME_ATRIBUTO": "v"}]},
        {"DS_TAG": "n:det", "IS_ARRAY": true, "ATRIBUTOS": [{"NOME_ATRIBUTO": "v"}]}]})",
                         {R"(<n:NFe xmlns:n="urn:nota"><n:ide><n:nNF>5</n:nNF></n:ide>
            <n:det><n:v>1</n:v></n:det><n:det><n:v>2</n:v></n:det></n:NFe>)"});
    EXPECT_EQ(achatado.linhas(),
              (std::vector<std::string>{"nNF=5 | det= | v= | n:det=#1 | v=1", "nNF=5 | det= | v= | n:det=#2 | v=2"}));
}

TEST(XmlLeitura, DocumentoSemInvolucroOuDentroDeEnvelopeEAchadoOndeEsta)
{
    const char* const layout = R"({"NOME": "NFE", "TAGS": [
        {"DS_TAG": "NFe", "EXIBE_COLUNA": false, "TAGS": [
            {"DS_TAG": "ide", "EXIBE_COLUNA": false, "ATRIBUTOS": [{"NOME_ATRIBUTO": "nNF"}]}]},
        {"DS_TAG": "protNFe", "EXIBE_COLUNA": false, "ATRIBUTOS": [{"NOME_ATRIBUTO": "nProt"}]}]})";
    // The documents are: NFe wrapped in nfeProc with protNFe beside it, NFe as the root, an
    // unrelated root, NFe twice inside an Envelope/Body wrapper, and NFe both nested under x and
    // directly under the root.
    Achatamento achatado(layout,
                         {"<nfeProc><NFe><ide><nNF>7</nNF></ide></NFe><protNFe><nProt>9</nProt></protNFe></nfeProc>",
                          "<NFe><ide><nNF>7</nNF></ide></NFe>", "<outra><ide><nNF>7</nNF></ide></outra>",
                          "<s:Envelope xmlns:s=\"urn:s\"><s:Body><lote><NFe><ide><nNF>8</nNF></ide></NFe>"
                          "<NFe><ide><nNF>9</nNF></ide></NFe></lote></s:Body></s:Envelope>",
                          "<nfeProc><x><NFe><ide><nNF>1</nNF></ide></NFe></x><NFe><ide><nNF>2</nNF></ide></NFe>"
                          "</nfeProc>"});
    EXPECT_EQ(achatado.linhas(0), (std::vector<std::string>{"nNF=7 | nProt=9"}));
    // With NFe as the root itself, ide is found, but protNFe, which lies outside it, is null.
    EXPECT_EQ(achatado.linhas(1), (std::vector<std::string>{"nNF=7 | nProt=∅"}));
    // A root with another name is not taken as NFe, so even the ide inside it is not found.
    EXPECT_EQ(achatado.linhas(2), (std::vector<std::string>{"nNF=∅ | nProt=∅"}));
    // Inside an envelope the document is found where it is; a batch gives its first document.
    EXPECT_EQ(achatado.linhas(3), (std::vector<std::string>{"nNF=8 | nProt=∅"}));
    // A top-level tag under the root wins over a deeper one.
    EXPECT_EQ(achatado.linhas(4), (std::vector<std::string>{"nNF=2 | nProt=∅"}));
}

TEST(XmlLeitura, ArquivoSemElementoRaizNaoGeraDocumentoMasContaNoProgresso)
{
    // An empty file and a file with only a declaration and a comment give no document, yet the
    // progress still counts all three files.
    Achatamento achatado(kLayoutNota, {"",
                                       R"(<?xml version="1.0"?>)"
                                       "\n<!-- só um comentário -->\n",
                                       "<NFe><ide><nNF>1</nNF></ide></NFe>"});
    ASSERT_TRUE(achatado.Lido);
    ASSERT_EQ(achatado.Lista.Xmls.size(), 1u);
    EXPECT_EQ(achatado.Lista.ContLinhas, 1);
    // The third document has no det, so it gets the placeholder row, and it has no total, so vNF
    // is null.
    EXPECT_EQ(achatado.linhas(), (std::vector<std::string>{"nNF=1 | det= | nItem= | vProd= | vNF=∅"}));
    EXPECT_EQ(achatado.Progresso.Maximos, (std::vector<int64_t>{3}));
    // 0 before the first file, then one value per file: 3 files give 0, 1, 2, 3.
    EXPECT_EQ(achatado.Progresso.Valores, (std::vector<int64_t>{0, 1, 2, 3}));
    EXPECT_EQ(achatado.Progresso.Textos,
              (std::vector<std::string>{"Iniciando a Importação...", "Importando 1 de 3 arquivos...",
                                        "Importando 2 de 3 arquivos...", "Importando 3 de 3 arquivos..."}));
    EXPECT_TRUE(achatado.Progresso.Visivel);
}

TEST(XmlLeitura, ListaVaziaNaoLeNada)
{
    Achatamento achatado(kLayoutNota, {});
    // An empty list reads nothing: lerArquivosXml returns false and no status text is shown.
    EXPECT_FALSE(achatado.Lido);
    EXPECT_TRUE(achatado.Progresso.Textos.empty());
}

TEST(XmlLeitura, TextoEmLatin1EDecodificado)
{
    Achatamento achatado(
        R"({"NOME": "NFE", "TAGS": [{"DS_TAG": "emit", "EXIBE_COLUNA": false,
        "ATRIBUTOS": [{"NOME_ATRIBUTO": "xNome"}]}]})",
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><NFe><emit><xNome>Jo\xE3o A\xE7o</xNome></emit></NFe>"});
    // The single-byte accents of the declared ISO-8859-1 encoding reach the row as the UTF-8 text
    // expected.
    EXPECT_EQ(achatado.linhas(), (std::vector<std::string>{"xNome=João Aço"}));
}

// Each case reads a valid file first and then the broken one. The message must begin with the
// broken file's quoted path and end with the reason and the line and column of the error; only
// that beginning and ending are compared.
TEST(XmlLeitura, XmlMalFormadoParaTudoNomeandoArquivoLinhaEColuna)
{
    const struct {
        const char* Nome;
        const char* Conteudo;
        const char* Erro;
    } casos[] = {
        {"fechamento trocado", "<NFe>\n  <ide></idx>\n</NFe>",
         "marcação de fechamento sem a abertura correspondente (linha 2, coluna 10)."},
        {"atributo sem aspas", "<NFe>\n<ide>\n  <x a=1/></ide></NFe>", "atributo inválido (linha 3, coluna 8)."},
        {"documento truncado", "<NFe>\n<ide>",
         "o documento termina antes de fechar todos os elementos (linha 2, coluna 6)."},
        {"acentos antes do erro", "<NFe>\n<xNome>João</xNome><</NFe>", "(linha 2, coluna 21)."},
        {"só texto", "isto não é XML", "texto fora do elemento raiz (linha 1, coluna 1)."},
        {"texto depois da raiz", "<NFe/>\n  fim", "texto fora do elemento raiz (linha 2, coluna 3)."},
        {"duas raízes", "<NFe/>\n <NFe/>", "mais de um elemento raiz (linha 2, coluna 2)."},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        TPastaTemporaria pasta;
        const auto layout = layoutDeTexto(kLayoutNota);
        TListaXml lista;
        TProgressoGravado progresso;
        const TAndamento andamento(&progresso, &progresso);
        TLeitorXml leitor(*layout, lista, andamento);
        const auto bom = pasta.escrever("bom.xml", "<NFe/>").string();
        const auto ruim = pasta.escrever("ruim.xml", caso.Conteudo).string();
        try {
            leitor.lerArquivosXml({bom, ruim});
            // Reached only when no exception was thrown.
            ADD_FAILURE() << "sem erro";
        } catch (const ECorvane& erro) {
            const std::string mensagem = erro.what();
            // rfind from position 0 can match only at the start, which makes this a prefix test.
            EXPECT_EQ(mensagem.rfind("O arquivo \"" + ruim + "\" não é um XML válido: ", 0), 0u) << mensagem;
            EXPECT_EQ(mensagem.substr(mensagem.size() - std::min(mensagem.size(), std::strlen(caso.Erro))), caso.Erro);
        }
    }
}

// The column of the parser's position counts characters, not bytes, on the line it falls on.
TEST(XmlLeitura, ColunaDoErroContaCaracteres)
{
    TPastaTemporaria pasta;
    const auto layout = layoutDeTexto(kLayoutNota);
    TListaXml lista;
    TProgressoGravado progresso;
    const TAndamento andamento(&progresso, &progresso);
    TLeitorXml leitor(*layout, lista, andamento);
    const auto ascii = pasta.escrever("a.xml", "<r>\n<a>aa</b></r>").string();
    // aa and çã have the same number of characters but not of bytes, so equal positions show that
    // columns count characters.
    const auto acentos = pasta.escrever("b.xml", "<r>\n<a>çã</b></r>").string();
    std::string mensagens[2];
    for (int i = 0; i < 2; ++i) {
        try {
            // The same reader is reused for both calls, one file each.
            leitor.lerArquivosXml({i == 0 ? ascii : acentos});
        } catch (const ECorvane& erro) {
            const std::string mensagem = erro.what();
            // Only the part from (linha on is compared, because the file names before it differ.
            mensagens[i] = mensagem.substr(mensagem.find("(linha"));
        }
    }
    // Guards against both messages being empty because neither call threw.
    EXPECT_FALSE(mensagens[0].empty());
    EXPECT_EQ(mensagens[0], mensagens[1]);
}

TEST(XmlLeitura, ArquivoQueNaoPodeSerLidoParaTudoNomeandoOArquivo)
{
    TPastaTemporaria pasta;
    const auto layout = layoutDeTexto(kLayoutNota);
    TListaXml lista;
    TProgressoGravado progresso;
    const TAndamento andamento(&progresso, &progresso);
    TLeitorXml leitor(*layout, lista, andamento);
    // The path is never written, so reading it must fail.
    const std::string ausente = (pasta / "sumiu.xml").string();
    try {
        leitor.lerArquivosXml({ausente});
        ADD_FAILURE() << "sem erro";
    } catch (const ECorvane& erro) {
        // The message names the file within quotes.
        EXPECT_NE(std::string(erro.what()).find("\"" + ausente + "\""), std::string::npos) << erro.what();
    }
}

} // namespace
} // namespace corvane
