#pragma once
// The program's artwork (SVG, built into the program): icons of the menu and
// the top bar, the program icon and the logo of the home page.
#include <QIcon>
#include <QString>
#include <QWidget>

class QSvgRenderer;

namespace corvane::gui {

// The icon recursos/<aNome>.svg, drawn sharp at every size the buttons use.
QIcon icone(const QString& aNome);

// The product logo, drawn to the widget's size.
class TLogo final : public QWidget {
public:
    explicit TLogo(QWidget* aPai);

protected:
    void paintEvent(QPaintEvent* aEvento) override;

private:
    QSvgRenderer* FRenderizador;
};

} // namespace corvane::gui
