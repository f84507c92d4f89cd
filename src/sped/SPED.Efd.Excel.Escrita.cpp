/*
 * Writes SPED text files from the record tree. TArquivoTexto puts the output in a hidden temporary
 * file beside the destination and renames it into place only in concluir; if that never happens,
 * its destructor deletes the temporary. For each file, TEscritorSped walks the configured block
 * list in order. It writes each type's top-level records with their children depth-first, then
 * each block's closing record with its line count, then the totals section built from per-type
 * counters. escreverArquivo must set FSaida, FArquivo and FLista before the other writer methods
 * run, and the counters FContBloco, FContTotal and each TDadosBloco's counter are shared state
 * across those calls. TEfdExcel::gerarArquivos runs one writer over every file and gathers the
 * warnings.
 */
#include "sped/SPED.Efd.Excel.Escrita.h"

#include "app/Comum.Codificacao.h"
#include "app/Comum.Erros.h"
#include "app/Comum.FileUtils.h"
#include "sped/SPED.Linha.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>

namespace corvane::efdexcel {
namespace {

// Every line ends in CR LF, including the closing line, which gets it from the last write in
// escreverArquivo.
const std::string kFimLinha = "\r\n";

std::string nomeTemporario(const std::filesystem::path& aDestino)
{
    // Atomic, so two writers in one process, even for the same destination, get distinct names
    // such as ".x.txt.1234-0.parcial".
    static std::atomic<unsigned> sequencia{0};
    return "." + aDestino.filename().string() + "." + std::to_string(::getpid()) + "-" + std::to_string(sequencia++) +
           ".parcial";
}

} // namespace

TArquivoTexto::TArquivoTexto(std::filesystem::path aDestino)
    : FDestino(std::move(aDestino)), FTemporario(FDestino.parent_path() / nomeTemporario(FDestino)), FBuffer(1 << 20)
{
    // The 1 MiB buffer is installed before the file is opened, so no write happens through a
    // default buffer.
    FArquivo.rdbuf()->pubsetbuf(FBuffer.data(), static_cast<std::streamsize>(FBuffer.size()));
    // Registered before the file exists; concluir or the destructor forgets it again.
    registrarTemporario(FTemporario);
    FArquivo.open(FTemporario, std::ios::binary | std::ios::trunc);
    if (!FArquivo)
        throw EEntradaSaida("Não foi possível criar o arquivo \"" + FDestino.string() + "\": " + std::strerror(errno) +
                            ".");
}

// Without concluir, as when an exception leaves a file half written, the temporary is closed and
// deleted and any existing destination is left as it was.
TArquivoTexto::~TArquivoTexto()
{
    if (FConcluido)
        return;
    FArquivo.close();
    std::error_code erro;
    // The error_code overload keeps the destructor from throwing; a failed removal is ignored.
    std::filesystem::remove(FTemporario, erro);
    esquecerTemporario(FTemporario);
}

void TArquivoTexto::falhar() const
{
    throw EEntradaSaida("Erro ao gravar o arquivo \"" + FDestino.string() + "\": " + std::strerror(errno) + ".");
}

void TArquivoTexto::escrever(std::string_view aTexto)
{
    // Pure ASCII is written as it is; any other text is converted into FConvertido, which is
    // reused across calls, so the view only lives until the next escrever.
    std::string_view bytes = aTexto;
    if (!std::all_of(aTexto.begin(), aTexto.end(), [](unsigned char c) { return c < 0x80; })) {
        std::size_t posicao = 0;
        if (!utf8ParaWindows1252(std::string(aTexto), FConvertido, posicao))
            throw EDadosEntrada("O texto \"" + std::string(aTexto) +
                                "\" não pode ser gravado em Windows-1252 no arquivo \"" + FDestino.string() + "\".");
        bytes = FConvertido;
    }
    FArquivo.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!FArquivo)
        falhar();
}

