/*
 * Holds every record read from a workbook. TArquivoLinhas is an append-only byte store: its first
 * 4 MB stay in memory, and later bytes go through a 1 MB buffer into an unlinked temporary file
 * that is read back through sixteen cached 64 KB windows. TArvoreRegistros writes each record's
 * line there and keeps per record, in parallel block vectors, its position, type, source line and
 * sibling links. It also keeps an open-addressing index of children by parent and line, runs of
 * equal records, and total sums. Children are linked while reading; concluir must run once before
 * walking primeiroFilho and proximo.
 */
#include "sped/SPED.Efd.Excel.Arvore.h"

#include "app/Comum.Erros.h"
#include "spreadsheet/Planilha.Arquivo.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>

namespace corvane::efdexcel {
namespace {

// Size of the buffer that collects writes once the memory part is closed; it is written out in one
// pwrite loop when the next write would overflow it.
constexpr std::size_t TamanhoPendente = std::size_t(1) << 20;
// What stays in memory before the file is used.
constexpr std::size_t TamanhoMemoria = std::size_t(4) << 20;
// Reads longer than this skip the windows and go straight to the file.
constexpr std::size_t TamanhoJanela = std::size_t(64) << 10;

// Spreads every input bit over the whole result, so the low bits used as the index slot depend on
// the entire hash.
uint64_t misturar(uint64_t x)
{
    x ^= x >> 30;
    x *= 0xBF58476D1CE4E5B9ULL;
    x ^= x >> 27;
    x *= 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

uint64_t chave(uint32_t aPai, std::string_view aLinha)
{
    // The parent is multiplied by a large odd constant, so the same line under different parents
    // usually lands in different slots.
    return misturar(std::hash<std::string_view>{}(aLinha) ^ (uint64_t(aPai) * 0x9E3779B97F4A7C15ULL));
}

// Reads errno, so it must be called while errno still holds the failing call's code.
[[noreturn]] void falhaTemporario(const char* aOperacao)
{
    throw EEntradaSaida(std::string("Erro ao ") + aOperacao +
                        " o arquivo temporário das linhas lidas da planilha: " + std::strerror(errno) + ".");
}

} // namespace

TArquivoLinhas::TArquivoLinhas()
{
    // Reserved whole: pages never written are never touched.
    FMemoria.reserve(TamanhoMemoria);
}

TArquivoLinhas::~TArquivoLinhas()
{
    // Closing the last descriptor of a file already removed from its folder also frees its disk
    // space.
    if (FDescritor >= 0)
        ::close(FDescritor);
}

void TArquivoLinhas::descarregar()
{
    if (FDescritor < 0) {
        std::filesystem::path pasta = planilha::criarPastaTemporaria();
        const std::filesystem::path caminho = pasta / "linhas";
        // O_EXCL refuses an existing file, mode 0600 keeps it private to the user, and O_CLOEXEC
        // keeps it out of child processes.
        FDescritor = ::open(caminho.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        // Saved because removing the folder may change errno before the failure is reported.
        const int erro = errno;
        planilha::removerPastaTemporaria(pasta);
        if (FDescritor < 0) {
            errno = erro;
            falhaTemporario("criar");
        }
        // Reserved only here, so a workbook that fits in memory never allocates the buffer.
        FPendente.reserve(TamanhoPendente);
    }
    std::size_t feito = 0;
    while (feito < FPendente.size()) {
        // Offsets count from the start of the file part, where the bytes already written end at
        // FGravado. The loop continues after partial writes and after EINTR.
        const ssize_t escritos = ::pwrite(FDescritor, FPendente.data() + feito, FPendente.size() - feito,
                                          static_cast<off_t>(FGravado + feito));
        if (escritos < 0) {
            if (errno == EINTR)
                continue;
            falhaTemporario("gravar");
        }
        feito += static_cast<std::size_t>(escritos);
    }
    FGravado += FPendente.size();
    FPendente.clear();
}

void TArquivoLinhas::gravar(std::string_view aDados)
{
    // FTamanho is the logical end of all bytes, and it becomes the start position of the next
    // record.
    FTamanho += aDados.size();
    // Memory only takes data while nothing is pending and no file exists. After the first write
    // that overflows, even small writes go to the buffer, so memory holds a fixed prefix and the
    // file holds the rest in order.
    if (FDescritor < 0 && FPendente.empty() && FMemoria.size() + aDados.size() <= TamanhoMemoria) {
        FMemoria.append(aDados);
        return;
    }
    // Example: with 1,048,570 bytes pending, a 10-byte write flushes first and then starts a new
    // buffer.
    if (FPendente.size() + aDados.size() > TamanhoPendente)
        descarregar();
    // Data larger than the whole buffer cannot have joined it. The flush above has already emptied
    // the buffer, so the data is placed alone and written at once.
    if (aDados.size() > TamanhoPendente) {
        FPendente.assign(aDados);
        descarregar();
        return;
    }
    FPendente.append(aDados);
}

void TArquivoLinhas::lerDoArquivo(uint64_t aPosicao, std::size_t aTamanho, char* aDestino)
{
    std::size_t feito = 0;
    while (feito < aTamanho) {
        const ssize_t lidos =
            ::pread(FDescritor, aDestino + feito, aTamanho - feito, static_cast<off_t>(aPosicao + feito));
        if (lidos < 0 && errno == EINTR)
            continue;
        // A return of 0 (end of file) is treated as an error, because every requested range lies
        // within bytes already written.
        if (lidos <= 0)
            falhaTemporario("ler");
        feito += static_cast<std::size_t>(lidos);
    }
}

void TArquivoLinhas::ler(uint64_t aPosicao, std::size_t aTamanho, std::string& aSaida)
{
    aSaida.resize(aTamanho);
    std::size_t feito = 0;
    // Positions are logical. The part below FMemoria.size() is copied from memory, and the rest is
    // shifted to file-part offsets.
    if (aPosicao < FMemoria.size()) {
        feito = static_cast<std::size_t>(std::min<uint64_t>(aTamanho, FMemoria.size() - aPosicao));
        std::memcpy(aSaida.data(), FMemoria.data() + aPosicao, feito);
    }
    if (feito < aTamanho)
        lerDaParteEmArquivo(aPosicao + feito - FMemoria.size(), aTamanho - feito, aSaida.data() + feito);
}

void TArquivoLinhas::lerDaParteEmArquivo(uint64_t aPosicao, std::size_t aTamanho, char* aDestino)
{
    // The pending buffer holds the tail just after FGravado, so a range starting there lies wholly
    // inside it.
    if (aPosicao >= FGravado) {
        std::memcpy(aDestino, FPendente.data() + (aPosicao - FGravado), aTamanho);
        return;
    }
    // A range that crosses from disk into the pending buffer is flushed first, so it can be read
    // from the file in one piece.
    if (aPosicao + aTamanho > FGravado)
        descarregar();
    if (aTamanho > TamanhoJanela) {
        lerDoArquivo(aPosicao, aTamanho, aDestino);
        return;
    }
    TJanela* janela = nullptr;
    // Written bytes never change, so windows are never invalidated. A window serves a read only
    // when it covers the whole range.
    for (auto& candidata : FJanelas)
        if (candidata.Tamanho > 0 && aPosicao >= candidata.Inicio &&
            aPosicao + aTamanho <= candidata.Inicio + candidata.Tamanho)
            janela = &candidata;
    if (!janela) {
        // Unused windows have Uso 0, so they are filled before any used window is replaced.
        janela = &*std::min_element(FJanelas.begin(), FJanelas.end(),
                                    [](const TJanela& a, const TJanela& b) { return a.Uso < b.Uso; });
        janela->Inicio = aPosicao;
        // Capped at FGravado so it never reads past what is written; a later read beyond the cap
        // misses and refills.
        janela->Tamanho = static_cast<std::size_t>(std::min<uint64_t>(TamanhoJanela, FGravado - aPosicao));
        janela->Dados.resize(TamanhoJanela);
        lerDoArquivo(janela->Inicio, janela->Tamanho, janela->Dados.data());
    }
    // The clock only rises, so the smallest Uso is always the least recently used window.
    janela->Uso = ++FRelogio;
    std::memcpy(aDestino, janela->Dados.data() + (aPosicao - janela->Inicio), aTamanho);
}

uint32_t TArvoreRegistros::adicionar(uint16_t aTipo, std::string_view aLinha,
                                     const std::vector<std::string>& aTotaisPlanilha)
{
    // The numbers above stand for the files in the index (TArquivo::FRaiz).
    if (FPosicao.size() >= SemRegistro / 2)
        throw EDadosEntrada("A planilha tem registros demais para um arquivo SPED.");
    // All parallel vectors grow together, so one index addresses a record in every one of them.
    const auto registro = static_cast<uint32_t>(FPosicao.size());
    // A record's line ends where the next record starts (or at the store's end), so no length is
    // stored.
    FPosicao.push_back(FLinhas.tamanho());
    FPrimeiroFilho.push_back(SemRegistro);
    FProximo.push_back(SemRegistro);
    FTipo.push_back(aTipo);
    FOrigem.push_back(0);
    FPropria.push_back(0);
    FLinhas.gravar(aLinha);
    if (!aTotaisPlanilha.empty()) {
        // No line holds a NUL (no field may): it ends the line, then each value with its length.
        FLinhas.gravar(std::string_view("\0", 1));
        for (const auto& valor : aTotaisPlanilha) {
            const auto tamanho = static_cast<uint32_t>(valor.size());
            // Lengths are stored as four raw bytes in machine byte order. Example: totals
            // {"12,50"} add NUL, the length 5, then "12,50".
            FLinhas.gravar(std::string_view(reinterpret_cast<const char*>(&tamanho), sizeof tamanho));
            FLinhas.gravar(valor);
        }
    }
    return registro;
}

void TArvoreRegistros::adicionarFilho(uint32_t aPai, uint32_t aFilho)
{
    // Put first, the lists are turned around once by concluir().
    FProximo[aFilho] = FPrimeiroFilho[aPai];
    FPrimeiroFilho[aPai] = aFilho;
}

void TArvoreRegistros::concluir()
{
    // Each list was built newest first. Reversing it in place restores the adding order, and a
    // second call would reverse it back.
    for (std::size_t pai = 0; pai < FPrimeiroFilho.size(); ++pai) {
        uint32_t anterior = SemRegistro;
        uint32_t atual = FPrimeiroFilho[pai];
        while (atual != SemRegistro) {
            const uint32_t seguinte = FProximo[atual];
            FProximo[atual] = anterior;
            anterior = atual;
            atual = seguinte;
        }
        FPrimeiroFilho[pai] = anterior;
    }
}

std::string_view TArvoreRegistros::linha(uint32_t aRegistro, std::string& aBuffer,
                                         std::vector<std::string>* aTotaisPlanilha)
{
    const uint64_t inicio = FPosicao[aRegistro];
    // The slice includes the NUL and the totals block, which are split apart below.
    const uint64_t fim = aRegistro + 1 < FPosicao.size() ? FPosicao[aRegistro + 1] : FLinhas.tamanho();
    FLinhas.ler(inicio, static_cast<std::size_t>(fim - inicio), aBuffer);
    const std::size_t nulo = aBuffer.find('\0');
    if (aTotaisPlanilha) {
        aTotaisPlanilha->clear();
        for (std::size_t i = nulo == std::string::npos ? aBuffer.size() : nulo + 1;
             i + sizeof(uint32_t) <= aBuffer.size();) {
            uint32_t tamanho = 0;
            std::memcpy(&tamanho, aBuffer.data() + i, sizeof tamanho);
            i += sizeof tamanho;
            aTotaisPlanilha->push_back(aBuffer.substr(i, tamanho));
            i += tamanho;
        }
    }
    // Without a NUL, npos keeps the whole buffer. The view points into aBuffer and is valid only
    // until aBuffer changes.
    return std::string_view(aBuffer).substr(0, nulo);
}

void TArvoreRegistros::crescerIndice()
{
    std::vector<TEntrada> antigo = std::move(FIndice);
    // Sizes stay powers of two from 1024 up, so masking with size - 1 picks a slot.
    FIndice.assign(std::max<std::size_t>(1024, antigo.size() * 2), TEntrada{SemRegistro, SemRegistro, 0});
    const std::size_t mascara = FIndice.size() - 1;
    // Entries keep their order along each probe sequence (the first child of a line stays first):
    // taken from just after an empty slot, no run of entries is split at the end of the table.
    std::size_t vazio = 0;
    // The load limit in indexarFilho keeps a free slot, so the scan stops inside the old table.
    while (vazio < antigo.size() && antigo[vazio].Registro != SemRegistro)
        ++vazio;
    for (std::size_t k = 1; k <= antigo.size(); ++k) {
        const TEntrada& entrada = antigo[(vazio + k) % antigo.size()];
        if (entrada.Registro == SemRegistro)
            continue;
        // Only the low 32 bits of the hash are kept, and they place the entry the same way as the
        // full hash while the table has at most 2^32 slots.
        std::size_t i = entrada.Impressao & mascara;
        while (FIndice[i].Registro != SemRegistro)
            i = (i + 1) & mascara;
        FIndice[i] = entrada;
    }
}

void TArvoreRegistros::indexarFilho(uint32_t aPai, uint32_t aFilho, std::string_view aLinha)
{
    // Grows before the insert would exceed three quarters full; the very first call grows the
    // empty table to 1024 slots.
    if ((FIndexados + 1) * 4 > FIndice.size() * 3)
        crescerIndice();
    const uint64_t hash = chave(aPai, aLinha);
    const std::size_t mascara = FIndice.size() - 1;
    std::size_t i = static_cast<std::size_t>(hash) & mascara;
    // Linear probing with duplicates allowed: a repeated parent and line lands further along the
    // sequence, behind the earlier one.
    while (FIndice[i].Registro != SemRegistro)
        i = (i + 1) & mascara;
    FIndice[i] = TEntrada{aPai, aFilho, static_cast<uint32_t>(hash)};
    ++FIndexados;
}

uint32_t TArvoreRegistros::localizarFilho(uint32_t aPai, std::string_view aLinha)
{
    if (FIndice.empty())
        return SemRegistro;
    const uint64_t hash = chave(aPai, aLinha);
    // The stored low bits act as a fingerprint, so a line is read back from the store only for
    // likely matches.
    const auto impressao = static_cast<uint32_t>(hash);
    const std::size_t mascara = FIndice.size() - 1;
    // The load limit guarantees an empty slot, so the probe always ends.
    for (std::size_t i = static_cast<std::size_t>(hash) & mascara; FIndice[i].Registro != SemRegistro;
         i = (i + 1) & mascara) {
        const TEntrada& entrada = FIndice[i];
        // linha reads through FLinhas and may touch the file, which is why this lookup is not
        // const.
        if (entrada.Impressao == impressao && entrada.Pai == aPai && linha(entrada.Registro, FComparacao) == aLinha)
            return entrada.Registro;
    }
    return SemRegistro;
}

void TArvoreRegistros::criarSomas(uint32_t aRegistro, std::size_t aQuantidade)
{
    // No map entry is made, so somas reports 0 for this record.
    if (aQuantidade == 0)
        return;
    FInicioSomas[aRegistro] = {static_cast<uint32_t>(FSomas.size()), static_cast<uint32_t>(aQuantidade)};
    for (std::size_t i = 0; i < aQuantidade; ++i)
        FSomas.push_back(0.0);
}

void TArvoreRegistros::somarNoPai(uint32_t aPai, const std::vector<const TCOLUNAS*>& aColunasTotal,
                                  const std::vector<std::pair<const TCOLUNAS*, double>>& aValores)
{
    std::size_t primeira = 0;
    const std::size_t totais = somas(aPai, primeira);
    // Example: a child value from a column whose NomeColunaTotaliza is "VL_DOC" is added to each
    // parent sum whose total column is named "VL_DOC". A parent without sums gets nothing.
    for (const auto& [coluna, valor] : aValores)
        for (std::size_t i = 0; i < totais && i < aColunasTotal.size(); ++i)
            if (aColunasTotal[i]->NomeColuna == coluna->NomeColunaTotaliza)
                FSomas[primeira + i] += valor;
}

std::size_t TArvoreRegistros::somas(uint32_t aRegistro, std::size_t& aInicio) const
{
    const auto achado = FInicioSomas.find(aRegistro);
    // aInicio is left untouched when the record has no sums.
    if (achado == FInicioSomas.end())
        return 0;
    aInicio = achado->second.first;
    return achado->second.second;
}

void TArvoreRegistros::adicionarIgual(uint32_t aPrimeiro, uint32_t aRegistro)
{
    auto& iguais = FIguais[aPrimeiro];
    // The first equal seeds the list with aPrimeiro, so the list always holds every member of the
    // run.
    if (iguais.empty())
        iguais.emplace_back(FOrigem[aPrimeiro], aPrimeiro);
    const std::pair<uint32_t, uint32_t> novo{FOrigem[aRegistro], aRegistro};
    // Rows come in the order of the text, unless the user sorted them.
    iguais.insert(std::upper_bound(iguais.begin(), iguais.end(), novo,
                                   [](const auto& a, const auto& b) { return a.first < b.first; }),
                  novo);
}

uint32_t TArvoreRegistros::anteriorIgual(uint32_t aPrimeiro, uint32_t aOrigem, uint32_t& aDesde, uint32_t& aAte) const
{
    aDesde = 0;
    aAte = UINT32_MAX;
    const auto achado = FIguais.find(aPrimeiro);
    if (achado == FIguais.end())
        return aPrimeiro;
    const auto& iguais = achado->second;
    // lower_bound finds the first entry at or after aOrigem, so the entry before it is the last
    // one strictly earlier.
    const auto depois = std::lower_bound(iguais.begin(), iguais.end(), aOrigem,
                                         [](const auto& a, uint32_t origem) { return a.first < origem; });
    if (depois != iguais.end())
        aAte = depois->first;
    if (depois == iguais.begin())
        return aPrimeiro;
    aDesde = std::prev(depois)->first;
    return std::prev(depois)->second;
}

uint32_t TArvoreRegistros::igualNaOrigem(uint32_t aPrimeiro, uint32_t aOrigem)
{
    const auto achado = FIguais.find(aPrimeiro);
    if (achado == FIguais.end()) {
        if (FOrigem[aPrimeiro] != aOrigem && FOrigem[aPrimeiro] != 0)
            return SemRegistro;
        FOrigem[aPrimeiro] = aOrigem;
        return aPrimeiro;
    }
    auto& iguais = achado->second;
    // Sorted: the ones without a line number come first.
    if (iguais.front().first == 0) {
        const uint32_t registro = iguais.front().second;
        FOrigem[registro] = iguais.front().first = aOrigem;
        // Sorting the pairs moves the new line number into place, with ties ordered by record.
        std::sort(iguais.begin(), iguais.end());
        return registro;
    }
    const auto mesma = std::lower_bound(iguais.begin(), iguais.end(), aOrigem,
                                        [](const auto& a, uint32_t origem) { return a.first < origem; });
    // An exact line match is required here; otherwise SemRegistro is returned.
    return mesma != iguais.end() && mesma->first == aOrigem ? mesma->second : SemRegistro;
}

const TArquivo::TRegistroTopo* TArquivo::primeiroDoTipo(std::string_view aTipo) const
{
    // Linear search in order of first appearance; nullptr when no record has that type.
    for (const auto& registro : FBlocos)
        if (registro.Tipo == aTipo)
            return &registro;
    return nullptr;
}

TArquivo* TListaArquivos::localizarArquivo(const std::string& aId) const
{
    const auto achado = FPorId.find(aId);
    return achado == FPorId.end() ? nullptr : achado->second;
}

TArquivo& TListaArquivos::adicionar(std::unique_ptr<TArquivo> aArquivo)
{
    TArquivo& arquivo = *aArquivo;
    // The file lives on the heap, so its address and FId stay put when FItens grows.
    FItens.push_back(std::move(aArquivo));
    // The key is a view into the file's own FId, so FId must not change afterwards. With a
    // duplicate id, emplace keeps the first mapping, yet the new file is still listed.
    FPorId.emplace(arquivo.FId, &arquivo);
    return arquivo;
}

} // namespace corvane::efdexcel
