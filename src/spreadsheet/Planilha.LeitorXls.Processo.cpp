// The .xls reader runs FreeXL in a child process. FreeXL reads a malformed BIFF string past its
// buffer (found by fuzzing: a stack over-read inside freexl_select_active_worksheet); whatever a
// hostile .xls makes it do stays in the child, and the program gets either every sheet's cells or
// a clear error naming the file.
#include "spreadsheet/Planilha.Leitor.h"
#include "spreadsheet/Planilha.LeitorXls.h"

#include "app/Comum.Erros.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/common_interface_defs.h>
#define CORVANE_COM_SANITIZADOR 1
#endif
#endif

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <tuple>

namespace corvane::planilha {
namespace {

constexpr int64_t LinhasXls = 65536;
constexpr int ColunasXls = 256;

// The child's answer: 'O', then per sheet its name, size and filled cells; or 'E' and a message.
class TEscrita {
public:
    // Builds the child's reply in memory, with each value copied in the process's own byte order,
    // which the parent shares because it runs the same program after fork. The layout is 'O', a
    // uint32 sheet count, then for each sheet its name, int64 rows, int32 columns, a run of 'c'
    // cells and a closing '.'.
    void byte(char c) { FDados += c; }
    template <typename T>
    void valor(T aValor)
    {
        FDados.append(reinterpret_cast<const char*>(&aValor), sizeof aValor);
    }
    void texto(const std::string& aTexto)
    {
        // Text is length-prefixed (a uint32 byte count, then the bytes), so names and cell texts
        // may hold any byte, zero included.
        valor<uint32_t>(static_cast<uint32_t>(aTexto.size()));
        FDados += aTexto;
    }
    // A date goes with its time of day, which the used range's values leave out.
    void celula(const TValorCelula& aValor, int32_t aSegundosDoDia)
    {
        // Each value is a one-byte tag followed by its payload: 's' is text, 'n' a double, 'd'
        // year, month, day and seconds as four int32, and 'i' an int64. Any other alternative
        // writes nothing, so callers pass only filled cells.
        if (const auto* texto = std::get_if<std::string>(&aValor)) {
            byte('s');
            this->texto(*texto);
        } else if (const auto* numero = std::get_if<double>(&aValor)) {
            byte('n');
            valor(*numero);
        } else if (const auto* data = std::get_if<TDataCelula>(&aValor)) {
            byte('d');
            valor<int32_t>(data->Ano), valor<int32_t>(data->Mes), valor<int32_t>(data->Dia);
            valor<int32_t>(aSegundosDoDia);
        } else if (const auto* inteiro = std::get_if<int64_t>(&aValor)) {
            byte('i');
            valor(*inteiro);
        }
    }
    const std::string& dados() const { return FDados; }

private:
    std::string FDados;
};

// The parent trusts nothing it reads: a child gone wrong may have written anything.
class TLeitura {
public:
    // Reads fields back in the order TEscrita wrote them. It keeps references to the reply and the
    // path, so both must outlive it.
    TLeitura(const std::string& aDados, const std::string& aCaminho) : FDados(aDados), FCaminho(aCaminho) {}
    char byte() { return bytes(1)[0]; }
    template <typename T>
    T valor()
    {
        T resultado;
        std::memcpy(&resultado, bytes(sizeof(T)).data(), sizeof(T));
        return resultado;
    }
    // The length comes first; a length longer than what remains fails inside bytes before anything
    // is copied.
    std::string texto() { return std::string(bytes(valor<uint32_t>())); }
    TValorCelula celula(int32_t& aSegundosDoDia)
    {
        // Reset first so every non-date value reports 0 seconds.
        aSegundosDoDia = 0;
        switch (byte()) {
        case 's':
            return texto();
        case 'n':
            return valor<double>();
        case 'i':
            return valor<int64_t>();
        case 'd': {
            TDataCelula data;
            data.Ano = valor<int32_t>(), data.Mes = valor<int32_t>(), data.Dia = valor<int32_t>();
            aSegundosDoDia = valor<int32_t>();
            // Seconds must fall in 0 to 86,399, one day. Any other value fails the whole reply.
            if (aSegundosDoDia < 0 || aSegundosDoDia >= 24 * 3600)
                falhar();
            return data;
        }
        // falhar never returns, so an unknown tag needs no value after it.
        default:
            falhar();
        }
    }
    // True only when every byte was consumed; lerResposta uses it to reject trailing data.
    bool fim() const { return FPosicao == FDados.size(); }
    [[noreturn]] void falhar() const
    {
        throw EDadosEntrada("Não foi possível ler a planilha " + FCaminho + ": arquivo .xls corrompido.");
    }

private:
    // Hands out the next aTamanho bytes or fails. The test subtracts the position from the size
    // (the position never exceeds the size) instead of adding, so a huge length cannot wrap
    // around. Example: with 10 bytes and position 8, asking for 4 gives 4 > 2 and fails.
    std::string_view bytes(size_t aTamanho)
    {
        if (aTamanho > FDados.size() - FPosicao)
            falhar();
        const std::string_view trecho = std::string_view(FDados).substr(FPosicao, aTamanho);
        FPosicao += aTamanho;
        return trecho;
    }

