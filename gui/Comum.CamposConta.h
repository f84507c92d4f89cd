#pragma once
// Building blocks of the account pages and the password-recovery window: captioned edit boxes,
// buttons, links, Enter keys that press a button, and the reading and wiping of what was typed.
#include <QString>

#include <string>

class QAbstractButton;
class QBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace corvane::gui {

// A caption above a new edit box, both added to aLayout; the box is named aNome, its caption
// "lbl_" + aNome. aTamanhoMaximo 0 leaves the box unlimited.
QLineEdit* criarCampo(QBoxLayout* aLayout, const char* aNome, const QString& aLegenda, int aTamanhoMaximo = 0);
// As criarCampo, with the characters hidden.
QLineEdit* criarCampoSenha(QBoxLayout* aLayout, const char* aNome, const QString& aLegenda, int aTamanhoMaximo = 0);
// A panel button that the Enter key of a dialog does not press by itself.
QPushButton* criarBotao(QWidget* aPai, const char* aNome, const QString& aLegenda);
// A button drawn as a link.
QPushButton* criarLink(QWidget* aPai, const char* aNome, const QString& aLegenda);
// The page's header line.
QLabel* criarCabecalho(QWidget* aPai, const QString& aTexto);

// The Enter key in aCampo acts as a click on aBotao.
void enterAciona(QLineEdit* aCampo, QAbstractButton* aBotao);

// The busy overlay keeps the keyboard while it is up: aCampo gets the focus once it is gone.
void focarAposOverlay(QWidget* aCampo);

// The box's text as UTF-8.
std::string textoCampo(const QLineEdit* aCampo);
// Empties a password box, its undo history included.
void limparSenha(QLineEdit* aCampo);

} // namespace corvane::gui
