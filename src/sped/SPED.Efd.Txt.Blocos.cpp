/*
 * Keeps the collected lines of each record type. TLinhasBloco holds its newest lines in
 * FPendentes; once they pass 32 KiB, it writes all but the latest to its own temporary file, which
 * it creates on first need and deletes in its destructor. back and pop_back pull the file's last
 * line back whenever memory runs empty. TLeitura reads the file from its start and then the
 * pending lines. TListaBlocos finds lists by name through a map beside its vector, TListaBlocosPai
 * by a linear search.
 */
#include "sped/SPED.Efd.Txt.Blocos.h"

#include "app/Comum.Erros.h"

#include <unistd.h>

namespace corvane {
namespace {
// Bytes of lines a list holds in memory before they go to its file.
constexpr std::size_t MaximoPendente = 32 * 1024;
} // namespace

TLinhasBloco::~TLinhasBloco()
{
    if (FArquivo) {
        std::fclose(FArquivo);
        std::error_code ignorado;
        std::filesystem::remove(FCaminho, ignorado);
    }
}

void TLinhasBloco::push_back(std::string aLinha)
{
    // The first line is copied, so front still works after that line has gone to the file.
    if (FQuantidade == 0)
        FPrimeira = aLinha;
    FBytesPendentes += aLinha.size();
    FPendentes.push_back(std::move(aLinha));
    ++FQuantidade;
    // The latest line always stays in memory, so back and pop_back on it touch no file. With lines
    // of 20 000 and 15 000 bytes, the second push passes the limit and the first line is written.
    if (FBytesPendentes > MaximoPendente && FPendentes.size() > 1)
        gravarPendentes();
}

// Every line but the latest goes to the file.
void TLinhasBloco::gravarPendentes()
{
    if (!FArquivo) {
        // "w+b" because trazerUltimaDoArquivo and TLeitura read the same stream back.
        FArquivo = std::fopen(FCaminho.c_str(), "w+b");
        if (!FArquivo)
            throw EEntradaSaida("Não foi possível criar o arquivo temporário " + FCaminho.string() + ".");
        // The lines go out together, in one write: no buffer of the library's own.
        std::setvbuf(FArquivo, nullptr, _IONBF, 0);
    }
    std::string juntas;
    // One extra byte per line covers the "\n" added after each.
    juntas.reserve(FBytesPendentes + FPendentes.size());
    for (std::size_t i = 0; i + 1 < FPendentes.size(); ++i) {
        juntas += FPendentes[i];
        juntas += '\n';
    }
    if (std::fwrite(juntas.data(), 1, juntas.size(), FArquivo) != juntas.size())
        throw EEntradaSaida("Não foi possível gravar o arquivo temporário " + FCaminho.string() + " (disco cheio?).");
    FBytesArquivo += juntas.size();
    // Only the latest line remains, and the pending byte count becomes its size.
    FPendentes.erase(FPendentes.begin(), FPendentes.end() - 1);
    FBytesPendentes = FPendentes.back().size();
}

const std::string& TLinhasBloco::back()
{
    if (FPendentes.empty())
        trazerUltimaDoArquivo();
    return FPendentes.back();
}

void TLinhasBloco::pop_back()
{
    if (FPendentes.empty())
        trazerUltimaDoArquivo();
    FBytesPendentes -= FPendentes.back().size();
    FPendentes.pop_back();
    --FQuantidade;
}

// Only after lines left the list one after the other: the file's last line comes back to memory.
void TLinhasBloco::trazerUltimaDoArquivo()
{
    // Neither memory nor the file holds a line.
    if (!FArquivo || FBytesArquivo == 0)
        throw EInterno("Lista de linhas vazia: não há linha para remover.");
    const auto erro = [this] {
        return EEntradaSaida("Não foi possível ler o arquivo temporário " + FCaminho.string() + ".");
    };
    // Written bytes must reach the file before it is read backwards.
    if (std::fflush(FArquivo) != 0)
        throw erro();
    // The line's start: just past the "\n" before its own.
    uint64_t inicio = FBytesArquivo - 1;
    char byte = 0;
    while (inicio > 0) {
        if (std::fseek(FArquivo, static_cast<long>(inicio - 1), SEEK_SET) != 0 ||
            std::fread(&byte, 1, 1, FArquivo) != 1)
            throw erro();
        if (byte == '\n')
            break;
        --inicio;
    }
    std::string linha(FBytesArquivo - 1 - inicio, '\0');
    if (std::fseek(FArquivo, static_cast<long>(inicio), SEEK_SET) != 0 ||
        std::fread(linha.data(), 1, linha.size(), FArquivo) != linha.size())
        throw erro();
    // The file is cut at the line's start and the position moved there, so later writes follow the
    // remaining lines.
    if (std::fflush(FArquivo) != 0 || ftruncate(fileno(FArquivo), static_cast<off_t>(inicio)) != 0 ||
        std::fseek(FArquivo, static_cast<long>(inicio), SEEK_SET) != 0)
        throw erro();
    FBytesArquivo = inicio;
    FBytesPendentes += linha.size();
    // It goes first because it is older than any line still in memory.
    FPendentes.insert(FPendentes.begin(), std::move(linha));
}

TLinhasBloco::TLeitura TLinhasBloco::ler()
{
    return TLeitura(*this);
}

TLinhasBloco::TLeitura::TLeitura(TLinhasBloco& aLinhas) : FLinhas(aLinhas)
{
    if (!aLinhas.FArquivo)
        return;
    // Reading shares the list's FILE from byte 0; the lines still in memory come after the file's.
    if (std::fflush(aLinhas.FArquivo) != 0 || std::fseek(aLinhas.FArquivo, 0, SEEK_SET) != 0)
        throw EEntradaSaida("Não foi possível ler o arquivo temporário " + aLinhas.FCaminho.string() + ".");
    FArquivo = std::make_unique<TLeitorLinhasArquivo>(aLinhas.FArquivo, aLinhas.FCaminho.string());
}

bool TLinhasBloco::TLeitura::proxima(std::string_view& aLinha)
{
    if (FArquivo) {
        if (FArquivo->proxima(aLinha))
            return true;
        FArquivo.reset();
    }
    if (FPendente >= FLinhas.FPendentes.size())
        return false;
    aLinha = FLinhas.FPendentes[FPendente++];
    return true;
}

TDadosBloco* TListaBlocos::localizar(std::string_view aNome) const
{
    const auto achado = FPorNome.find(std::string(aNome));
    return achado == FPorNome.end() ? nullptr : achado->second;
}

TDadosBloco& TListaBlocos::adicionar(std::unique_ptr<TDadosBloco> aBloco)
{
    TDadosBloco& bloco = *aBloco;
    FBloco.push_back(std::move(aBloco));
    // emplace leaves an existing name in place, so localizar keeps returning the first list of
    // that name while both stay in FBloco.
    FPorNome.emplace(bloco.FNomeBloco, &bloco);
    return bloco;
}

TDadosBlocoPai* TListaBlocosPai::localizar(std::string_view aNome) const
{
    for (const auto& pai : FBlocoPai)
        if (pai->FNomeBloco == aNome)
            return pai.get();
    return nullptr;
}

TDadosBlocoPai& TListaBlocosPai::obter(std::string_view aNome)
{
    if (auto* pai = localizar(aNome))
        return *pai;
    FBlocoPai.push_back(std::make_unique<TDadosBlocoPai>());
    FBlocoPai.back()->FNomeBloco = std::string(aNome);
    return *FBlocoPai.back();
}

TListaColunas copiarColunas(const TListaColunas& aColunas)
{
    TListaColunas copia;
    copia.reserve(aColunas.size());
    for (const auto& coluna : aColunas)
        copia.push_back(coluna->Clone());
    return copia;
}

} // namespace corvane
