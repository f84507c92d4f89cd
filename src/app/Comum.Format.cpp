/*
 * Lays out Brazilian document numbers, phone numbers, postal codes, dates and amounts by masks in
 * which each '#' takes one character of the value, and strips masks back to digits. formatar reads
 * a control's text, reduces it to digits with removerMascara, picks a mask or number layout by
 * kind and writes the result back; removerFormatacao does only the stripping. Amounts given as
 * plain digits are placed exactly by string work, while other number text goes through the pt-BR
 * reader and writer. Dates are checked with lerDataBR only once all eight digits are present.
 */
#include "app/Comum.Format.h"

#include "app/Comum.Regional.h"

#include <map>

namespace corvane {
namespace {

const char* const kMascaraCNPJ = "##.###.###/####-##";
const char* const kMascaraCPF = "###.###.###-##";

bool somenteDigitos(const std::string& aTexto)
{
    return !aTexto.empty() && aTexto.find_first_not_of("0123456789") == std::string::npos;
}

// Digits / 10^aCasas written exactly, however many digits there are: "1234567" with 2 places
// gives "12.345,67".
std::string valorDeDigitos(const std::string& aDigitos, int aCasas)
{
    std::string digitos = aDigitos;
    const auto casas = static_cast<std::size_t>(aCasas);
    // Pads so that at least one integer digit remains: "5" with 2 places becomes "005", which
    // gives "0,05".
    if (digitos.size() <= casas)
        digitos.insert(0, casas + 1 - digitos.size(), '0');
    std::string inteira = digitos.substr(0, digitos.size() - casas);
    const std::string fracao = digitos.substr(digitos.size() - casas);
    const auto primeiro = inteira.find_first_not_of('0');
    // Leading zeros are dropped but one is kept: "000123" gives "1,23", and "000" gives "0,00".
    inteira = primeiro == std::string::npos ? "0" : inteira.substr(primeiro);
    std::string agrupada;
    for (std::size_t i = 0; i < inteira.size(); ++i) {
        // A dot goes before each group of three counted from the right: for "12345", i = 2 leaves
        // 3 digits, giving "12.345".
        if (i > 0 && (inteira.size() - i) % 3 == 0)
            agrupada += '.';
        agrupada += inteira[i];
    }
    return agrupada + "," + fracao;
}

std::string formatarComCasas(const std::string& aTexto, int aCasas)
{
    if (aTexto.empty())
        return valorDeDigitos("0", aCasas);
    // Text reaching here from formatar is already digits only or empty; the pt-BR path below
    // serves callers that pass other text.
    if (somenteDigitos(aTexto))
        return valorDeDigitos(aTexto, aCasas);
    // Any other number in the pt-BR form counts too; what is no number at all counts as 0.
    double valor = 0;
    if (!lerNumeroBR(aTexto, valor))
        valor = 0;
    // Only 2 or 3 places arrive from the callers here, so any other count divides by 1000.
    return formatarNumeroBR(valor / (aCasas == 2 ? 100.0 : 1000.0), aCasas, true);
}

// Length in bytes of the UTF-8 character starting with aByte.
std::size_t tamanhoCaractere(unsigned char aByte)
{
    // Lead-byte ranges of UTF-8. A continuation byte or plain ASCII counts as one byte.
    if (aByte >= 0xF0)
        return 4;
    if (aByte >= 0xE0)
        return 3;
    if (aByte >= 0xC0)
        return 2;
    return 1;
}

} // namespace

std::string removerMascara(const std::string& aTexto)
{
    std::string digitos;
    for (const char c : aTexto)
        if (c >= '0' && c <= '9')
            digitos += c;
    return digitos;
}

std::string aplicarMascara(const std::string& aMascara, const std::string& aValor)
{
    std::string resultado;
    std::size_t posicao = 0;
    for (const char c : aMascara) {
        // Stops as soon as the value runs out, so no trailing literal is written: "123" into
        // "##.###" gives "12.3". Characters beyond the mask's last '#' are dropped.
        if (posicao >= aValor.size())
            break;
        if (c == '#') {
            const std::size_t tamanho = tamanhoCaractere(static_cast<unsigned char>(aValor[posicao]));
            // std::string::append clamps the count, so a truncated multi-byte character at the end
            // copies only what is there.
            resultado.append(aValor, posicao, tamanho);
            posicao += tamanho;
        } else {
            resultado += c;
        }
    }
    return resultado;
}

std::string mascaraInscricaoEstadual(const std::string& aDigitos, const std::string& aEstado)
{
    // Keys are the two-letter state codes in capitals only: "sp" finds nothing and yields an empty
    // text.
    static const std::map<std::string, std::string> mascaras = {
        {"AC", "##.###.###/###-##"}, {"AL", "#########"},    {"AP", "#########"},      {"ES", "#########"},
        {"MA", "#########"},         {"MS", "#########"},    {"PI", "#########"},      {"AM", "##.###.###-#"},
        {"GO", "##.###.###-#"},      {"RN", "##.###.###-#"}, {"BA", "######-##"},      {"CE", "########-#"},
        {"PB", "########-#"},        {"RR", "########-#"},   {"DF", "###########-##"}, {"MT", "##########-#"},
        {"MG", "###.###.###/####"},  {"PA", "##-######-#"},  {"PR", "########-##"},    {"PE", "##.#.###.#######-#"},
        {"RJ", "##.###.##-#"},       {"RS", "###/#######"},  {"RO", "###.#####-#"},    {"SC", "###.###.###"},
        {"SP", "###.###.###.###"},   {"SE", "#########-#"},  {"TO", "###########"},
    };
    const auto achada = mascaras.find(aEstado);
    return achada == mascaras.end() ? std::string() : aplicarMascara(achada->second, aDigitos);
}

std::string formatarValor(const std::string& aDigitos)
{
    return formatarComCasas(aDigitos, 2);
}

std::string formatarValorTresCasas(const std::string& aDigitos)
{
    return formatarComCasas(aDigitos, 3);
}

std::string formatarData(const std::string& aDigitos)
{
    // substr tolerates shorter input. "1203" gives the partial "12/03", which is returned without
    // any check.
    const std::string digitos = aDigitos.substr(0, 8);
    const std::string data = aplicarMascara("##/##/####", digitos);
    if (digitos.size() < 8)
        return data;
    TDataCelula lida;
    // A complete date that lerDataBR refuses becomes empty, which clears the box.
    return lerDataBR(data, lida) ? data : std::string();
}

void formatar(ITextoEditavel* aControle, int aTipo, const std::string& aExtra)
{
    if (!aControle)
        return;
    const std::string original = aControle->texto();
    const std::string d = removerMascara(original);
    std::string resultado;
    // Switches on the number because the windows pass it; the enum overload only forwards.
    switch (aTipo) {
    case static_cast<int>(TTipoFormato::tfCNPJ):
        resultado = aplicarMascara(kMascaraCNPJ, d);
        break;
    case static_cast<int>(TTipoFormato::tfCPF):
        resultado = aplicarMascara(kMascaraCPF, d);
        break;
    case static_cast<int>(TTipoFormato::tfInscricaoEstadual):
        resultado = mascaraInscricaoEstadual(d, aExtra);
        break;
    case static_cast<int>(TTipoFormato::tfCPFCNPJ):
        // More than 11 digits takes the CNPJ layout (14 digits); 11 or fewer take the CPF layout.
        resultado = aplicarMascara(d.size() > 11 ? kMascaraCNPJ : kMascaraCPF, d);
        break;
    case static_cast<int>(TTipoFormato::tfTelefone):
        resultado = aplicarMascara("(##) ####-####", d);
        break;
    case static_cast<int>(TTipoFormato::tfCelular):
        // One box takes both: ten digits are a landline, which has one digit fewer.
        resultado = aplicarMascara(d.size() == 10 ? "(##) ####-####" : "(##) #####-####", d);
        break;
    case static_cast<int>(TTipoFormato::tfPersonalizado):
        resultado = aplicarMascara(aExtra, d);
        break;
    case static_cast<int>(TTipoFormato::tfValor):
        resultado = formatarValor(d);
        break;
    case static_cast<int>(TTipoFormato::tfMoeda):
        // With no symbol given, "R$" is used: "12345" gives "R$ 123,45".
        resultado = (aExtra.empty() ? std::string("R$") : aExtra) + " " + formatarValor(d);
        break;
    case static_cast<int>(TTipoFormato::tfCEP):
        resultado = aplicarMascara("##.###-###", d);
        break;
    case static_cast<int>(TTipoFormato::tfData):
        resultado = formatarData(d);
        break;
    case static_cast<int>(TTipoFormato::tfValorTresCasas):
        resultado = formatarValorTresCasas(d);
        break;
    default:
        // An unknown kind, negative ones included, writes the original text back, mask and all.
        resultado = original;
        break;
    }
    aControle->setTexto(resultado);
}

void formatar(ITextoEditavel* aControle, TTipoFormato aTipo, const std::string& aExtra)
{
    formatar(aControle, static_cast<int>(aTipo), aExtra);
}

void removerFormatacao(ITextoEditavel* aControle)
{
    if (aControle)
        aControle->setTexto(removerMascara(aControle->texto()));
}

} // namespace corvane
