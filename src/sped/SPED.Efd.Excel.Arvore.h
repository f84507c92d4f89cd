#pragma once
// The record trees the workbook reader builds and the text writer walks. Memory does not hold the
// lines: each record's finished line goes to an unnamed temporary file as it is read, and memory
// keeps per record its position there, its type, first child and next sibling (by index), the sums
// of the totals its children make, and an index of children by line for the records rows repeat.
#include "config/SPED.Config.Model.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// Own namespace: the text import has record lists of the same names.
namespace corvane::efdexcel {

constexpr uint32_t SemRegistro = UINT32_MAX;

// Grows in blocks: growing never copies what is stored nor needs twice its size for a moment.
template <typename T>
class TVetorBlocos {
public:
    std::size_t size() const { return FTamanho; }
    T& operator[](std::size_t i) { return FBlocos[i / Bloco][i % Bloco]; }
    const T& operator[](std::size_t i) const { return FBlocos[i / Bloco][i % Bloco]; }
    void push_back(const T& aValor)
    {
        if (FTamanho % Bloco == 0)
            FBlocos.push_back(std::make_unique<T[]>(Bloco));
        FBlocos[FTamanho / Bloco][FTamanho % Bloco] = aValor;
        ++FTamanho;
    }

private:
    static constexpr std::size_t Bloco = 16384;
    std::vector<std::unique_ptr<T[]>> FBlocos;
    std::size_t FTamanho = 0;
};

// Bytes written one after the other and read back at any position: the first few MB in memory
// (a small workbook never touches the disk), the rest in a file of the temporary folder, removed
// from the folder as soon as it is open (so no exit path leaves it behind).
class TArquivoLinhas {
public:
    TArquivoLinhas();
    ~TArquivoLinhas();
    TArquivoLinhas(const TArquivoLinhas&) = delete;
    TArquivoLinhas& operator=(const TArquivoLinhas&) = delete;

    uint64_t tamanho() const { return FTamanho; }
    void gravar(std::string_view aDados);
    // aTamanho bytes from aPosicao into aSaida (replacing its contents). Raises ECorvane when the
    // file cannot be made, written or read.
    void ler(uint64_t aPosicao, std::size_t aTamanho, std::string& aSaida);

private:
    struct TJanela {
        uint64_t Inicio = 0;
        std::size_t Tamanho = 0;
        uint64_t Uso = 0;
        std::vector<char> Dados;
    };
    void descarregar();
    void lerDoArquivo(uint64_t aPosicao, std::size_t aTamanho, char* aDestino);
    // aTamanho bytes from aPosicao of the file's part (positions counted from its start).
    void lerDaParteEmArquivo(uint64_t aPosicao, std::size_t aTamanho, char* aDestino);

    std::string FMemoria;
    int FDescritor = -1;
    std::string FPendente;
    uint64_t FGravado = 0;
    uint64_t FTamanho = 0;
    // Reading jumps between a few places (a parent's children come from several sheets): a few
    // windows of the file, the least recently used replaced.
    std::array<TJanela, 16> FJanelas;
    uint64_t FRelogio = 0;
};

// Every record read from the workbook.
class TArvoreRegistros {
public:
    // A new record of layout type aTipo (index in the layout's BLOCOS); aTotaisPlanilha are the
    // workbook's values of the totals its children will make, kept beside its line.
    uint32_t adicionar(uint16_t aTipo, std::string_view aLinha, const std::vector<std::string>& aTotaisPlanilha);
    // Children keep the order they are added in once concluir() was called.
    void adicionarFilho(uint32_t aPai, uint32_t aFilho);
    void concluir();
    uint32_t primeiroFilho(uint32_t aRegistro) const { return FPrimeiroFilho[aRegistro]; }
    uint32_t proximo(uint32_t aRegistro) const { return FProximo[aRegistro]; }
    uint16_t tipo(uint32_t aRegistro) const { return FTipo[aRegistro]; }

    // The record's line; its totals' workbook values into aTotaisPlanilha when asked.
    std::string_view linha(uint32_t aRegistro, std::string& aBuffer,
                           std::vector<std::string>* aTotaisPlanilha = nullptr);

    // The children found again by their line: indexed when added, looked up by line (the first
    // indexed child of that parent with exactly that line), SemRegistro when none.
    void indexarFilho(uint32_t aPai, uint32_t aFilho, std::string_view aLinha);
    uint32_t localizarFilho(uint32_t aPai, std::string_view aLinha);

    // The record's line number in its source text (0: the workbook does not say), and whether a
    // row of its own sheet gave it (rather than only the rows of its descendants).
    void definirOrigem(uint32_t aRegistro, uint32_t aOrigem) { FOrigem[aRegistro] = aOrigem; }
    uint32_t origem(uint32_t aRegistro) const { return FOrigem[aRegistro]; }
    void marcarPropria(uint32_t aRegistro) { FPropria[aRegistro] = 1; }
    bool propria(uint32_t aRegistro) const { return FPropria[aRegistro] != 0; }

