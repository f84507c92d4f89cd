#include "Comum.FormatQt.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>

namespace corvane::gui {
namespace {

class TMascaraFoco final : public QObject {
public:
    TMascaraFoco(QLineEdit* aEdit, TTipoFormato aTipo, std::string aExtra)
        : QObject(aEdit), FEdit(aEdit), FTipo(aTipo), FExtra(std::move(aExtra))
    {
    }

protected:
    bool eventFilter(QObject* aObjeto, QEvent* aEvento) override
    {
        if (aObjeto == FEdit) {
            if (aEvento->type() == QEvent::FocusIn)
                removerFormatacao(FEdit);
            else if (aEvento->type() == QEvent::FocusOut)
                formatar(FEdit, FTipo, FExtra);
        }
        return false;
    }

private:
    QLineEdit* FEdit;
    TTipoFormato FTipo;
    std::string FExtra;
};

} // namespace

TTextoEditavelQt::TTextoEditavelQt(QLineEdit* aEdit) : FEdit(aEdit)
{
}

TTextoEditavelQt::TTextoEditavelQt(QLabel* aRotulo) : FRotulo(aRotulo)
{
}

std::string TTextoEditavelQt::texto() const
{
    if (FEdit)
        return FEdit->text().toStdString();
    return FRotulo ? FRotulo->text().toStdString() : std::string();
}

void TTextoEditavelQt::setTexto(const std::string& aTexto)
{
    if (FEdit)
        FEdit->setText(QString::fromStdString(aTexto));
    else if (FRotulo)
        FRotulo->setText(QString::fromStdString(aTexto));
}

void formatar(QLineEdit* aEdit, TTipoFormato aTipo, const std::string& aExtra)
{
    TTextoEditavelQt texto(aEdit);
    corvane::formatar(&texto, aTipo, aExtra);
}

void removerFormatacao(QLineEdit* aEdit)
{
    TTextoEditavelQt texto(aEdit);
    corvane::removerFormatacao(&texto);
}

void mascararAoEditar(QLineEdit* aEdit, TTipoFormato aTipo, const std::string& aExtra)
{
    aEdit->installEventFilter(new TMascaraFoco(aEdit, aTipo, aExtra));
}

} // namespace corvane::gui
