#pragma once
// Qt's own texts (file dialogs, standard buttons, context menus) in Brazilian Portuguese, from the
// translations the system's Qt ships.
class QCoreApplication;

namespace corvane::gui {

// Installs Qt's pt_BR translations on aAplicacao; false when the system has none (Qt's texts then
// stay in English).
bool instalarTraducaoQt(QCoreApplication& aAplicacao);

} // namespace corvane::gui