// Both flush and close are checked, because buffered write errors may only show there; the
// destination is replaced only after both succeed.
void TArquivoTexto::concluir()
{
    FArquivo.flush();
    if (!FArquivo)
        falhar();
    FArquivo.close();
    if (FArquivo.fail())
        falhar();
    std::error_code erro;
    std::filesystem::rename(FTemporario, FDestino, erro);
    // On a failed rename FConcluido stays false, so the destructor still removes the temporary.
    if (erro)
        throw EEntradaSaida("Não foi possível gravar o arquivo \"" + FDestino.string() + "\": " + erro.message() + ".");
    esquecerTemporario(FTemporario);
    FConcluido = true;
}

// FIndice maps a record name to its slot in FBlocos; every counter starts at zero. FBlocos is only
// filled here within its reserved size, so pointers from localizarDadosBloco stay valid.
TListaBlocos::TListaBlocos(const TEfdConfiguracoes& aConfig)
{
    FBlocos.reserve(aConfig.BLOCOS.size());
    for (const auto& bloco : aConfig.BLOCOS) {
        // A record of several layout versions is listed once, at its first form.
        if (!FIndice.emplace(bloco->NOME, FBlocos.size()).second)
            continue;
        FBlocos.push_back({bloco->NOME, bloco->BLOCOPAI, bloco->BLOCOABERTURACHAVE, bloco->BlocoFechamentoChave, 0});
    }
}

TDadosBloco* TListaBlocos::localizarDadosBloco(const std::string& aNomeBloco)
{
    const auto achado = FIndice.find(aNomeBloco);
    // Unknown names give nullptr, and escreverLinha then counts the line only in the block and
    // file totals.
    return achado == FIndice.end() ? nullptr : &FBlocos[achado->second];
}

TEscritorSped::TEscritorSped(TParametrosEscrita aParametros)
    : FParametros(std::move(aParametros)), FECF(FParametros.Tipo == TTipoImportacaoEfdExcel::tECF),
      FECD(FParametros.Tipo == TTipoImportacaoEfdExcel::tECD)
{
    // FTipos is filled in the order of BLOCOS, which is what lets arvore.tipo(r) index it;
    // ColunasTotal keeps column order, which linhaComTotais pairs with the tree's sums.
    for (const auto& bloco : FParametros.Config->BLOCOS) {
        TTipoRegistro tipo;
        tipo.Bloco = bloco.get();
        for (std::size_t i = 0; i < bloco->COLUNAS.size(); ++i) {
            const std::string& nome = bloco->COLUNAS[i]->Tipo;
            // The RTF column is matched without regard to case; if several columns match, the last
            // one wins.
            if (nome.size() == 3 && std::toupper(static_cast<unsigned char>(nome[0])) == 'R' &&
                std::toupper(static_cast<unsigned char>(nome[1])) == 'T' &&
                std::toupper(static_cast<unsigned char>(nome[2])) == 'F')
                tipo.ColunaRTF = static_cast<int>(i);
            if (bloco->COLUNAS[i]->TotalizaNoFilho)
                tipo.ColunasTotal.push_back(bloco->COLUNAS[i].get());
        }
        FTipos.push_back(std::move(tipo));
    }
}

std::string TEscritorSped::formatoCurto(const std::string& aTipo, int64_t aNumero) const
{
    const char d = FParametros.Delimitador;
    // With '|' as delimiter, ("C990", 5) gives "|C990|5|".
    return d + aTipo + d + std::to_string(aNumero) + d;
}

std::string TEscritorSped::formatoLongo(const std::string& aTipo, int64_t aNumero, const std::string& aVersao,
                                        const std::string& aTabela) const
{
    const char d = FParametros.Delimitador;
    // The ECF's 9900 has the version and table fields only from the layout version that added them.
    const std::string separador = FECF && F9900Longo ? std::string(1, d) : std::string();
    // For the EFDs version and table are empty: ("C100", 12) gives "|9900|C100|12|"; an ECF with
    // the long layout gives "|9900|C100|12|v|t|".
    return d + FParametros.BlocoTotais + d + aTipo + d + std::to_string(aNumero) + d + aVersao + separador + aTabela +
           separador;
}

