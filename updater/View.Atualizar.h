#pragma once
// The updater's one window: a borderless 571 × 204 panel with a gradient, a status label and a
// progress bar. Once shown it runs the update, starts the main program again when the update asks
// for it, and closes.
#include "qt/Comum.InterfaceQt.h"

#include <QStringList>
#include <QWidget>

#include <string>

class QLabel;
class QProgressBar;

namespace corvane {

class TviewBrevantor : public QWidget {
    Q_OBJECT

public:
    TviewBrevantor();

    // Takes the link from the command line (its first argument; in developer mode the setting
    // LinkDownloadDesenvolvimento when there is none). Without a link it says so and returns false:
    // the program then ends.
    bool FormCreate(const QStringList& aArgumentos);
    // Runs the update with the window's bar and label, starts the main program again when asked to,
    // and closes the window.
    void FormActivate();
    const std::string& Link() const { return FLink; }

    QLabel* lblProgresso;
    QProgressBar* ProgressBar1;

protected:
    void paintEvent(QPaintEvent* aEvento) override;
    void showEvent(QShowEvent* aEvento) override;

private:
    void abrirArquivo(const std::string& aNomeArquivo);

    std::string FLink;
    bool FAtivada = false;
    TBarraProgressoQt FBarra;
    TTextoStatusQt FTexto;
};

} // namespace corvane
