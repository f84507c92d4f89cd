#pragma once
// SPED text files of one kind → one workbook: every record type gets a sheet whose rows carry the
// file identification and all ancestors of the record, so that a row can be placed on its own.
#include "app/Comum.Conversao.h"
#include "app/Comum.InterfaceUsuario.h"
#include "config/SPED.Config.Versoes.h"
#include "sped/SPED.Efd.Txt.Arquivo.h"
#include "sped/SPED.Efd.Txt.Blocos.h"
#include "sped/SPED.Fontes.h"
#include "sped/SPED.Linha.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace corvane {

enum class TTipoImportacaoEfdTXT { EfdICMS, EFDContribuicoes, ECF, ECD };

// Lines of one record type that the first sheet takes (header included); every further sheet takes
// a copy of the header and up to as many further lines. Below the spreadsheet's row limit.
constexpr int64_t capacidadePlanilhaPadrao = 1'000'000;
// Rows moved into a sheet with one range assignment.
constexpr int tamanhoBlocoPlanilha = 100;

class IEfdTXT {
public:
    virtual ~IEfdTXT() = default;
    // Asks for the files and, when their folder cannot be written, for another; converts them and
    // shows the warnings. True when the workbook was saved; false when no file or folder was chosen
    // or nothing was converted. Either argument may be null.
    virtual bool importarTxt(IBarraProgresso* aProgressStatus, ITextoStatus* atxtStatusImportacao) = 0;
    // Full path of the workbook of the last successful import.
    virtual std::string arquivoExcelGerado() const = 0;
    // The dialogs of importarTxt: the files, then, when their folder cannot be written, another
    // folder, which the next conversion writes into. Empty when the user gave up.
    virtual std::vector<std::string> escolherArquivos() = 0;
    // The second dialog alone, for files chosen another way (dropped on the window). False when the
    // user gave up.
    virtual bool escolherPastaSaida(const std::vector<std::string>& aArquivos) = 0;
    // The conversion itself, without dialogs: aArquivos into one workbook in the output folder
    // (the sources' PastaSaida, else the first file's folder). Raises ECorvane on failure and
    // ECancelado when stopped; either way no workbook and no temporary file is left.
    virtual TResultadoConversao converter(const std::vector<std::string>& aArquivos, const TAndamento& aAndamento) = 0;
};

class TEfdTXT final : public IEfdTXT {
public:
    static std::shared_ptr<IEfdTXT> New(TTipoImportacaoEfdTXT aTipoImportacao, TFontesImportacao aFontes = {},
                                        int64_t aCapacidadePlanilha = capacidadePlanilhaPadrao);

    TEfdTXT(TTipoImportacaoEfdTXT aTipoImportacao, TFontesImportacao aFontes, int64_t aCapacidadePlanilha);
    ~TEfdTXT() override;

    bool importarTxt(IBarraProgresso* aProgressStatus, ITextoStatus* atxtStatusImportacao) override;
    std::string arquivoExcelGerado() const override { return FArquivoGerado; }
    std::vector<std::string> escolherArquivos() override;
    bool escolherPastaSaida(const std::vector<std::string>& aArquivos) override;
    TResultadoConversao converter(const std::vector<std::string>& aArquivos, const TAndamento& aAndamento) override;

private:
    // Per file: the state of the line loop.
    struct TEstadoLeitura;

    // Reading (text → collected lists).
    void prepararImportacao();
    void lerArquivos(const std::vector<std::string>& aArquivos);
    void lerArquivo(const std::string& aArquivo);
    void lerLinhas(TArquivoTextoSped& aArquivo);
    // The file's next line; raises ECorvane at a line that is not UTF-8 in a file marked UTF-8.
    bool proximaLinha(TArquivoTextoSped& aArquivo, std::string_view& aLinha);
    void adicionarLinha(TDadosBloco& aBloco, std::string aLinha);
    void anexarPosicao(std::string& aLinha, std::size_t aCampos) const;
    void descartarListas();
    void iniciarRun(TEstadoLeitura& aEstado, const TBLOCOS* aLayout, std::string_view aTipo, std::string_view aLinha,
                    std::string& aSaida);
    void removerLinhaPai(TEstadoLeitura& aEstado, const TBLOCOS& aLayout, const TDadosBlocoPai& aPai);
    void lerTextoRico(TEstadoLeitura& aEstado, TArquivoTextoSped& aArquivo, std::string_view aPrimeiraLinha);
    void montarIdArquivo();
    std::string montarCabecalho(const TBLOCOS& aLayout) const;
    std::string completarColunas(std::string_view aLinha, const TBLOCOS& aLayout) const;
    [[noreturn]] void erroCamposAMais(const TBLOCOS& aLayout, int64_t aCampos, std::size_t aColunas) const;
    TDadosBloco& obterIndiceBloco(std::string_view aTipo, const std::string& aCabecalho);
    TDadosBloco& adicionarBloco(std::string_view aTipo, const std::string& aCabecalho);
    // The layouts of a record's ancestors, from the top down.
    std::vector<const TBLOCOS*> cadeiaAncestrais(const TBLOCOS& aLayout) const;
    // The shape of a record type's rows: its ancestors and its header without the identification,
    // worked out once per import.
    struct TForma {
        std::vector<const TBLOCOS*> Ancestrais;
        std::string Cabecalho;
    };
    const TForma& formaLinha(const TBLOCOS& aLayout);
    const TBLOCOS* localizarLayoutBloco(std::string_view aTipo) const;