void TEscritorSped::escreverArquivo(const TArquivo& aArquivo, const std::filesystem::path& aDestino)
{
    TArquivoTexto saida(aDestino);
    FSaida = &saida;
    FArquivo = &aArquivo;
    // A fresh block list per file restarts every per-type counter.
    FLista = std::make_unique<TListaBlocos>(*FParametros.Config);
    FContBloco = 0;
    const TBLOCOS* totais = TVersoesLayout(*FParametros.Config).registro(FParametros.BlocoTotais, aArquivo.FVersao);
    // A totals record the layout does not list for this version is treated as the long form.
    F9900Longo = !totais || totais->COLUNAS.size() > 3;
    FContTotal = 0;
    // Each type's top-level records, in the order they were read: one block opening, or the records
    // none of whose ancestors the file has, each in its place within its block.
    std::unordered_map<std::string_view, std::vector<const TArquivo::TRegistroTopo*>> topoPorTipo;
    // The keys are views into aArquivo's records, valid only while aArquivo is.
    for (const auto& registro : aArquivo.FBlocos)
        topoPorTipo[registro.Tipo].push_back(&registro);

    for (const TDadosBloco& dados : FLista->FBlocos) {
        // One step per block type per file; FProgresso is not reset between files, matching the
        // maximum set in gerarArquivos.
        FParametros.Progresso->setValor(++FProgresso);
        FParametros.Andamento->verificar();
        if (dados.FNomeBloco == FParametros.BlocoFechamentoArquivo) {
            // Counted before formatting, so the line includes itself: 120 lines before it give
            // "|9999|121|".
            ++FContTotal;
            escreverLinha(formatoCurto(dados.FNomeBloco, FContTotal), dados.FNomeBloco, true);
        } else if (dados.FNomeBloco == FParametros.BlocoTotais) {
            escreverTotais(dados, aArquivo);
        } else if (dados.FBlocoFechamentoChave) {
            // A block with no line at all in the file gets no closing record: a lone "|B990|1|"
            // without its "B001" would make the file invalid.
            if (FContBloco > 0) {
                // The closing record counts itself too: an opening plus three records give
                // "|B990|5|".
                ++FContBloco;
                escreverLinha(formatoCurto(dados.FNomeBloco, FContBloco), dados.FNomeBloco, true);
            }
            FContBloco = 0;
        } else if (dados.FNomeBloco == FParametros.BlocoAberturaTotais && !FECF) {
            // Written by the totals section.
        } else if (const auto topo = topoPorTipo.find(dados.FNomeBloco); topo != topoPorTipo.end()) {
            // The ECF writes its totals-block opening here rather than in escreverTotais, so the
            // count of that block restarts at it.
            if (dados.FNomeBloco == FParametros.BlocoAberturaTotais)
                FContBloco = 0;
            // Shared by all top-level records of the type, so a rich text split over consecutive
            // rows is followed across them.
            int parteRTF = 0;
            for (const auto* bloco : topo->second)
                escreverRegistro(bloco->Registro, parteRTF);
        }
    }
    saida.escrever(kFimLinha);
    saida.concluir();
    // saida is local; the pointer must not outlive this call.
    FSaida = nullptr;
    FArquivo = nullptr;
    FLista.reset();
}

// Uncounted lines, the rich-text continuation rows, reach the file but no block, file or per-type
// count.
void TEscritorSped::escreverLinha(std::string_view aLinha, const std::string& aTipo, bool aContado)
{
    FSaida->escrever(aLinha);
    // The file's closing line gets its line end from the final empty write.
    if (aTipo != FParametros.BlocoFechamentoArquivo)
        FSaida->escrever(kFimLinha);
    if (!aContado)
        return;
    ++FContBloco;
    ++FContTotal;
    if (TDadosBloco* dados = FLista->localizarDadosBloco(aTipo))
        dados->incContador();
}

