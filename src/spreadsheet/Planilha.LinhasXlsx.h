#pragma once
// The rows of one .xlsx sheet part, read in one pass as they are inflated: each row's cells as the
// sheet stores them, then as the values the reader hands out (TValorCelula for blocks, TCelulaLida
// for listings, TCelulaVista for streaming). The cell limits are checked as the text arrives.
#include "spreadsheet/Comum.ExcelUtils.h"
#include "spreadsheet/Planilha.Leitor.h"
#include "spreadsheet/Planilha.TextosCompartilhados.h"
#include "spreadsheet/Planilha.Varredor.h"

#include <string>
#include <string_view>
#include <vector>

namespace corvane::planilha {

// What the values of a sheet's cells depend on besides the sheet: shared strings (not needed to
// measure a sheet), styles that show dates, and the workbook's date system.
struct TContextoCelulas {
    const TTextosCompartilhados* Textos = nullptr;
    const std::vector<bool>* EstiloData = nullptr;
    bool Sistema1904 = false;
};

[[noreturn]] void erroTamanhoTexto(const std::string& aOnde);
// The cell limit of the format, in characters; raises ECorvane naming where the text is.
void verificarTamanhoTexto(std::string_view aTexto, const std::string& aOnde);

enum class TTipoXlsx { tNumero, tCompartilhado, tEmLinha, tFormula, tLogico, tErro, tData };

struct TCelulaXlsx {
    int Coluna = 0;
    TTipoXlsx Tipo = TTipoXlsx::tNumero;
    int Estilo = 0;
    // The raw text of its <v> or <t> elements, in the row's text.
    uint32_t Inicio = 0;
    uint32_t Tamanho = 0;
};

class TLinhasXlsx {
public:
    // aUmaPassada: the sheet is read from start to end with nothing else of the package read
    // meanwhile, and may be inflated ahead by a thread of its own.
    TLinhasXlsx(std::shared_ptr<TPacoteZip> aPacote, const std::string& aParte, const std::string& aNomeFolha,
                TContextoCelulas aContexto, bool aUmaPassada = false);

    // The next row holding at least one cell (with or without a value); false after the last.
    bool proxima();
    int64_t linha() const { return FLinha; }
    const std::vector<TCelulaXlsx>& celulas() const { return FCelulas; }
    // The last row its <dimension> declares, 0 when none: known once proxima() was called.
    int64_t linhasDeclaradas() const { return FLinhasDeclaradas; }

    // The cell's value; monostate when it holds none.
    TValorCelula valor(const TCelulaXlsx& aCelula) const;
    // The cell as stored, into aCelula; false when it holds nothing.
    bool lida(const TCelulaXlsx& aCelula, TCelulaLida& aLida) const;
    // The row's cells from column 1 to its last one, texts valid until the next row.
    void vistas(std::vector<TCelulaVista>& aVistas);

private:
    std::string_view bruto(const TCelulaXlsx& aCelula) const
    {
        return std::string_view(FTextoLinha).substr(aCelula.Inicio, aCelula.Tamanho);
    }
    std::string onde(int aColuna) const;
    void iniciarLinha();
    // The attributes of the <c> just read as a tag.
    const TVarredorXml::TCelulaSimples& atributosCelula();
    void iniciarCelula(const TVarredorXml::TCelulaSimples& aAtributos);
    std::string_view textoCompartilhado(const TCelulaXlsx& aCelula) const;
    double numero(const TCelulaXlsx& aCelula) const;

    TVarredorXml FVarredor;
    std::string FNomeFolha;
    TContextoCelulas FContexto;
    bool FNosDados = false;
    bool FNaLinha = false;
    bool FNaCelula = false;
    bool FColetando = false;
    bool FContando = false;
    bool FNoTextoEmLinha = false;
    int FFonetica = 0;
    size_t FContados = 0;
    int64_t FLinha = 0;
    int64_t FUltimaLinha = 0;
    int64_t FLinhasDeclaradas = 0;
    TCelulaXlsx FCelula;
    std::vector<TCelulaXlsx> FCelulas;
    std::string FTextoLinha;
    std::string FDecodificados;
    TVarredorXml::TCelulaSimples FSimples;
    std::string FReferencia, FTipo, FEstilo;
};

} // namespace corvane::planilha
