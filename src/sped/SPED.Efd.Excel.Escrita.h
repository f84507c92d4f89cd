#pragma once
// Record trees → SPED text files: the writing half of TEfdExcel. Block counts, the totals block
// (9001, 9900, 9990) and the file's closing record are generated, never taken from the workbook.
#include "app/Comum.InterfaceUsuario.h"
#include "sped/SPED.Efd.Excel.Arvore.h"
#include "sped/SPED.Efd.Excel.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace corvane::efdexcel {

// A text file in Windows-1252 written under a temporary name beside its final one and renamed into
// place by concluir(): a failure never leaves a half-written file under the final name.
class TArquivoTexto {
public:
    explicit TArquivoTexto(std::filesystem::path aDestino);
    ~TArquivoTexto();
    TArquivoTexto(const TArquivoTexto&) = delete;
    TArquivoTexto& operator=(const TArquivoTexto&) = delete;

    // aTexto is UTF-8.
    void escrever(std::string_view aTexto);
    void concluir();

private:
    [[noreturn]] void falhar() const;

    std::filesystem::path FDestino;
    std::filesystem::path FTemporario;
    std::vector<char> FBuffer;
    std::ofstream FArquivo;
    std::string FConvertido;
    bool FConcluido = false;
};

// Counted lines of one record type in the file being written.
struct TDadosBloco {
    std::string FNomeBloco;
    std::string FBlocoPai;
    bool FBlocoAberturaChave = false;
    bool FBlocoFechamentoChave = false;
    int64_t FContador = 0;
    void incContador() { ++FContador; }
};

// One counter per layout record type, in layout order.
class TListaBlocos {
public:
    explicit TListaBlocos(const TEfdConfiguracoes& aConfig);
    TDadosBloco* localizarDadosBloco(const std::string& aNomeBloco);
    std::vector<TDadosBloco> FBlocos;

private:
    std::unordered_map<std::string, std::size_t> FIndice;
};

struct TParametrosEscrita {
    const TEfdConfiguracoes* Config = nullptr;
    TArvoreRegistros* Arvore = nullptr;
    TTipoImportacaoEfdExcel Tipo = TTipoImportacaoEfdExcel::tEfdICMS;
    std::string BlocoAberturaTotais;
    std::string BlocoTotais;
    std::string BlocoFechamentoTotais;
    std::string BlocoFechamentoArquivo;
    char Delimitador = '|';
    IBarraProgresso* Progresso = nullptr;
    const TAndamento* Andamento = nullptr;
};

class TEscritorSped {
public:
    explicit TEscritorSped(TParametrosEscrita aParametros);
    // Writes one file; the progress bar advances once per layout record type.
    void escreverArquivo(const TArquivo& aArquivo, const std::filesystem::path& aDestino);
    // The warning about the totals the children's sums replaced (count, then the first ones, each with
    // record, field, file identification and old → new value); empty when none differed.
    std::string avisoTotais() const;

private:
    // What the writer needs of a record type.
    struct TTipoRegistro {
        const TBLOCOS* Bloco = nullptr;
        int ColunaRTF = 0;
        std::vector<const TCOLUNAS*> ColunasTotal;
    };
    void escreverLinha(std::string_view aLinha, const std::string& aTipo, bool aContado);
    void escreverFilhos(uint32_t aPai);
    // The record's line (or, for a rich text over several rows, its physical line) and its children;
    // aParteRTF counts the rows of the rich text under way.
    void escreverRegistro(uint32_t aRegistro, int& aParteRTF);
    void escreverTotais(const TDadosBloco& aTotais, const TArquivo& aArquivo);
    void buscarVersaoTabela(const std::string& aTipo, uint32_t aAbertura, std::string& aVersao, std::string& aTabela);
    // The record's line with its totals written in.
    std::string linhaComTotais(uint32_t aRegistro);
    void avisarTotal(const std::string& aTipo, const TCOLUNAS& aColuna, const std::string& aAntes,
                     const std::string& aDepois);
    std::string formatoCurto(const std::string& aTipo, int64_t aNumero) const;
    std::string formatoLongo(const std::string& aTipo, int64_t aNumero, const std::string& aVersao,
                             const std::string& aTabela) const;

    TParametrosEscrita FParametros;
    bool F9900Longo = true;
    bool FECF = false;
    bool FECD = false;
    int64_t FProgresso = 0;
    TArquivoTexto* FSaida = nullptr;
    std::unique_ptr<TListaBlocos> FLista;
    int64_t FContBloco = 0;
    int64_t FContTotal = 0;
    std::vector<std::string_view> FItens;
    std::vector<TTipoRegistro> FTipos;
    std::string FBufferLinha;
    std::vector<std::string> FTotaisPlanilha;
    const TArquivo* FArquivo = nullptr;
    int64_t FTotaisReescritos = 0;
    std::vector<std::string> FPrimeirosTotais;
};

} // namespace corvane::efdexcel