std::string TEscritorSped::linhaComTotais(uint32_t aRegistro)
{
    TArvoreRegistros& arvore = *FParametros.Arvore;
    // linha also fills FTotaisPlanilha with the sheet's values for the total columns, compared
    // below with the computed sums.
    std::string linha(arvore.linha(aRegistro, FBufferLinha, &FTotaisPlanilha));
    // Trailing empty fields are restored as bare delimiters.
    linha.append(arvore.vaziosFinais(aRegistro), FParametros.Delimitador);
    std::size_t inicio = 0;
    const std::size_t totais = arvore.somas(aRegistro, inicio);
    if (totais == 0)
        return linha;
    const TTipoRegistro& tipo = FTipos[arvore.tipo(aRegistro)];
    const char d = FParametros.Delimitador;
    for (std::size_t i = 0; i < totais; ++i) {
        const TCOLUNAS* coluna = tipo.ColunasTotal[i];
        // A placeholder is always a whole field; matching it with its delimiters leaves alone a
        // text field that merely contains the same characters.
        const std::string marcador = d + std::to_string(coluna->Numero) + "_" + coluna->NomeColuna + d;
        const std::string soma = converterValorCelula(arvore.soma(inicio + i), coluna->Tipo, coluna->Tamanho);
        const bool temPlanilha = i < FTotaisPlanilha.size();
        const std::string planilha = temPlanilha ? FTotaisPlanilha[i] : std::string();
        // A total the sheet left blank stays blank when the sum is zero: with two decimals, a sum
        // of "0,00" equals the converted 0.0, so the field is written empty and no warning is
        // raised.
        const bool vazio =
            temPlanilha && planilha.empty() && soma == converterValorCelula(0.0, coluna->Tipo, coluna->Tamanho);
        const std::string campo = vazio ? std::string() : soma;
        if (temPlanilha && campo != planilha)
            avisarTotal(tipo.Bloco->NOME, *coluna, planilha, campo);
        const std::string valor = d + campo + d;
        // The next search starts at the replaced field's closing delimiter, because it is also the
        // opening delimiter of the following field: after "|12,00|" at p, searching resumes at
        // p+6.
        for (std::size_t posicao = linha.find(marcador); posicao != std::string::npos;
             posicao = linha.find(marcador, posicao + valor.size() - 1))
            linha.replace(posicao, marcador.size(), valor);
    }
    return linha;
}

void TEscritorSped::avisarTotal(const std::string& aTipo, const TCOLUNAS& aColuna, const std::string& aAntes,
                                const std::string& aDepois)
{
    // Every difference is counted, but only the first maximoLocaisAviso keep a description.
    ++FTotaisReescritos;
    if (FPrimeirosTotais.size() >= maximoLocaisAviso)
        return;
    std::string id = FArquivo ? FArquivo->FId : std::string();
    // The first and last characters of the id are dropped.
    if (id.size() >= 2)
        id = id.substr(1, id.size() - 2);
    FPrimeirosTotais.push_back("registro " + aTipo + ", campo " + aColuna.NomeColuna + ", arquivo " + id + ": " +
                               (aAntes.empty() ? "(vazio)" : aAntes) + " → " + (aDepois.empty() ? "(vazio)" : aDepois));
}

std::string TEscritorSped::avisoTotais() const
{
    if (FTotaisReescritos == 0)
        return {};
    std::string texto = std::to_string(FTotaisReescritos) +
                        (FTotaisReescritos == 1 ? " total foi recalculado" : " totais foram recalculados") +
                        " pela soma dos registros filhos e difere" + (FTotaisReescritos == 1 ? "" : "m") +
                        " do valor da planilha:";
    for (const auto& local : FPrimeirosTotais)
        texto += "\n" + local;
    // The remainder is reported as a count, as in "(e mais 3)".
    if (FTotaisReescritos > static_cast<int64_t>(FPrimeirosTotais.size()))
        texto += "\n(e mais " + std::to_string(FTotaisReescritos - static_cast<int64_t>(FPrimeirosTotais.size())) + ")";
    return texto;
}

