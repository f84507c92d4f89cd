#pragma once
// The workbook of a cross-check: "Resumo", "Divergencias", "Somente no XML", "Somente no SPED" and
// "Problemas", numbers and dates as typed cells, assembled in a temporary folder.
#include "cruzamento/Cruzamento.LeitorSped.h"
#include "cruzamento/Cruzamento.LeitorXml.h"
#include "cruzamento/Cruzamento.h"

#include <filesystem>
#include <vector>

namespace corvane::cruzamento {

struct TConteudoPlanilha {
    const TResumoCruzamento& Resumo;
    double Tolerancia;
    const TLadoSped& Sped;
    const TLadoXml& Xml;
    const std::vector<TDivergencia>& Divergencias;
    // Positions in Sped.Documentos and Xml.Documentos.
    const std::vector<std::size_t>& SomenteSped;
    const std::vector<std::size_t>& SomenteXml;
    const std::vector<TProblema>& Problemas;
};

// "Cruzamento_<CNPJ>_<MMAAAA>.xlsx"; a period over several months gives "<MMAAAA>-<MMAAAA>".
std::string nomePlanilha(const TLadoSped& aSped);

// Writes the workbook inside aPastaTemporaria and returns its file. Raises ECorvane when a sheet
// would pass the spreadsheet's row limit or the workbook cannot be written.
std::filesystem::path montarPlanilha(const TConteudoPlanilha& aConteudo, const std::filesystem::path& aPastaTemporaria);

} // namespace corvane::cruzamento
