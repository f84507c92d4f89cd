#include "uMenuPrincipal.h"

#include "Control.Principal.h"
#include "MenuLateral.h"
#include "Recursos.h"
#include "uMenuPrincipal.Conta.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QToolButton>
#include <QWindow>

namespace corvane::gui {

TfrmMenuPrincipal::TfrmMenuPrincipal(QWidget* aPai) : QWidget(aPai, Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmMenuPrincipal"));
    setWindowTitle(QStringLiteral("Corvane"));
    setWindowIcon(icone(QStringLiteral("corvane")));
    setFixedSize(larguraJanela, alturaJanela);
    setStyleSheet(folhaEstilo());
    QFont fonte = font();
    fonte.setPixelSize(16);
    setFont(fonte);

    tcPrincipal = new QStackedWidget(this);
    tcPrincipal->setObjectName(QStringLiteral("tcPrincipal"));
    tcPrincipal->setGeometry(rect());

    montarPaginaHome();
    montarPaginasImportacao();
    montarPaginaCadastro();
    montarPaginaDadosCadastrais();
    montarBarraTopo();
    ligarNavegacao();
    ligarImportacoes();
    ligarDadosCadastrais();
    iniciar();
}

TfrmMenuPrincipal::~TfrmMenuPrincipal() = default;

void TfrmMenuPrincipal::montarBarraTopo()
{
    layoutHome = new QWidget(this);
    layoutHome->setObjectName(QStringLiteral("layoutHome"));
    layoutHome->setGeometry(0, 0, larguraJanela, alturaBarraTopo);
    auto* layout = new QHBoxLayout(layoutHome);
    layout->setContentsMargins(4, 0, 0, 0);
    btnHome = new QToolButton(layoutHome);
    btnHome->setObjectName(QStringLiteral("btnHome"));
    btnHome->setText(QStringLiteral("Voltar"));
    btnHome->setIcon(icone(QStringLiteral("voltar")));
    btnHome->setIconSize(QSize(26, 26));
    btnHome->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    btnHome->setFixedSize(113, alturaBarraTopo - 4);
    btnHome->setCursor(Qt::PointingHandCursor);
    layout->addWidget(btnHome);
    layout->addStretch(1);

    // The minimise button stays in the corner on every page, over the top bar.
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setIcon(icone(QStringLiteral("minimizar")));
    SpeedButton1->setIconSize(QSize(22, 22));
    SpeedButton1->setToolTip(QStringLiteral("Minimizar"));
    SpeedButton1->setGeometry(larguraJanela - 33, 0, 33, 37);
    SpeedButton1->raise();
}

void TfrmMenuPrincipal::ligarNavegacao()
{
    connect(tcPrincipal, &QStackedWidget::currentChanged, this, &TfrmMenuPrincipal::paginaAlterada);
    connect(mvMenuPrincipal->btnImportarTXT, &QToolButton::clicked, this,
            [this] { tcPrincipal->setCurrentWidget(tabImportarTXT); });
    connect(mvMenuPrincipal->btnImportarExcel, &QToolButton::clicked, this,
            [this] { tcPrincipal->setCurrentWidget(tabImportarExcel); });
    connect(mvMenuPrincipal->btnImportarXML, &QToolButton::clicked, this,
            [this] { tcPrincipal->setCurrentWidget(tabImportarXml); });
    connect(mvMenuPrincipal->btnDadosCadastrais, &QToolButton::clicked, this, [this] {
        CarregarDadosCadastrais();
        tcPrincipal->setCurrentWidget(tabDadosCadastrais);
    });
    // Ends the program at once, without asking.
    connect(mvMenuPrincipal->btnSair, &QToolButton::clicked, qApp, &QApplication::quit);
    connect(btnHome, &QToolButton::clicked, this, &TfrmMenuPrincipal::MostrarHome);
    connect(SpeedButton1, &QToolButton::clicked, this, &QWidget::showMinimized);
}

void TfrmMenuPrincipal::iniciar()
{
    tcControleCliente->setCurrentWidget(tabDadosCadastro);
    tcDadosCadastrais->setCurrentWidget(tabDadosUsuario);
    for (auto* status : {&statusTxt, &statusExcel, &statusXml})
        status->Layout->hide();
    layoutHome->hide();
    if (TControlPrincipal::New()->ValidarClienteLocal())
        MostrarHome();
    else
        MostrarCadastro();
}

void TfrmMenuPrincipal::MostrarHome()
{
    mvMenuPrincipal->fechar();
    layoutHome->hide();
    tcPrincipal->setCurrentWidget(tabHome);
}

void TfrmMenuPrincipal::MostrarCadastro()
{
    layoutHome->hide();
    tcPrincipal->setCurrentWidget(tabCadastro);
    paginasConta->iniciarCadastro();
}

void TfrmMenuPrincipal::paginaAlterada(int)
{
    // Only MostrarHome and MostrarCadastro hide the top bar again.
    QWidget* pagina = tcPrincipal->currentWidget();
    if (pagina != tabHome && pagina != tabCadastro) {
        layoutHome->show();
        layoutHome->raise();
        SpeedButton1->raise();
    }
}

void TfrmMenuPrincipal::paintEvent(QPaintEvent*)
{
    QPainter pintor(this);
    QLinearGradient gradiente(0, 0, 0, height());
    gradiente.setColorAt(0, corFundoTopo);
    gradiente.setColorAt(1, corFundoBase);
    pintor.fillRect(rect(), gradiente);
}

// Presses that no control took (top bar, page background) move the window.
void TfrmMenuPrincipal::mousePressEvent(QMouseEvent* aEvento)
{
    if (aEvento->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(aEvento);
    if (windowHandle() && windowHandle()->startSystemMove())
        return;
    FArrastando = true;
    FInicioArraste = aEvento->globalPosition().toPoint() - frameGeometry().topLeft();
}

void TfrmMenuPrincipal::mouseMoveEvent(QMouseEvent* aEvento)
{
    if (FArrastando && (aEvento->buttons() & Qt::LeftButton))
        move(aEvento->globalPosition().toPoint() - FInicioArraste);
}

void TfrmMenuPrincipal::mouseReleaseEvent(QMouseEvent* aEvento)
{
    FArrastando = false;
    QWidget::mouseReleaseEvent(aEvento);
}

} // namespace corvane::gui
