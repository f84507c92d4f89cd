#include "Estilo.h"

#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace corvane::gui {

TPainel::TPainel(QWidget* aPai) : QFrame(aPai)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void TPainel::paintEvent(QPaintEvent*)
{
    QPainter pintor(this);
    pintor.setRenderHint(QPainter::Antialiasing);
    pintor.setPen(Qt::NoPen);
    pintor.setBrush(corPainel);
    pintor.drawRoundedRect(rect(), 12, 12);
}

QPushButton* criarBotaoPainel(const QString& aTexto, const QString& aNome, QWidget* aPai)
{
    auto* botao = new QPushButton(aTexto, aPai);
    botao->setObjectName(aNome);
    botao->setProperty("painel", true);
    botao->setCursor(Qt::PointingHandCursor);
    botao->setMinimumHeight(50);
    return botao;
}

QLabel* criarRotulo(const QString& aTexto, int aTamanhoFonte, QWidget* aPai, bool aNegrito)
{
    auto* rotulo = new QLabel(aTexto, aPai);
    QFont fonte = rotulo->font();
    fonte.setPixelSize(aTamanhoFonte);
    fonte.setBold(aNegrito);
    rotulo->setFont(fonte);
    return rotulo;
}

QGroupBox* criarGrupo(const QString& aTitulo, QWidget* aPai)
{
    return new QGroupBox(aTitulo, aPai);
}

QScrollArea* criarRolagem(QWidget* aConteudo, QWidget* aPai)
{
    auto* rolagem = new QScrollArea(aPai);
    rolagem->setProperty("rolagem", true);
    rolagem->setFrameShape(QFrame::NoFrame);
    rolagem->setWidgetResizable(true);
    rolagem->setWidget(aConteudo);
    return rolagem;
}

TPainel* criarPainelPagina(QWidget* aPagina)
{
    auto* painel = new TPainel;
    auto* layout = new QVBoxLayout(aPagina);
    layout->setContentsMargins(40, alturaBarraTopo + 8, 40, 30);
    layout->addWidget(criarRolagem(painel, aPagina));
    return painel;
}

QVBoxLayout* criarColunaTitulada(QWidget* aPagina, const QString& aTitulo, int aHorizontal, int aVertical, int aEspaco)
{
    TPainel* painel = criarPainelPagina(aPagina);
    auto* coluna = new QVBoxLayout(painel);
    coluna->setContentsMargins(aHorizontal, aVertical, aHorizontal, aVertical);
    coluna->setSpacing(aEspaco);
    auto* titulo = criarRotulo(aTitulo, 26, painel, true);
    titulo->setAlignment(Qt::AlignHCenter);
    coluna->addWidget(titulo);
    return coluna;
}

QString folhaEstilo()
{
    return QStringLiteral(R"(
QWidget { color: #007028; }
QPushButton[painel="true"] {
    background-color: #2E7D5B; color: white; font-size: 18px; border: none; border-radius: 6px;
    padding: 6px 18px;
}
QPushButton[painel="true"]:hover { background-color: #379069; }
QPushButton[painel="true"]:pressed { background-color: #236148; }
QPushButton[painel="true"]:disabled { background-color: #6F9E8B; color: #E4EFEA; }
QGroupBox {
    font-size: 18px; font-weight: bold; border: 1px solid #5E9C87; border-radius: 8px;
    margin-top: 16px; padding: 18px 14px 12px 14px;
}
QGroupBox::title { subcontrol-origin: margin; left: 14px; padding: 0 4px; }
QLineEdit {
    background: #EAF5F0; color: #00451A; border: 1px solid #5E9C87; border-radius: 4px;
    padding: 4px 6px; font-size: 16px;
}
QProgressBar {
    background: #EAF5F0; border: 1px solid #5E9C87; border-radius: 4px; text-align: center;
    color: #00451A;
}
QProgressBar::chunk { background-color: #2E7D5B; border-radius: 3px; }
QToolButton[menu="true"] {
    border: none; background: transparent; text-align: left; font-size: 16px; color: #007028;
    padding-left: 8px;
}
QToolButton[menu="true"]:hover { background: rgba(255, 255, 255, 60); }
QToolButton#btnHome, QToolButton#SpeedButton1, QToolButton#btnFechar {
    border: none; background: transparent; font-size: 16px; color: #007028;
}
QToolButton#btnHome:hover, QToolButton#SpeedButton1:hover, QToolButton#btnFechar:hover {
    background: rgba(255, 255, 255, 70);
}
QScrollArea[rolagem="true"], QScrollArea[rolagem="true"] > QWidget > QWidget { background: transparent; }
)");
}

} // namespace corvane::gui
