#pragma once
// What every conversion (SPED text → workbook, workbook → SPED text, XML → workbook) takes to report
// its progress and learn that it must stop, and what it gives back. A conversion shows no dialog:
// the window, the command line and the tests each call it with paths and options, and show its
// warnings and errors themselves.
#include "app/Comum.Erros.h"
#include "app/Comum.InterfaceUsuario.h"

#include <filesystem>
#include <stop_token>
#include <string>
#include <vector>

namespace corvane {

// The progress bar and status text a conversion updates (null: a sink that shows nothing) and the
// token through which the user stops it. Called from the thread that runs the conversion: controls
// that live on another thread are reached through adapters that hand the values over.
class TAndamento {
public:
    TAndamento(IBarraProgresso* aBarra = nullptr, ITextoStatus* aStatus = nullptr, std::stop_token aParar = {})
        : FBarra(aBarra ? aBarra : &FBarraNula), FStatus(aStatus ? aStatus : &FStatusNulo), FParar(std::move(aParar))
    {
    }
    TAndamento(const TAndamento&) = delete;
    TAndamento& operator=(const TAndamento&) = delete;

    IBarraProgresso& barra() const noexcept { return *FBarra; }
    ITextoStatus& status() const noexcept { return *FStatus; }
    bool cancelado() const noexcept { return FParar.stop_requested(); }
    // Raises ECancelado once the user asked to stop; the conversion then removes what it began.
    void verificar() const
    {
        if (cancelado())
            throw ECancelado();
    }
    // The same at the end, after the output was saved: a stop asked while saving takes aGravados too.
    void verificar(const std::vector<std::string>& aGravados) const
    {
        if (!cancelado())
            return;
        std::error_code ignorado;
        for (const auto& gravado : aGravados)
            std::filesystem::remove(gravado, ignorado);
        throw ECancelado();
    }

private:
    mutable TBarraProgressoNula FBarraNula;
    mutable TTextoStatusNulo FStatusNulo;
    IBarraProgresso* FBarra;
    ITextoStatus* FStatus;
    std::stop_token FParar;
};

struct TResultadoConversao {
    // Full paths of the files written, in writing order; empty when the input held nothing to write
    // (the warnings then say why).
    std::vector<std::string> Gravados;
    // What the user should know about a conversion that went through (values kept as text, totals
    // recomputed, sheets split, nothing to convert).
    std::vector<std::string> Avisos;
    // The sheets of each record type whose rows did not fit in one: {"C100", "C100_2", …}.
    std::vector<std::vector<std::string>> PlanilhasDivididas;
};

} // namespace corvane
