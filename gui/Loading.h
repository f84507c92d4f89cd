#pragma once
// The busy overlay: a black veil over the whole window, a white spinning ring
// above the centre and a message below it. One overlay exists at a time; while
// it is up, the window under it takes no pointer or keyboard input.
#include <QPointer>
#include <QString>

class QLabel;
class QVariantAnimation;
class QWidget;

namespace corvane::gui {

class TFundoLoading;
class TArcoLoading;

class TLoading {
public:
    // Puts the overlay over Frm with the text msg; an overlay already up is
    // removed first.
    static void Show(QWidget* Frm, const QString& msg);
    // Removes the overlay; nothing happens when none is up.
    static void Hide();
    // Whether an overlay is up (and over which window), and its text.
    static bool visivel();
    static QWidget* janela();
    static QString mensagem();

private:
    static QPointer<TFundoLoading> FFundo;
    static QPointer<QWidget> FLayout;
    static QPointer<TArcoLoading> FArco;
    static QPointer<QVariantAnimation> FAnimacao;
    static QPointer<QLabel> FMensagem;
};

} // namespace corvane::gui
