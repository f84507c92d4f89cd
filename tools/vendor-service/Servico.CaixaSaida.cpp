/*
 * Writes one mail as a file in the outbox folder, via gravarArquivoAtomico. The name is the UTC
 * send time down to the microsecond, followed by eight characters of a fresh identifier, so mails
 * from the same microsecond differ whenever the identifiers do.
 */
#include "Servico.CaixaSaida.h"

#include "app/Comum.Plataforma.h"
#include "app/uFuncoesUteis.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace corvane::servico {

std::filesystem::path enviarEmail(const std::filesystem::path& aCaixa, const std::string& aPara,
                                  const std::string& aAssunto, const std::string& aTexto)
{
    // Names sort in the order the mails were sent.
    const auto agora = std::chrono::system_clock::now();
    const std::time_t segundos = std::chrono::system_clock::to_time_t(agora);
    std::tm utc{};
    gmtime_r(&segundos, &utc);
    // Keeps only the microseconds within the current second (0 to 999999), which fill the six
    // digits after the dot.
    const auto micros =
        std::chrono::duration_cast<std::chrono::microseconds>(agora.time_since_epoch()).count() % 1000000;
    char nome[64];
    // The name takes the form YYYYMMDDTHHMMSS.ffffff- (23 characters), which fits in the 64-byte
    // buffer.
    std::snprintf(nome, sizeof nome, "%04d%02d%02dT%02d%02d%02d.%06lld-", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<long long>(micros));
    const auto caminho = aCaixa / (nome + gerarIdentificador().substr(0, 8) + ".txt");
    gravarArquivoAtomico(caminho, "Para: " + aPara + "\nAssunto: " + aAssunto + "\n\n" + aTexto);
    return caminho;
}

} // namespace corvane::servico
