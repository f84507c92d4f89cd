#pragma once
// The stand-in service for tests: starts corvane-servico in a fresh temporary folder on a free
// port of 127.0.0.1, waits for its start-up lines and stops it when the object goes. It also ends
// when the thread that started it ends, however the test program ends (even by SIGKILL).
//
//   teste::TServicoTeste servico;           // running, its settings known
//   auto programa = servico.apontarPrograma(); // CORVANE_* settings point the program at it
//   ... TDaoClienteApi::New()->... ;
//   servico.ultimoCodigo("ana@exemplo.com.br") // the code of the newest mail to that address
//
// The program's own cipher key must equal the stand-in's: apontarPrograma sets both.
#include "PastaTemporaria.h"
#include "VariavelAmbiente.h"

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace corvane::teste {

struct TOpcoesServico {
    std::string SenhaApiBasic = "Senha.Teste-1234";
    std::string ChaveCriptografia = "CHAVE DE TESTE DO SERVICO 0123456789";
    std::string VersaoSistema = "1.0.0.0";
    // Empty: the stand-in's own https://127.0.0.1:N/releases/Corvane.zip.
    std::string LinkDownloadSistema;
    int VersaoConfiguracao = 1;
    int ValidadeCodigoSegundos = 900;
    int TentativasCodigo = 5;
    // More "Nome=valor" lines of the [Servico] section (limits, deadlines).
    std::string Adicionais;
};

class TServicoTeste {
public:
    // Raises std::runtime_error when the stand-in does not start within 60 s.
    explicit TServicoTeste(TOpcoesServico aOpcoes = {});
    ~TServicoTeste();
    TServicoTeste(const TServicoTeste&) = delete;
    TServicoTeste& operator=(const TServicoTeste&) = delete;

    // "https://127.0.0.1:N/Api-Corvane", "https://127.0.0.1:N", N.
    const std::string& url() const { return FUrl; }
    std::string host() const;
    int porta() const { return FPorta; }
    const std::filesystem::path& ca() const { return FCA; }
    const std::filesystem::path& caixaSaida() const { return FCaixa; }
    const std::filesystem::path& pasta() const { return FPasta.caminho(); }
    const TOpcoesServico& opcoes() const { return FOpcoes; }
    pid_t pid() const { return FPid; }

    // The mails in the outbox, oldest first; the code ("Código: NNNNNN") of the newest mail to
    // aEmail, empty when there is none.
    std::vector<std::filesystem::path> emails() const;
    std::string ultimoCodigo(const std::string& aEmail) const;

    // Sets CORVANE_HOSTSERVICO, CORVANE_SENHAAPIBASIC, CORVANE_ARQUIVOCA, CORVANE_HOSTCEP and
    // CORVANE_CHAVECRIPTOGRAFIA for the lifetime of the returned object.
    std::unique_ptr<std::vector<std::unique_ptr<TVariavelAmbiente>>> apontarPrograma() const;

    // Kills it at once (SIGKILL), as a crash would; iniciar() starts it again on the same folder.
    void matar();
    void iniciar();

private:
    void parar();

    TOpcoesServico FOpcoes;
    TPastaTemporaria FPasta;
    pid_t FPid = -1;
    int FPorta = 0;
    std::string FUrl;
    std::filesystem::path FCA;
    std::filesystem::path FCaixa;
};

// The path of the corvane-servico program of this build.
std::filesystem::path programaServico();

} // namespace corvane::teste
