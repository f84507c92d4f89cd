#pragma once
// What the service tests share: valid CPFs, sign-up records and a program folder pointed at a
// running stand-in.
#include "InterfaceRoteirizada.h"
#include "PastaTemporaria.h"
#include "ServicoTeste.h"
#include "VariavelAmbiente.h"
#include "service/Model.Cliente.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace corvane::teste {

// A valid CPF (11 digits) made from aSemente.
std::string gerarCpf(unsigned aSemente);

// A sign-up record as the sign-up page builds it: one empty address.
std::unique_ptr<TCliente> clienteCadastro(const std::string& aCpf, const std::string& aSenha);

// The e-mail and telephone that clienteCadastro gives aCpf.
std::string emailDe(const std::string& aCpf);

// A program folder of its own (CORVANE_HOME), the scripted user interface, and the settings
// pointing at aServico.
class TProgramaApontado {
public:
    explicit TProgramaApontado(const TServicoTeste& aServico)
        : FHome("CORVANE_HOME", FPrograma.caminho().string()), FApontamento(aServico.apontarPrograma())
    {
    }
    const TPastaTemporaria& pasta() const { return FPrograma; }
    TInterfaceRoteirizada& interface() { return *FInterface; }

private:
    TPastaTemporaria FPrograma;
    TVariavelAmbiente FHome;
    std::unique_ptr<std::vector<std::unique_ptr<TVariavelAmbiente>>> FApontamento;
    TInterfaceInstalada FInterface;
};

// A suite that shares one stand-in (started once for the suite), each test with a program
// folder of its own pointed at it.
class TTesteComServico : public ::testing::Test {
protected:
    static void SetUpTestSuite() { FServico = std::make_unique<TServicoTeste>(); }
    static void TearDownTestSuite() { FServico.reset(); }
    static inline std::unique_ptr<TServicoTeste> FServico;
    TProgramaApontado FPrograma{*FServico};
};

// Signs aCliente up through the client and the mailed code; raises on any refusal.
std::unique_ptr<TCliente> cadastrar(const TServicoTeste& aServico, std::unique_ptr<TCliente> aCliente);

} // namespace corvane::teste
