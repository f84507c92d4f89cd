#pragma once
// What each side keeps of a document: only the fields the cross-check compares, never the whole
// record or XML tree.
#include "app/Comum.Regional.h"
#include "spreadsheet/Comum.ExcelUtils.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace corvane::cruzamento {

// The amounts compared, in the order of the table of pairs (Cruzamento.Comparacao.cpp).
enum TValor : uint8_t { vDoc, vMerc, vDesc, vFrete, vBcIcms, vIcms, vBcIcmsSt, vIcmsSt, vIpi, vPis, vCofins };
constexpr std::size_t quantidadeValores = 11;

// An amount of the EFD record and the XML element it must equal.
struct TParValor {
    TValor Valor;
    const char* CampoSped;
    const char* CampoXml;
};
inline constexpr std::array<TParValor, 11> paresNfe{{{vDoc, "VL_DOC", "vNF"},
                                                     {vMerc, "VL_MERC", "vProd"},
                                                     {vDesc, "VL_DESC", "vDesc"},
                                                     {vFrete, "VL_FRT", "vFrete"},
                                                     {vBcIcms, "VL_BC_ICMS", "vBC"},
                                                     {vIcms, "VL_ICMS", "vICMS"},
                                                     {vBcIcmsSt, "VL_BC_ICMS_ST", "vBCST"},
                                                     {vIcmsSt, "VL_ICMS_ST", "vST"},
                                                     {vIpi, "VL_IPI", "vIPI"},
                                                     {vPis, "VL_PIS", "vPIS"},
                                                     {vCofins, "VL_COFINS", "vCOFINS"}}};
inline constexpr std::array<TParValor, 3> paresCte{
    {{vDoc, "VL_DOC", "vTPrest"}, {vBcIcms, "VL_BC_ICMS", "vBC"}, {vIcms, "VL_ICMS", "vICMS"}}};

// Where a finding was read: a file of the inputs (index into the side's list) and its line.
struct TOrigem {
    uint32_t Arquivo = 0;
    int64_t Linha = 0;
};

// What names a document on either side.
struct TIdentificacaoDocumento {
    std::string Chave;
    // EFD D100, XML CT-e; else EFD C100, XML NF-e.
    bool Cte = false;
    std::string Modelo;
    std::string Serie;
    std::string Numero;
    std::optional<TDataCelula> Data;
};

struct TDocumentoSped : TIdentificacaoDocumento {
    std::string CodigoSituacao;
    // IND_EMIT 0: the company issued it, so the other party is the recipient (the CT-e's taker).
    bool EmissaoPropria = false;
    std::string CodigoParticipante;
    // CNPJ or CPF of the participant through 0150; empty when the record names none.
    std::string Participante;
    // Unset: the field is absent from the record's version or holds no amount.
    std::array<std::optional<double>, quantidadeValores> Valores;
    // C170 records under the C100; -1 when it has none.
    int Itens = -1;
    TOrigem Origem;
};

enum class TSituacaoXml : uint8_t { SemProtocolo, Autorizado, Cancelado, Outra };

struct TDocumentoXml : TIdentificacaoDocumento {
    std::string Emitente;
    // NF-e: dest; CT-e: the taker of the service.
    std::string Destinatario;
    std::array<double, quantidadeValores> Valores{};
    int Itens = 0;
    TSituacaoXml Situacao = TSituacaoXml::SemProtocolo;
    // The cStat of the protocol, for the findings.
    std::string StatusProtocolo;
    bool CanceladoPorEvento = false;
    TOrigem Origem;

    bool cancelado() const { return CanceladoPorEvento || Situacao == TSituacaoXml::Cancelado; }
};

// Something that kept an input out of the cross-check or made it doubtful; listed, never fatal.
struct TProblema {
    std::string Tipo;
    // "SPED" or "XML".
    std::string Lado;
    std::string Chave;
    std::string Arquivo;
    int64_t Linha = 0;
    std::string Detalhe;
};

struct TDivergencia {
    std::string Chave;
    std::string Modelo;
    std::string Numero;
    std::optional<TDataCelula> Data;
    std::string CampoSped;
    TValorCelula ValorSped;
    std::string CampoXml;
    TValorCelula ValorXml;
    std::optional<double> Diferenca;
};

} // namespace corvane::cruzamento
