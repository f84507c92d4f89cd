// The sealed-text reader (Data/Config.ini and the other sealed files): any bytes, opened as a
// sealed file and unsealed as a text. A refusal (ECorvane) is an answer; anything else is a finding.
#include "ApoioFuzz.h"
#include "app/Comum.Erros.h"
#include "app/uFuncoesUteis.h"
#include "config/SPED.Config.h"

using namespace corvane;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::prepararAmbiente();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aDados, size_t aTamanho)
{
    const std::string texto(reinterpret_cast<const char*>(aDados), aTamanho);
    try {
        Descriptografar(texto);
    } catch (const ECorvane&) {
    }
    const auto arquivo = fuzz::gravarEntrada(aDados, aTamanho, "Config.ini");
    try {
        lerArquivoSelado(arquivo.string());
    } catch (const ECorvane&) {
    }
    return 0;
}
