/*
 * Compares an EFD document with the XML of the same key, recording each disagreement as a
 * TDivergencia. TComparador holds both documents and the output vector, so every finding carries
 * the EFD key, model and number. compararDocumentos checks identity first. When the EFD marks the
 * document cancelled, only the state is checked. Otherwise it goes on to state, date, participant,
 * the amount pairs and the item count. Both entry points report whether they appended anything,
 * not whether the vector is empty.
 */
#include "cruzamento/Cruzamento.Comparacao.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace corvane::cruzamento {
namespace {

// An empty text counts as not digits, so semZerosAEsquerda returns it unchanged.
bool soDigitos(const std::string& aTexto)
{
    return !aTexto.empty() && std::all_of(aTexto.begin(), aTexto.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Series and numbers agree as numbers: "001" is "1", and an empty series is series 0.
std::string semZerosAEsquerda(const std::string& aTexto)
{
    if (!soDigitos(aTexto))
        return aTexto;
    // "0012" gives "12" and "000" gives "0". Text with any non-digit is compared exactly as
    // written.
    const auto primeiro = aTexto.find_first_not_of('0');
    return primeiro == std::string::npos ? "0" : aTexto.substr(primeiro);
}

std::string normalizarSerie(const std::string& aTexto)
{
    // An empty series is the only special case, so "", "0" and "000" all match. For a model or
    // number, "" and "0" still differ.
    return aTexto.empty() ? "0" : semZerosAEsquerda(aTexto);
}

std::string textoSituacao(const TDocumentoXml& aXml)
{
    // The cancellation event outranks whatever the protocol says.
    if (aXml.CanceladoPorEvento)
        return "cancelado (evento 110111)";
    switch (aXml.Situacao) {
    case TSituacaoXml::Cancelado:
        return "cancelado (cStat " + aXml.StatusProtocolo + ")";
    case TSituacaoXml::Autorizado:
        return "autorizado (cStat " + aXml.StatusProtocolo + ")";
    case TSituacaoXml::Outra:
        return "cStat " + aXml.StatusProtocolo;
    case TSituacaoXml::SemProtocolo:
        break;
    }
    return "sem protocolo";
}

TValorCelula dataOuVazio(const std::optional<TDataCelula>& aData)
{
    return aData ? TValorCelula(*aData) : TValorCelula();
}

class TComparador {
public:
    // Holds references only, so it must not outlive the documents or the vector passed in.
    TComparador(const TDocumentoSped& aSped, const TDocumentoXml& aXml, std::vector<TDivergencia>& aDivergencias)
        : FSped(aSped), FXml(aXml), FDivergencias(aDivergencias)
    {
    }

    void divergencia(const std::string& aCampoSped, TValorCelula aValorSped, const std::string& aCampoXml,
                     TValorCelula aValorXml, std::optional<double> aDiferenca = std::nullopt)
    {
        // The finding takes the EFD date, or the XML date when the EFD has none.
        FDivergencias.push_back({FSped.Chave, FSped.Modelo, FSped.Numero, FSped.Data ? FSped.Data : FXml.Data,
                                 aCampoSped, std::move(aValorSped), aCampoXml, std::move(aValorXml), aDiferenca});
    }

    void identidade(const std::string& aCampoSped, const std::string& aSped, const std::string& aCampoXml,
                    const std::string& aXml, bool aSerie)
    {
        const bool iguais = aSerie ? normalizarSerie(aSped) == normalizarSerie(aXml)
                                   : semZerosAEsquerda(aSped) == semZerosAEsquerda(aXml);
        if (!iguais)
            divergencia(aCampoSped, numeroOuTexto(aSped), aCampoXml, numeroOuTexto(aXml));
    }

private:
    const TDocumentoSped& FSped;
    const TDocumentoXml& FXml;
    std::vector<TDivergencia>& FDivergencias;
};

} // namespace

TValorCelula numeroOuTexto(const std::string& aTexto)
{
    int64_t numero = 0;
    // Only up to 15 digits become an int64, so a 44-digit key stays text. "007" becomes 7.
    if (soDigitos(aTexto) && aTexto.size() <= 15 &&
        std::from_chars(aTexto.data(), aTexto.data() + aTexto.size(), numero).ec == std::errc())
        return numero;
    // An empty text gives an empty cell rather than an empty string cell.
    return aTexto.empty() ? TValorCelula() : TValorCelula(aTexto);
}

bool situacaoCancelada(const std::string& aCodigoSituacao)
{
    return aCodigoSituacao == "02" || aCodigoSituacao == "03";
}

bool compararDocumentos(const TDocumentoSped& aSped, const TDocumentoXml& aXml, double aTolerancia,
                        std::vector<TDivergencia>& aDivergencias)
{
    // The count before lets the result ignore entries already in the vector from earlier
    // documents.
    const std::size_t antes = aDivergencias.size();
    TComparador comparar(aSped, aXml, aDivergencias);
    comparar.identidade("COD_MOD", aSped.Modelo, "mod", aXml.Modelo, false);
    comparar.identidade("SER", aSped.Serie, "serie", aXml.Serie, true);
    comparar.identidade("NUM_DOC", aSped.Numero, aXml.Cte ? "nCT" : "nNF", aXml.Numero, false);

    // A cancelled document has only its identity in the EFD: its state is all there is to compare.
    if (situacaoCancelada(aSped.CodigoSituacao)) {
        // Only an XML that is authorized and not cancelled contradicts an EFD cancellation. An XML
        // without a protocol, or with another status, raises nothing here.
        if (aXml.Situacao == TSituacaoXml::Autorizado && !aXml.cancelado())
            comparar.divergencia("COD_SIT", aSped.CodigoSituacao, "situação", textoSituacao(aXml));
        return aDivergencias.size() != antes;
    }
    if (aXml.cancelado())
        comparar.divergencia("COD_SIT", aSped.CodigoSituacao, "situação", textoSituacao(aXml));
    // Compares optionals: both unset agree, and one set against one unset is a divergence.
    if (aSped.Data != aXml.Data)
        comparar.divergencia("DT_DOC", dataOuVazio(aSped.Data), "dhEmi", dataOuVazio(aXml.Data));

    // The other party: the recipient (the CT-e's taker) of what the company issued, else the issuer.
    if (!aSped.CodigoParticipante.empty()) {
        const std::string& outra = aSped.EmissaoPropria ? aXml.Destinatario : aXml.Emitente;
        // A participant code not found in 0150 leaves Participante empty, which then diverges from
        // any XML CNPJ/CPF.
        if (aSped.Participante != outra)
            comparar.divergencia("COD_PART " + aSped.CodigoParticipante + " (0150 CNPJ/CPF)",
                                 aSped.Participante.empty() ? TValorCelula() : TValorCelula(aSped.Participante),
                                 aSped.EmissaoPropria ? (aXml.Cte ? "tomador CNPJ/CPF" : "dest CNPJ/CPF")
                                                      : "emit CNPJ/CPF",
                                 outra.empty() ? TValorCelula() : TValorCelula(outra));
    }

    const auto valores = [&](const auto& aPares) {
        for (const TParValor& par : aPares) {
            const auto& sped = aSped.Valores[par.Valor];
            // Amounts the EFD does not carry are skipped. The XML side always has a value, 0 by
            // default.
            if (!sped)
                continue;
            // The difference is EFD minus XML. For example, 100.00 against 99.98 gives 0.02, which
            // exceeds 0.01 + 1e-9 with a tolerance of 0.01.
            const double diferenca = *sped - aXml.Valores[par.Valor];
            // The tolerance holds as written: 0,01 apart is equal with a tolerance of 0,01.
            if (std::fabs(diferenca) > aTolerancia + 1e-9)
                comparar.divergencia(par.CampoSped, *sped, par.CampoXml, aXml.Valores[par.Valor], diferenca);
        }
    };
    if (aXml.Cte)
        valores(paresCte);
    else
        valores(paresNfe);

    // Itens -1 means no C170 was counted, so the check is skipped. CT-e is never checked. For
    // example, 3 items against 5 gives a difference of -2.
    if (aSped.Itens >= 0 && !aXml.Cte && aSped.Itens != aXml.Itens)
        comparar.divergencia("C170 (itens)", static_cast<int64_t>(aSped.Itens), "det (itens)",
                             static_cast<int64_t>(aXml.Itens), static_cast<double>(aSped.Itens - aXml.Itens));
    return aDivergencias.size() != antes;
}

bool compararSoCancelamento(const TDocumentoSped& aSped, std::vector<TDivergencia>& aDivergencias)
{
    // The EFD already has it cancelled, so there is nothing to report.
    if (situacaoCancelada(aSped.CodigoSituacao))
        return false;
    // A blank XML document flagged only with the event, so textoSituacao yields the event text and
    // the finding's date comes from the EFD alone.
    TDocumentoXml evento;
    evento.CanceladoPorEvento = true;
    TComparador(aSped, evento, aDivergencias)
        .divergencia("COD_SIT", aSped.CodigoSituacao, "situação", textoSituacao(evento));
    return true;
}

} // namespace corvane::cruzamento
