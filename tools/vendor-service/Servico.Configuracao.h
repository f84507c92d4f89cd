#pragma once
// The stand-in's settings, DIR/corvane-servico.ini, section [Servico]. Written with generated
// values when absent and used as they are when present.
#include <filesystem>
#include <string>

namespace corvane::servico {

struct TConfiguracaoServico {
    // Basic-authentication password of the user "API_CORVANE".
    std::string SenhaApiBasic;
    // Key of the sealed texts: the same as the program's ChaveCriptografia.
    std::string ChaveCriptografia;
    // What the active configuration declares as the program's current version and its download
    // link; an empty link means the stand-in's own releases/Corvane.zip.
    std::string VersaoSistema;
    std::string LinkDownloadSistema;
    int VersaoConfiguracao = 1;
    // Mailed codes: lifetime and number of wrong tries before the code is spent.
    int ValidadeCodigoSegundos = 900;
    int TentativasCodigo = 5;
    // Guessing bounded over a sliding window, per CPF/CNPJ and per client address: codes mailed,
    // and wrong codes or passwords.
    int JanelaTentativasSegundos = 3600;
    int CodigosPorCpf = 5;
    int CodigosPorEndereco = 30;
    int ErrosPorCpf = 10;
    int ErrosPorEndereco = 30;
    // A login (or a completed sign-up) opens the customer's record by id and its address change to
    // the address it came from, for this long.
    int SessaoSegundos = 1800;
    // A password reset is taken once, from the address that validated the recovery code, this soon.
    int RedefinicaoSegundos = 300;
    // Slow clients: time for a TLS handshake and for each whole request; connections per address.
    int PrazoHandshakeSegundos = 5;
    int PrazoRequisicaoSegundos = 10;
    int ConexoesPorEndereco = 8;
};

// Reads aArquivo, or writes it first: SenhaApiBasic and ChaveCriptografia from the program's
// settings beside the stand-in (Corvane.ini) when set there, else generated at random; the
// version from this build. Raises ECorvane on an unreadable file or an invalid value.
TConfiguracaoServico lerOuCriarConfiguracao(const std::filesystem::path& aArquivo);

} // namespace corvane::servico
