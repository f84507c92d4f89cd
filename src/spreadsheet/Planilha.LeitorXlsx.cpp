// The .xlsx reader: the package's relationships give the workbook, its sheets in order, the
// shared strings and the styles; each sheet's rows are parsed as they are inflated.
#include "spreadsheet/Planilha.Comum.h"
#include "spreadsheet/Planilha.EstilosXlsx.h"
#include "spreadsheet/Planilha.Leitor.h"
#include "spreadsheet/Planilha.LinhasXlsx.h"
#include "spreadsheet/Planilha.LivroXlsx.h"
#include "spreadsheet/Planilha.RelacoesXlsx.h"
#include "spreadsheet/Planilha.TextosXlsx.h"
#include "spreadsheet/Planilha.Xml.h"

#include "app/Comum.Erros.h"

#include <cmath>
#include <deque>
#include <map>
#include <vector>

namespace corvane::planilha {
namespace {

// Matched as a suffix of a relationship type, so any prefix before "/officeDocument" is accepted.
const std::string TipoDocumento = "/officeDocument";

bool terminaCom(std::string_view aTexto, std::string_view aFim)
{
    // True when aTexto ends with aFim; an empty aFim always matches.
    return aTexto.size() >= aFim.size() && aTexto.substr(aTexto.size() - aFim.size()) == aFim;
}

// What the readers of one workbook share.
struct TPastaXlsx {
    // State shared by the reader and its ranges through a shared_ptr: the package, the 1904 flag,
    // the per-style date flags and the shared strings.
    std::shared_ptr<TPacoteZip> Pacote;
    bool Sistema1904 = false;
    std::vector<bool> EstiloData;
    std::string ParteTextos;
    bool TextosCarregados = false;
    TTextosCompartilhados Textos;

    const TTextosCompartilhados& textos()
    {
        // Shared strings are parsed on first use and kept. The flag is set even when the part is
        // absent or unnamed, so a missing part is looked up only once and leaves the list empty.
        if (!TextosCarregados) {
            if (!ParteTextos.empty() && Pacote->existe(ParteTextos)) {
                TAnalisadorTextos analisador(Pacote, ParteTextos);
                analisador.analisarTudo();
                Textos = std::move(analisador.Textos);
            }
            TextosCarregados = true;
        }
        return Textos;
    }
    TContextoCelulas contexto()
    {
        // The context points into this object, so it is valid only while the TPastaXlsx lives;
        // building it loads the shared strings.
        TContextoCelulas contexto;
        contexto.Textos = &textos();
        contexto.EstiloData = &EstiloData;
        contexto.Sistema1904 = Sistema1904;
        return contexto;
    }
};

struct TFolhaXlsx {
    // Parte is the package part named by the workbook's relationships. Linhas and Colunas stay 1
    // until medida scans the sheet and sets Medida.
    std::string Nome;
    std::string Parte;
    bool Medida = false;
    int64_t Linhas = 1;
    int Colunas = 1;
};

struct TLinhaLida {
    // One row's filled cells as (column, value) pairs.
    int64_t Linha = 0;
    std::vector<std::pair<int, TValorCelula>> Celulas;
};

// A sheet read forward for blocks: completed rows holding values, in order.
class TFluxoFolha {
public:
    // Holds its own TLinhasXlsx parser over the sheet part, so each TFluxoFolha starts at the top
    // of the sheet.
    TFluxoFolha(const std::shared_ptr<TPastaXlsx>& aPasta, const TFolhaXlsx& aFolha)
        : FLinhas(aPasta->Pacote, aFolha.Parte, aFolha.Nome, aPasta->contexto())
    {
    }
    // Rows parsed but not yet placed in a block, in row order; getValue takes them from the front.
    std::deque<TLinhaLida> Prontas;

