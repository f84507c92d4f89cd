/*
 * Checks each field of a record against its layout column's type. Numbers are checked for digits,
 * decimal comma and decimal places, then for length in digits. Dates are checked for existence
 * and, in the EFDs, against the file's period; texts other than RTF are checked for length in
 * characters. Each column's field type is derived once per layout and cached under the layout's
 * address in FTipos. Period checks read DtIni and DtFin from the shared context and do nothing
 * until both hold valid dates.
 */
#include "validacao/Validacao.Formatos.h"

#include "app/Comum.Regional.h"

#include <algorithm>

namespace corvane::validacao {
namespace {

bool digito(char c)
{
    return c >= '0' && c <= '9';
}

std::size_t digitos(std::string_view aValor)
{
    // Only digits count toward a number's size, so the sign and the comma add nothing.
    return static_cast<std::size_t>(std::count_if(aValor.begin(), aValor.end(), digito));
}

// Characters of a UTF-8 text. In a Latin-1 one the accented letters are bytes outside UTF-8's
// continuation range, so the count is never more than the text's.
std::size_t caracteres(std::string_view aValor)
{
    // Example: "ação" is 6 bytes in UTF-8 and counts as 4 characters.
    return static_cast<std::size_t>(std::count_if(
        aValor.begin(), aValor.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// "ddmmyyyy" → "yyyymmdd", which compares as text in date order.
std::string ordenavel(std::string_view aData)
{
    // Example: "15032024" → "20240315". Callers pass only dates that dataValida accepted.
    return std::string(aData.substr(4, 4)) + std::string(aData.substr(2, 2)) + std::string(aData.substr(0, 2));
}

// "yyyymmdd" five years earlier.
std::string cincoAnosAntes(const std::string& aData)
{
    // Example: "20240315" → "20190315"; only the year changes.
    return std::to_string(std::stoi(aData.substr(0, 4)) - 5) + aData.substr(4);
}

bool dataValida(std::string_view aValor)
{
    TDataCelula data;
    // Years before 1900 are refused even when the date exists.
    return lerDataDDMMAAAA(aValor, data) && data.Ano >= 1900;
}

// Document dates may come before the period (an entry of an older document), never after its end.
bool dataDocumento(const std::string& aCampo)
{
    return aCampo == "DT_DOC" || aCampo == "DT_E_S" || aCampo == "DT_A_P";
}

// The EFD ICMS-IPI's assessment periods (ICMS, ICMS-ST, DIFAL, IPI, CIAP, production), which lie
// inside the file's; other records' DT_INI and DT_FIN (an item's former description) may not.
bool registroPeriodo(std::string_view aTipo)
{
    return aTipo == "E100" || aTipo == "E200" || aTipo == "E300" || aTipo == "E500" || aTipo == "G110" ||
           aTipo == "K100";
}

} // namespace

void TRegrasFormatos::registro(const TRegistroLido& aRegistro, TContextoArquivo& aContexto)
{
    if (!aRegistro.Layout)
        return;
    const TBLOCOS& layout = *aRegistro.Layout;
    // tipoCampo runs once per column of each layout met, not once per record.
    auto tipos = FTipos.find(&layout);
    if (tipos == FTipos.end()) {
        std::vector<TTipoCampo> porColuna;
        for (const auto& coluna : layout.COLUNAS)
            porColuna.push_back(tipoCampo(coluna->Tipo));
        tipos = FTipos.emplace(&layout, std::move(porColuna)).first;
    }
    // Column 0 is REG; empty fields are not checked.
    for (std::size_t i = 1; i < layout.COLUNAS.size(); ++i) {
        const std::string_view valor = aRegistro.valor(i);
        if (valor.empty())
            continue;
        const TCOLUNAS& coluna = *layout.COLUNAS[i];
        switch (tipos->second[i]) {
        case TTipoCampo::tNumero:
            // Length is checked only for a well-formed number, so one value gets at most one
            // FORMATO finding.
            if (verificarNumero(aRegistro, coluna, valor, aContexto))
                verificarTamanho(aRegistro, coluna, valor, digitos(valor), "dígitos", aContexto);
            break;
        case TTipoCampo::tData:
            // An invalid date gets a DATA finding and no period check.
            if (!dataValida(valor))
                aContexto.achado(aRegistro.Linha, aRegistro.Tipo, coluna.NomeColuna, valor, TRegra::Data,
                                 TSeveridade::Erro, "data inválida: esperada uma data existente no formato ddmmaaaa");
            else
                verificarPeriodo(aRegistro, coluna, valor, aContexto);
            break;
        case TTipoCampo::tTexto:
            // RTF fields have no length check.
            if (coluna.Tipo != "RTF")
                verificarTamanho(aRegistro, coluna, valor, caracteres(valor), "caracteres", aContexto);
            break;
        }
    }
}

bool TRegrasFormatos::verificarNumero(const TRegistroLido& aRegistro, const TCOLUNAS& aColuna, std::string_view aValor,
                                      TContextoArquivo& aContexto)
{
    // registro never passes an empty value, which front() requires.
    std::string_view numero = aValor;
    if (numero.front() == '-')
        numero.remove_prefix(1);
    // Splits at the first comma or point; a second separator lands in decimais and fails the digit
    // test, so "1.234,56" is malformed.
    const std::size_t separador = numero.find_first_of(",.");
    const std::string_view inteira = numero.substr(0, separador);
    const std::string_view decimais =
        separador == std::string_view::npos ? std::string_view() : numero.substr(separador + 1);
    const bool digitos = !inteira.empty() && std::all_of(inteira.begin(), inteira.end(), digito) &&
                         std::all_of(decimais.begin(), decimais.end(), digito);
    const auto achado = [&](const std::string& aMensagem) {
        aContexto.achado(aRegistro.Linha, aRegistro.Tipo, aColuna.NomeColuna, aValor, TRegra::Formato,
                         TSeveridade::Erro, aMensagem);
    };
    // Here Tamanho is the number of decimal places allowed; 0 or less puts no limit on them.
    const std::string esperado =
        aColuna.Tamanho > 0 ? "até " + std::to_string(aColuna.Tamanho) + " casas decimais" : "casas decimais";
    // The first failing test is the one reported: "12," and "-" are malformed, "12.5" is well
    // formed but uses a point, and "1,234" has too many decimals for a column whose Tamanho is 2.
    // Without a separator, index 0 holds a digit, so the point test cannot fire.
    if (!digitos || (separador != std::string_view::npos && decimais.empty()))
        achado("número esperado: só dígitos, com vírgula antes das " + esperado);
    else if (numero[separador == std::string_view::npos ? 0 : separador] == '.')
        achado("o separador decimal é a vírgula, não o ponto");
    else if (aColuna.Tamanho > 0 && decimais.size() > static_cast<std::size_t>(aColuna.Tamanho))
        achado("número com " + std::to_string(decimais.size()) + " casas decimais; o campo admite até " +
               std::to_string(aColuna.Tamanho));
    else
        return true;
    return false;
}

void TRegrasFormatos::verificarTamanho(const TRegistroLido& aRegistro, const TCOLUNAS& aColuna, std::string_view aValor,
                                       std::size_t aTamanho, const char* aUnidade, TContextoArquivo& aContexto)
{
    // A TamanhoMaximo of 0 or less means no limit.
    if (aColuna.TamanhoMaximo <= 0 || aTamanho <= static_cast<std::size_t>(aColuna.TamanhoMaximo))
        return;
    aContexto.achado(aRegistro.Linha, aRegistro.Tipo, aColuna.NomeColuna, aValor, TRegra::Formato, TSeveridade::Erro,
                     "o campo admite até " + std::to_string(aColuna.TamanhoMaximo) + " " + aUnidade + "; tem " +
                         std::to_string(aTamanho));
}

void TRegrasFormatos::verificarPeriodo(const TRegistroLido& aRegistro, const TCOLUNAS& aColuna, std::string_view aValor,
                                       TContextoArquivo& aContexto)
{
    // Applies only to the EFDs: ECD, ECF and the opening record are skipped, and so is every date
    // until the context holds a valid period.
    if (aContexto.ecd() || aContexto.ecf() || aRegistro.Layout->BLOCOABERTURA || !dataValida(aContexto.DtIni) ||
        !dataValida(aContexto.DtFin))
        return;
    const std::string& campo = aColuna.NomeColuna;
    const std::string data = ordenavel(aValor);
    const bool documento = dataDocumento(campo);
    // Document dates are checked in any record; DT_INI and DT_FIN only in the period records, and
    // other date fields not at all.
    if (!documento && !registroPeriodo(aRegistro.Tipo))
        return;
    if (!documento && campo != "DT_INI" && campo != "DT_FIN")
        return;
    // A document date may precede the period, so antes stays false for it.
    const bool antes = !documento && data < ordenavel(aContexto.DtIni);
    // Example: with DtIni "01032024", a DT_DOC before "20190301" gets a warning only, and no error
    // follows for it.
    if (campo == "DT_DOC" && data < cincoAnosAntes(ordenavel(aContexto.DtIni))) {
        aContexto.achado(aRegistro.Linha, aRegistro.Tipo, campo, aValor, TRegra::Periodo, TSeveridade::Aviso,
                         "documento emitido mais de cinco anos antes do início do período (" + aContexto.DtIni +
                             "): o direito ao crédito já teria se extinguido; confira a data");
        return;
    }
    // Period-record dates must lie within DtIni..DtFin; document dates must only not fall after
    // DtFin.
    if (!antes && data <= ordenavel(aContexto.DtFin))
        return;
    aContexto.achado(aRegistro.Linha, aRegistro.Tipo, campo, aValor, TRegra::Periodo, TSeveridade::Erro,
                     documento ? "a data não pode ser posterior ao fim do período do arquivo (" + aContexto.DtFin + ")"
                               : "a data deve estar no período do arquivo (" + aContexto.DtIni + " a " +
                                     aContexto.DtFin + ")");
}

} // namespace corvane::validacao
