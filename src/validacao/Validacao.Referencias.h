#pragma once
// REFERENCIA: codes that must point to a record the file defines before them: participants
// (0150), units (0190), items (0200), natures of operation (0400), accounts (0500, or I050 in the
// ECD) and cost centres (0600, or I100 in the ECD).
#include "validacao/Validacao.Contexto.h"

#include <string>
#include <unordered_set>
#include <vector>

namespace corvane::validacao {

class TRegrasReferencias final : public IRegras {
public:
    void registro(const TRegistroLido& aRegistro, TContextoArquivo& aContexto) override;

private:
    struct TCadastro {
        std::string Registro;
        std::string Campo;
        int Ordem = -1;
        std::unordered_set<std::string> Codigos;
    };
    void preparar(TContextoArquivo& aContexto);
    TCadastro* cadastroDoCampo(const std::string& aCampo);

    bool FPreparado = false;
    // One per kind of code, with the record of this layout that defines it.
    std::vector<TCadastro> FCadastros;
};

} // namespace corvane::validacao
