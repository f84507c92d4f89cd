#pragma once
// The fields of one document found on both sides, compared pair by pair: identity (model, series,
// number) as numbers, date, participant, state (cancelled or not), amounts within the tolerance,
// and the item count where the EFD lists items.
#include "cruzamento/Cruzamento.Documentos.h"

#include <vector>

namespace corvane::cruzamento {

// Appends one divergence per field that disagrees; false when all agree.
bool compararDocumentos(const TDocumentoSped& aSped, const TDocumentoXml& aXml, double aTolerancia,
                        std::vector<TDivergencia>& aDivergencias);

// A document the XML side knows only by its cancellation event: the EFD must have it cancelled.
bool compararSoCancelamento(const TDocumentoSped& aSped, std::vector<TDivergencia>& aDivergencias);

// A number cell for a text of digits (leading zeros dropped), the text itself otherwise.
TValorCelula numeroOuTexto(const std::string& aTexto);

// COD_SIT 02 and 03: the document was cancelled.
bool situacaoCancelada(const std::string& aCodigoSituacao);

} // namespace corvane::cruzamento
