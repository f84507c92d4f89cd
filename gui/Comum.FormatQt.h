#pragma once
// Masks on the Qt controls: an edit box or a label seen as the core's editable
// text, and the convention of the masked edit boxes (digits alone while
// focused, the mask again on leaving).
#include "app/Comum.Format.h"

#include <QObject>
#include <QPointer>

class QLabel;
class QLineEdit;

namespace corvane::gui {

class TTextoEditavelQt final : public ITextoEditavel {
public:
    explicit TTextoEditavelQt(QLineEdit* aEdit);
    explicit TTextoEditavelQt(QLabel* aRotulo);
    std::string texto() const override;
    void setTexto(const std::string& aTexto) override;

private:
    QPointer<QLineEdit> FEdit;
    QPointer<QLabel> FRotulo;
};

// formatar / removerFormatacao on a Qt edit box.
void formatar(QLineEdit* aEdit, TTipoFormato aTipo, const std::string& aExtra = "");
void removerFormatacao(QLineEdit* aEdit);

// Gives the edit box its enter and exit handlers: removerFormatacao on
// focus-in, formatar with the kind on focus-out. The handler lives as long as
// the edit box.
void mascararAoEditar(QLineEdit* aEdit, TTipoFormato aTipo, const std::string& aExtra = "");

} // namespace corvane::gui
