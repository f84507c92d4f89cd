#pragma once
// The window's colours and the few widget shapes every page repeats (panel,
// panel button, group, status area), so that the pages read as their layout and
// nothing else.
#include <QColor>
#include <QFrame>
#include <QPushButton>

class QGroupBox;
class QLabel;
class QProgressBar;
class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace corvane::gui {

// Colours of the window (ARGB as the artwork gives them).
inline const QColor corFundoTopo{0xCE, 0xEC, 0xE2};
inline const QColor corFundoBase{0x5E, 0x9C, 0x87};
inline const QColor corTexto{0x00, 0x70, 0x28};
inline const QColor corPainel{0x7C, 0xB1, 0x9F};
inline const QColor corMenuAberto{0x9B, 0xC8, 0xB9};

// The window opens at this size when the screen has room, and shrinks down to the minimum on small
// laptop screens (its pages then scroll).
constexpr int larguraJanela = 1052;
constexpr int alturaJanela = 716;
constexpr int larguraMinimaJanela = 760;
constexpr int alturaMinimaJanela = 520;
constexpr int alturaBarraTopo = 42;

// A rounded panel filled with the panel colour.
class TPainel : public QFrame {
public:
    explicit TPainel(QWidget* aPai = nullptr);

protected:
    void paintEvent(QPaintEvent* aEvento) override;
};

// A rounded button of the panels: white caption, font 18.
QPushButton* criarBotaoPainel(const QString& aTexto, const QString& aNome, QWidget* aPai);
// A caption in the text colour.
QLabel* criarRotulo(const QString& aTexto, int aTamanhoFonte, QWidget* aPai, bool aNegrito = false);
// A titled group on a panel.
QGroupBox* criarGrupo(const QString& aTitulo, QWidget* aPai);

// aConteudo in a frameless, see-through scroll area that scrolls only when the window is too small
// for it.
QScrollArea* criarRolagem(QWidget* aConteudo, QWidget* aPai);

// The panel of a page of the window: clear of the top bar and of the window's edges, scrolling when
// the window is too small for it.
TPainel* criarPainelPagina(QWidget* aPagina);
// That panel with a column whose first row is the page's title, centred; aHorizontal and aVertical
// inside the panel, aEspaco between rows. Returns the column.
QVBoxLayout* criarColunaTitulada(QWidget* aPagina, const QString& aTitulo, int aHorizontal, int aVertical, int aEspaco);

// The style sheet of the whole program.
QString folhaEstilo();

} // namespace corvane::gui
