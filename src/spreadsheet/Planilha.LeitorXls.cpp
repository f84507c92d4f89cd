// The .xls (BIFF) reader on FreeXL. The format is small by construction (65,536 rows at most)
// and FreeXL loads it whole; cells are typed as the .xlsx reader types them.
#include "spreadsheet/Planilha.LeitorXls.h"
#include "spreadsheet/Planilha.Comum.h"
#include "spreadsheet/Planilha.Leitor.h"

#include "app/Comum.Erros.h"

#include <freexl.h>

#include <charconv>
#include <vector>

namespace corvane::planilha {
namespace {

// Turns a FreeXL return code into the reason placed in error messages; unknown codes keep their
// number.
std::string mensagemFreexl(int aCodigo)
{
    switch (aCodigo) {
    case FREEXL_FILE_NOT_FOUND:
        return "arquivo não encontrado ou sem permissão de leitura";
    case FREEXL_INSUFFICIENT_MEMORY:
        return "memória insuficiente";
    case FREEXL_CRAFTED_FILE:
        return "arquivo corrompido";
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND:
        return "o arquivo não contém uma pasta de trabalho";
    default:
        return "arquivo corrompido ou em formato não suportado (código " + std::to_string(aCodigo) + ")";
    }
}

// Parses aTamanho characters starting at aInicio. It returns -1 when the span runs past the text
// or holds no number, since from_chars leaves valor untouched on failure. Callers test for < 0, so
// a leading minus sign also counts as failure.
int numero(std::string_view aTexto, size_t aInicio, size_t aTamanho)
{
    int valor = -1;
    if (aInicio + aTamanho <= aTexto.size())
        std::from_chars(aTexto.data() + aInicio, aTexto.data() + aInicio + aTamanho, valor);
    return valor;
}

// FreeXL gives dates as "YYYY-MM-DD" (with " HH:MM:SS" for date-times) and times as "HH:MM:SS".
TValorCelula dataOuHora(const char* aTexto, bool aSoHora)
{
    // A null text is read as empty, which then falls back to an empty string.
    const std::string_view texto(aTexto ? aTexto : "");
    if (aSoHora) {
        // Positions 0, 3 and 6 of "HH:MM:SS". A time becomes a fraction of a day: 06:00:00 gives
        // 21,600 / 86,400 = 0.25.
        const int horas = numero(texto, 0, 2), minutos = numero(texto, 3, 2), segundos = numero(texto, 6, 2);
        if (horas < 0 || minutos < 0 || segundos < 0)
            return std::string(texto);
        return (horas * 3600.0 + minutos * 60.0 + segundos) / 86400.0;
    }
    // Positions 0, 5 and 8 of "YYYY-MM-DD"; any time part is ignored here, and a triple that
    // dataValida rejects falls back to text.
    const int ano = numero(texto, 0, 4), mes = numero(texto, 5, 2), dia = numero(texto, 8, 2);
    if (!dataValida(ano, mes, dia))
        return std::string(texto);
    return TDataCelula{ano, mes, dia};
}

// Owns the FreeXL handle, which is closed when the last holder goes. The reader and every range it
// hands out share it, so ranges keep reading after the reader is gone.
struct TPastaXls {
    const void* Handle = nullptr;
    std::string Caminho;
    ~TPastaXls()
    {
        if (Handle)
            freexl_close(Handle);
    }
    void selecionar(int aPlanilha, const std::string& aNome) const
    {
        // FreeXL keeps one active sheet per handle and takes 0-based indexes, so each read selects
        // its sheet first, shifting the 1-based number down.
        const int codigo = freexl_select_active_worksheet(Handle, static_cast<unsigned short>(aPlanilha - 1));
        if (codigo != FREEXL_OK)
            throw EDadosEntrada("Não foi possível ler a planilha \"" + aNome + "\" do arquivo " + Caminho + ": " +
                                mensagemFreexl(codigo) + ".");
    }
};

// Name and size as found at open, at least 1 by 1.
struct TFolhaXls {
    std::string Nome;
    int64_t Linhas = 1;
    int Colunas = 1;
};

// Reads each block straight from FreeXL on every call.
class TFaixaXls final : public IFaixaPlanilha {
public:
    TFaixaXls(std::shared_ptr<TPastaXls> aPasta, int aPlanilha, const TFolhaXls& aFolha)
        : FPasta(std::move(aPasta)), FPlanilha(aPlanilha), FFolha(aFolha)
    {
    }

    int64_t getCountRows() const override { return FFolha.Linhas; }
    int getCountColumns() const override { return FFolha.Colunas; }

