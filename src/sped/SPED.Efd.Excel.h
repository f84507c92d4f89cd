#pragma once
// Workbook → SPED text: reads a workbook of the shape the text import writes, rebuilds each
// source file's record tree from the identification and parent columns, and writes one SPED text
// file per source file with the block counts and the totals block regenerated.
#include "Comum.InterfaceUsuario.h"
#include "SPED.Efd.Excel.Arvore.h"
#include "SPED.Fontes.h"

#include <chrono>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace corvane {

enum class TTipoImportacaoEfdExcel { tEfdICMS, tEFDContribuicoes, tECF, tECD };

class IEfdExcel {
public:
    virtual ~IEfdExcel() = default;
    // Asks for one workbook and converts it. False when no workbook was chosen or no layout could be
    // obtained; raises ECorvane on every other failure, and then no file is left half-written.
    virtual bool importarExcel(IBarraProgresso* aProgressStatus, ITextoStatus* atxtStatusImportacao) = 0;
    // Writes the text files into aPasta instead of the workbook's folder (empty: the workbook's).
    virtual IEfdExcel& setPastaSaida(const std::string& aPasta) = 0;
    // The pause that lets the user read "Gerando Arquivos k de n..." before each file is written.
    virtual IEfdExcel& setPausaPorArquivo(std::chrono::milliseconds aPausa) = 0;
    // Full paths of the text files the last run wrote, in writing order.
    virtual const std::vector<std::string>& getArquivosGerados() const = 0;
};

class TEfdExcel final : public IEfdExcel {
public:
    static std::shared_ptr<IEfdExcel> New(TTipoImportacaoEfdExcel aTipoImportacao, TFontesImportacao aFontes = {});
    TEfdExcel(TTipoImportacaoEfdExcel aTipoImportacao, TFontesImportacao aFontes);

    bool importarExcel(IBarraProgresso* aProgressStatus, ITextoStatus* atxtStatusImportacao) override;
    IEfdExcel& setPastaSaida(const std::string& aPasta) override;
    IEfdExcel& setPausaPorArquivo(std::chrono::milliseconds aPausa) override;
    const std::vector<std::string>& getArquivosGerados() const override { return FArquivosGerados; }

private:
    // Reading the workbook.
    bool carregarConfiguracao();
    void lerPlanilhas(const std::string& aArquivo);
    void lerPlanilha(IExcelUtils& aExcel, int aIndice, int aTotal);
    void lerCabecalho(const std::string& aLinha);
    void lerLinhaDados(const std::vector<TValorCelula>& aLinha);
    efdexcel::TBloco* lerRegistro(const std::string& aTipo, const std::string& aIdLinha,
                                  const std::vector<TValorCelula>& aLinha, std::size_t& aColuna,
                                  efdexcel::TBloco* aBlocoPai);
    const TBLOCOS& localizarBloco(const std::string& aTipo, std::size_t aColuna) const;
    void criarArquivo(const std::string& aIdLinha, const std::string& aLinha);
    void atualizarStatus(const std::string& aTexto);
    void montarCadeiaPlanilha();
    void pularAncestraisAusentes(const std::vector<TValorCelula>& aLinha, std::size_t& aColuna,
                                 std::size_t& aNivel) const;
    bool temRegistroDepois(const std::vector<TValorCelula>& aLinha, std::size_t aColuna) const;
    // "Planilha: ..., Linha: ..., Coluna: ..." + CR LF + "Erro:", the start of a reading error.
    std::string local(std::size_t aColuna) const;

    // Writing the text files.
    bool gerarArquivos();

    TTipoImportacaoEfdExcel FTipoImportacao;
    TFontesImportacao FFontes;
    IBarraProgresso* FProgressoImportacao = nullptr;
    ITextoStatus* FtxtStatusImportacao = nullptr;
    std::string FExtensaoArquivoImportacao;
    std::string FBlocoAberturaArquivo;
    std::string FBlocoAberturaTotais;
    std::string FBlocoTotais;
    std::string FBlocoFechamentoTotais;
    std::string FBlocoFechamentoArquivo;
    std::string FFilePath;
    char FDelimitadorLinha = '|';
    std::unique_ptr<TEfdConfiguracoes> FConfig;
    efdexcel::TIdArquivo FIdArquivo;
    efdexcel::TListaArquivos FListaArquivos;

    std::unordered_map<std::string, const TBLOCOS*> FLayoutPorNome;
    std::string FPastaSaida;
    std::chrono::milliseconds FPausaPorArquivo{500};
    std::vector<std::string> FArquivosGerados;
    TBarraProgressoNula FProgressoNulo;
    TTextoStatusNulo FStatusNulo;

    // Where the reading stands, for the status text and the error messages.
    std::string FPlanilhaAtual;
    int64_t FLinhaAtual = 0;
    std::size_t FColunasPlanilha = 0;
    // Layouts of the current sheet's row chain, top down (the sheet's own record type last).
    std::vector<const TBLOCOS*> FCadeiaPlanilha;
    std::string FUltimoStatus;
    bool FCabecalhoLido = false;
    std::string FPlanilhaAntesAbertura;
};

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
