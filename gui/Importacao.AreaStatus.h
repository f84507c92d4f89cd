#pragma once
// The status area at the foot of a page whose work runs on the worker: the progress bar with
// "Cancelar" at its right while the work runs, and the status text below them.
#include <QString>

class QLabel;
class QProgressBar;
class QPushButton;
class QWidget;

namespace corvane::gui {

struct TAreaStatus {
    QWidget* Layout = nullptr;
    QProgressBar* Progresso = nullptr;
    QLabel* Texto = nullptr;
    // Shown while the page's work runs.
    QPushButton* Cancelar = nullptr;
};

// Builds the area inside aPai, hidden, indented aRecuo on each side; aNome names the area (its
// "Cancelar" is aNome + "Cancelar"), the others its bar and text.
TAreaStatus criarAreaStatus(QWidget* aPai, int aRecuo, const QString& aNome, const QString& aNomeProgresso,
                            const QString& aNomeTexto);

} // namespace corvane::gui
