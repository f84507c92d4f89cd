#include "Servico.Eventos.h"

#include <algorithm>

namespace corvane::servico {
namespace {

// Beyond any bound a setting would choose: a key's older events add nothing to a refusal.
constexpr std::size_t kEventosPorChave = 1000;

} // namespace

TRegistroEventos::TRegistroEventos(long long aRetencaoSegundos)
    : FRetencao(std::max(1LL, aRetencaoSegundos)), FUltimaLimpeza(TRelogio::now())
{
}

void TRegistroEventos::registrar(const std::string& aChave)
{
    const auto agora = TRelogio::now();
    std::lock_guard trava(FTrava);
    esquecerAntigos(agora);
    auto& eventos = FEventos[aChave];
    eventos.push_back(agora);
    if (eventos.size() > kEventosPorChave)
        eventos.pop_front();
}

int TRegistroEventos::contar(const std::string& aChave, long long aJanelaSegundos)
{
    const auto desde = TRelogio::now() - std::chrono::seconds(aJanelaSegundos);
    std::lock_guard trava(FTrava);
    const auto achado = FEventos.find(aChave);
    if (achado == FEventos.end())
        return 0;
    const auto& eventos = achado->second;
    return static_cast<int>(eventos.end() - std::upper_bound(eventos.begin(), eventos.end(), desde));
}

// Once a minute at most, keys whose newest event is past the retention go: memory follows the
// callers of the last hours, not every address ever seen.
void TRegistroEventos::esquecerAntigos(TRelogio::time_point aAgora)
{
    if (aAgora - FUltimaLimpeza < std::chrono::minutes(1))
        return;
    FUltimaLimpeza = aAgora;
    for (auto item = FEventos.begin(); item != FEventos.end();) {
        auto& eventos = item->second;
        while (!eventos.empty() && aAgora - eventos.front() > FRetencao)
            eventos.pop_front();
        item = eventos.empty() ? FEventos.erase(item) : std::next(item);
    }
}

} // namespace corvane::servico
