#pragma once
// Workbook → SPED text: reads a workbook of the shape the text import writes, rebuilds each
// source file's record tree from the identification and parent columns, and writes one SPED text
// file per source file with the block counts and the totals block regenerated.
#include "app/Comum.Conversao.h"
#include "app/Comum.Erros.h"
#include "app/Comum.InterfaceUsuario.h"
#include "config/SPED.Config.Versoes.h"
#include "sped/SPED.Efd.Excel.Arvore.h"
#include "sped/SPED.Efd.Excel.Linha.h"
#include "sped/SPED.Efd.Excel.Nome.h"
#include "sped/SPED.Fontes.h"
#include "sped/SPED.Linha.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace corvane {

class IEfdExcel {
public:
    virtual ~IEfdExcel() = default;
    // Asks for one workbook, converts it and shows the warnings. False when no workbook was chosen;
    // raises ECorvane on every failure, and then no file is left half-written.
    virtual bool importarExcel(IBarraProgresso* aProgressStatus, ITextoStatus* atxtStatusImportacao) = 0;
    // Full paths of the text files the last run wrote, in writing order (those written before a
    // failure included: each is whole).
    virtual const std::vector<std::string>& getArquivosGerados() const = 0;
    // The dialog of importarExcel: the workbook's full path, empty when none was chosen.
    virtual std::string escolherArquivo() = 0;
    // The conversion itself, without dialogs: one text file per source file of aPlanilha, in the
    // output folder (the sources' PastaSaida, else the workbook's folder). Raises ECorvane on failure
    // (the files written before it are whole and stay) and ECancelado when stopped (then the files
    // written go too).
    virtual TResultadoConversao converter(const std::string& aPlanilha, const TAndamento& aAndamento) = 0;
};

class TEfdExcel final : public IEfdExcel, private ILeitorLinhas {
public:
    static std::shared_ptr<IEfdExcel> New(TTipoImportacaoEfdExcel aTipoImportacao, TFontesImportacao aFontes = {});
    TEfdExcel(TTipoImportacaoEfdExcel aTipoImportacao, TFontesImportacao aFontes);

    bool importarExcel(IBarraProgresso* aProgressStatus, ITextoStatus* atxtStatusImportacao) override;
    const std::vector<std::string>& getArquivosGerados() const override { return FArquivosGerados; }
    std::string escolherArquivo() override;
    TResultadoConversao converter(const std::string& aPlanilha, const TAndamento& aAndamento) override;

private:
    // A layout record type with its columns' conversions decided once.
    struct TLayoutLido {
        const TBLOCOS* Bloco = nullptr;
        std::vector<TTipoCampo> Tipos;
        // Position (from 0) of the record's last "RTF" column, 0 when none.
        int ColunaRTF = 0;
        // Index in the layout's BLOCOS.
        uint16_t Indice = 0;
        // The columns whose value the children's sums give, in layout order.
        std::vector<const TCOLUNAS*> ColunasTotal;
    };
    // How a record of a row is looked for among the ones read before, and what was found.
    struct TBusca {
        // The row's own record (nothing after it): a record of its own, never another row's.
        bool Propria = false;
        // Looked for by its line, so that the next row of the same cells gives it again.
        bool Procurado = false;
        // Rows at these line numbers of the text give the same record.
        uint32_t Desde = 0;
        uint32_t Ate = UINT32_MAX;
        // Empty fields the row's own record ends with in its text, beyond those written.
        std::size_t VaziosFinais = 0;
    };
    // The record last read at one level of a row: the same cells under the same parent give it again.
    struct TRegistroLido {
        bool Valido = false;
        bool PorPosicao = false;
        uint32_t Desde = 0;
        uint32_t Ate = 0;
        const TLayoutLido* Layout = nullptr;
        std::size_t Coluna = 0;
        uint32_t Pai = efdexcel::SemRegistro;
        std::string IdLinha;
        efdexcel::TCelulasGuardadas Celulas;
        uint32_t Registro = efdexcel::SemRegistro;
    };

    // The columns of one record of the current sheet's rows, as the sheet's header gives them: a
    // workbook made from files of several versions has the union of their forms' columns.
    struct TSegmento {
        std::size_t Inicio = 0;
        std::size_t Largura = 0;
        // Per column, the field it holds (TCOLUNAS::chave).
        std::vector<std::string> Chaves;
        // Per form read here: the column of each of its fields (-1: none), and the columns that
        // hold no field of it.
        struct TMapa {
            const TLayoutLido* Layout = nullptr;
            bool Identidade = true;
            std::vector<int> Coluna;
            std::vector<std::pair<std::size_t, std::string>> Sobra;
        };
        std::vector<TMapa> Mapas;
    };