    // Reads one more row; false at the end of the sheet.
    bool avancar()
    {
        if (!FLinhas.proxima())
            return false;
        // A row whose cells all read empty is parsed but not queued, and the call still returns
        // true so the caller keeps reading.
        TLinhaLida linha;
        linha.Linha = FLinhas.linha();
        for (const auto& celula : FLinhas.celulas()) {
            TValorCelula valor = FLinhas.valor(celula);
            if (!std::holds_alternative<std::monostate>(valor))
                linha.Celulas.emplace_back(celula.Coluna, std::move(valor));
        }
        if (!linha.Celulas.empty())
            Prontas.push_back(std::move(linha));
        return true;
    }

private:
    TLinhasXlsx FLinhas;
};

class TFaixaXlsx final : public IFaixaPlanilha, public IContagemLeituras {
public:
    TFaixaXlsx(std::shared_ptr<TPastaXlsx> aPasta, const TFolhaXlsx& aFolha) : FPasta(std::move(aPasta)), FFolha(aFolha)
    {
        // Loads the shared strings at creation, so a failure there shows up when the range is made
        // rather than at the first block.
        FPasta->textos();
    }

    int64_t getCountRows() const override { return FFolha.Linhas; }
    int getCountColumns() const override { return FFolha.Colunas; }
    int leiturasDoInicio() const override { return FLeiturasDoInicio; }

