// The XML import as the window runs it: file choice, layout, flattening, workbook name and folder,
// and the ways it ends without a workbook.
#include "AuxiliarXml.h"
#include "ExcelMemoria.h"
#include "InterfaceRoteirizada.h"
#include "PastaTemporaria.h"
#include "app/Comum.Erros.h"
#include "app/Comum.FileUtils.h"
#include "xml/Xml.XmlToExcel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace corvane {
namespace {

using teste::documentoLayouts;
using teste::TExcelMemoria;
using teste::textoCelula;
using teste::TInterfaceInstalada;
using teste::TPastaTemporaria;
using teste::TProgressoGravado;

// Layout used by most tests. infCte and ide are hidden as columns. ide contributes nCT under the
// caption "Número". infNF is an array whose vNF is read as a FLOAT with 2 decimals. The first
// test's expected header "Número|infNF|vNF" shows that the array also yields an infNF column
// counting each note within its document.
const char* const kLayoutCte = R"({"NOME": "CTE", "TAGS": [{"DS_TAG": "infCte", "EXIBE_COLUNA": false,
    "TAGS": [{"DS_TAG": "ide", "EXIBE_COLUNA": false, "ATRIBUTOS": [{"NOME_ATRIBUTO": "nCT", "DS_ATRIBUTO": "Número"}]},
             {"DS_TAG": "infNF", "IS_ARRAY": true, "ATRIBUTOS": [{"NOME_ATRIBUTO": "vNF", "TIPO": "FLOAT", "TAMANHO": 2}]}]}]})";

// Builds one CT-e document with aNotas infNF elements whose vNF values are 1.25, 2.25 and so on.
// For example, cte("20", 3) becomes three sheet rows for document 20. With aNotas 0 there is no
// infNF at all.
std::string cte(const std::string& aNumero, int aNotas)
{
    std::string notas;
    for (int i = 1; i <= aNotas; ++i)
        notas += "<infNF><vNF>" + std::to_string(i) + ".25</vNF></infNF>";
    return "<CTe><infCte><ide><nCT>" + aNumero + "</nCT></ide>" + notas + "</infCte></CTe>";
}

// An import of kind CTE whose layout comes from aLayoutJson and whose workbook stays in memory.
class XmlToExcel : public testing::Test {
protected:
    // Wires the sources the importer asks for. Each layout load is recorded in TiposCarregados
    // before the layout is built from the JSON, and each created workbook is kept in Excel for
    // inspection. PastaSaida is copied when this runs, so a test sets it first. The lambdas
    // capture this, so the importer must not outlive the fixture.
    std::shared_ptr<IXmlToExcel> importador(const std::string& aLayoutJson = kLayoutCte)
    {
        TFontesXml fontes;
        // aLayoutJson is captured by value because the importer may load the layout after
        // importador has returned.
        fontes.CarregarLayout = [this, aLayoutJson](TTipoConfigXml aTipo) {
            TiposCarregados.push_back(aTipo);
            return TXmlLayouConfig::NewDeTexto(aTipo, documentoLayouts(aLayoutJson));
        };
        // Excel stays null until the importer asks for a workbook; tests rely on that to prove
        // none was created.
        fontes.CriarExcel = [this] {
            Excel = std::make_shared<TExcelMemoria>();
            return Excel;
        };
        fontes.PastaSaida = PastaSaida;
        return TXmlToExel::New(TTipoXML::scCTE, fontes);
    }
    // The conversion, without dialogs; true when a workbook was written.
    bool importar(const std::vector<std::string>& aArquivos, const std::string& aLayoutJson = kLayoutCte)
    {
        auto xml = importador(aLayoutJson);
        // The same recorder is passed in both places, so every progress text lands in
        // Progresso.Textos in the order it was sent.
        Resultado = xml->converter(aArquivos, TAndamento(&Progresso, &Progresso));
        ExcelFileName = xml->getExcelFileName();
        // A conversion shows nothing: its warnings are returned.
        EXPECT_TRUE(Interface->Mensagens.empty());
        // A written workbook is what counts as success; a warning-only end returns false without
        // throwing.
        return !Resultado.Gravados.empty();
    }

