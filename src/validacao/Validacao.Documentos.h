#pragma once
// CNPJ, CPF and CHAVE: the check digits of every CNPJ and CPF field (a field named for both by the
// length of its value), and of every NF-e/CT-e access key, whose model, issuer and year-month must
// also agree with the record that holds it.
#include "validacao/Validacao.Contexto.h"

#include <string>
#include <unordered_map>

namespace corvane::validacao {

class TRegrasDocumentos final : public IRegras {
public:
    void registro(const TRegistroLido& aRegistro, TContextoArquivo& aContexto) override;

private:
    void verificarChave(const TRegistroLido& aRegistro, const std::string& aCampo, std::string_view aChave,
                        TContextoArquivo& aContexto);

    // CNPJ of each participant code (0150), for the keys of documents issued by third parties.
    std::unordered_map<std::string, std::string> FCnpjParticipante;
};

} // namespace corvane::validacao
