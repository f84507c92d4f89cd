#pragma once
// What the first records of a SPED text file say about its layout version, read before the file
// itself: the code the file writes and the start of its period.
#include "config/SPED.Config.Versoes.h"

#include <string>

namespace corvane {

struct TIdentificacaoVersao {
    // Where the code and the period start are: record type and field number (REG is 1).
    std::string RegistroVersao;
    int CampoVersao = 0;
    std::string RegistroPeriodo;
    int CampoPeriodo = 0;
    // Reading stops here at the latest.
    std::string RegistroFechamento;
};

struct TVersaoLida {
    std::string Codigo;
    std::string DataInicial;
};

// Reads aCaminho only as far as it needs: both fields found, or the closing record, or the end.
// Codes and dates are ASCII, so the file's encoding does not matter (a UTF-16 file gives nothing).
// Raises ECorvane naming the file when it cannot be read.
TVersaoLida lerVersaoArquivo(const std::string& aCaminho, const TIdentificacaoVersao& aOnde);

struct TVersaoEscolhida {
    // Empty in a layout without versions.
    std::string Codigo;
    // Why the code was not the file's own, naming the file; empty when it was.
    std::string Aviso;
};

// The version file aCaminho is read with: aForcada when given (raises ECorvane when aVersoes has no
// such code), else the code the file writes; where that is missing or unknown, the version in force
// at the start of its period or, without one, the newest, with a warning.
// The refusal of a version code aCodigo that aConfig does not know, listing the known ones.
std::string mensagemVersaoDesconhecida(const TEfdConfiguracoes& aConfig, const std::string& aCodigo);

TVersaoEscolhida escolherVersaoArquivo(const TEfdConfiguracoes& aConfig, const TVersoesLayout& aVersoes,
                                       const std::string& aCaminho, const std::string& aForcada);

} // namespace corvane