    // Scripted window: tests queue files in Arquivos and folders in Pastas, then read back
    // Mensagens, FiltrosArquivo and TitulosPasta.
    TInterfaceInstalada Interface;
    // Temporary folder that holds the input XML files; in the first test it also receives the
    // workbook.
    TPastaTemporaria Pasta;
    TProgressoGravado Progresso;
    std::shared_ptr<TExcelMemoria> Excel;
    std::vector<TTipoConfigXml> TiposCarregados;
    // Empty unless a test sets it. In that case the workbook is saved beside the first input file,
    // as the first test checks.
    std::string PastaSaida;
    std::string ExcelFileName;
    TResultadoConversao Resultado;
};

TEST_F(XmlToExcel, GeraUmaPlanilhaXmlAoLadoDoPrimeiroArquivo)
{
    // b.xml is written first and passed first, yet a.xml (document 10) still comes first in the
    // rows and in the folder used.
    const auto b = Pasta.escrever("b.xml", cte("20", 3)).string();
    const auto a = Pasta.escrever("a.xml", cte("10", 1)).string();
    ASSERT_TRUE(importar(arquivosEscolhidos({b, a})));

    EXPECT_EQ(TiposCarregados, (std::vector<TTipoConfigXml>{TTipoConfigXml::configCTE}));
    ASSERT_TRUE(Excel);
    EXPECT_EQ(Excel->Planilhas, (std::vector<std::string>{"xml"}));
    ASSERT_EQ(Excel->Salvos.size(), 1u);
    EXPECT_EQ(Excel->Salvos[0].second, 51);
    // Files are taken in sorted order, so a.xml is the first one.
    const std::string prefixo = (Pasta.caminho() / "XML_CTE_").string();
    const std::string& salvo = Excel->Salvos[0].first;
    // The name must be the prefix, exactly 14 digits, then ".xlsx", which is the same form the
    // caminhoLivre test uses.
    ASSERT_EQ(salvo.size(), prefixo.size() + 14 + 5) << salvo;
    EXPECT_EQ(salvo.substr(0, prefixo.size()), prefixo);
    EXPECT_EQ(salvo.substr(salvo.size() - 5), ".xlsx");
    EXPECT_TRUE(std::all_of(salvo.begin() + static_cast<long>(prefixo.size()), salvo.end() - 5, [](char c) {
        return c >= '0' && c <= '9';
    })) << salvo;
    EXPECT_EQ(ExcelFileName, Excel->Salvos[0].first);
    EXPECT_EQ(Resultado.Gravados, std::vector<std::string>{salvo});
    EXPECT_TRUE(Resultado.Avisos.empty());
    EXPECT_EQ(Excel->Chamadas.front(), "AddWorkBook()");
    EXPECT_EQ(Excel->Chamadas[Excel->Chamadas.size() - 2], "setSheetAutoFit()");

    std::vector<std::string> linhas;
    // Row 1 is the header; the remaining rows are one per note, 1 for document 10 plus 3 for
    // document 20, giving 5. textoCelula marks numeric cells with "n:", so vNF is stored as a
    // number while nCT and the note index are not.
    for (int i = 1; i <= 5; ++i)
        linhas.push_back(textoCelula(Excel->getWorkSheetCellValue(1, i, 1)) + "|" +
                         textoCelula(Excel->getWorkSheetCellValue(1, i, 2)) + "|" +
                         textoCelula(Excel->getWorkSheetCellValue(1, i, 3)));
    EXPECT_EQ(linhas, (std::vector<std::string>{"Número|infNF|vNF", "10|1|n:1.25", "20|1|n:1.25", "20|2|n:2.25",
                                                "20|3|n:3.25"}));
    EXPECT_EQ(Progresso.Textos.front(), "Iniciando a Importação...");
    // "[ 1 de 2]" counts the two input files while the rows move into the sheet.
    EXPECT_NE(
        std::find(Progresso.Textos.begin(), Progresso.Textos.end(), "Movendo para planilha do Excel [ 1 de 2]..."),
        Progresso.Textos.end());
    EXPECT_EQ(Progresso.Textos.back(), "Salvando Excel...");
}

TEST_F(XmlToExcel, SemControlesDaJanelaImportaDoMesmoJeito)
{
    // A default TAndamento has nowhere to report progress, yet the workbook is still written.
    const auto resultado = importador()->converter({Pasta.escrever("a.xml", cte("1", 1)).string()}, TAndamento());
    EXPECT_EQ(resultado.Gravados.size(), 1u);
}