    TMatrizValores getValue(int64_t aLinhaInicial, int64_t aLinhaFinal) override
    {
        if (aLinhaInicial < 1 || aLinhaFinal < aLinhaInicial)
            throw EInterno("Linhas inválidas (" + std::to_string(aLinhaInicial) + " a " + std::to_string(aLinhaFinal) +
                           ") na leitura da planilha \"" + FFolha.Nome + "\".");
        TMatrizValores bloco(static_cast<size_t>(aLinhaFinal - aLinhaInicial + 1),
                             std::vector<TValorCelula>(static_cast<size_t>(FFolha.Colunas)));
        // Selected again on every block, since listarCelulas or another range may have switched
        // the handle's active sheet in between.
        FPasta->selecionar(FPlanilha, FFolha.Nome);
        unsigned int linhas = 0;
        unsigned short colunas = 0;
        freexl_worksheet_dimensions(FPasta->Handle, &linhas, &colunas);
        // Rows and columns are clamped to FreeXL's own dimensions; rows past them stay empty in
        // the block.
        const int64_t ultima = std::min<int64_t>(aLinhaFinal, linhas);
        for (int64_t linha = aLinhaInicial; linha <= ultima; ++linha) {
            auto& destino = bloco[static_cast<size_t>(linha - aLinhaInicial)];
            for (int coluna = 1; coluna <= FFolha.Colunas && coluna <= colunas; ++coluna)
                destino[static_cast<size_t>(coluna - 1)] = celula(linha, coluna);
        }
        return bloco;
    }

private:
    // Turns one 1-based cell into a used-range value. Integers become doubles, empty text reads as
    // empty, date and date-time keep only the date, times become a fraction of a day, and other
    // types are empty.
    TValorCelula celula(int64_t aLinha, int aColuna) const
    {
        FreeXL_CellValue valor;
        const int codigo = freexl_get_cell_value(FPasta->Handle, static_cast<unsigned int>(aLinha - 1),
                                                 static_cast<unsigned short>(aColuna - 1), &valor);
        if (codigo != FREEXL_OK)
            throw EDadosEntrada("Não foi possível ler a célula " + referenciaCelula(aLinha, aColuna) +
                                " da planilha \"" + FFolha.Nome + "\" do arquivo " + FPasta->Caminho + ": " +
                                mensagemFreexl(codigo) + ".");
        switch (valor.type) {
        case FREEXL_CELL_INT:
            return static_cast<double>(valor.value.int_value);
        case FREEXL_CELL_DOUBLE:
            return valor.value.double_value;
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT:
            // Missing or empty text counts as an empty cell, not as an empty string.
            if (!valor.value.text_value || !*valor.value.text_value)
                return {};
            return std::string(valor.value.text_value);
        case FREEXL_CELL_DATE:
        case FREEXL_CELL_DATETIME:
            return dataOuHora(valor.value.text_value, false);
        case FREEXL_CELL_TIME:
            return dataOuHora(valor.value.text_value, true);
        default:
            return {};
        }
    }

    std::shared_ptr<TPastaXls> FPasta;
    int FPlanilha;
    TFolhaXls FFolha;
};

// FreeXL's cell as stored; false when it holds nothing.
bool celulaLida(const FreeXL_CellValue& aValor, TCelulaLida& aCelula)
{
    // The caller reuses aCelula, so its fields are reset first, and Tipo defaults to number.
    aCelula.Texto.clear();
    aCelula.Numero = 0;
    aCelula.SegundosDoDia = 0;
    aCelula.Tipo = TTipoCelulaLida::tNumero;
    switch (aValor.type) {
    case FREEXL_CELL_INT:
        aCelula.Numero = static_cast<double>(aValor.value.int_value);
        return true;
    case FREEXL_CELL_DOUBLE:
        aCelula.Numero = aValor.value.double_value;
        return true;
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
        aCelula.Tipo = TTipoCelulaLida::tTexto;
        aCelula.Texto = aValor.value.text_value ? aValor.value.text_value : "";
        // Empty text is reported as no value.
        return !aCelula.Texto.empty();
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME: {
        // Dates listed here keep their time of day. In "YYYY-MM-DD HH:MM:SS" the hours sit at 11,
        // minutes at 14 and seconds at 17, so 12:30:15 gives 45,015 seconds. A date alone is too
        // short, numero returns -1 and SegundosDoDia stays 0.
        const TValorCelula valor = dataOuHora(aValor.value.text_value, aValor.type == FREEXL_CELL_TIME);
        const std::string_view texto(aValor.value.text_value ? aValor.value.text_value : "");
        if (const auto* data = std::get_if<TDataCelula>(&valor)) {
            aCelula.Tipo = TTipoCelulaLida::tData;
            aCelula.Data = *data;
            const int horas = numero(texto, 11, 2), minutos = numero(texto, 14, 2), segundos = numero(texto, 17, 2);
            if (horas >= 0 && minutos >= 0 && segundos >= 0)
                aCelula.SegundosDoDia = horas * 3600 + minutos * 60 + segundos;
        } else if (const auto* fracao = std::get_if<double>(&valor)) {
            // A time-only cell is listed as a number, its fraction of a day.
            aCelula.Numero = *fracao;
        } else {
            // Text FreeXL marked as a date or time that did not parse is listed as text.
            aCelula.Tipo = TTipoCelulaLida::tTexto;
            aCelula.Texto = std::string(texto);
        }
        // Whatever the outcome, only a cell with no text is skipped.
        return !texto.empty();
    }
    default:
        return false;
    }
}

class TLeitorXls final : public ILeitorPasta {
public:
    explicit TLeitorXls(const std::string& aCaminho) : FPasta(std::make_shared<TPastaXls>())
    {
        FPasta->Caminho = aCaminho;
        const int codigo = freexl_open(aCaminho.c_str(), &FPasta->Handle);
        if (codigo != FREEXL_OK)
            throw EDadosEntrada("Não foi possível abrir a planilha " + aCaminho + ": " + mensagemFreexl(codigo) + ".");
        unsigned int senha = 0, quantidade = 0;
        if (freexl_get_info(FPasta->Handle, FREEXL_BIFF_PASSWORD, &senha) == FREEXL_OK &&
            senha == FREEXL_BIFF_OBFUSCATED)
            throw EDadosEntrada("Não foi possível abrir a planilha " + aCaminho + ": o arquivo é protegido por senha.");
        freexl_get_info(FPasta->Handle, FREEXL_BIFF_SHEET_COUNT, &quantidade);
        for (unsigned int i = 0; i < quantidade; ++i) {
            TFolhaXls folha;
            const char* nome = nullptr;
            // A sheet FreeXL gives no name keeps an empty name.
            if (freexl_get_worksheet_name(FPasta->Handle, static_cast<unsigned short>(i), &nome) == FREEXL_OK && nome)
                folha.Nome = nome;
            // Selecting each sheet also lets FreeXL reject it; a failure names the sheet and stops
            // the open.
            FPasta->selecionar(static_cast<int>(i) + 1, folha.Nome);
            unsigned int linhas = 0;
            unsigned short colunas = 0;
            freexl_worksheet_dimensions(FPasta->Handle, &linhas, &colunas);
            // An empty sheet, as in the spreadsheet, uses A1.
            folha.Linhas = std::max<int64_t>(1, linhas);
            folha.Colunas = std::max<int>(1, colunas);
            FFolhas.push_back(folha);
        }
    }

