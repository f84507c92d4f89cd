// The names of the text files the way back writes, per kind, from the opening record's fields.
#include "sped/SPED.Efd.Excel.Nome.h"

#include <gtest/gtest.h>

#include <sstream>

namespace corvane::teste {
namespace {

// Builds an opening-record layout named "0000" whose columns are the space-separated field names,
// numbered from 1 in order. For example, "REG COD_VER" gives REG as column 1 and COD_VER as column
// 2; only the name and number of each column are set.
TBLOCOS abertura(const std::string& aCampos)
{
    TBLOCOS bloco;
    bloco.NOME = "0000";
    std::istringstream nomes(aCampos);
    // Extraction splits on any whitespace, so repeated spaces add no empty columns, and an empty
    // string yields a block with no columns.
    for (std::string nome; nomes >> nome;) {
        auto coluna = std::make_unique<TCOLUNAS>();
        coluna->NomeColuna = nome;
        coluna->Numero = static_cast<int>(bloco.COLUNAS.size()) + 1;
        bloco.COLUNAS.push_back(std::move(coluna));
    }
    return bloco;
}

// Expected names show the field order per kind, with dates turned from DDMMYYYY to YYYYMMDD. ICMS
// joins CNPJ or CPF, IE, both dates and COD_FIN with hyphens, so 01012024 becomes 20240101. The
// other kinds join with underscores after a prefix.
TEST(NomeArquivoSped, CadaTipoNomeiaPeloRegistroDeAbertura)
{
    struct TCaso {
        const char* Nome;
        TTipoImportacaoEfdExcel Tipo;
        const char* Campos;
        const char* Linha;
        const char* Esperado;
    };
    const TCaso casos[]{
        {"ICMS por estabelecimento", TTipoImportacaoEfdExcel::tEfdICMS,
         "REG COD_VER COD_FIN DT_INI DT_FIN NOME CNPJ CPF IE",
         "|0000|019|1|01012024|31012024|EMPRESA|11222333000181||123456|",
         "11222333000181-123456-20240101-20240131-1-ID"},
        {"ICMS de pessoa física", TTipoImportacaoEfdExcel::tEfdICMS,
         "REG COD_VER COD_FIN DT_INI DT_FIN NOME CNPJ CPF IE",
         "|0000|019|0|01012024|31012024|PRODUTOR||12345678909|ISENTO|", "12345678909-ISENTO-20240101-20240131-0-ID"},
        {"Contribuições", TTipoImportacaoEfdExcel::tEFDContribuicoes, "REG COD_VER TIPO_ESCRIT DT_INI DT_FIN NOME CNPJ",
         "|0000|006|0|01022021|28022021|EMPRESA|11222333000181|", "PISCOFINS_20210201_20210228_11222333000181_ID"},
        {"ECF", TTipoImportacaoEfdExcel::tECF, "REG NOME_ESC COD_VER CNPJ NOME DT_INI DT_FIN",
         "|0000|LECF|0012|11222333000181|EMPRESA|01012025|31122025|", "SPEDECF_11222333000181_20250101_20251231_ID"},
        {"ECD", TTipoImportacaoEfdExcel::tECD, "REG LECD DT_INI DT_FIN NOME CNPJ IND_FIN_ESC",
         "|0000|LECD|01012023|31122023|EMPRESA|11222333000181|0|", "SPEDECD_11222333000181_20230101_20231231_0_ID"},
        // A value that would name a folder or climb out of one is made safe.
        {"documento com barras", TTipoImportacaoEfdExcel::tECF, "REG NOME_ESC COD_VER CNPJ NOME DT_INI DT_FIN",
         "|0000|LECF|0012|../x/y|EMPRESA|01012025|31122025|", "SPEDECF____x_y_20250101_20251231_ID"},
        // A line shorter than its layout leaves the missing parts empty.
        {"linha curta", TTipoImportacaoEfdExcel::tECF, "REG NOME_ESC COD_VER CNPJ NOME DT_INI DT_FIN",
         "|0000|LECF|0012|11222333000181|", "SPEDECF_11222333000181___ID"},
    };
    for (const TCaso& caso : casos) {
        // All cases share one loop, so the trace names the failing case in the failure message.
        SCOPED_TRACE(caso.Nome);
        // "ID" is passed last and ends every expected name.
        EXPECT_EQ(nomeArquivoSped(caso.Tipo, abertura(caso.Campos), caso.Linha, "ID"), caso.Esperado);
    }
}

} // namespace
} // namespace corvane::teste
