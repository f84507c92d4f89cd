/*
 * With aAdiantado set, a producer thread inflates the part into 256 KB pieces and queues them in
 * FProntos. ler copies from FAtual and hands finished pieces back through FLivres, all under
 * FTrava, with FMudou signalled on each change. New buffers are created only until PedacosAdiante
 * exist; after that they are recycled. Without aAdiantado, ler reads FFluxo directly.
 */
#include "spreadsheet/Planilha.Inflador.h"

#include <algorithm>
#include <cstring>

namespace corvane::planilha {
namespace {

constexpr size_t TamanhoPedaco = 256 * 1024;
// Pieces inflated and not yet read, at most: 1 MB ahead.
constexpr size_t PedacosAdiante = 4;

} // namespace

TInfladorAdiantado::TInfladorAdiantado(std::shared_ptr<TPacoteZip> aPacote, const std::string& aParte,
                                       const std::string& aDescricao, bool aAdiantado)
    : FFluxo(std::move(aPacote), aParte, aDescricao), FAdiantado(aAdiantado)
{
    if (FAdiantado)
        FProdutor = std::thread(&TInfladorAdiantado::produzir, this);
}

TInfladorAdiantado::~TInfladorAdiantado()
{
    // FParar is seen only at the wait, so a read in progress finishes first. The join must come
    // before FFluxo is destroyed, because the producer reads from it.
    if (!FProdutor.joinable())
        return;
    {
        std::lock_guard<std::mutex> trava(FTrava);
        FParar = true;
    }
    FMudou.notify_all();
    FProdutor.join();
}

void TInfladorAdiantado::produzir()
{
    size_t criados = 0;
    for (;;) {
        std::vector<char> pedaco;
        {
            std::unique_lock<std::mutex> trava(FTrava);
            FMudou.wait(trava, [&] { return FParar || !FLivres.empty() || criados < PedacosAdiante; });
            if (FParar)
                return;
            if (!FLivres.empty()) {
                pedaco = std::move(FLivres.back());
                FLivres.pop_back();
            } else {
                ++criados;
            }
        }
        pedaco.resize(TamanhoPedaco);
        size_t lidos = 0;
        std::exception_ptr erro;
        try {
            lidos = FFluxo.ler(pedaco.data(), pedaco.size());
        } catch (...) {
            erro = std::current_exception();
        }
        // Zero bytes read means the part has ended; an exception ends it as well.
        pedaco.resize(lidos);
        {
            std::lock_guard<std::mutex> trava(FTrava);
            if (lidos > 0)
                FProntos.push_back(std::move(pedaco));
            if (lidos == 0 || erro) {
                FErro = erro;
                FAcabou = true;
            }
        }
        FMudou.notify_all();
        if (lidos == 0 || erro)
            return;
    }
}

size_t TInfladorAdiantado::ler(char* aDestino, size_t aTamanho)
{
    if (!FAdiantado)
        return FFluxo.ler(aDestino, aTamanho);
    if (FLidoAtual == FAtual.size()) {
        std::unique_lock<std::mutex> trava(FTrava);
        FMudou.wait(trava, [&] { return !FProntos.empty() || FAcabou; });
        // Ready pieces are delivered before the end or a stored error is reported.
        if (FProntos.empty()) {
            if (FErro)
                std::rethrow_exception(FErro);
            return 0;
        }
        // The piece that was fully read goes back to be refilled.
        FLivres.push_back(std::move(FAtual));
        FAtual = std::move(FProntos.front());
        FProntos.pop_front();
        FLidoAtual = 0;
        trava.unlock();
        FMudou.notify_all();
    }
    const size_t copiados = std::min(aTamanho, FAtual.size() - FLidoAtual);
    std::memcpy(aDestino, FAtual.data() + FLidoAtual, copiados);
    FLidoAtual += copiados;
    return copiados;
}

} // namespace corvane::planilha
