/*
 * Builds the home page's side navigation pane: a column of buttons that widens to show captions,
 * with a background that fades between transparent and the open colour. abrir widens the pane at
 * once and starts the fade-in. fechar starts the fade-out, and the pane narrows only when that
 * fade finishes. Both animations feed setCorFundo, whose colour paintEvent fills. FAberto is the
 * state both calls check, so repeated calls do nothing and a late finish does not collapse a menu
 * that was reopened.
 */
#include "MenuLateral.h"

#include "Estilo.h"
#include "Recursos.h"

#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace corvane::gui {
namespace {

// Transparent in the menu's own hue, so that the fade does not pass through
// grey.
const QColor corFechado{corMenuAberto.red(), corMenuAberto.green(), corMenuAberto.blue(), 0};

// Both fades use TMenuLateral::duracaoAnimacaoMs and are parented to aDono, so they are deleted
// with it.
QVariantAnimation* criarAnimacao(QObject* aDono, const QColor& aDe, const QColor& aPara, QEasingCurve::Type aCurva)
{
    auto* animacao = new QVariantAnimation(aDono);
    animacao->setStartValue(aDe);
    animacao->setEndValue(aPara);
    animacao->setDuration(TMenuLateral::duracaoAnimacaoMs);
    animacao->setEasingCurve(aCurva);
    return animacao;
}

} // namespace

// The background starts at corFechado, matching the collapsed width set below.
TMenuLateral::TMenuLateral(QWidget* aPai) : QWidget(aPai), FCorFundo(corFechado)
{
    setObjectName(QStringLiteral("mvMenuPrincipal"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 4, 0, 12);
    layout->setSpacing(0);
    // Each entry is created with this widget as its parent, which is how setLargura's findChildren
    // reaches every one of them.
    btnMaster = criarEntrada(QStringLiteral("Menu"), QStringLiteral("btnMaster"), QStringLiteral("menu"));
    btnImportarTXT =
        criarEntrada(QStringLiteral("Importar Txt do SPED"), QStringLiteral("btnImportarTXT"), QStringLiteral("txt"));
    btnImportarExcel = criarEntrada(QStringLiteral("Importar Excel do SPED"), QStringLiteral("btnImportarExcel"),
                                    QStringLiteral("excel"));
    btnImportarXML =
        criarEntrada(QStringLiteral("Importar XML"), QStringLiteral("btnImportarXML"), QStringLiteral("xml"));
    btnValidar = criarEntrada(QStringLiteral("Validar SPED"), QStringLiteral("btnValidar"), QStringLiteral("validar"));
    btnCruzar =
        criarEntrada(QStringLiteral("Cruzar XML × SPED"), QStringLiteral("btnCruzar"), QStringLiteral("cruzar"));
    btnDadosCadastrais =
        criarEntrada(QStringLiteral("Dados Cadastrais"), QStringLiteral("btnDadosCadastrais"), QStringLiteral("dados"));
    btnSair = criarEntrada(QStringLiteral("Sair"), QStringLiteral("btnSair"), QStringLiteral("sair"));

    layout->addWidget(btnMaster);
    layout->addSpacing(40);
    layout->addWidget(btnImportarTXT);
    layout->addSpacing(20);
    layout->addWidget(btnImportarExcel);
    layout->addSpacing(20);
    layout->addWidget(btnImportarXML);
    layout->addSpacing(20);
    layout->addWidget(btnValidar);
    layout->addSpacing(20);
    layout->addWidget(btnCruzar);
    // The stretch pushes Dados Cadastrais and Sair to the bottom of the pane.
    layout->addStretch(1);
    layout->addWidget(btnDadosCadastrais);
    layout->addSpacing(30);
    layout->addWidget(btnSair);

    // Starts collapsed at 47 wide, with icons only.
    setLargura(larguraFechado);

    // Opening eases in (slow start) and closing eases out (slow end); both fades report each
    // colour through valueChanged.
    FAnimacaoAbrir = criarAnimacao(this, corFechado, corMenuAberto, QEasingCurve::InQuad);
    FAnimacaoFechar = criarAnimacao(this, corMenuAberto, corFechado, QEasingCurve::OutQuad);
    for (auto* animacao : {FAnimacaoAbrir, FAnimacaoFechar})
        connect(animacao, &QVariantAnimation::valueChanged, this,
                [this](const QVariant& aValor) { setCorFundo(aValor.value<QColor>()); });
    // Collapsed only once the fade is over, so the captions fade out with the
    // background.
    connect(FAnimacaoFechar, &QVariantAnimation::finished, this, [this] {
        // Checked again because the menu may have been reopened before the fade-out ended.
        if (!FAberto)
            setLargura(larguraFechado);
    });
    // btnMaster is the only entry connected here, and it toggles the pane.
    connect(btnMaster, &QToolButton::clicked, this, &TMenuLateral::alternar);
}

QToolButton* TMenuLateral::criarEntrada(const QString& aTexto, const QString& aNome, const QString& aIcone)
{
    auto* botao = new QToolButton(this);
    botao->setObjectName(aNome);
    botao->setProperty("menu", true);
    botao->setText(aTexto);
    botao->setToolTip(aTexto);
    botao->setIcon(icone(aIcone));
    botao->setIconSize(QSize(30, 30));
    botao->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // Buttons start 47 by 50; setLargura later changes only their width.
    botao->setFixedSize(larguraFechado, 50);
    botao->setCursor(Qt::PointingHandCursor);
    return botao;
}

void TMenuLateral::abrir()
{
    // Calling abrir again while open does nothing, so the fade is not restarted.
    if (FAberto)
        return;
    FAberto = true;
    // Stopping the fade-out keeps it from competing with the fade-in over the colour.
    FAnimacaoFechar->stop();
    // The pane widens before the fade, so the captions appear at once; raise keeps the wider pane
    // above the sibling widgets it now covers.
    setLargura(larguraAberto);
    raise();
    FAnimacaoAbrir->start();
}

void TMenuLateral::fechar()
{
    if (!FAberto)
        return;
    FAberto = false;
    // The width stays open here; the finished handler collapses the pane after the fade-out.
    FAnimacaoAbrir->stop();
    FAnimacaoFechar->start();
}

void TMenuLateral::alternar()
{
    if (FAberto)
        fechar();
    else
        abrir();
}

void TMenuLateral::setLargura(int aLargura)
{
    // Collapsed, the entries are icons alone; open, icon and caption.
    const bool aberto = aLargura == larguraAberto;
    setFixedWidth(aLargura);
    // findChildren searches recursively for every QToolButton below this widget. For example,
    // setLargura(250) gives each button a width of 250 with its caption beside the icon; any other
    // value, such as 47, shows icons only.
    for (auto* botao : findChildren<QToolButton*>()) {
        botao->setToolButtonStyle(aberto ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
        botao->setFixedWidth(aLargura);
    }
}

void TMenuLateral::setCorFundo(const QColor& aCor)
{
    FCorFundo = aCor;
    // update schedules a repaint, so paintEvent draws the new colour.
    update();
}

void TMenuLateral::paintEvent(QPaintEvent*)
{
    QPainter pintor(this);
    // Fills the whole pane with the current colour; at alpha 0 the parent shows through.
    pintor.fillRect(rect(), FCorFundo);
}

} // namespace corvane::gui