    // Reading the workbook.
    void carregarConfiguracao();
    void montarSegmentos(const efdexcel::TLinhaVista* aCabecalho);
    const TSegmento::TMapa& mapaSegmento(TSegmento& aSegmento, const TLayoutLido& aLayout);
    // The form of the record in the version of the row's file.
    const TLayoutLido& layoutDaVersao(const TLayoutLido& aMaisRecente) const;
    std::string versaoDaLinha(const efdexcel::TLinhaVista& aLinha);
    void lerPlanilhas(const std::string& aArquivo);
    void lerPlanilha(IExcelUtils& aExcel, int aIndice, int aTotal);
    void totalLinhas(int64_t aLinhas) override;
    void linha(int64_t aLinha, const TCelulaVista* aCelulas, std::size_t aQuantidade) override;
    void mostrarAndamento(int64_t aLinha);
    void lerCabecalho(const std::string& aLinha);
    void lerLinhaDados(const efdexcel::TLinhaVista& aLinha);
    // One record of the row from aColuna on, under aPai (of layout aLayoutPai) or at the top; its
    // layout into aLayout. SemRegistro when the record is not stored.
    uint32_t lerRegistro(const std::string& aTipo, const std::string& aIdLinha, const efdexcel::TLinhaVista& aLinha,
                         std::size_t& aColuna, uint32_t aPai, const TLayoutLido* aLayoutPai, std::size_t aNivel,
                         TSegmento* aSegmento, const TLayoutLido*& aLayout);
    uint32_t gravarRegistro(const TLayoutLido& aLayout, const TSegmento::TMapa* aMapa, std::size_t aLargura,
                            const std::string& aTipo, const std::string& aIdLinha, const efdexcel::TLinhaVista& aLinha,
                            std::size_t& aColuna, uint32_t aPai, const TLayoutLido* aLayoutPai, TBusca& aBusca);
    // The record equal to aIgual (same parent, same line) that this row means; SemRegistro when
    // the row is a record of its own.
    uint32_t registroIgual(uint32_t aIgual, TBusca& aBusca);
    // The row's line number and field count in its text.
    void lerPosicao(const efdexcel::TLinhaVista& aLinha);
    // A whole number from 1 in column aColuna of the row; 0 when the column is absent or empty.
    uint32_t lerContagem(const efdexcel::TLinhaVista& aLinha, std::size_t aColuna,
                         const std::string& aExplicacao) const;
    std::string avisoJuncoes() const;
    std::string avisoTextosMantidos() const;
    const TLayoutLido& localizarBloco(const std::string& aTipo, std::size_t aColuna) const;
    void criarArquivo(const std::string& aIdLinha, const std::string& aLinha);
    void atualizarStatus(const std::string& aTexto);
    void montarCadeiaPlanilha();
    void pularAncestraisAusentes(const efdexcel::TLinhaVista& aLinha, std::size_t& aColuna, std::size_t& aNivel) const;
    bool temRegistroDepois(const efdexcel::TLinhaVista& aLinha, std::size_t aColuna) const;
    // "Planilha: ..., Linha: ..., Coluna: ..." + CR LF + "Erro:", the start of a reading error.
    std::string local(std::size_t aColuna) const;
    // The same place as fields.
    TLocalErro localErro(std::size_t aColuna, const std::string& aCampo = {}) const;
    // Raises the reading error at column aColuna of the current row.
    [[noreturn]] void erroCelula(std::size_t aColuna, const std::string& aDetalhe) const;

    // Writing the text files.
    void gerarArquivos();

    TTipoImportacaoEfdExcel FTipoImportacao;
    TFontesImportacao FFontes;
    IBarraProgresso* FProgressoImportacao = nullptr;
    ITextoStatus* FtxtStatusImportacao = nullptr;
    const TAndamento* FAndamento = nullptr;
    std::vector<std::string> FAvisos;
    std::string FExtensaoArquivoImportacao;
    std::string FBlocoAberturaArquivo;
    std::string FBlocoAberturaTotais;
    std::string FBlocoTotais;
    std::string FBlocoFechamentoTotais;
    std::string FBlocoFechamentoArquivo;
    std::string FFilePath;
    std::string FArquivoPlanilha;
    char FDelimitadorLinha = '|';
    std::unique_ptr<TEfdConfiguracoes> FConfig;
    efdexcel::TIdArquivo FIdArquivo;
    efdexcel::TListaArquivos FListaArquivos;
    std::unique_ptr<efdexcel::TArvoreRegistros> FArvore;

