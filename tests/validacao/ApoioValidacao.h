#pragma once
// Helpers of the validator's tests: the project's layouts, a fixture's lines to mutate, and a run
// that collects the findings.
#include "validacao/Validacao.h"

#include <filesystem>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace corvane::teste {

// A fixture as lines (without terminators) plus what follows the last one, written back with CR LF.
struct TTextoSped {
    std::vector<std::string> Linhas;
    std::string Fim;
    bool Bom = false;
    std::string bytes() const;
};
TTextoSped lerFixtureValidacao(const std::string& aNome);

using TMutacao = std::function<void(TTextoSped&)>;
// Line numbers from 1, as the findings give them; aCampo counts REG as 1.
TMutacao trocarCampo(int aLinha, int aCampo, std::string aValor);
TMutacao trocarLinha(int aLinha, std::string aTexto);
TMutacao inserirLinha(int aAntesDe, std::string aTexto);
TMutacao removerLinhas(int aPrimeira, int aUltima);
TMutacao permutarLinhas(int aA, int aB);
// Lines aMeio..aUltima move to before aPrimeira.
TMutacao girarLinhas(int aPrimeira, int aMeio, int aUltima);
TMutacao acrescentarAoFim(std::string aBytes);
TMutacao comMarcaUtf8();

// What a test compares of a finding.
using TAchadoResumido = std::tuple<int64_t, std::string, std::string>;

class TColetor final : public validacao::IReceptorAchados {
public:
    void achado(const validacao::TAchado& aAchado) override { Achados.push_back(aAchado); }
    std::vector<TAchadoResumido> resumidos() const;
    std::vector<validacao::TAchado> Achados;
};

validacao::TOpcoesValidacao opcoesComLayoutsDoProjeto();
// Validates one file with the project's layouts and returns the finder with its findings.
TColetor validar(const std::filesystem::path& aArquivo, validacao::TResultadoValidacao* aResultado = nullptr);

} // namespace corvane::teste
