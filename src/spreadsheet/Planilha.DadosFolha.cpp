#include "Planilha.DadosFolha.h"

#include "Comum.Erros.h"
#include "Comum.ExcelUtils.h"

#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

namespace corvane::planilha {
namespace {

constexpr size_t TamanhoBuffer = 1 << 20;
// Buffers waiting for the deflating thread: more would only hold memory.
constexpr size_t MaximoNaFila = 3;

void acrescentarInteiro(std::string& aTexto, int64_t aValor)
{
    char numero[24];
    const auto fim = std::to_chars(numero, numero + sizeof numero, aValor);
    aTexto.append(numero, fim.ptr);
}

// Bytes that a cell's XML text cannot carry as they are.
constexpr auto TabelaEspeciais = [] {
    std::array<bool, 256> tabela{};
    for (int c = 0; c < 0x20; ++c)
        tabela[c] = c != '\t' && c != '\n';
    tabela['&'] = tabela['<'] = tabela['>'] = true;
    return tabela;
}();

// The XML text of a cell: markup characters as entities, control characters other than tab and
// line feed as the format's _xHHHH_ (XML cannot carry them, and a raw CR would read back as LF).
void acrescentarEscapado(std::string& aTexto, std::string_view aValor)
{
    static constexpr char Hexa[] = "0123456789ABCDEF";
    size_t inicio = 0;
    for (size_t i = 0; i < aValor.size(); ++i) {
        const auto c = static_cast<unsigned char>(aValor[i]);
        if (!TabelaEspeciais[c])
            continue;
        aTexto.append(aValor.data() + inicio, i - inicio);
        inicio = i + 1;
        if (c == '&') {
            aTexto += "&amp;";
        } else if (c == '<') {
            aTexto += "&lt;";
        } else if (c == '>') {
            aTexto += "&gt;";
        } else {
            const char escape[] = {'_', 'x', '0', '0', Hexa[c >> 4], Hexa[c & 0xF], '_'};
            aTexto.append(escape, sizeof escape);
        }
    }
    aTexto.append(aValor.data() + inicio, aValor.size() - inicio);
}

// Significant digits of a number's text ("-0.00120" has 3, "1.5e+20" has 2).
int digitosSignificativos(std::string_view aTexto)
{
    int digitos = 0;
    int zerosPendentes = 0;
    bool comecou = false;
    for (const char c : aTexto) {
        if (c == 'e' || c == 'E')
            break;
        if (c < '0' || c > '9')
            continue;
        if (c == '0') {
            if (comecou)
                ++zerosPendentes;
            continue;
        }
        comecou = true;
        digitos += zerosPendentes + 1;
        zerosPendentes = 0;
    }
    return digitos;
}

bool espacoNaPonta(char c)
{
    return c == ' ' || c == '\t' || c == '\n';
}

// The deflate state and the level's work area, one allocation.
struct TFluxo {
    isal_zstream Z{};
    std::vector<uint8_t> AreaNivel;
};

TFluxo* fluxo(void* aFluxo)
{
    return static_cast<TFluxo*>(aFluxo);
}

size_t areaNivel(int aNivel)
{
    switch (aNivel) {
    case 0: return ISAL_DEF_LVL0_DEFAULT;
    case 1: return ISAL_DEF_LVL1_DEFAULT;
    case 2: return ISAL_DEF_LVL2_DEFAULT;
    default: return ISAL_DEF_LVL3_DEFAULT;
    }
}

} // namespace

TDadosFolha::TDadosFolha(const std::filesystem::path& aArquivo, int aNivel) : FCaminho(aArquivo)
{
    FArquivo = std::fopen(aArquivo.c_str(), "w+b");
    if (!FArquivo)
        throw ECorvane("Não foi possível criar o arquivo temporário " + aArquivo.string() + ".");
    auto* novo = new TFluxo;
    isal_deflate_init(&novo->Z);
    novo->AreaNivel.resize(areaNivel(aNivel));
    novo->Z.level = static_cast<uint32_t>(std::clamp(aNivel, ISAL_DEF_MIN_LEVEL, ISAL_DEF_MAX_LEVEL));
    novo->Z.level_buf = novo->AreaNivel.data();
    novo->Z.level_buf_size = static_cast<uint32_t>(novo->AreaNivel.size());
    novo->Z.gzip_flag = IGZIP_DEFLATE;
    FFluxo = novo;
    FSaida.resize(TamanhoBuffer / 2);
    FBuffer.reserve(TamanhoBuffer + 64 * 1024);
    FCompactador = std::thread([this] { compactar(); });
}

TDadosFolha::~TDadosFolha()
{
    liberar();
}

void TDadosFolha::liberar()
{
    if (FCompactador.joinable()) {
        {
            std::lock_guard trava(FTrava);
            FFim = true;
            FFila.clear();
        }
        FMudou.notify_all();
        FCompactador.join();
    }
    if (FFluxo) {
        delete fluxo(FFluxo);
        FFluxo = nullptr;
    }
    if (FArquivo) {
        std::fclose(FArquivo);
        FArquivo = nullptr;
    }
    std::string().swap(FBuffer);
    std::vector<std::string>().swap(FLivres);
    std::vector<unsigned char>().swap(FSaida);
}

void TDadosFolha::abrirCelula(int64_t aLinha, int aColuna, int aEstilo)
{
    if (aLinha != FLinhaAberta) {
        if (FLinhaAberta != 0)
            FBuffer += "</row>";
        FNumeroLinha.clear();
        acrescentarInteiro(FNumeroLinha, aLinha);
        FBuffer += "<row r=\"";
        FBuffer += FNumeroLinha;
        FBuffer += "\">";
        FLinhaAberta = aLinha;
        FUltimaColuna = 0;
        if (FMenorLinha == 0)
            FMenorLinha = aLinha;
        FMaiorLinha = aLinha;
    }
    if (FMenorColuna == 0 || aColuna < FMenorColuna)
        FMenorColuna = aColuna;
    if (aColuna > FMaiorColuna)
        FMaiorColuna = aColuna;
    while (FColunas.size() < static_cast<size_t>(aColuna))
        FColunas.push_back(letraColuna(static_cast<int>(FColunas.size()) + 1));
    // A cell right after the one before needs no reference: readers place it in the next column.
    // One append for the cell's start, "<c" or "<c r=\"" + column + row + "\"".
    char inicio[48];
    char* p = inicio;
    if (aColuna == FUltimaColuna + 1) {
        std::memcpy(p, "<c", 2);
        p += 2;
    } else {
        const std::string& letras = FColunas[aColuna - 1];
        std::memcpy(p, "<c r=\"", 6);
        p += 6;
        std::memcpy(p, letras.data(), letras.size());
        p += letras.size();
        std::memcpy(p, FNumeroLinha.data(), FNumeroLinha.size());
        p += FNumeroLinha.size();
        *p++ = '"';
    }
    FUltimaColuna = aColuna;
    FBuffer.append(inicio, static_cast<size_t>(p - inicio));
    if (aEstilo != 0) {
        if (static_cast<size_t>(aEstilo) >= FEstilos.size())
            FEstilos.resize(aEstilo + 1);
        std::string& estilo = FEstilos[aEstilo];
        if (estilo.empty()) {
            estilo = " s=\"";
            acrescentarInteiro(estilo, aEstilo);
            estilo += '"';
        }
        FBuffer += estilo;
    }
}

void TDadosFolha::texto(int64_t aLinha, int aColuna, std::string_view aTexto, int aEstilo)
{
    abrirCelula(aLinha, aColuna, aEstilo);
    const bool preservar = !aTexto.empty() && (espacoNaPonta(aTexto.front()) || espacoNaPonta(aTexto.back()));
    FBuffer += preservar ? " t=\"inlineStr\"><is><t xml:space=\"preserve\">" : " t=\"inlineStr\"><is><t>";
    acrescentarEscapado(FBuffer, aTexto);
    FBuffer += "</t></is></c>";
    if (FBuffer.size() >= TamanhoBuffer)
        entregar();
}

void TDadosFolha::numero(int64_t aLinha, int aColuna, double aNumero, int aEstilo)
{
    abrirCelula(aLinha, aColuna, aEstilo);
    // Sixteen significant digits, as the workbooks have always carried. Where the number is written
    // without exponent and needs at most sixteen digits to read back, the shortest such text is the
    // same and much faster to find.
    char texto[32];
    std::to_chars_result fim{};
    const double absoluto = std::fabs(aNumero);
    bool curto = aNumero == 0 || (absoluto >= 1e-4 && absoluto < 1e16);
    if (curto) {
        fim = std::to_chars(texto, texto + sizeof texto, aNumero);
        const std::string_view escrito(texto, static_cast<size_t>(fim.ptr - texto));
        curto = escrito.find('e') == std::string_view::npos && digitosSignificativos(escrito) <= 16;
    }
    if (!curto)
        fim = std::to_chars(texto, texto + sizeof texto, aNumero, std::chars_format::general, 16);
    FBuffer += "><v>";
    FBuffer.append(texto, fim.ptr);
    FBuffer += "</v></c>";
    if (FBuffer.size() >= TamanhoBuffer)
        entregar();
}

void TDadosFolha::vazia(int64_t aLinha, int aColuna, int aEstilo)
{
    abrirCelula(aLinha, aColuna, aEstilo);
    FBuffer += "/>";
    if (FBuffer.size() >= TamanhoBuffer)
        entregar();
}

void TDadosFolha::entregar()
{
    std::string proximo;
    {
        std::unique_lock trava(FTrava);
        FMudou.wait(trava, [this] { return FFila.size() < MaximoNaFila || FErro; });
        if (FErro)
            std::rethrow_exception(FErro);
        FFila.push_back(std::move(FBuffer));
        if (!FLivres.empty()) {
            proximo = std::move(FLivres.back());
            FLivres.pop_back();
        }
    }
    FMudou.notify_all();
    FBuffer = std::move(proximo);
    FBuffer.clear();
    FBuffer.reserve(TamanhoBuffer + 64 * 1024);
}

void TDadosFolha::gravarCompactado(bool aFinal)
{
    auto* z = &fluxo(FFluxo)->Z;
    z->flush = aFinal ? SYNC_FLUSH : NO_FLUSH;
    z->end_of_stream = 0;
    do {
        z->next_out = FSaida.data();
        z->avail_out = static_cast<uint32_t>(FSaida.size());
        if (isal_deflate(z) != COMP_OK)
            throw ECorvane("Falha na compressão da planilha.");
        const size_t feitos = FSaida.size() - z->avail_out;
        if (feitos > 0 && std::fwrite(FSaida.data(), 1, feitos, FArquivo) != feitos)
            throw ECorvane("Não foi possível gravar o arquivo temporário " + FCaminho.string() + " (disco cheio?).");
        FPedaco.Compactado += feitos;
    } while (z->avail_out == 0 || (!aFinal && z->avail_in > 0));
}

void TDadosFolha::compactar()
{
    try {
        while (true) {
            std::string bloco;
            {
                std::unique_lock trava(FTrava);
                FMudou.wait(trava, [this] { return !FFila.empty() || FFim; });
                if (FFila.empty())
                    break;
                bloco = std::move(FFila.front());
                FFila.pop_front();
            }
            FMudou.notify_all();
            auto* z = &fluxo(FFluxo)->Z;
            z->next_in = reinterpret_cast<uint8_t*>(bloco.data());
            z->avail_in = static_cast<uint32_t>(bloco.size());
            gravarCompactado(false);
            FPedaco.Crc = crc32_gzip_refl(FPedaco.Crc, reinterpret_cast<const uint8_t*>(bloco.data()), bloco.size());
            FPedaco.Tamanho += bloco.size();
            bloco.clear();
            std::lock_guard trava(FTrava);
            FLivres.push_back(std::move(bloco));
        }
    } catch (...) {
        std::lock_guard trava(FTrava);
        FErro = std::current_exception();
    }
    FMudou.notify_all();
}

TPedacoDeflate TDadosFolha::terminar()
{
    if (FTerminado)
        return FPedaco;
    if (FLinhaAberta != 0)
        FBuffer += "</row>";
    FLinhaAberta = 0;
    if (!FBuffer.empty())
        entregar();
    {
        std::lock_guard trava(FTrava);
        FFim = true;
    }
    FMudou.notify_all();
    FCompactador.join();
    if (FErro)
        std::rethrow_exception(FErro);
    auto* z = &fluxo(FFluxo)->Z;
    z->next_in = nullptr;
    z->avail_in = 0;
    gravarCompactado(true);
    std::FILE* arquivo = FArquivo;
    FArquivo = nullptr;
    if (std::fclose(arquivo) != 0)
        throw ECorvane("Não foi possível gravar o arquivo temporário " + FCaminho.string() + " (disco cheio?).");
    liberar();
    FTerminado = true;
    return FPedaco;
}

} // namespace corvane::planilha