    // Records of one parent with one line that stood apart in the source (two equal "C100", each
    // with its own items): aPrimeiro, the indexed one, keeps the others beside it by line number.
    void adicionarIgual(uint32_t aPrimeiro, uint32_t aRegistro);
    // Of aPrimeiro and its equals, the last one before line aOrigem (the parent of a record at that
    // line); aPrimeiro when none stands before it. The same one is chosen for every line in
    // (aDesde, aAte].
    uint32_t anteriorIgual(uint32_t aPrimeiro, uint32_t aOrigem, uint32_t& aDesde, uint32_t& aAte) const;
    // Of aPrimeiro and its equals, the one at line aOrigem, or else one no line number was given
    // yet (made from a descendant's row, whose sheet came first), which takes aOrigem; SemRegistro
    // when none.
    uint32_t igualNaOrigem(uint32_t aPrimeiro, uint32_t aOrigem);

    // Empty fields written after the record's line (trailing fields it may leave out, that its
    // text had): kept apart so that the line still finds its equals.
    void definirVaziosFinais(uint32_t aRegistro, uint32_t aQuantidade) { FVaziosFinais[aRegistro] = aQuantidade; }
    uint32_t vaziosFinais(uint32_t aRegistro) const
    {
        const auto achado = FVaziosFinais.find(aRegistro);
        return achado == FVaziosFinais.end() ? 0 : achado->second;
    }

    // Sums of the totals of a record with aQuantidade total columns, each from 0.
    void criarSomas(uint32_t aRegistro, std::size_t aQuantidade);
    // How many sums the record has (0 when none), the first at aInicio.
    std::size_t somas(uint32_t aRegistro, std::size_t& aInicio) const;
    double& soma(std::size_t aIndice) { return FSomas[aIndice]; }
    // Adds a child's amounts to the sums of aPai, whose total columns are aColunasTotal: each
    // amount to the column its own column names (NomeColunaTotaliza).
    void somarNoPai(uint32_t aPai, const std::vector<const TCOLUNAS*>& aColunasTotal,
                    const std::vector<std::pair<const TCOLUNAS*, double>>& aValores);

private:
    struct TEntrada {
        uint32_t Pai;
        uint32_t Registro;
        uint32_t Impressao;
    };
    void crescerIndice();

    TArquivoLinhas FLinhas;
    TVetorBlocos<uint64_t> FPosicao;
    TVetorBlocos<uint32_t> FPrimeiroFilho;
    TVetorBlocos<uint32_t> FProximo;
    TVetorBlocos<uint16_t> FTipo;
    TVetorBlocos<uint32_t> FOrigem;
    TVetorBlocos<uint8_t> FPropria;
    // Per first record of a run of equals: (line number, record) of all of them, by line number.
    std::unordered_map<uint32_t, std::vector<std::pair<uint32_t, uint32_t>>> FIguais;
    std::vector<TEntrada> FIndice;
    std::size_t FIndexados = 0;
    std::unordered_map<uint32_t, std::pair<uint32_t, uint32_t>> FInicioSomas;
    std::unordered_map<uint32_t, uint32_t> FVaziosFinais;
    TVetorBlocos<double> FSomas;
    std::string FComparacao;
};

// One output file: a source file found in the workbook.
class TArquivo {
public:
    struct TRegistroTopo {
        uint32_t Registro;
        std::string Tipo;
        std::string Linha;
    };
    // "|" followed by each converted identification value, each followed by "|".
    std::string FId;
    // Stands for the file as the parent of its top-level records in the tree's index.
    uint32_t FRaiz = SemRegistro;
    // Output name without folder and extension.
    std::string FNomeArquivo;
    // The layout version its records are written in (empty: a layout without versions).
    std::string FVersao;
    // Top-level records in order of first appearance: the block openings, and the records none of
    // whose ancestors the file has.
    std::vector<TRegistroTopo> FBlocos;

    const TRegistroTopo* primeiroDoTipo(std::string_view aTipo) const;
};

// The source files of a workbook, in order of discovery, indexed by identification line.
class TListaArquivos {
public:
    TArquivo* localizarArquivo(const std::string& aId) const;
    TArquivo& adicionar(std::unique_ptr<TArquivo> aArquivo);

    std::size_t size() const { return FItens.size(); }
    bool empty() const { return FItens.empty(); }
    auto begin() const { return FItens.begin(); }
    auto end() const { return FItens.end(); }

private:
    std::vector<std::unique_ptr<TArquivo>> FItens;
    std::unordered_map<std::string_view, TArquivo*> FPorId;
};

// The workbook's identification columns, in their order in the sheets.
struct TIdArquivo {
    TListaColunas FColunasID;
};

} // namespace corvane::efdexcel
