#pragma once
// The XML side: NF-e (nfeProc or NFe), CT-e (cteProc or CTe, CT-e OS) and cancellation events
// (tpEvento 110111), one file at a time; each document keeps only the fields compared.
#include "cruzamento/Cruzamento.Documentos.h"

#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

namespace corvane::cruzamento {

struct TLadoXml {
    std::vector<std::string> Arquivos;
    std::deque<TDocumentoXml> Documentos;
    std::unordered_map<std::string, std::size_t> PorChave;
    // Keys cancelled by an event, with the event's file.
    std::unordered_map<std::string, TOrigem> Cancelamentos;
    std::vector<TProblema> Problemas;
    // Files of other kinds (not XML, or XML of another document).
    int64_t Ignorados = 0;
};

// Reads aArquivo into aLado; a file that cannot be read or is not well-formed XML is listed as a
// problem, one of another kind counted as skipped.
void lerArquivoXml(const std::string& aArquivo, TLadoXml& aLado);

} // namespace corvane::cruzamento
