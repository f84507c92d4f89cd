/*
 * Names the Qt application, installs its translations and catches any exception thrown while an
 * event is delivered, handing it to tratarErroAplicacao to show its message in the error dialog.
 */
#include "Aplicacao.h"

#include "Comum.Idioma.h"
#include "Comum.ThreadUtils.h"
#include "app/Comum.Mensagens.h"

namespace corvane::gui {

TAplicacao::TAplicacao(int& argc, char** argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Corvane"));
    setDesktopFileName(QStringLiteral("corvane"));
    instalarTraducaoQt(*this);
}

bool TAplicacao::notify(QObject* aReceptor, QEvent* aEvento)
{
    try {
        return QApplication::notify(aReceptor, aEvento);
    } catch (...) {
        tratarErroAplicacao(std::current_exception());
        // Reports the event as handled, so the event loop goes on after the dialog.
        return true;
    }
}

void tratarErroAplicacao(const std::exception_ptr& aErro)
{
    mensagemErro(mensagemDoErro(aErro));
}

} // namespace corvane::gui
