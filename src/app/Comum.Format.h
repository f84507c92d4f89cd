#pragma once
// Input masks: an edit box shows its value reduced to digits while it has the focus and laid out
// again by the mask of its kind when it loses it. The same functions strip masks before values are
// validated or sent on.
#include <string>

namespace corvane {

// The mask kinds; the windows pass the number.
enum class TTipoFormato {
    tfCNPJ = 0,
    tfCPF = 1,
    tfInscricaoEstadual = 2,
    tfCPFCNPJ = 3,
    tfTelefone = 4,
    tfCelular = 5,
    tfPersonalizado = 6,
    tfValor = 7,
    tfMoeda = 8,
    tfCEP = 9,
    tfData = 10,
    tfValorTresCasas = 11,
};

// What formatar and removerFormatacao need of a control: its text. The windows wrap their edit
// boxes and labels in it; any other control is passed as null and left alone.
class ITextoEditavel {
public:
    virtual ~ITextoEditavel() = default;
    virtual std::string texto() const = 0;
    virtual void setTexto(const std::string& aTexto) = 0;
};

// The characters '0' to '9' of the text, in order.
std::string removerMascara(const std::string& aTexto);
// Lays aValor into aMascara: every '#' takes the next character of the value, any other character
// is copied; stops right after the value's last character or at the end of the mask.
std::string aplicarMascara(const std::string& aMascara, const std::string& aValor);
// The state registration laid out by the mask of aEstado (two capital letters); empty for any other state text.
std::string mascaraInscricaoEstadual(const std::string& aDigitos, const std::string& aEstado);
// aDigitos / 100 as "#,##0.00" in pt-BR ("123456" → "1.234,56"); empty or unreadable → "0,00".
std::string formatarValor(const std::string& aDigitos);
// aDigitos / 1000 as "#,##0.000".
std::string formatarValorTresCasas(const std::string& aDigitos);
// "dd/mm/yyyy" from the first 8 digits, empty when that is no valid date; fewer digits give the
// partial mask unchecked.
std::string formatarData(const std::string& aDigitos);

// Strips the control's mask and writes it back formatted by the kind (aExtra: the state of kind 2,
// the mask of kind 6, the currency symbol of kind 8). Kinds beyond 11 leave the text as it was.
void formatar(ITextoEditavel* aControle, int aTipo, const std::string& aExtra = "");
void formatar(ITextoEditavel* aControle, TTipoFormato aTipo, const std::string& aExtra = "");
// Replaces the control's text by its digits.
void removerFormatacao(ITextoEditavel* aControle);

} // namespace corvane