    const std::string& FDados;
    const std::string& FCaminho;
    size_t FPosicao = 0;
};

// A filled cell from the reply, with 1-based row and column and the time of day kept beside a
// date.
struct TCelulaXls {
    int64_t Linha;
    int Coluna;
    TValorCelula Valor;
    int32_t SegundosDoDia = 0;
};

// A sheet held whole in the parent. Linhas and Colunas start at 1, so an empty sheet still spans
// A1.
struct TFolhaMemoria {
    std::string Nome;
    int64_t Linhas = 1;
    int Colunas = 1;
    std::vector<TCelulaXls> Celulas; // by row, then column
};

// Serves blocks from the held sheet without touching the file again; sharing the sheet keeps it
// alive after the reader is dropped.
class TFaixaMemoria final : public IFaixaPlanilha {
public:
    explicit TFaixaMemoria(std::shared_ptr<const TFolhaMemoria> aFolha) : FFolha(std::move(aFolha)) {}
    int64_t getCountRows() const override { return FFolha->Linhas; }
    int getCountColumns() const override { return FFolha->Colunas; }
    TMatrizValores getValue(int64_t aLinhaInicial, int64_t aLinhaFinal) override
    {
        if (aLinhaInicial < 1 || aLinhaFinal < aLinhaInicial)
            throw EInterno("Linhas inválidas (" + std::to_string(aLinhaInicial) + " a " + std::to_string(aLinhaFinal) +
                           ") na leitura da planilha \"" + FFolha->Nome + "\".");
        // Every block has the requested row count and the sheet's column count, all empty until
        // filled; rows past Linhas simply stay empty.
        TMatrizValores bloco(static_cast<size_t>(aLinhaFinal - aLinhaInicial + 1),
                             std::vector<TValorCelula>(static_cast<size_t>(FFolha->Colunas)));
        const auto& celulas = FFolha->Celulas;
        // Binary search to the first cell on or after aLinhaInicial, which relies on Celulas being
        // in row order; cells are then copied until a row passes aLinhaFinal. Example: with cells
        // on rows 2, 3 and 5, block 3 to 5 lands on row 3, which goes to bloco[0], and row 5 goes
        // to bloco[2].
        auto celula = std::lower_bound(celulas.begin(), celulas.end(), aLinhaInicial,
                                       [](const TCelulaXls& c, int64_t aLinha) { return c.Linha < aLinha; });
        for (; celula != celulas.end() && celula->Linha <= aLinhaFinal; ++celula)
            bloco[static_cast<size_t>(celula->Linha - aLinhaInicial)][static_cast<size_t>(celula->Coluna - 1)] =
                celula->Valor;
        return bloco;
    }

private:
    std::shared_ptr<const TFolhaMemoria> FFolha;
};

// The reader handed to callers once the child has finished; every answer comes from the sheets
// parsed out of the reply, not from the file.
class TLeitorMemoria final : public ILeitorPasta {
public:
    TLeitorMemoria(std::string aCaminho, std::vector<std::shared_ptr<const TFolhaMemoria>> aFolhas)
        : FCaminho(std::move(aCaminho)), FFolhas(std::move(aFolhas))
    {
    }
    int quantidadePlanilhas() override { return static_cast<int>(FFolhas.size()); }
    std::string nomePlanilha(int aPlanilha) override { return folha(aPlanilha).Nome; }
    int64_t quantidadeLinhas(int aPlanilha) override { return folha(aPlanilha).Linhas; }
    int quantidadeColunas(int aPlanilha) override { return folha(aPlanilha).Colunas; }
    std::shared_ptr<IFaixaPlanilha> faixaUsada(int aPlanilha) override
    {
        // Called for its range check. FFolhas is then indexed directly, so the range shares the
        // sheet's pointer rather than a copy.
        folha(aPlanilha);
        return std::make_shared<TFaixaMemoria>(FFolhas[static_cast<size_t>(aPlanilha - 1)]);
    }
    void listarCelulas(int aPlanilha, const TVisitarCelula& aVisitar) override
    {
        // One TCelulaLida is reused for every cell, so text, number and seconds are cleared each
        // time; Data is left stale, but Tipo says when it counts.
        TCelulaLida lida;
        for (const auto& celula : folha(aPlanilha).Celulas) {
            lida.Linha = celula.Linha;
            lida.Coluna = celula.Coluna;
            lida.Texto.clear();
            lida.Numero = 0;
            lida.SegundosDoDia = 0;
            if (const auto* texto = std::get_if<std::string>(&celula.Valor)) {
                lida.Tipo = TTipoCelulaLida::tTexto;
                lida.Texto = *texto;
            } else if (const auto* data = std::get_if<TDataCelula>(&celula.Valor)) {
                lida.Tipo = TTipoCelulaLida::tData;
                lida.Data = *data;
                lida.SegundosDoDia = celula.SegundosDoDia;
            } else if (const auto* numero = std::get_if<double>(&celula.Valor)) {
                lida.Tipo = TTipoCelulaLida::tNumero;
                lida.Numero = *numero;
            } else if (const auto* inteiro = std::get_if<int64_t>(&celula.Valor)) {
                // int64 values are listed as numbers, converted to double.
                lida.Tipo = TTipoCelulaLida::tNumero;
                lida.Numero = static_cast<double>(*inteiro);
            } else {
                // Empty values are not listed.
                continue;
            }
            aVisitar(lida);
        }
    }

private:
    // Sheets are 1-based; a number outside 1..count raises EInterno naming the file and its sheet
    // count.
    const TFolhaMemoria& folha(int aPlanilha) const
    {
        if (aPlanilha < 1 || aPlanilha > static_cast<int>(FFolhas.size()))
            throw EInterno("A planilha " + std::to_string(aPlanilha) + " não existe no arquivo " + FCaminho +
                           " (que tem " + std::to_string(FFolhas.size()) + ").");
        return *FFolhas[static_cast<size_t>(aPlanilha - 1)];
    }