void TEscritorSped::escreverFilhos(uint32_t aPai)
{
    TArvoreRegistros& arvore = *FParametros.Arvore;
    int parteRTF = 0;
    for (uint32_t filho = arvore.primeiroFilho(aPai); filho != SemRegistro; filho = arvore.proximo(filho)) {
        // The first child of the totals type stops the walk, and no later sibling is written; the
        // totals come from escreverTotais with their own counts.
        if (FTipos[arvore.tipo(filho)].Bloco->NOME == FParametros.BlocoTotais)
            return;
        // Recursion through escreverRegistro writes each record before its children.
        escreverRegistro(filho, parteRTF);
    }
}

void TEscritorSped::escreverRegistro(uint32_t aRegistro, int& aParteRTF)
{
    TArvoreRegistros& arvore = *FParametros.Arvore;
    const char d = FParametros.Delimitador;
    const TTipoRegistro& tipo = FTipos[arvore.tipo(aRegistro)];
    std::string linha = linhaComTotais(aRegistro);
    bool contado = true;
    const std::string& indFimRTF = tipo.Bloco->INDFIMRTF;
    if (!indFimRTF.empty()) {
        // One workbook row per physical line: the first gives the fields up to the start of
        // the rich text, the middle ones a piece of text each, the last the final piece and
        // the fields after it. Only the first counts as a record line.
        separarPartes(linha, FItens);
        // Item 0 is the empty text before the leading delimiter, hence +1. With ColunaRTF 3, the
        // first row "|X|a|b|t1|y|" becomes "|X|a|b|t1", with no closing delimiter so the text runs
        // on, and the last row "|X|a|b|t3|y|" becomes "t3|y|".
        const std::size_t c = static_cast<std::size_t>(tipo.ColunaRTF) + 1;
        const bool temFim = linha.find(indFimRTF) != std::string::npos;
        std::string fisica;
        // A line with too few fields for the rich-text column is written whole.
        if (c < FItens.size()) {
            if (aParteRTF == 0) {
                // A record whose rich text fits on its first line is written whole.
                if (!temFim) {
                    for (std::size_t i = 1; i <= c; ++i)
                        (fisica += d) += FItens[i];
                    linha = std::move(fisica);
                    ++aParteRTF;
                }
            } else if (temFim) {
                for (std::size_t i = c; i + 2 <= FItens.size(); ++i)
                    (fisica += FItens[i]) += d;
                linha = std::move(fisica);
                contado = false;
                aParteRTF = 0;
            } else {
                linha = std::string(FItens[c]);
                contado = false;
            }
        }
    }
    escreverLinha(linha, tipo.Bloco->NOME, contado);
    // Children follow each physical row, so a continuation row's children come after that row.
    escreverFilhos(aRegistro);
}

// ECF only: version and dynamic-table id of a record type, from the workbook's own 9900 lines.
void TEscritorSped::buscarVersaoTabela(const std::string& aTipo, uint32_t aAbertura, std::string& aVersao,
                                       std::string& aTabela)
{
    aVersao.clear();
    aTabela.clear();
    // With no opening record in the sheet, both stay empty.
    if (aAbertura == SemRegistro)
        return;
    TArvoreRegistros& arvore = *FParametros.Arvore;
    std::vector<std::string_view> itens;
    for (uint32_t registro = arvore.primeiroFilho(aAbertura); registro != SemRegistro;
         registro = arvore.proximo(registro)) {
        // The sheet line "|9900|M300|4|v|t|" splits into "", "9900", "M300", "4", "v", "t", "" and
        // matches type "M300".
        separarPartes(arvore.linha(registro, FBufferLinha), itens);
        if (itens.size() > 2 && itens[2] == aTipo) {
            if (itens.size() > 4 && !itens[4].empty()) {
                aVersao = itens[4];
                aTabela = itens.size() > 5 ? itens[5] : std::string_view();
            }
            // The first matching line decides, even when its version is empty.
            return;
        }
    }
}

