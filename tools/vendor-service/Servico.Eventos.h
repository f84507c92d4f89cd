#pragma once
// Recent events by key over sliding time windows: how the stand-in bounds guessing (codes asked for,
// wrong codes, wrong passwords, per CPF/CNPJ and per client address) and remembers who logged in from
// where. Kept in memory: a restart forgets them, which only ever favours the customer.
#include <chrono>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>

namespace corvane::servico {

class TRegistroEventos {
public:
    // aRetencaoSegundos: the longest window anyone asks about; older events are forgotten.
    explicit TRegistroEventos(long long aRetencaoSegundos);

    void registrar(const std::string& aChave);
    // Events of aChave in the last aJanelaSegundos.
    int contar(const std::string& aChave, long long aJanelaSegundos);

private:
    using TRelogio = std::chrono::steady_clock;
    void esquecerAntigos(TRelogio::time_point aAgora);

    std::chrono::seconds FRetencao;
    std::mutex FTrava;
    std::unordered_map<std::string, std::deque<TRelogio::time_point>> FEventos;
    TRelogio::time_point FUltimaLimpeza;
};

} // namespace corvane::servico