    // Layout versions: each file is read with its own, and a record's sheet has the union of the
    // columns of its forms in the versions present.
    struct TMapaForma {
        bool Identidade = true;
        const TBLOCOS* Forma = nullptr;
        // Per column of the union, the field of the file's form that fills it, or -1.
        std::vector<int> Campo;
        // The fields of the file's form; the union's rows say how many of them each line had when
        // some of its trailing fields may be left out.
        std::size_t Campos = 0;
        bool ContaCampos = false;
    };
    void escolherVersoes(const std::vector<std::string>& aArquivos);
    void montarUnioes();
    const TMapaForma& mapaForma(const TBLOCOS& aUniao);
    static bool contaCampos(const TBLOCOS& aUniao);
    // Rewrites the line just split in the union's column order (aLinha and FTxtlinha then view it).
    void ordenarNaUniao(std::string_view& aLinha, const TMapaForma& aMapa, const TBLOCOS& aUniao);
    void avisarVersoes();
    TDadosBlocoPai* localizarBlocoPai(std::string_view aTipo) const;
    void registrarBlocoPai(std::string_view aTipo, const std::string& aLinha, const std::string& aCabecalho,
                           bool aReset);
    [[noreturn]] void erroLinha(const std::string& aDetalhe) const;
    // Notes the own fields of the line just split that will not convert to their column's type.
    void verificarValores(const TBLOCOS& aLayout);
    void avisarValoresComoTexto();
    void avisarPlanilhasDivididas();

    // Writing (collected lists → workbook).
    bool gerarExcel();
    void gerarPlanilha(TDadosBloco& aBloco);
    void formatarColunas(const TDadosBloco& aBloco, int64_t aLinhas);
    void atualizarStatusPlanilha(const TDadosBloco& aBloco, int64_t aMovidas, int64_t aTotal);

    TTipoImportacaoEfdTXT FTipoImportacao;
    TFontesImportacao FFontes;
    int64_t FCapacidadePlanilha;
    IBarraProgresso* FProgressoImportacao = nullptr;
    ITextoStatus* FtxtStatusImportacao = nullptr;
    const TAndamento* FAndamento = nullptr;
    std::vector<std::string> FAvisos;
    std::string FExtensaoArquivoImportacao;
    std::string FExcelFileName;
    std::string FNomeArquivoExcel;
    std::string FBlocoAberturaArquivo;
    std::string FBlocoTotais;
    std::string FBlocoFechamentoArquivo;
    char FDelimitadorLinha = '|';
    std::unique_ptr<TEfdConfiguracoes> FConfig;
    std::unordered_map<std::string, const TBLOCOS*> FLayoutPorNome;
    std::unique_ptr<TVersoesLayout> FVersoes;
    std::vector<std::unique_ptr<TBLOCOS>> FUnioes;
    std::vector<std::string> FVersaoPorArquivo;
    std::string FVersaoAtual;
    std::unordered_map<const TBLOCOS*, TMapaForma> FMapas;
    std::string FLinhaVersao;
    std::vector<std::string> FAvisosVersao;
    std::unordered_map<const TBLOCOS*, TForma> FFormas;
    std::vector<std::string_view> FTxtlinha;
    std::unique_ptr<TListaBlocos> FListaBlocos;
    // Where the lists keep their lines during one import.
    std::filesystem::path FPastaListas;
    std::unique_ptr<TListaBlocosPai> FListaBlocosPai;
    std::unique_ptr<TIdArquivo> FIdArquivo;
    int FColunasDifLinha = 0;
    std::shared_ptr<IExcelUtils> FExcel;
    int64_t FPlanilhasAdicionadas = 0;
    // The sheets of each record type whose rows went over more than one.
    std::vector<std::vector<std::string>> FPlanilhasDivididas;

    // Where the line being handled comes from, for the error messages.
    std::string FArquivoAtual;
    int64_t FNumeroLinha = 0;
    std::string FArquivoGerado;

    // Values kept as text because they do not convert to their column's type: how many, and where
    // the first ones are.
    int64_t FValoresComoTexto = 0;
    std::vector<std::string> FPrimeirosComoTexto;
    std::unordered_map<const TBLOCOS*, std::vector<TTipoCampo>> FTiposPorLayout;
};

// A SPED field as a cell of a column of type aTipo: a date for tData ("ddmmyyyy", from 1900 on), a
// number for tNumero (decimal comma), text otherwise. A value that does not convert stays its text,
// and *aConvertido (when given) tells which happened.
TValorCelula valorCelulaSped(std::string_view aValor, TTipoCampo aTipo, bool* aConvertido = nullptr);

// Right alignment for "FLOAT" (any letter case), centred for anything else.
int16_t alinhamentoPorTipo(const std::string& aTipo);

} // namespace corvane
