// The main program's side of the hand-over: the version the service declares against the program's
// own, the question, and Brevantor started with the link as its one argument.
#include "ArquivoZip.h"
#include "BrevantorTeste.h"
#include "aplicacao/Control.Principal.h"
#include "app/uFuncoesUteis.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <thread>

namespace corvane::teste {
namespace {

// Adds two things to the fixture: a server answering the configuration route with a chosen version
// and link, and an updater script in the program folder that records its arguments.
class VersaoSistema : public BrevantorTeste {
protected:
    // The service answers GetConfiguracaoAtiva with aVersao and aLink.
    void declarar(const std::string& aVersao, const std::string& aLink)
    {
        // Assigning a new server destroys the previous one, and its destructor stops the listen
        // loop and joins its thread before the new one exists.
        FServidor = std::make_unique<TServidorHttps>(FConfiavel);
        nlohmann::json configuracao = nlohmann::json::object();
        configuracao["versaoSistema"] = aVersao;
        configuracao["linkDownloadSistema"] = aLink;
        nlohmann::json resposta = nlohmann::json::object();
        resposta["success"] = true;
        resposta["message"] = "";
        // The configuration goes inside a one-element array under data.
        resposta["data"] = nlohmann::json::array({configuracao});
        FServidor->servidor().Get("/Api-Corvane/Configuracoes/GetConfiguracaoAtiva",
                                  [resposta](const httplib::Request&, httplib::Response& aResposta) {
                                      aResposta.set_content(resposta.dump(), "application/json");
                                  });
        FServidor->iniciar();
        // The previous variable object is destroyed before the new one is constructed, so two
        // objects for CORVANE_HOSTSERVICO never coexist.
        FHost.reset();
        FHost = std::make_unique<TVariavelAmbiente>("CORVANE_HOSTSERVICO", FServidor->url(""));
    }
    // A stand-in updater that writes down the arguments it was given, one per line.
    void instalarAtualizador()
    {
        // The script writes argumentos.tmp and then renames it. As a result argumentos only
        // appears once it is complete, and argumentosRecebidos, which polls for that name, never
        // reads a half-written file.
        FRaiz.escrever("programa/Brevantor",
                       "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > \"$(dirname \"$0\")/argumentos.tmp\"\n"
                       "mv \"$(dirname \"$0\")/argumentos.tmp\" \"$(dirname \"$0\")/argumentos\"\n");
        // owner_all replaces the mode with read, write and execute for the owner, which is enough
        // for the main program to run the script.
        std::filesystem::permissions(pastaPrograma() / "Brevantor", std::filesystem::perms::owner_all);
    }
    std::string argumentosRecebidos()
    {
        const auto arquivo = pastaPrograma() / "argumentos";
        // The file is polled up to 100 times at 50 ms, about 5 seconds in all. If it never
        // appears, the text returned can never equal link plus newline, so the case fails.
        for (int i = 0; i < 100 && !std::filesystem::exists(arquivo); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return std::filesystem::exists(arquivo) ? lerBytes(arquivo) : "(não iniciado)";
    }

    TVariavelAmbiente FSenha{"CORVANE_SENHAAPIBASIC", std::string("Ab3$efGh!jKl9_pQ")};
    std::unique_ptr<TVariavelAmbiente> FHost;
};

TEST_F(VersaoSistema, OutraVersaoDeclaradaEAceitaIniciaOAtualizadorComOLink)
{
    // Blanks, a semicolon and a command substitution: one argument, untouched by any shell.
    const std::string link = "https://127.0.0.1/releases/Corvane nova.zip;$(touch invadido)";
    struct TCaso {
        std::string declarada;
        bool resposta;
        bool pergunta;
        bool iniciado;
    };
    const std::string propria = versaoSistema();
    // Expected outcomes per case. The own version padded with blanks asks nothing and starts
    // nothing. A higher, lower or empty version asks, and starts only when the answer is yes. The
    // last case answers no, so it asks but does not start.
    const TCaso casos[] = {
        {" " + propria + " ", true, false, false},
        {propria + ".1", true, true, true},
        {"0.9.0.0", true, true, true},
        {"", true, true, true},
        {"9.9.9.9", false, true, false},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE("declarada \"" + caso.declarada + "\"");
        instalarAtualizador();
        // This removes the record left by the previous case, so the checks below see only this
        // case's launch.
        std::filesystem::remove(pastaPrograma() / "argumentos");
        declarar(caso.declarada, link);
        // FInterface lives across the loop, so the questions are cleared and a single answer is
        // queued for each case.
        FInterface->Perguntas.clear();
        FInterface->Respostas = {caso.resposta};

        EXPECT_EQ(TControlPrincipal::New()->ValidarVersaoSistema(), caso.iniciado);

        EXPECT_EQ(FInterface->Perguntas.size(), caso.pergunta ? 1u : 0u);
        if (caso.pergunta)
            EXPECT_EQ(FInterface->Perguntas[0],
                      "Existe uma nova versão do sistema, deseja atualizar?\r\n"
                      "Versão instalada: " +
                          propria + "\r\nNova versão: " + (caso.declarada.empty() ? "(sem número)" : caso.declarada));
        // The script echoes each argument on its own line, so exactly the link plus a newline
        // means one argument, unchanged.
        if (caso.iniciado)
            EXPECT_EQ(argumentosRecebidos(), link + "\n");
        else
            EXPECT_FALSE(std::filesystem::exists(pastaPrograma() / "argumentos"));
        // invadido would exist only if some shell had evaluated the $(touch invadido) in the link.
        EXPECT_FALSE(std::filesystem::exists(pastaPrograma() / "invadido"));
    }
}

TEST_F(VersaoSistema, AtualizadorAusenteAvisaEOProgramaContinua)
{
    declarar("9.9.9.9", "https://127.0.0.1/releases/Corvane.zip");
    // Data is created so the failure can be logged to Data/log.txt, which the last check expects.
    std::filesystem::create_directories(pastaPrograma() / "Data");
    TVariavelAmbiente chave("CORVANE_CHAVECRIPTOGRAFIA", std::string("CHAVE DE TESTE DO SERVICO 0123456789"));
    FInterface->Respostas = {true};

    EXPECT_FALSE(TControlPrincipal::New()->ValidarVersaoSistema());

    ASSERT_EQ(FInterface->Mensagens.size(), 1u);
    EXPECT_EQ(FInterface->Mensagens[0].Tipo, TTipoMensagem::tmErro);
    EXPECT_EQ(FInterface->Mensagens[0].Texto.rfind("Não foi possível iniciar o atualizador.\r\n", 0), 0u);
    EXPECT_TRUE(std::filesystem::exists(pastaPrograma() / "Data" / "log.txt")) << "o motivo vai para o log";
}

} // namespace
} // namespace corvane::teste