    std::string FCaminho;
    std::vector<std::shared_ptr<const TFolhaMemoria>> FFolhas;
};

// In the child: every sheet whole.
std::string lerNoFilho(const std::string& aCaminho)
{
    // Any std::exception thrown while reading becomes an 'E' reply carrying its message, and
    // whatever 'O' data was already built is dropped.
    TEscrita escrita;
    try {
        const auto leitor = abrirPastaXlsDireto(aCaminho);
        escrita.byte('O');
        // The count goes first so the parent knows how many sheets to expect.
        escrita.valor<uint32_t>(static_cast<uint32_t>(leitor->quantidadePlanilhas()));
        for (int i = 1; i <= leitor->quantidadePlanilhas(); ++i) {
            const int64_t linhas = leitor->quantidadeLinhas(i);
            const int colunas = leitor->quantidadeColunas(i);
            // The format's own limits: a larger size is a crafted file.
            if (linhas > LinhasXls || colunas > ColunasXls)
                throw EDadosEntrada("Não foi possível ler a planilha " + aCaminho +
                                    ": arquivo .xls corrompido (a planilha \"" + leitor->nomePlanilha(i) +
                                    "\" declara " + std::to_string(linhas) + " linhas e " + std::to_string(colunas) +
                                    " colunas).");
            escrita.texto(leitor->nomePlanilha(i));
            escrita.valor<int64_t>(linhas);
            escrita.valor<int32_t>(colunas);
            // The used range's values carry dates without a time of day. A first pass through
            // listarCelulas therefore records the nonzero seconds of each date cell by row and
            // column, and cells missing from the map get 0.
            std::map<std::pair<int64_t, int>, int32_t> horas;
            leitor->listarCelulas(i, [&horas](const TCelulaLida& aCelula) {
                if (aCelula.Tipo == TTipoCelulaLida::tData && aCelula.SegundosDoDia != 0)
                    horas[{aCelula.Linha, aCelula.Coluna}] = aCelula.SegundosDoDia;
            });
            const auto faixa = leitor->faixaUsada(i);
            // Reads the used range in blocks of 1,000 rows; with 2,500 rows the blocks are 1 to
            // 1,000, 1,001 to 2,000 and 2,001 to 2,500.
            for (int64_t inicio = 1; inicio <= linhas; inicio += 1000) {
                const auto bloco = faixa->getValue(inicio, std::min(inicio + 999, linhas));
                for (size_t l = 0; l < bloco.size(); ++l)
                    for (size_t c = 0; c < bloco[l].size(); ++c)
                        if (!std::holds_alternative<std::monostate>(bloco[l][c])) {
                            escrita.byte('c');
                            // The row and column sent are 1-based: the block's first row plus
                            // offset l, and c + 1.
                            escrita.valor<int64_t>(inicio + static_cast<int64_t>(l));
                            escrita.valor<int32_t>(static_cast<int32_t>(c + 1));
                            const auto hora = horas.find({inicio + static_cast<int64_t>(l), static_cast<int>(c + 1)});
                            escrita.celula(bloco[l][c], hora == horas.end() ? 0 : hora->second);
                        }
            }
            escrita.byte('.');
        }
        return escrita.dados();
    } catch (const std::exception& erro) {
        return std::string("E") + erro.what();
    }
}

std::unique_ptr<ILeitorPasta> lerResposta(const std::string& aDados, const std::string& aCaminho)
{
    TLeitura leitura(aDados, aCaminho);
    // A reply starting with 'E' is the child's error message; it is raised as it stands, without
    // parsing.
    if (!aDados.empty() && aDados[0] == 'E')
        throw EDadosEntrada(aDados.substr(1));
    // Anything else at the start, an empty reply included, fails as a corrupt .xls.
    if (leitura.byte() != 'O')
        leitura.falhar();
    const auto quantidade = leitura.valor<uint32_t>();
    std::vector<std::shared_ptr<const TFolhaMemoria>> folhas;
    for (uint32_t i = 0; i < quantidade; ++i) {
        auto folha = std::make_shared<TFolhaMemoria>();
        folha->Nome = leitura.texto();
        folha->Linhas = leitura.valor<int64_t>();
        folha->Colunas = leitura.valor<int32_t>();
        // Sizes outside the format's limits reject the whole reply, which also bounds the block
        // width TFaixaMemoria allocates.
        if (folha->Linhas < 1 || folha->Linhas > LinhasXls || folha->Colunas < 1 || folha->Colunas > ColunasXls)
            leitura.falhar();
        // Cells follow until a byte other than 'c' appears. Each cell is checked to lie inside its
        // sheet's declared size before its value is read.
        for (char marca = leitura.byte(); marca == 'c'; marca = leitura.byte()) {
            const auto linha = leitura.valor<int64_t>();
            const auto coluna = leitura.valor<int32_t>();
            if (linha < 1 || linha > folha->Linhas || coluna < 1 || coluna > folha->Colunas)
                leitura.falhar();
            int32_t segundos = 0;
            TValorCelula valor = leitura.celula(segundos);
            folha->Celulas.push_back({linha, coluna, std::move(valor), segundos});
        }
        folhas.push_back(std::move(folha));
    }
    // Leftover bytes after the last sheet mean the reply is not what the child writes, so it fails
    // too.
    if (!leitura.fim())
        leitura.falhar();
    return std::make_unique<TLeitorMemoria>(aCaminho, std::move(folhas));
}

} // namespace

std::unique_ptr<ILeitorPasta> abrirPastaXls(const std::string& aCaminho)
{
    // The child writes its reply into canal[1]; the parent reads it from canal[0].
    int canal[2];
    if (::pipe(canal) != 0)
        throw EEntradaSaida("Não foi possível ler a planilha " + aCaminho + ": " + std::strerror(errno) + ".");
    const pid_t filho = ::fork();
    // On fork failure both pipe ends are closed before raising, so no descriptor is left open.
    if (filho < 0) {
        ::close(canal[0]);
        ::close(canal[1]);
        throw EEntradaSaida("Não foi possível ler a planilha " + aCaminho + ": " + std::strerror(errno) + ".");
    }
    if (filho == 0) {
        // A fault in the child ends the child, plainly: the handlers of the parent (a fuzzer's
        // among them) are not the child's to run.
        for (const int sinal : {SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL})
            ::signal(sinal, SIG_DFL);
#ifdef CORVANE_COM_SANITIZADOR
        // Cleared so that a sanitizer report in the child ends only the child.
        __sanitizer_set_death_callback(nullptr);
#endif
        ::close(canal[0]);
        // The reply is built whole before any write, so an exception in the reader never leaves
        // the pipe half-written.
        const std::string resposta = lerNoFilho(aCaminho);
        // Writes can be partial, so the loop resumes after the bytes already sent.
        for (size_t enviados = 0; enviados < resposta.size();) {
            const ssize_t n = ::write(canal[1], resposta.data() + enviados, resposta.size() - enviados);
            // A failed write ends the child with status 1, which the parent reports as an abnormal
            // end. _exit skips the atexit handlers and stdio buffers inherited from the parent.
            if (n <= 0)
                ::_exit(1);
            enviados += static_cast<size_t>(n);
        }
        ::_exit(0);
    }
    ::close(canal[1]);
    // The parent closes its copy of the write end first; otherwise read would never see end of
    // file after the child exits.
    std::string resposta;
    char trecho[65536];
    // Everything is read before waitpid, because a child whose reply is larger than the pipe
    // buffer blocks in write until the parent drains it. EINTR retries; any other error stops
    // reading and leaves what arrived for lerResposta to judge.
    for (ssize_t n; (n = ::read(canal[0], trecho, sizeof trecho)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        resposta.append(trecho, static_cast<size_t>(n));
    }
    ::close(canal[0]);
    int estado = 0;
    // Retried on EINTR so the child is always reaped.
    while (::waitpid(filho, &estado, 0) < 0 && errno == EINTR) {
    }
    // A child killed by a signal or exiting nonzero yields this error; only a status 0 exit has
    // its reply parsed.
    if (!WIFEXITED(estado) || WEXITSTATUS(estado) != 0)
        throw EDadosEntrada("Não foi possível ler a planilha " + aCaminho +
                            ": arquivo .xls corrompido (o leitor de .xls não terminou normalmente).");
    return lerResposta(resposta, aCaminho);
}

} // namespace corvane::planilha
