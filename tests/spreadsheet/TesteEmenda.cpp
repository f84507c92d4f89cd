// The package splice alone: a part written as head, separately deflated body and tail reads back
// whole (CRC included), and the shared strings are declared in the parts that list them.
#include "PastaTemporaria.h"
#include "spreadsheet/Planilha.Emenda.h"

#include "app/Comum.Erros.h"

#include <gtest/gtest.h>

#include <fstream>

namespace corvane::planilha {
namespace {

// The body of 2000 rows is deflated on its own into a file, apart from the head and tail written
// around it.
TEST(Emenda, ParteEmPedacosLeSeInteiraComSeuCrc)
{
    teste::TPastaTemporaria pasta;
    std::string corpo;
    for (int i = 0; i < 2000; ++i)
        corpo += "<row r=\"" + std::to_string(i + 1) + "\"><c><v>" + std::to_string(i * 7) + "</v></c></row>";
    const std::string deflate = deflatePedaco(corpo, 2, false);
    const auto arquivoCorpo = pasta / "corpo.deflate";
    std::ofstream(arquivoCorpo, std::ios::binary) << deflate;
    // Built from the CRC and length of the raw body and the length of its deflated bytes.
    const TPedacoDeflate pedaco{crcDe(corpo), corpo.size(), deflate.size()};

    const auto pacote = pasta / "pacote.zip";
    {
        TGravadorZip gravador(pacote);
        gravarPartePedacos(gravador, "xl/worksheets/sheet1.xml", "<worksheet><sheetData>", pedaco, arquivoCorpo,
                           "</sheetData></worksheet>", 1);
        gravador.fechar();
    }
    // gravarPartePedacos takes the body file over: once copied into the package it is deleted.
    EXPECT_FALSE(std::filesystem::exists(arquivoCorpo)) << "o corpo vai embora depois de copiado";

    int erro = 0;
    // ZIP_CHECKCONS makes libzip check the archive's structure on open; the error code is printed
    // if opening fails.
    zip_t* zip = zip_open(pacote.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &erro);
    ASSERT_NE(zip, nullptr) << erro;
    zip_file_t* parte = zip_fopen(zip, "xl/worksheets/sheet1.xml", 0);
    ASSERT_NE(parte, nullptr);
    // The buffer is 100 bytes longer than the body, enough for the 46 bytes of head and tail, so
    // one read reaches the end of the part, where libzip checks the CRC and returns -1 on a
    // mismatch.
    std::string lido(corpo.size() + 100, '\0');
    const zip_int64_t bytes = zip_fread(parte, lido.data(), lido.size());
    zip_fclose(parte);
    // The archive was opened read-only, so discarding it only frees it.
    zip_discard(zip);
    ASSERT_GE(bytes, 0) << "CRC ou deflate inválido";
    lido.resize(static_cast<size_t>(bytes));
    EXPECT_EQ(lido, "<worksheet><sheetData>" + corpo + "</sheetData></worksheet>");
}

TEST(Emenda, TextosCompartilhadosDeclaradosNasListasDePartes)
{
    struct TCaso {
        const char* Parte;
        const char* Xml;
        const char* Esperado;
    };
    // Each list gains the shared strings entry: an Override in the content types, and in the
    // relationships a new one numbered rId3 after rId1 and rId2.
    const TCaso casos[]{
        {"[Content_Types].xml", "<Types><Default Extension=\"xml\"/></Types>",
         "<Types><Default Extension=\"xml\"/><Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"application/"
         "vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/></Types>"},
        {"xl/_rels/workbook.xml.rels",
         "<Relationships><Relationship Id=\"rId1\"/><Relationship Id=\"rId2\"/></Relationships>",
         "<Relationships><Relationship Id=\"rId1\"/><Relationship Id=\"rId2\"/><Relationship Id=\"rId3\" "
         "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" "
         "Target=\"sharedStrings.xml\"/></Relationships>"},
    };
    for (const TCaso& caso : casos)
        EXPECT_EQ(declararTextosCompartilhados(caso.Parte, caso.Xml), caso.Esperado) << caso.Parte;

    try {
        // A <Types> with no closing tag must be refused with an Interno error whose text names the
        // part.
        declararTextosCompartilhados("[Content_Types].xml", "<Types>");
        FAIL() << "aceitou";
    } catch (const ECorvane& erro) {
        EXPECT_EQ(erro.categoria(), TCategoriaErro::Interno);
        EXPECT_NE(std::string(erro.what()).find("[Content_Types].xml"), std::string::npos) << erro.what();
    }
}

} // namespace
} // namespace corvane::planilha