TEST_F(XmlToExcel, NenhumArquivoEscolhidoTerminaSemMensagemESemCarregarLayout)
{
    auto xml = importador();
    // No file is queued in Interface->Arquivos, so the file dialog returns nothing.
    EXPECT_TRUE(xml->escolherArquivos().empty());
    EXPECT_FALSE(xml->importarXML(nullptr, nullptr));
    // One filter entry per call: escolherArquivos and importarXML each opened the file dialog
    // once.
    EXPECT_EQ(Interface->FiltrosArquivo, (std::vector<std::string>{"Arquivos Xml|*.xml", "Arquivos Xml|*.xml"}));
    EXPECT_TRUE(TiposCarregados.empty());
    EXPECT_FALSE(Excel);
    EXPECT_TRUE(Interface->Mensagens.empty());
}

TEST_F(XmlToExcel, SemLayoutDoTipoEErroDeLayoutAntesDeLerOsArquivos)
{
    const auto ruim = Pasta.escrever("ruim.xml", "<nao fecha").string();
    try {
        // The layout text only names NFE, so no CTE layout exists. The error is of the Layout
        // category, not a parse error for ruim.xml, which shows the layout is checked before any
        // file is read.
        importar({ruim}, R"({"NOME": "NFE"})");
        FAIL() << "convertido sem layout";
    } catch (const ECorvane& erro) {
        EXPECT_EQ(erro.categoria(), TCategoriaErro::Layout);
        EXPECT_STREQ(erro.what(),
                     "Nenhum layout de XML \"CTE\" foi carregado das configurações; a importação foi cancelada.");
    }
    EXPECT_FALSE(Excel);
}

TEST_F(XmlToExcel, LayoutSemColunaNoPrimeiroDocumentoTerminaComAviso)
{
    const auto a = Pasta.escrever("a.xml", cte("1", 1)).string();
    // With infCte hidden and no attributes, the layout yields no column, so no workbook is created
    // and only a warning is returned.
    EXPECT_FALSE(importar({a}, R"({"NOME": "CTE", "TAGS": [{"DS_TAG": "infCte", "EXIBE_COLUNA": false}]})"));
    EXPECT_FALSE(Excel);
    EXPECT_EQ(Resultado.Avisos, (std::vector<std::string>{"O layout de XML \"CTE\" não gerou nenhuma coluna para o "
                                                          "primeiro documento; a planilha não foi gerada."}));
}

TEST_F(XmlToExcel, NenhumArquivoComElementoRaizTerminaComAviso)
{
    // An empty file has no root element.
    const auto vazio = Pasta.escrever("vazio.xml", "").string();
    EXPECT_FALSE(importar({vazio}));
    EXPECT_FALSE(Excel);
    EXPECT_EQ(Resultado.Avisos, (std::vector<std::string>{"Nenhum dos arquivos selecionados contém um documento XML; "
                                                          "a planilha não foi gerada."}));
}

TEST_F(XmlToExcel, XmlMalFormadoTerminaAImportacaoSemPlanilha)
{
    const auto a = Pasta.escrever("a.xml", cte("1", 1)).string();
    // Its closing tags do not match, so the file is not well-formed.
    const auto b = Pasta.escrever("b.xml", "<CTe>\n<infCte></CTe>").string();
    EXPECT_THROW(importar({a, b}), ECorvane);
    // The first document is already in the sheet when the second file is read: the workbook is
    // dropped unsaved.
    ASSERT_TRUE(Excel);
    EXPECT_TRUE(Excel->Salvos.empty());
}

TEST_F(XmlToExcel, LayoutSemColunaOuXmlMalFormadoDepoisSoSeSabemAoFimDaLeitura)
{
    // Reported once every file is read, as when the documents were all read before writing: a
    // file that is not well-formed further on is the error, otherwise the warning.
    const char* const semColuna = R"({"NOME": "CTE", "TAGS": [{"DS_TAG": "infCte", "EXIBE_COLUNA": false}]})";
    const auto a = Pasta.escrever("a.xml", cte("1", 1)).string();
    const auto b = Pasta.escrever("b.xml", "<CTe>\n<infCte></CTe>").string();
    // With the column-less layout no workbook is ever created, yet the malformed b.xml still ends
    // the import with an error rather than a warning.
    EXPECT_THROW(importar({a, b}, semColuna), ECorvane);
    EXPECT_FALSE(Excel);

    const auto c = Pasta.escrever("c.xml", cte("2", 2)).string();
    EXPECT_FALSE(importar({a, c}, semColuna));
    EXPECT_FALSE(Excel);
    // Both files were read before the warning was settled.
    EXPECT_EQ(Progresso.Textos.back(), "Importando 2 de 2 arquivos...");
    EXPECT_EQ(Resultado.Avisos.size(), 1u);
}