void TEscritorSped::escreverTotais(const TDadosBloco& aTotais, const TArquivo& aArquivo)
{
    // Starts at one for the final 9900 line itself: ten counted types give 1+10+1+1 = 13.
    int64_t linhas9900 = 1;
    if (!FECF) {
        FContBloco = 0;
        // The EFDs write the opening "|9001|0|" here; its count starts from zero and ends as one.
        escreverLinha(formatoCurto(aTotais.FBlocoPai, 0), aTotais.FBlocoPai, true);
    }
    const auto* topo = FECF ? aArquivo.primeiroDoTipo(aTotais.FBlocoPai) : nullptr;
    const uint32_t abertura = topo ? topo->Registro : SemRegistro;
    std::string versao, tabela;
    for (const TDadosBloco& dados : FLista->FBlocos) {
        // The line of 9900 itself comes last, with the final number of 9900 lines.
        if (dados.FContador <= 0 || dados.FNomeBloco == FParametros.BlocoTotais)
            continue;
        if (FECF)
            buscarVersaoTabela(dados.FNomeBloco, abertura, versao, tabela);
        // Written under the totals type, so every 9900 line adds to that type's own counter as
        // well.
        escreverLinha(formatoLongo(dados.FNomeBloco, dados.FContador, versao, tabela), aTotais.FNomeBloco, true);
        ++linhas9900;
    }
    // The 9990 and 9999 lines come later, one each, so their counts are written as 1 in advance.
    escreverLinha(formatoLongo(FParametros.BlocoFechamentoTotais, 1, "", ""), aTotais.FNomeBloco, true);
    ++linhas9900;
    escreverLinha(formatoLongo(FParametros.BlocoFechamentoArquivo, 1, "", ""), aTotais.FNomeBloco, true);
    ++linhas9900;
    escreverLinha(formatoLongo(FParametros.BlocoTotais, linhas9900, "", ""), aTotais.FNomeBloco, true);
    // The "9990" of the EFDs counts the "9999" line that follows it; the ECF's does not.
    if (!FECF)
        ++FContBloco;
}

} // namespace corvane::efdexcel

namespace corvane {

using namespace efdexcel;

void TEfdExcel::gerarArquivos()
{
    // The maximum matches the one progress step per block type per file in escreverArquivo.
    const int64_t arquivos = static_cast<int64_t>(FListaArquivos.size());
    FProgressoImportacao->setMaximo(arquivos * static_cast<int64_t>(FConfig->BLOCOS.size()));
    FProgressoImportacao->setValor(0);

    TParametrosEscrita parametros;
    parametros.Config = FConfig.get();
    parametros.Arvore = FArvore.get();
    parametros.Tipo = FTipoImportacao;
    parametros.BlocoAberturaTotais = FBlocoAberturaTotais;
    parametros.BlocoTotais = FBlocoTotais;
    parametros.BlocoFechamentoTotais = FBlocoFechamentoTotais;
    parametros.BlocoFechamentoArquivo = FBlocoFechamentoArquivo;
    parametros.Delimitador = FDelimitadorLinha;
    parametros.Progresso = FProgressoImportacao;
    parametros.Andamento = FAndamento;
    // A single writer for all files, so avisoTotais covers every file generated.
    TEscritorSped escritor(std::move(parametros));

    const std::filesystem::path pasta(FFilePath);
    int64_t k = 0;
    for (const auto& arquivo : FListaArquivos) {
        ++k;
        atualizarStatus("Gerando Arquivos " + std::to_string(k) + " de " + std::to_string(arquivos) + "...");
        const std::filesystem::path destino = caminhoNaPasta(pasta, arquivo->FNomeArquivo + ".txt");
        escritor.escreverArquivo(*arquivo, destino);
        FArquivosGerados.push_back(destino.string());
    }
    // Taken by value so each non-empty warning can be moved into FAvisos, in this order.
    for (std::string aviso : {avisoTextosMantidos(), avisoJuncoes(), escritor.avisoTotais()})
        if (!aviso.empty())
            FAvisos.push_back(std::move(aviso));
}

} // namespace corvane
