#pragma once
// Cross-check of NF-e / CT-e XML documents against the EFD (ICMS-IPI or Contribuições) by access
// key: what is only on one side, every compared field that disagrees, and the problems met on the
// way, written to one workbook. Paths and options in, a result out; no dialogs, no printing.
#include "app/Comum.Erros.h"
#include "app/Comum.InterfaceUsuario.h"
#include "config/SPED.Config.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace corvane::cruzamento {

struct TOpcoesCruzamento {
    // EFD text files (one kind), and XML files or folders (walked recursively).
    std::vector<std::string> Sped;
    std::vector<std::string> Xml;
    // Folder of the workbook; empty: the folder of the first EFD file.
    std::string PastaSaida;
    // Largest difference between two amounts still taken as equal.
    double Tolerancia = 0.01;
    std::function<std::shared_ptr<ISpedConfig>(TTipoConfig)> CarregarLayout = &TSpedConfig::New;
};

// Where a long run stands, and whether its caller wants it to stop. Every member may be left empty.
struct TAcompanhamento {
    IBarraProgresso* Progresso = nullptr;
    ITextoStatus* Status = nullptr;
    // Asked between files; true ends the run with ECancelado and nothing written.
    std::function<bool()> Cancelado;
};

struct TResumoCruzamento {
    int64_t DocumentosSped = 0;
    int64_t DocumentosXml = 0;
    int64_t Conferidos = 0;
    int64_t SomenteXml = 0;
    int64_t SomenteSped = 0;
    int64_t ComDivergencia = 0;
    int64_t Divergencias = 0;
    int64_t Problemas = 0;
    int64_t ArquivosSped = 0;
    int64_t ArquivosXml = 0;
    // Files under the XML folders that are no NF-e, CT-e or cancellation event.
    int64_t ArquivosIgnorados = 0;
    int64_t EventosCancelamento = 0;
    // Sum of the documents' values (VL_DOC; vNF or vTPrest of the documents not cancelled).
    double TotalSped = 0;
    double TotalXml = 0;
};

struct TResultadoCruzamento {
    TResumoCruzamento Resumo;
    std::string Planilha;
};

// Raises EUso for options that cannot run, EDadosEntrada for unusable input (a missing file, an EFD
// that does not read, no EFD kind),
// ECancelado when stopped, ECorvane when the workbook cannot be written.
TResultadoCruzamento cruzarXmlSped(const TOpcoesCruzamento& aOpcoes, const TAcompanhamento& aAcompanhamento = {});

} // namespace corvane::cruzamento