    std::vector<TLayoutLido> FLayouts;
    // The newest form of each record.
    std::unordered_map<std::string, const TLayoutLido*> FLayoutPorNome;
    std::unordered_map<const TBLOCOS*, const TLayoutLido*> FLayoutPorForma;
    std::unique_ptr<TVersoesLayout> FVersoes;
    std::vector<TSegmento> FSegmentos;
    // The version of the current row's file, and that file once it exists.
    std::string FVersaoLinha;
    efdexcel::TArquivo* FArquivoLinha = nullptr;
    std::vector<std::string> FArquivosGerados;

    // Where the reading stands, for the status text and the error messages.
    std::string FPlanilhaAtual;
    int64_t FLinhaAtual = 0;
    std::size_t FColunasPlanilha = 0;
    // Layouts of the current sheet's row chain, top down (the sheet's own record type last).
    std::vector<const TLayoutLido*> FCadeiaPlanilha;
    std::string FUltimoStatus;
    bool FCabecalhoLido = false;
    std::string FPlanilhaAntesAbertura;
    // The current sheet's status, its row count for progress, and the first row of the next block
    // of 100 rows (the status changes once per block).
    std::string FStatusPlanilha;
    int64_t FTotalLinhas = 0;
    int64_t FProximoBloco = 1;
    bool FPlanilhaAbertura = false;
    bool FCabecalhoPlanilha = false;
    bool FDadosPlanilha = false;
    // The ID cells of the last data row and the ID line they gave.
    efdexcel::TCelulasGuardadas FCelulasId;
    std::string FIdLinha;
    std::string FIdValores;
    bool FIdValido = false;
    std::vector<TRegistroLido> FRegistrosLidos;
    std::string FCampo;
    // The current sheet's column of each row's line number in its source text (SIZE_MAX: none, a
    // workbook made before there was one), and the current row's (0: unknown).
    std::size_t FColunaPosicao = SIZE_MAX;
    uint32_t FOrigemLinha = 0;
    // The same for the field count of the row's own record (0: as its filled fields give).
    std::size_t FColunaCampos = SIZE_MAX;
    uint32_t FCamposLinha = 0;
    // Rows merged into an equal record because they do not say where they stood; texts of date and
    // amount columns written as they stand. Counts and the first places.
    int64_t FJuncoes = 0;
    std::vector<std::string> FPrimeirasJuncoes;
    int64_t FTextosMantidos = 0;
    std::vector<std::string> FPrimeirosTextosMantidos;
};

// converterValorCelula of a cell view, appended to aSaida.
void anexarValorCelula(const TCelulaVista& aValor, TTipoCampo aTipo, int aTamanho, std::string& aSaida);
// The same for a record's field, where a text the import kept because it was no valid date or amount
// must come back as it stands: such a text is appended unchanged and the result is false.
bool anexarCampoCelula(const TCelulaVista& aValor, TTipoCampo aTipo, int aTamanho, std::string& aSaida);
std::string textoCelula(const TCelulaVista& aValor);
double numeroCelula(const TCelulaVista& aValor);

// Raise ECorvane for a field the SPED text cannot hold: the delimiter aDelimitador or a control
// character (it would shift fields or start a record), or a character outside Windows-1252.
void verificarCaracteres(std::string_view aCampo, char aDelimitador);
void verificarCodificacao(std::string_view aCampo);

// The cell's value as a SPED field: dates "ddmmyyyy" for "DATE", numbers with aTamanho decimals and
// a decimal comma for "FLOAT", the text unchanged otherwise; an empty cell gives an empty field.
// A text cell already in the SPED file's own form (eight digits for "DATE"; digits with an optional
// decimal comma or dot for "FLOAT") is written unchanged. Raises ECorvane when a "DATE" or "FLOAT"
// cell holds any other text that does not read as one.
std::string converterValorCelula(const TValorCelula& aValor, const std::string& aTipo, int aTamanho);

// The cell's value as the spreadsheet shows it in pt-BR: numbers with a decimal comma and up to
// 15 significant digits, dates "dd/mm/yyyy".
std::string textoCelula(const TValorCelula& aValor);

// The cell's value as a number: number cells as they are, text read with a decimal comma (or, in
// the SPED file's own form, a dot).
// Raises ECorvane for text that is not a number.
double numeroCelula(const TValorCelula& aValor);

} // namespace corvane
