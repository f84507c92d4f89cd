// What a hostile workbook claims is not what the reader spends: declared areas are not believed,
// a cell's text, the shared strings and a part's inflated size have limits, and a number that is
// not finite is refused. Every refusal names the file.
#include "ApoioPlanilhas.h"
#include "PastaTemporaria.h"
#include "app/Comum.Erros.h"
#include "spreadsheet/Comum.ExcelUtils.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace corvane {
namespace {

using teste::TPastaTemporaria;

const std::string& Ns = teste::NsPlanilha;

std::map<std::string, std::string> pacote(const std::string& aFolha, const std::string& aTextos = "")
{
    return teste::pacoteUmaFolha(aFolha, aTextos);
}

TEST(LimitesPlanilha, AreaDeclaradaNaoEAcreditada)
{
    TPastaTemporaria pasta;
    const std::map<std::string, std::string> casos = {
        // The reproducer's claim: the whole sheet for two cells (read cell by cell, minutes of CPU).
        {"A1:XFD1048576", R"(<dimension ref="A1:XFD1048576"/><sheetData><row r="1"><c r="A1"><v>1</v></c>)"
                          R"(<c r="B1"><v>2</v></c></row></sheetData>)"},
        // Smaller than the cells: the row and column past it would be lost.
        {"A1:A1", R"(<dimension ref="A1:A1"/><sheetData><row r="1"><c r="A1"><v>1</v></c>)"
                  R"(<c r="B1"><v>2</v></c></row></sheetData>)"},
    };
    for (const auto& [area, folha] : casos) {
        const auto arquivo = pasta / "area.xlsx";
        teste::criarPacote(arquivo, pacote(folha));
        auto excel = TExcelUtils::New();
        excel->Open(arquivo.string());
        EXPECT_EQ(excel->getCountWorkSheetRows(1), 1) << area;
        EXPECT_EQ(excel->getCountWorkSheetColumns(1), 2) << area;
        teste::compararBloco(excel->getWorkSheetUsedRange(1)->getValue(1, 1), {{1.0, 2.0}}, area);
    }
}

TEST(LimitesPlanilha, RecusasNomeiamOArquivoEACausa)
{
    TPastaTemporaria pasta;
    const std::string grande(32768, 'x');
    const std::string muitoGrande(8 * 32767, 'x');
    struct TCaso {
        const char* Nome;
        std::map<std::string, std::string> Partes;
        const char* Causa;
    };
    const TCaso casos[] = {
        {"texto-em-linha.xlsx",
         pacote(R"(<sheetData><row r="1"><c r="A1" t="inlineStr"><is><t>)" + grande +
                "</t></is></c></row></sheetData>"),
         "passa de 32.767 caracteres"},
        {"texto-em-linha-bomba.xlsx",
         pacote(R"(<sheetData><row r="1"><c r="A1" t="inlineStr"><is><t>)" + muitoGrande +
                "</t></is></c></row></sheetData>"),
         "passa de 32.767 caracteres"},
        {"texto-compartilhado.xlsx",
         pacote(R"(<sheetData><row r="1"><c r="A1" t="s"><v>0</v></c></row></sheetData>)",
                "<sst" + Ns + "><si><t>" + grande + "</t></si></sst>"),
         "passa de 32.767 caracteres"},
        {"nan.xlsx", pacote(R"(<sheetData><row r="1"><c r="A1"><v>nan</v></c></row></sheetData>)"),
         "Valor numérico inválido"},
        {"infinito.xlsx", pacote(R"(<sheetData><row r="1"><c r="A1"><v>-inf</v></c></row></sheetData>)"),
         "Valor numérico inválido"},
        // 40 MB of blanks deflate to a few tens of kilobytes: far past any real sheet's ratio.
        {"bomba.xlsx", pacote("<sheetData>" + std::string(40 << 20, ' ') + "</sheetData>"), "bomba de compressão"},
    };
    for (const auto& caso : casos) {
        const auto arquivo = pasta / caso.Nome;
        teste::criarPacote(arquivo, caso.Partes);
        try {
            auto excel = TExcelUtils::New();
            excel->Open(arquivo.string());
            excel->getWorkSheetUsedRange(1)->getValue(1, excel->getCountWorkSheetRows(1));
            ADD_FAILURE() << caso.Nome;
        } catch (const ECorvane& erro) {
            const std::string mensagem = erro.what();
            EXPECT_NE(mensagem.find(arquivo.string()), std::string::npos) << mensagem;
            EXPECT_NE(mensagem.find(caso.Causa), std::string::npos) << mensagem;
        }
    }
}

} // namespace
} // namespace corvane