    TMatrizValores getValue(int64_t aLinhaInicial, int64_t aLinhaFinal) override
    {
        if (aLinhaInicial < 1 || aLinhaFinal < aLinhaInicial)
            throw EInterno("Linhas inválidas (" + std::to_string(aLinhaInicial) + " a " + std::to_string(aLinhaFinal) +
                           ") na leitura da planilha \"" + FFolha.Nome + "\".");
        // A request inside the last block served is answered from its copy without touching the
        // stream. With a last block of 1 to 1,000, rows 200 to 300 are elements 199 to 299.
        if (!FUltimoBloco.empty() && aLinhaInicial >= FUltimoDe && aLinhaFinal <= FUltimoAte)
            return TMatrizValores(FUltimoBloco.begin() + (aLinhaInicial - FUltimoDe),
                                  FUltimoBloco.begin() + (aLinhaFinal - FUltimoDe + 1));

        // Going back means parsing again from the top; going forward continues where it stopped.
        if (!FFluxo || aLinhaInicial <= FConsumidoAte) {
            // A fresh stream starts with nothing consumed, and a sheet with no part gets no stream
            // and yields empty blocks. Example: blocks 1 to 1,000 and then 1,001 to 2,000 continue
            // the same stream, while asking for 1 to 1,000 again after that restarts it and raises
            // the count.
            FFluxo.reset();
            FConsumidoAte = 0;
            if (!FFolha.Parte.empty()) {
                FFluxo = std::make_unique<TFluxoFolha>(FPasta, FFolha);
                ++FLeiturasDoInicio;
            }
        }
        TMatrizValores bloco(static_cast<size_t>(aLinhaFinal - aLinhaInicial + 1),
                             std::vector<TValorCelula>(static_cast<size_t>(FFolha.Colunas)));
        if (FFluxo) {
            auto& prontas = FFluxo->Prontas;
            bool haMais = true;
            while (true) {
                // Queued rows up to the block's end are placed; rows before its start, skipped by
                // a forward jump, are dropped.
                while (!prontas.empty() && prontas.front().Linha <= aLinhaFinal) {
                    auto& linha = prontas.front();
                    if (linha.Linha >= aLinhaInicial) {
                        auto& destino = bloco[static_cast<size_t>(linha.Linha - aLinhaInicial)];
                        for (auto& [coluna, valor] : linha.Celulas)
                            destino[static_cast<size_t>(coluna - 1)] = std::move(valor);
                    }
                    prontas.pop_front();
                }
                // Stops once a row beyond the block is queued (it is kept for the next block) or
                // once the sheet has ended; otherwise it parses one more row.
                if (!prontas.empty() || !haMais)
                    break;
                haMais = FFluxo->avancar();
            }
            // At the end of the used range, the rest of the sheet must hold nothing more.
            if (aLinhaFinal >= FFolha.Linhas) {
                // Parses to the end of the part and discards what it finds, so later forward
                // requests meet an exhausted stream and get empty rows.
                while (FFluxo->avancar())
                    prontas.clear();
                prontas.clear();
            }
        }
        // Records consumption up to the requested end, even past the last row read, so any later
        // block starting at or before it restarts the stream.
        FConsumidoAte = aLinhaFinal;
        // Keeps a full copy of the block for the cache check above.
        FUltimoBloco = bloco;
        FUltimoDe = aLinhaInicial;
        FUltimoAte = aLinhaFinal;
        return bloco;
    }

private:
    std::shared_ptr<TPastaXlsx> FPasta;
    TFolhaXlsx FFolha;
    std::unique_ptr<TFluxoFolha> FFluxo;
    int64_t FConsumidoAte = 0;
    int FLeiturasDoInicio = 0;
    TMatrizValores FUltimoBloco;
    int64_t FUltimoDe = 0;
    int64_t FUltimoAte = 0;
};

class TLeitorXlsx final : public ILeitorPasta {
public:
    explicit TLeitorXlsx(const std::string& aCaminho)
    {
        FPasta = std::make_shared<TPastaXlsx>();
        FPasta->Pacote = std::make_shared<TPacoteZip>(aCaminho);
        const auto& pacote = FPasta->Pacote;

        std::string parteLivro;
        // The package's root relationships point to the workbook. If several match, the last one
        // wins, and xl/workbook.xml is the fallback when none does.
        for (const auto& relacao : lerRelacoes(pacote, ""))
            if (terminaCom(relacao.Tipo, TipoDocumento))
                parteLivro = relacao.Alvo;
        if (parteLivro.empty() && pacote->existe("xl/workbook.xml"))
            parteLivro = "xl/workbook.xml";
        if (parteLivro.empty() || !pacote->existe(parteLivro))
            throw EDadosEntrada("O arquivo " + aCaminho + " não é uma pasta de trabalho .xlsx (falta o livro).");

        // Parses the workbook part for its sheet list and its 1904 date-system flag.
        TAnalisadorLivro livro(pacote, parteLivro);
        livro.analisarTudo();
        FPasta->Sistema1904 = livro.Sistema1904;

        // Without it every sheet would read as empty, and the caller would blame the contents.
        const std::string relacoesLivro = relacoesDaParte(parteLivro);
        if (!livro.Folhas.empty() && !pacote->existe(relacoesLivro))
            throw EDadosEntrada("O arquivo " + aCaminho + " está corrompido: falta a parte " + relacoesLivro +
                                ", que liga o livro às suas planilhas.");
        // Relationship ids map to their target parts; the styles and shared-strings parts are
        // recognised by type suffix.
        std::map<std::string, std::string> alvos;
        std::string parteEstilos;
        for (const auto& relacao : lerRelacoes(pacote, parteLivro)) {
            alvos[relacao.Id] = relacao.Alvo;
            if (terminaCom(relacao.Tipo, "/styles"))
                parteEstilos = relacao.Alvo;
            else if (terminaCom(relacao.Tipo, "/sharedStrings"))
                FPasta->ParteTextos = relacao.Alvo;
        }
        // Sheets keep the workbook's declared order. A sheet whose relationship id has no target
        // stops the open.
        for (const auto& declarada : livro.Folhas) {
            TFolhaXlsx folha;
            folha.Nome = declarada.Nome;
            const auto alvo = alvos.find(declarada.IdRelacao);
            if (alvo == alvos.end())
                throw EDadosEntrada("O arquivo " + aCaminho + " está corrompido: a planilha \"" + declarada.Nome +
                                    "\" não tem a relação \"" + declarada.IdRelacao + "\" na parte " + relacoesLivro +
                                    ".");
            folha.Parte = alvo->second;
            FFolhas.push_back(folha);
        }
        // Without a styles part, EstiloData stays empty.
        if (!parteEstilos.empty() && pacote->existe(parteEstilos)) {
            TAnalisadorEstilos estilos(pacote, parteEstilos);
            estilos.analisarTudo();
            FPasta->EstiloData = estilos.estilosData();
        }
    }

