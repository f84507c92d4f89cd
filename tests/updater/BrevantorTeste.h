#pragma once
// The fixture of the updater's engine tests: a program folder and a temporary
// folder of their own, an HTTPS server trusted through the settings' CA file,
// and what the window's bar and label showed.
#include "ArquivoZip.h"
#include "InterfaceRoteirizada.h"
#include "PastaTemporaria.h"
#include "Service.Brevantor.h"
#include "ServicoTeste.h"
#include "ServidorHttps.h"
#include "VariavelAmbiente.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace corvane::teste {

class TRotuloRegistrado final : public ITextoStatus {
public:
    void setTexto(const std::string& aTexto) override
    {
        Textos.push_back(aTexto);
        if (AoMostrar)
            AoMostrar(aTexto);
    }
    void setVisivel(bool) override {}
    std::vector<std::string> Textos;
    // Lets a test act at a given step of the update, as it is shown.
    std::function<void(const std::string&)> AoMostrar;
};

class TBarraRegistrada final : public IBarraProgresso {
public:
    void setMaximo(int64_t aMaximo) override { Maximo = aMaximo; }
    void setValor(int64_t aValor) override { Valor = aValor; }
    void setVisivel(bool) override {}
    int64_t Maximo = -1;
    int64_t Valor = -1;
};

struct TResultadoAtualizacao {
    bool AbrirSistema = false;
    std::string Falha;
    std::string Erro; // what AtualizarVersao raised, if anything
    std::vector<std::string> Textos;
    int64_t Maximo = -1;
    int64_t Valor = -1;
};

class BrevantorTeste : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;

    // Puts aArquivo in the stand-in service's releases/ as Corvane.zip and returns its link.
    std::string publicar(const std::string& aArquivo);
    TResultadoAtualizacao atualizar(const std::string& aLink, TLimitesAtualizacao aLimites = {});

    // The update folder U and the program folder M of this test.
    std::filesystem::path pastaAtualizacao() const { return FTemporaria / "Corvane"; }
    const std::filesystem::path& pastaPrograma() const { return FPrograma; }
    // Every regular file under aPasta, as relative paths.
    static std::vector<std::string> arquivosEm(const std::filesystem::path& aPasta);

    static std::unique_ptr<TPastaTemporaria> FCertificados;
    static TCertificados FConfiavel;
    static TCertificados FDesconhecido;
    // The stand-in of the vendor's service, which serves release archives, for the whole suite.
    static std::unique_ptr<TServicoTeste> FServico;
    // Its CA and the CA of this suite's own servers, both trusted through the settings.
    static std::filesystem::path FCasConfiaveis;

    TPastaTemporaria FRaiz;
    std::filesystem::path FPrograma;
    std::filesystem::path FTemporaria;
    std::unique_ptr<TVariavelAmbiente> FTmpdir, FHome, FCa;
    std::unique_ptr<TServidorHttps> FServidor;
    TInterfaceInstalada FInterface;
    // Called with every text the update shows (see TRotuloRegistrado::AoMostrar).
    std::function<void(const std::string&)> FAoMostrar;
};

} // namespace corvane::teste
