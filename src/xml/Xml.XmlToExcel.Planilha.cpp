/*
 * Moves flattened XML rows into the workbook in blocks. iniciar runs on the first document: it
 * formats every column from that document's first row and makes its headers row 1.
 * escreverDocumento converts each row's cells into the block, turning text into a date or a number
 * by column type, and flushes the block when it is full. terminar writes the last partial block
 * and must be the final call. converterCelula gives the same conversion without consuming the
 * column.
 */
#include "xml/Xml.XmlToExcel.Planilha.h"

#include "app/Comum.Regional.h"

#include <algorithm>

namespace corvane {
namespace {

// Rows per setSheetRange call; the header takes the first block's first row.
constexpr size_t linhasPorBloco = 100;

enum class TConversao { Texto, Data, Numero };

// ASCII-only upper-casing of aTexto compared with an already upper-case aMaiusculas; "date" and
// "Date" both match "DATE".
bool igualSemCaixa(std::string_view aTexto, std::string_view aMaiusculas)
{
    if (aTexto.size() != aMaiusculas.size())
        return false;
    for (size_t i = 0; i < aTexto.size(); ++i) {
        const char c = aTexto[i];
        if ((c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c) != aMaiusculas[i])
            return false;
    }
    return true;
}

// Only DATE and FLOAT (any case) convert; every other type, STRING included, stays text.
TConversao conversaoDoTipo(std::string_view aTipo)
{
    if (igualSemCaixa(aTipo, "DATE"))
        return TConversao::Data;
    if (igualSemCaixa(aTipo, "FLOAT"))
        return TConversao::Numero;
    return TConversao::Texto;
}

int16_t alinhamentoColuna(std::string_view aTipo)
{
    return conversaoDoTipo(aTipo) == TConversao::Numero ? xlRight : xlCenter;
}

std::string textoDoValor(const TValorXml& aValor)
{
    if (const auto* texto = std::get_if<std::string>(&aValor))
        return *texto;
    if (const auto* contador = std::get_if<int32_t>(&aValor))
        return std::to_string(*contador);
    return {};
}

// A date or number when the text reads as one.
bool converterTipado(TConversao aConversao, const std::string& aTexto, TValorCelula& aCelula)
{
    if (aConversao == TConversao::Data) {
        TDataCelula data;
        // The workbook's calendar starts in 1900: an earlier year stays text.
        if ((!lerDataBR(aTexto, data) && !lerDataIso(aTexto, data)) || data.Ano < 1900)
            return false;
        aCelula = data;
        return true;
    }
    std::string numero = aTexto;
    // XML uses a dot for decimals: "1234.56" becomes "1234,56" for the pt-BR reader.
    std::replace(numero.begin(), numero.end(), '.', ',');
    double valor = 0;
    if (!lerNumeroBR(numero, valor))
        return false;
    aCelula = valor;
    return true;
}

// converterCelula into aCelula, the text moved out of aColuna when it stays text.
void moverCelula(TColunaXml& aColuna, TValorCelula& aCelula)
{
    const TConversao conversao = conversaoDoTipo(aColuna.Tipo);
    // Text that fails its type's conversion is kept as text, and empty text becomes an empty cell
    // rather than an empty string.
    if (auto* texto = std::get_if<std::string>(&aColuna.Valor)) {
        if (conversao != TConversao::Texto && converterTipado(conversao, *texto, aCelula))
            return;
        if (texto->empty())
            aCelula = std::monostate();
        else
            aCelula = std::move(*texto);
        return;
    }
    if (std::holds_alternative<std::monostate>(aColuna.Valor)) {
        aCelula = std::monostate();
        return;
    }
    // A counter goes through its decimal text, so 3 in a FLOAT column is tried as "3" and becomes
    // the number 3.
    const std::string contador = textoDoValor(aColuna.Valor);
    if (conversao == TConversao::Texto || !converterTipado(conversao, contador, aCelula))
        aCelula = contador;
}

} // namespace

TValorCelula converterCelula(const TColunaXml& aColuna)
{
    // The copy is what moverCelula empties, so aColuna stays untouched.
    TColunaXml copia = aColuna;
    TValorCelula celula;
    moverCelula(copia, celula);
    return celula;
}

// aUltimaLinha ends the formatted data ranges that start at row 2; aDocumentos is kept as text for
// the status line.
TPlanilhaXml::TPlanilhaXml(IExcelUtils& aExcel, const TAndamento& aAndamento, int64_t aDocumentos, int64_t aUltimaLinha)
    : FExcel(aExcel), FAndamento(aAndamento), FProgresso(aAndamento.barra()), FStatus(aAndamento.status()),
      FDocumentos(std::to_string(aDocumentos)), FUltimaLinha(aUltimaLinha)
{
}

void TPlanilhaXml::iniciar(const std::vector<TColunaXml>& aPrimeiraLinha)
{
    // The first document's first row fixes the width for the whole sheet; later rows are cut or
    // padded to it.
    FLargura = aPrimeiraLinha.size();
    const std::string ultima = std::to_string(FUltimaLinha);
    for (size_t i = 0; i < FLargura; ++i) {
        // Cell i (from 0) is column i+1: i = 0 makes A1:A1 bold and formats A2:A<last> by its
        // type.
        const std::string letra = letraColuna(static_cast<int>(i + 1));
        const std::string dados = letra + "2:" + letra + ultima;
        const auto& coluna = aPrimeiraLinha[i];
        FExcel.setColumnBold(letra + "1:" + letra + "1", true)
            .setColumnNumberFormatbyType(dados, std::string(coluna.Tipo), coluna.Tamanho)
            .setColumnFontSize(dados, 10)
            .setColumnHorizontalAlignment(dados, alinhamentoColuna(coluna.Tipo));
    }
    const std::string cabecalho = "A1:" + letraColuna(static_cast<int>(FLargura)) + "1";
    FExcel.setColumnsAutoFilter(cabecalho)
        .setColumnFontSize(cabecalho, 10)
        .setColumnHorizontalAlignment(cabecalho, xlCenter);
    // One reusable block of rows by FLargura cells, overwritten in place after each flush.
    FBloco.assign(linhasPorBloco, std::vector<TValorCelula>(FLargura));
    // The header row is the first row's own headers.
    for (size_t i = 0; i < FLargura; ++i)
        FBloco[0][i] = std::string(aPrimeiraLinha[i].Cabecalho);
    // Row 1 is the header, so the first block holds at most 99 data rows.
    FLinhasNoBloco = 1;
}

void TPlanilhaXml::escreverDocumento(TXml& aXml, int64_t aNumero)
{
    // Requires the first document to have at least one row.
    if (FLargura == 0)
        iniciar(aXml.Linhas.front().Colunas);
    FNumero = aNumero;
    FProgresso.setValor(aNumero);
    for (auto& linha : aXml.Linhas) {
        // Cells are moved out of aXml's rows, so their texts are emptied by this call.
        auto& destino = FBloco[FLinhasNoBloco];
        // Cells beyond the first row's width are dropped; missing ones stay empty.
        const size_t colunas = std::min(linha.Colunas.size(), FLargura);
        for (size_t i = 0; i < colunas; ++i)
            moverCelula(linha.Colunas[i], destino[i]);
        for (size_t i = colunas; i < FLargura; ++i)
            destino[i] = std::monostate();
        // A full block is flushed at once, so FLinhasNoBloco stays below linhasPorBloco between
        // rows.
        if (++FLinhasNoBloco == linhasPorBloco)
            escreverBloco();
    }
}

void TPlanilhaXml::terminar()
{
    // Zero pending rows means the last flush was a full block.
    if (FLinhasNoBloco == 0)
        return;
    // Shrinking the block makes setSheetRange write only the pending rows; no row may be added
    // after this.
    FBloco.resize(FLinhasNoBloco);
    escreverBloco();
}

void TPlanilhaXml::escreverBloco()
{
    const auto linhas = static_cast<int64_t>(FLinhasNoBloco);
    // A block of 100 rows starting at row 1 covers rows 1 to 100, and the next block then starts
    // at 101.
    FExcel.setSheetRange(FBloco, FPrimeiraLinhaBloco, FPrimeiraLinhaBloco + linhas - 1, static_cast<int>(FLargura));
    FPrimeiraLinhaBloco += linhas;
    FLinhasNoBloco = 0;
    FStatus.setTexto("Movendo para planilha do Excel [" + std::to_string(FNumero) + " de " + FDocumentos + "]...");
    FAndamento.verificar();
}

} // namespace corvane