    int quantidadePlanilhas() override { return static_cast<int>(FFolhas.size()); }
    std::string nomePlanilha(int aPlanilha) override { return folha(aPlanilha).Nome; }
    // Sizes come from medida, which scans the sheet the first time it is asked.
    int64_t quantidadeLinhas(int aPlanilha) override { return medida(aPlanilha).Linhas; }
    int quantidadeColunas(int aPlanilha) override { return medida(aPlanilha).Colunas; }
    std::shared_ptr<IFaixaPlanilha> faixaUsada(int aPlanilha) override
    {
        // The range gets a copy of the measured sheet entry and shares FPasta, so it outlives the
        // reader.
        return std::make_shared<TFaixaXlsx>(FPasta, medida(aPlanilha));
    }
    void listarCelulas(int aPlanilha, const TVisitarCelula& aVisitar) override
    {
        const auto& atual = folha(aPlanilha);
        // A sheet with no part lists nothing.
        if (atual.Parte.empty())
            return;
        verificarParte(atual);
        // Here TLinhasXlsx gets the full context, so cell values resolve shared strings and date
        // styles.
        TLinhasXlsx linhas(FPasta->Pacote, atual.Parte, atual.Nome, FPasta->contexto(), true);
        TCelulaLida lida;
        while (linhas.proxima())
            for (const auto& celula : linhas.celulas())
                if (linhas.lida(celula, lida))
                    aVisitar(lida);
    }
    void lerLinhas(int aPlanilha, ILeitorLinhas& aLeitor) override
    {
        // Streams rows straight to aLeitor, without the used range. A sheet with no part reports a
        // single row and sends none.
        const auto& atual = folha(aPlanilha);
        if (atual.Parte.empty()) {
            aLeitor.totalLinhas(1);
            return;
        }
        verificarParte(atual);
        TLinhasXlsx linhas(FPasta->Pacote, atual.Parte, atual.Nome, FPasta->contexto(), true);
        bool tem = linhas.proxima();
        // totalLinhas is called before any linha call, with the count TLinhasXlsx gives once its
        // first row has been read.
        aLeitor.totalLinhas(linhas.linhasDeclaradas());
        // Reused for every row.
        std::vector<TCelulaVista> vistas;
        for (; tem; tem = linhas.proxima()) {
            linhas.vistas(vistas);
            aLeitor.linha(linhas.linha(), vistas.data(), vistas.size());
        }
    }

private:
    // 1-based; returns a mutable entry so that medida can store its size in place.
    TFolhaXlsx& folha(int aPlanilha)
    {
        if (aPlanilha < 1 || aPlanilha > quantidadePlanilhas())
            throw EInterno("A planilha " + std::to_string(aPlanilha) + " não existe no arquivo " +
                           FPasta->Pacote->caminho() + " (que tem " + std::to_string(quantidadePlanilhas()) + ").");
        return FFolhas[aPlanilha - 1];
    }

    void verificarParte(const TFolhaXlsx& aFolha) const
    {
        // A relationship can name a part the package lacks; this raises EDadosEntrada naming the
        // sheet and the part.
        if (!FPasta->Pacote->existe(aFolha.Parte))
            throw EDadosEntrada("A planilha \"" + aFolha.Nome + "\" do arquivo " + FPasta->Pacote->caminho() +
                                " está corrompida (falta a parte " + aFolha.Parte + ").");
    }

    // The used range from A1, from a scan of the cells. An empty sheet, as in the spreadsheet, uses A1.
    const TFolhaXlsx& medida(int aPlanilha)
    {
        auto& atual = folha(aPlanilha);
        // Measured once per sheet; later calls return the stored size.
        if (atual.Medida)
            return atual;
        if (!atual.Parte.empty()) {
            verificarParte(atual);
            // Shared strings are not needed to measure: the cells are not read.
            TContextoCelulas contexto;
            TLinhasXlsx linhas(FPasta->Pacote, atual.Parte, atual.Nome, contexto, true);
            // Linhas ends as the number of the last row read, and Colunas as the largest column
            // seen, never below 1. Cells reaching row 7 and column D give 7 by 4.
            while (linhas.proxima()) {
                atual.Linhas = linhas.linha();
                for (const auto& celula : linhas.celulas())
                    atual.Colunas = std::max(atual.Colunas, celula.Coluna);
            }
        }
        atual.Medida = true;
        return atual;
    }

    std::shared_ptr<TPastaXlsx> FPasta;
    std::vector<TFolhaXlsx> FFolhas;
};

} // namespace

std::unique_ptr<ILeitorPasta> abrirPastaXlsx(const std::string& aCaminho)
{
    // Opening parses the workbook, its relationships and its styles at once; sheets are measured
    // and read only on demand.
    return std::make_unique<TLeitorXlsx>(aCaminho);
}

} // namespace corvane::planilha
