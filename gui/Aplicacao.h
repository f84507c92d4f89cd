#pragma once
// The program's application object: an error that escapes a window's handler
// ends that handler and is shown with its message, as the event loop's default
// handler does.
#include <QApplication>

#include <exception>

namespace corvane::gui {

class TAplicacao final : public QApplication {
public:
    TAplicacao(int& argc, char** argv);
    bool notify(QObject* aReceptor, QEvent* aEvento) override;
};

// The default error handler: shows the error's message in the error dialog.
void tratarErroAplicacao(const std::exception_ptr& aErro);

} // namespace corvane::gui