TEST_F(XmlToExcel, PastaSemPermissaoPedeOutraEDesistirNaoSalva)
{
    // The folder does not exist, so it cannot be written and the user is asked for another one. No
    // folder is queued in Interface->Pastas, so that dialog is cancelled.
    PastaSaida = (Pasta / "nao-existe").string();
    Interface->Arquivos.push_back({Pasta.escrever("a.xml", cte("1", 1)).string()});
    // Cancelling the folder choice discards the chosen files, and neither a layout nor a workbook
    // is loaded.
    EXPECT_TRUE(importador()->escolherArquivos().empty());
    EXPECT_FALSE(Excel);
    EXPECT_TRUE(TiposCarregados.empty());
    EXPECT_EQ(Interface->TitulosPasta, (std::vector<std::string>{"Selecione uma pasta para salvar o Excel"}));
    ASSERT_FALSE(Interface->Mensagens.empty());
    EXPECT_EQ(Interface->Mensagens.back().Texto, "Nenhuma pasta selecionada para gerar o excel.\r\n");
    EXPECT_EQ(Interface->Mensagens.back().Tipo, TTipoMensagem::tmAlerta);
}

TEST_F(XmlToExcel, PastaSemPermissaoSalvaNaPastaEscolhida)
{
    PastaSaida = (Pasta / "nao-existe").string();
    TPastaTemporaria outra;
    // The folder dialog answers with this folder, which replaces PastaSaida for the save.
    Interface->Pastas.push_back(outra.caminho().string());
    const auto a = Pasta.escrever("a.xml", cte("1", 1)).string();
    Interface->Arquivos.push_back({a});
    auto xml = importador();
    const auto escolhidos = xml->escolherArquivos();
    EXPECT_EQ(escolhidos, std::vector<std::string>{a});
    EXPECT_TRUE(Interface->Mensagens.empty());
    // The conversion that follows writes into the folder chosen.
    ASSERT_EQ(xml->converter(escolhidos, TAndamento()).Gravados.size(), 1u);
    ASSERT_EQ(Excel->Salvos.size(), 1u);
    EXPECT_EQ(std::filesystem::path(Excel->Salvos[0].first).parent_path(), outra.caminho());
}

TEST_F(XmlToExcel, PastaDeSaidaGravavelEUsadaSemPerguntar)
{
    TPastaTemporaria saida;
    PastaSaida = saida.caminho().string();
    const auto a = Pasta.escrever("a.xml", cte("1", 1)).string();
    Interface->Arquivos.push_back({a});
    EXPECT_EQ(importador()->escolherArquivos(), std::vector<std::string>{a});
    // No folder dialog was opened, because the configured folder is writable.
    EXPECT_TRUE(Interface->TitulosPasta.empty());
    ASSERT_TRUE(importar({a}));
    EXPECT_EQ(std::filesystem::path(Excel->Salvos.at(0).first).parent_path(), saida.caminho());
}

TEST(XmlCaminhoLivre, NaoSubstituiUmaPlanilhaJaGravada)
{
    TPastaTemporaria pasta;
    const std::string nome = (pasta / "XML_NFE_13052024153012.xlsx").string();
    // A free name is returned unchanged. A taken one gets "_2", then "_3", inserted before the
    // extension, counting up past each name already on disk.
    EXPECT_EQ(caminhoLivre(nome), nome);
    pasta.escrever("XML_NFE_13052024153012.xlsx", "antes");
    EXPECT_EQ(caminhoLivre(nome), (pasta / "XML_NFE_13052024153012_2.xlsx").string());
    pasta.escrever("XML_NFE_13052024153012_2.xlsx", "antes");
    EXPECT_EQ(caminhoLivre(nome), (pasta / "XML_NFE_13052024153012_3.xlsx").string());
}

} // namespace
} // namespace corvane
