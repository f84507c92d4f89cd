/*
 * Turns a sheet's format rules into libxlsxwriter formats. TRegrasFormato keeps the rules and, per
 * column, the indexes of the rules touching it. resolverDeNovo merges the rules covering a cell
 * and also finds the run of rows where that merge stays the same, which resolver reuses without
 * searching again. TFormatosXlsx creates each distinct style once, keyed by a text built from its
 * members. TFormatoResolvido adds the date and date-time variants only when a date is first
 * written.
 */
#include "spreadsheet/Planilha.Formatos.h"

#include "app/Comum.Erros.h"
#include "spreadsheet/Comum.ExcelUtils.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <utility>

namespace corvane::planilha {
namespace {

constexpr double TamanhoFontePadrao = 11;
constexpr const char* FormatoData = "dd/mm/yyyy";
constexpr const char* FormatoDataHora = "dd/mm/yyyy hh:mm:ss";

// The spreadsheet's horizontal alignment constants, as the layouts write them.
uint8_t alinhamentoLxw(int16_t aAlinhamento)
{
    switch (aAlinhamento) {
    case 1:
        return LXW_ALIGN_NONE; // geral
    case -4131:
        return LXW_ALIGN_LEFT;
    case xlCenter:
        return LXW_ALIGN_CENTER;
    case xlRight:
        return LXW_ALIGN_RIGHT;
    case 5:
        return LXW_ALIGN_FILL;
    case -4130:
        return LXW_ALIGN_JUSTIFY;
    case 7:
        return LXW_ALIGN_CENTER_ACROSS;
    case -4117:
        return LXW_ALIGN_DISTRIBUTED;
    default:
        throw EInterno("Alinhamento horizontal desconhecido: " + std::to_string(aAlinhamento) + ".");
    }
}

} // namespace

lxw_format* TFormatosXlsx::formato(const TRegraFormato& aEstilo)
{
    // Nothing set is the default style, so no format is created or cached.
    if (!aEstilo.Negrito && !aEstilo.TamanhoFonte && !aEstilo.Alinhamento && !aEstilo.FormatoNumero)
        return nullptr;
    // For example, bold, size 11 and "0.00" give "N1|T11.000000|A-|F=0.00"; the "=" keeps an empty
    // format code apart from an unset one ("F-").
    std::string chave;
    chave += aEstilo.Negrito ? (*aEstilo.Negrito ? "N1" : "N0") : "N-";
    chave += "|T" + (aEstilo.TamanhoFonte ? std::to_string(*aEstilo.TamanhoFonte) : std::string("-"));
    chave += "|A" + (aEstilo.Alinhamento ? std::to_string(*aEstilo.Alinhamento) : std::string("-"));
    chave += "|F" + (aEstilo.FormatoNumero ? "=" + *aEstilo.FormatoNumero : std::string("-"));
    // operator[] inserts nullptr for a new key, which is what triggers creation below; a failed
    // creation leaves nullptr, so a later call tries again.
    auto& formato = FFormatos[chave];
    if (!formato) {
        formato = workbook_add_format(FWorkbook);
        if (!formato)
            throw EInterno("Não foi possível criar um formato de célula: memória insuficiente.");
        if (aEstilo.Negrito && *aEstilo.Negrito)
            format_set_bold(formato);
        if (aEstilo.TamanhoFonte)
            format_set_font_size(formato, *aEstilo.TamanhoFonte);
        if (aEstilo.Alinhamento)
            format_set_align(formato, alinhamentoLxw(*aEstilo.Alinhamento));
        if (aEstilo.FormatoNumero)
            format_set_num_format(formato, aEstilo.FormatoNumero->c_str());
    }
    return formato;
}

void TFormatoResolvido::resolverData(bool aComHora, TFormatosXlsx& aFormatos)
{
    // Slot 0 holds the date-only format and slot 1 the date-with-time format, each resolved at
    // most once.
    const size_t i = aComHora ? 1 : 0;
    if (FDataResolvida[i])
        return;
    TRegraFormato estilo = Estilo;
    // With time, the range's number format is always replaced. Without time, a range format that
    // formatoEhData accepts is kept; any other is replaced by dd/mm/yyyy.
    if (aComHora)
        estilo.FormatoNumero = FormatoDataHora;
    else if (!estilo.FormatoNumero || !formatoEhData(*estilo.FormatoNumero))
        estilo.FormatoNumero = FormatoData;
    FFormatoData[i] = aFormatos.formato(estilo);
    FIndiceXfData[i] = lxw_format_get_xf_index(FFormatoData[i]);
    FDataResolvida[i] = true;
}

lxw_format* TFormatoResolvido::formatoData(bool aComHora, TFormatosXlsx& aFormatos)
{
    resolverData(aComHora, aFormatos);
    return FFormatoData[aComHora ? 1 : 0];
}

int TFormatoResolvido::indiceXfData(bool aComHora, TFormatosXlsx& aFormatos)
{
    resolverData(aComHora, aFormatos);
    return FIndiceXfData[aComHora ? 1 : 0];
}

void TRegrasFormato::adicionar(const TRegraFormato& aRegra)
{
    // Called only for its exception on an unknown alignment; the result is discarded.
    if (aRegra.Alinhamento)
        alinhamentoLxw(*aRegra.Alinhamento);
    if (aRegra.TamanhoFonte && (*aRegra.TamanhoFonte < 1 || *aRegra.TamanhoFonte > 409))
        throw EInterno("Tamanho de fonte inválido: " + std::to_string(*aRegra.TamanhoFonte) + ".");
    const auto& faixa = aRegra.Faixa;
    FRegras.push_back(aRegra);
    // Columns are 1-based, so column c lives at index c-1 and the vector must reach ColunaFinal.
    if (FRegrasPorColuna.size() < static_cast<size_t>(faixa.ColunaFinal))
        FRegrasPorColuna.resize(faixa.ColunaFinal);
    for (int coluna = faixa.ColunaInicial; coluna <= faixa.ColunaFinal; ++coluna) {
        FRegrasPorColuna[coluna - 1].push_back(FRegras.size() - 1);
        // What the column resolved before no longer holds: no row is in an empty run.
        if (static_cast<size_t>(coluna) <= FResolvidos.size())
            FResolvidos[coluna - 1].Ate = 0;
    }
}

TFormatoResolvido& TRegrasFormato::resolverDeNovo(int64_t aLinha, int aColuna, TFormatosXlsx& aFormatos)
{
    // Grows the cache so this column has a slot to store its answer in.
    if (FResolvidos.size() < static_cast<size_t>(aColuna))
        FResolvidos.resize(aColuna);

    // The rules of this column, later ones over earlier ones, and the rows where that holds.
    TFormatoResolvido resolvido;
    // Starts from all rows and narrows the run with each rule. For rules on rows 2..10 and 5..20
    // and row 3, the second lies below (Ate=4) and the first covers it (De=2), so the answer holds
    // for rows 2..4.
    resolvido.Ate = MaximoLinhas;
    if (static_cast<size_t>(aColuna) <= FRegrasPorColuna.size()) {
        for (size_t indice : FRegrasPorColuna[aColuna - 1]) {
            const auto& regra = FRegras[indice];
            if (aLinha < regra.Faixa.LinhaInicial) {
                resolvido.Ate = std::min(resolvido.Ate, regra.Faixa.LinhaInicial - 1);
                continue;
            }
            if (aLinha > regra.Faixa.LinhaFinal) {
                resolvido.De = std::max(resolvido.De, regra.Faixa.LinhaFinal + 1);
                continue;
            }
            resolvido.De = std::max(resolvido.De, regra.Faixa.LinhaInicial);
            resolvido.Ate = std::min(resolvido.Ate, regra.Faixa.LinhaFinal);
            // Rules are visited in the order they were added, so a later rule overrides only the
            // members it sets.
            auto& estilo = resolvido.Estilo;
            if (regra.Negrito)
                estilo.Negrito = regra.Negrito;
            if (regra.TamanhoFonte)
                estilo.TamanhoFonte = regra.TamanhoFonte;
            if (regra.Alinhamento)
                estilo.Alinhamento = regra.Alinhamento;
            if (regra.FormatoNumero)
                estilo.FormatoNumero = regra.FormatoNumero;
        }
    }
    resolvido.Formato = aFormatos.formato(resolvido.Estilo);
    resolvido.Medida = medidaFormato(resolvido.Estilo.FormatoNumero.value_or(""));
    // The default style has no format and uses xf index 0.
    resolvido.IndiceXf = resolvido.Formato ? lxw_format_get_xf_index(resolvido.Formato) : 0;
    // For example, size 14 bold gives 14/11*1.1 = 1.4.
    resolvido.FatorLargura = resolvido.Estilo.TamanhoFonte.value_or(TamanhoFontePadrao) / TamanhoFontePadrao *
                             (resolvido.Estilo.Negrito.value_or(false) ? 1.1 : 1.0);
    // The returned reference lives in FResolvidos, so a later resize for a higher column can
    // invalidate it.
    return FResolvidos[aColuna - 1] = std::move(resolvido);
}

} // namespace corvane::planilha
