/*
 * Builds the widgets of the account forms with shared settings: labelled line edits, plain or
 * masked, panel and link buttons that never become the default, and centred headings. Further
 * helpers wire Enter to a button, hold focus back until the loading overlay is gone, and read or
 * clear a field.
 */
#include "Comum.CamposConta.h"

#include "Estilo.h"
#include "Loading.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace corvane::gui {
namespace {

// The label's object name takes the prefix lbl_, e.g. a field "email" gives "lbl_email"; a size of
// 0 or less keeps Qt's default length. setBuddy lets the label's shortcut focus the box.
QLineEdit* campo(QBoxLayout* aLayout, const char* aNome, const QString& aLegenda, int aTamanhoMaximo)
{
    auto* legenda = new QLabel(aLegenda);
    legenda->setObjectName(QString("lbl_") + aNome);
    auto* edit = new QLineEdit;
    edit->setObjectName(aNome);
    if (aTamanhoMaximo > 0)
        edit->setMaxLength(aTamanhoMaximo);
    legenda->setBuddy(edit);
    aLayout->addWidget(legenda);
    aLayout->addWidget(edit);
    return edit;
}

} // namespace

QLineEdit* criarCampo(QBoxLayout* aLayout, const char* aNome, const QString& aLegenda, int aTamanhoMaximo)
{
    return campo(aLayout, aNome, aLegenda, aTamanhoMaximo);
}

QLineEdit* criarCampoSenha(QBoxLayout* aLayout, const char* aNome, const QString& aLegenda, int aTamanhoMaximo)
{
    auto* edit = campo(aLayout, aNome, aLegenda, aTamanhoMaximo);
    edit->setEchoMode(QLineEdit::Password);
    return edit;
}

QPushButton* criarBotao(QWidget* aPai, const char* aNome, const QString& aLegenda)
{
    auto* botao = criarBotaoPainel(aLegenda, aNome, aPai);
    // In a dialog the Enter key would otherwise press the focused button as well.
    botao->setAutoDefault(false);
    return botao;
}

QPushButton* criarLink(QWidget* aPai, const char* aNome, const QString& aLegenda)
{
    auto* link = new QPushButton(aLegenda, aPai);
    link->setObjectName(aNome);
    link->setProperty("link", true);
    link->setFlat(true);
    // Not auto-default, as in criarBotao, so Enter in a dialog never presses it.
    link->setAutoDefault(false);
    link->setCursor(Qt::PointingHandCursor);
    link->setStyleSheet("QPushButton { border: none; background: transparent; color: #00451A; "
                        "text-decoration: underline; font-size: 16px; padding: 2px 6px; }"
                        "QPushButton:hover { color: #007028; }");
    return link;
}

QLabel* criarCabecalho(QWidget* aPai, const QString& aTexto)
{
    auto* cabecalho = criarRotulo(aTexto, 26, aPai, true);
    cabecalho->setObjectName("cabecalho");
    cabecalho->setAlignment(Qt::AlignCenter);
    return cabecalho;
}

void enterAciona(QLineEdit* aCampo, QAbstractButton* aBotao)
{
    // With the button as the context object, the connection ends when the button is deleted; a
    // disabled button ignores Enter.
    QObject::connect(aCampo, &QLineEdit::returnPressed, aBotao, [aBotao] {
        if (aBotao->isEnabled())
            aBotao->click();
    });
}

void focarAposOverlay(QWidget* aCampo)
{
    // While the overlay is visible, tries again every 20 ms until it is gone.
    if (!TLoading::visivel()) {
        aCampo->setFocus();
        return;
    }
    // The QPointer turns null if the field is deleted while waiting, which ends the retries.
    QPointer<QWidget> campo(aCampo);
    QTimer::singleShot(20, aCampo, [campo] {
        if (campo)
            focarAposOverlay(campo);
    });
}

std::string textoCampo(const QLineEdit* aCampo)
{
    return aCampo->text().toStdString();
}

void limparSenha(QLineEdit* aCampo)
{
    // setText, unlike typing, also drops the box's undo history.
    aCampo->setText(QString());
}

} // namespace corvane::gui