    int quantidadePlanilhas() override { return static_cast<int>(FFolhas.size()); }
    std::string nomePlanilha(int aPlanilha) override { return folha(aPlanilha).Nome; }
    int64_t quantidadeLinhas(int aPlanilha) override { return folha(aPlanilha).Linhas; }
    int quantidadeColunas(int aPlanilha) override { return folha(aPlanilha).Colunas; }
    std::shared_ptr<IFaixaPlanilha> faixaUsada(int aPlanilha) override
    {
        return std::make_shared<TFaixaXls>(FPasta, aPlanilha, folha(aPlanilha));
    }
    void listarCelulas(int aPlanilha, const TVisitarCelula& aVisitar) override
    {
        const auto& atual = folha(aPlanilha);
        // Selects the sheet, then walks FreeXL's whole grid row by row, left to right, so cells
        // come in row order with 1-based positions. celulaLida filters out the empty ones.
        FPasta->selecionar(aPlanilha, atual.Nome);
        unsigned int linhas = 0;
        unsigned short colunas = 0;
        freexl_worksheet_dimensions(FPasta->Handle, &linhas, &colunas);
        TCelulaLida celula;
        for (unsigned int linha = 0; linha < linhas; ++linha) {
            for (unsigned short coluna = 0; coluna < colunas; ++coluna) {
                FreeXL_CellValue valor;
                const int codigo = freexl_get_cell_value(FPasta->Handle, linha, coluna, &valor);
                // A read error aborts the listing and names the cell.
                if (codigo != FREEXL_OK)
                    throw EDadosEntrada("Não foi possível ler a célula " + referenciaCelula(linha + 1, coluna + 1) +
                                        " da planilha \"" + atual.Nome + "\" do arquivo " + FPasta->Caminho + ": " +
                                        mensagemFreexl(codigo) + ".");
                celula.Linha = linha + 1;
                celula.Coluna = coluna + 1;
                if (celulaLida(valor, celula))
                    aVisitar(celula);
            }
        }
    }

private:
    // 1-based; a number out of range raises EInterno with the sheet count.
    const TFolhaXls& folha(int aPlanilha) const
    {
        if (aPlanilha < 1 || aPlanilha > static_cast<int>(FFolhas.size()))
            throw EInterno("A planilha " + std::to_string(aPlanilha) + " não existe no arquivo " + FPasta->Caminho +
                           " (que tem " + std::to_string(FFolhas.size()) + ").");
        return FFolhas[aPlanilha - 1];
    }

    std::shared_ptr<TPastaXls> FPasta;
    std::vector<TFolhaXls> FFolhas;
};

} // namespace

std::unique_ptr<ILeitorPasta> abrirPastaXlsDireto(const std::string& aCaminho)
{
    // Reads in this process, with no child; the child in abrirPastaXls calls this.
    return std::make_unique<TLeitorXls>(aCaminho);
}

} // namespace corvane::planilha
