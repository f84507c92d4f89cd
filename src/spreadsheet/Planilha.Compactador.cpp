#include "spreadsheet/Planilha.Compactador.h"

#include "app/Comum.Erros.h"

#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>

#include <algorithm>

namespace corvane::planilha {
namespace {

// Buffers waiting for the deflating thread: more would only hold memory.
constexpr size_t MaximoNaFila = 3;
constexpr size_t FolgaBuffer = 64 * 1024;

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
    case 0:
        return ISAL_DEF_LVL0_DEFAULT;
    case 1:
        return ISAL_DEF_LVL1_DEFAULT;
    case 2:
        return ISAL_DEF_LVL2_DEFAULT;
    default:
        return ISAL_DEF_LVL3_DEFAULT;
    }
}

} // namespace

TCompactador::TCompactador(const std::filesystem::path& aArquivo, int aNivel) : FCaminho(aArquivo)
{
    FArquivo = std::fopen(aArquivo.c_str(), "w+b");
    if (!FArquivo)
        throw EEntradaSaida("Não foi possível criar o arquivo temporário " + aArquivo.string() + ".");
    auto* novo = new TFluxo;
    isal_deflate_init(&novo->Z);
    novo->AreaNivel.resize(areaNivel(aNivel));
    novo->Z.level = static_cast<uint32_t>(std::clamp(aNivel, ISAL_DEF_MIN_LEVEL, ISAL_DEF_MAX_LEVEL));
    novo->Z.level_buf = novo->AreaNivel.data();
    novo->Z.level_buf_size = static_cast<uint32_t>(novo->AreaNivel.size());
    novo->Z.gzip_flag = IGZIP_DEFLATE;
    FFluxo = novo;
    FSaida.resize(TamanhoBuffer / 2);
    FBuffer.reserve(TamanhoBuffer + FolgaBuffer);
    FThread = std::thread([this] { compactar(); });
}

TCompactador::~TCompactador()
{
    liberar();
}

void TCompactador::liberar()
{
    if (FThread.joinable()) {
        {
            std::lock_guard trava(FTrava);
            FFim = true;
            FFila.clear();
        }
        FMudou.notify_all();
        FThread.join();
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

void TCompactador::entregar()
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
    FBuffer.reserve(TamanhoBuffer + FolgaBuffer);
}

void TCompactador::gravarCompactado(bool aFinal)
{
    auto* z = &fluxo(FFluxo)->Z;
    z->flush = aFinal ? SYNC_FLUSH : NO_FLUSH;
    z->end_of_stream = 0;
    do {
        z->next_out = FSaida.data();
        z->avail_out = static_cast<uint32_t>(FSaida.size());
        if (isal_deflate(z) != COMP_OK)
            throw EInterno("Falha na compressão da planilha.");
        const size_t feitos = FSaida.size() - z->avail_out;
        if (feitos > 0 && std::fwrite(FSaida.data(), 1, feitos, FArquivo) != feitos)
            throw EEntradaSaida("Não foi possível gravar o arquivo temporário " + FCaminho.string() +
                                " (disco cheio?).");
        FPedaco.Compactado += feitos;
    } while (z->avail_out == 0 || (!aFinal && z->avail_in > 0));
}

void TCompactador::compactar()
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

TPedacoDeflate TCompactador::terminar()
{
    if (FTerminado)
        return FPedaco;
    if (!FBuffer.empty())
        entregar();
    {
        std::lock_guard trava(FTrava);
        FFim = true;
    }
    FMudou.notify_all();
    FThread.join();
    if (FErro)
        std::rethrow_exception(FErro);
    auto* z = &fluxo(FFluxo)->Z;
    z->next_in = nullptr;
    z->avail_in = 0;
    gravarCompactado(true);
    std::FILE* arquivo = FArquivo;
    FArquivo = nullptr;
    if (std::fclose(arquivo) != 0)
        throw EEntradaSaida("Não foi possível gravar o arquivo temporário " + FCaminho.string() + " (disco cheio?).");
    liberar();
    FTerminado = true;
    return FPedaco;
}

} // namespace corvane::planilha
