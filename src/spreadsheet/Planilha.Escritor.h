#pragma once
// A new .xlsx workbook written row by row with constant memory: each sheet's rows are formatted and
// deflated into a temporary file as they are written (see TDadosFolha), texts into the shared
// strings (TTabelaTextos); the workbook's other parts (styles, filters, frozen panes, widths) come
// from libxlsxwriter, and fechar() joins them.
#include "spreadsheet/Comum.ExcelUtils.h"
#include "spreadsheet/Planilha.Comum.h"
#include "spreadsheet/Planilha.Formatos.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

struct lxw_workbook;
struct lxw_worksheet;

namespace corvane::planilha {

class TGravadorZip;
class TTabelaTextos;

class TEscritorXlsx {
public:
    // The workbook is assembled inside aPastaTemporaria, which must exist.
    explicit TEscritorXlsx(const std::filesystem::path& aPastaTemporaria);
    ~TEscritorXlsx();
    TEscritorXlsx(const TEscritorXlsx&) = delete;
    TEscritorXlsx& operator=(const TEscritorXlsx&) = delete;

    void adicionarPlanilha(const std::string& aNome);
    int quantidadePlanilhas() const { return static_cast<int>(FPlanilhas.size()); }
    const std::string& nomePlanilha(int aIndice) const;

    // Formats of the current sheet's cells written from now on.
    void definirFormato(const TRegraFormato& aRegra);
    void definirAutoFiltro(const std::string& aFaixa);
    void ajustarColunas();
    // Rows aLinhaInicial..aLinhaFinal, columns 1..aColunas, from the block's rows 0.. and columns 0...
    void escreverLinhas(const TMatrizValores& aValores, int64_t aLinhaInicial, int64_t aLinhaFinal, int aColunas);

    // Assembles the workbook and returns its file (inside the temporary folder). The writer is
    // spent afterwards, whatever the outcome.
    std::filesystem::path fechar();

private:
    struct TPlanilha;

    TPlanilha& planilhaAtual();
    void escreverCelula(TPlanilha& aPlanilha, int64_t aLinha, int aColuna, const TValorCelula& aValor);
    void finalizarPlanilha(TPlanilha& aPlanilha);
    void montarPasta(const std::filesystem::path& aPartes);
    void gravarFolha(TGravadorZip& aGravador, const std::string& aNome, const std::string& aXml,
                     const TPlanilha& aPlanilha) const;
    std::string corrigirParte(const std::string& aNome, std::string aXml) const;
    void descartar();

    std::filesystem::path FArquivo;
    std::filesystem::path FPartes;
    // The setting EscritaPlanilha=libxlsxwriter has libxlsxwriter write the cells too: the
    // reference the content tests and the benchmark compare with.
    bool FSoLibxlsxwriter = false;
    std::string FPastaTemporaria;
    lxw_workbook* FWorkbook = nullptr;
    std::vector<std::unique_ptr<TPlanilha>> FPlanilhas;
    std::unique_ptr<TTabelaTextos> FTextos;
    std::unique_ptr<TFormatosXlsx> FFormatos;
};

} // namespace corvane::planilha
