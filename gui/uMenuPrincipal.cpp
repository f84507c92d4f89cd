/*
 * Builds the borderless main window as a stack of hidden pages, with a top bar, corner buttons and
 * a resize grip placed by hand over it, and handles moving, painting and closing it. The
 * constructor first builds every page and the overlays, then connects signals, then places widgets
 * and finally lets iniciar choose the first page; each step needs the widgets of the one before.
 * Switching to any page but home or sign-up brings the top bar forward. Closing, "Voltar" and
 * "Sair" go through semConversao, so a running conversion is cancelled and waited for first. Mouse
 * presses that no control takes drag the window.
 */
#include "uMenuPrincipal.h"

#include "MenuLateral.h"
#include "Recursos.h"
#include "aplicacao/Control.Principal.h"
#include "uMenuPrincipal.Conta.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QSizeGrip>
#include <QStackedWidget>
#include <QToolButton>
#include <QWindow>

#include <algorithm>

namespace corvane::gui {

// Without a system frame, the window supplies its own minimise, close, resize grip and dragging.
TfrmMenuPrincipal::TfrmMenuPrincipal(QWidget* aPai) : QWidget(aPai, Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmMenuPrincipal"));
    setWindowTitle(QStringLiteral("Corvane"));
    setWindowIcon(icone(QStringLiteral("corvane")));
    setMinimumSize(larguraMinimaJanela, alturaMinimaJanela);
    setAcceptDrops(true);
    resize(larguraJanela, alturaJanela);
    setStyleSheet(folhaEstilo());
    QFont fonte = font();
    fonte.setPixelSize(16);
    setFont(fonte);

    tcPrincipal = new QStackedWidget(this);
    tcPrincipal->setObjectName(QStringLiteral("tcPrincipal"));

    // All pages are built before the top bar, so the bar and corner buttons are later siblings of
    // the stack and lie above it. The ligar* steps come after because their connections use those
    // widgets.
    montarPaginaHome();
    montarPaginasImportacao();
    montarPaginasVerificacao();
    montarPaginaCadastro();
    montarPaginaDadosCadastrais();
    montarBarraTopo();
    ligarNavegacao();
    ligarImportacoes();
    ligarVerificacoes();
    ligarDadosCadastrais();
    dispor();
    iniciar();
}

TfrmMenuPrincipal::~TfrmMenuPrincipal()
{
    // Stops any running conversion and waits for its worker, so the worker does not report to a
    // window that is being destroyed.
    encerrarConversao();
}

void TfrmMenuPrincipal::montarBarraTopo()
{
    layoutHome = new QWidget(this);
    layoutHome->setObjectName(QStringLiteral("layoutHome"));

    auto* layout = new QHBoxLayout(layoutHome);
    layout->setContentsMargins(4, 0, 0, 0);
    btnHome = new QToolButton(layoutHome);
    btnHome->setObjectName(QStringLiteral("btnHome"));
    btnHome->setText(QStringLiteral("Voltar"));
    btnHome->setIcon(icone(QStringLiteral("voltar")));
    btnHome->setIconSize(QSize(26, 26));
    btnHome->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The button is a little shorter than the bar, so it fits inside it.
    btnHome->setFixedSize(113, alturaBarraTopo - 4);
    btnHome->setCursor(Qt::PointingHandCursor);
    layout->addWidget(btnHome);
    layout->addStretch(1);

    // Minimise and close stay in the corner on every page, over the top bar.
    const auto botaoCanto = [this](const QString& aNome, const QString& aIcone, const QString& aDica) {
        // Parented to the window rather than the top bar, so the corner buttons stay visible when
        // the bar is hidden on home and sign-up.
        auto* botao = new QToolButton(this);
        botao->setObjectName(aNome);
        botao->setIcon(icone(aIcone));
        botao->setIconSize(QSize(22, 22));
        botao->setToolTip(aDica);
        botao->raise();
        return botao;
    };
    SpeedButton1 = botaoCanto(QStringLiteral("SpeedButton1"), QStringLiteral("minimizar"), QStringLiteral("Minimizar"));
    btnFechar = botaoCanto(QStringLiteral("btnFechar"), QStringLiteral("fechar"), QStringLiteral("Fechar"));

    gripTamanho = new QSizeGrip(this);
    gripTamanho->setObjectName(QStringLiteral("gripTamanho"));
    gripTamanho->resize(gripTamanho->sizeHint());
    gripTamanho->raise();
}

void TfrmMenuPrincipal::dispor()
{
    // The stack fills the window and the bar overlays its top strip. The 33-pixel corner buttons
    // sit at the right edge: at width 1000, close is at x 967 and minimise at x 934.
    tcPrincipal->setGeometry(rect());
    layoutHome->setGeometry(0, 0, width(), alturaBarraTopo);
    btnFechar->setGeometry(width() - 33, 0, 33, 37);
    SpeedButton1->setGeometry(width() - 66, 0, 33, 37);
    gripTamanho->move(width() - gripTamanho->width(), height() - gripTamanho->height());
    disporHome();
}

void TfrmMenuPrincipal::ajustarATela(const QRect& aDisponivel)
{
    // Each side is the full size capped by the free area but never below the minimum. For example,
    // if the full width is larger than an 800-pixel free area, the width is 800 unless the minimum
    // width is larger.
    resize(std::max(minimumWidth(), std::min(larguraJanela, aDisponivel.width())),
           std::max(minimumHeight(), std::min(alturaJanela, aDisponivel.height())));
    // rect() is in local coordinates, so moving by the difference of the centres places the
    // window's centre on the free area's centre.
    move(aDisponivel.center() - rect().center());
}

void TfrmMenuPrincipal::resizeEvent(QResizeEvent* aEvento)
{
    QWidget::resizeEvent(aEvento);
    // The hand-placed widgets do not follow layouts, so every resize places them again.
    dispor();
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
        // The record is loaded before the page is shown, so it never appears with stale fields.
        CarregarDadosCadastrais();
        tcPrincipal->setCurrentWidget(tabDadosCadastrais);
    });
    // Ends the program at once; during a conversion, once confirmed and the conversion stopped.
    connect(mvMenuPrincipal->btnSair, &QToolButton::clicked, this, [this] {
        // semConversao returns true only when nothing runs, and then the program quits at once.
        // Otherwise the quit is handed over and happens once the conversion has stopped, if the
        // user confirmed.
        if (semConversao([] { QApplication::quit(); }))
            QApplication::quit();
    });
    connect(btnHome, &QToolButton::clicked, this, [this] {
        if (semConversao([this] { MostrarHome(); }))
            MostrarHome();
    });
    connect(SpeedButton1, &QToolButton::clicked, this, &QWidget::showMinimized);
    connect(btnFechar, &QToolButton::clicked, this, &QWidget::close);
}

void TfrmMenuPrincipal::iniciar()
{
    tcControleCliente->setCurrentWidget(tabDadosCadastro);
    tcDadosCadastrais->setCurrentWidget(tabDadosUsuario);
    // Every import status area starts hidden until a conversion shows it.
    for (auto* status : {&statusTxt, &statusExcel, &statusXml})
        status->Layout->hide();
    layoutHome->hide();
    // A valid local customer record opens home and starts the silent version check; otherwise the
    // window opens on sign-up.
    if (TControlPrincipal::New()->ValidarClienteLocal()) {
        MostrarHome();
        verificarVersaoAoIniciar();
    } else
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
    // Raising again restores the overlays above the page that has just been shown, since the page
    // may otherwise cover them.
    if (pagina != tabHome && pagina != tabCadastro) {
        layoutHome->show();
        layoutHome->raise();
        SpeedButton1->raise();
        btnFechar->raise();
        gripTamanho->raise();
    }
}

void TfrmMenuPrincipal::closeEvent(QCloseEvent* aEvento)
{
    // While a conversion runs, this close is refused and close() is queued to run again once the
    // conversion has stopped, if the user confirmed.
    if (semConversao([this] { close(); }))
        QWidget::closeEvent(aEvento);
    else
        aEvento->ignore();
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
    // Other buttons get the default handling and never start a drag.
    if (aEvento->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(aEvento);
    // The platform's own window move is preferred. The manual drag below is used only when it is
    // unavailable or refuses.
    if (windowHandle() && windowHandle()->startSystemMove())
        return;
    FArrastando = true;
    // Keeps the cursor's offset from the frame's top-left, so the window moves without jumping
    // under the cursor.
    FInicioArraste = aEvento->globalPosition().toPoint() - frameGeometry().topLeft();
}

void TfrmMenuPrincipal::mouseMoveEvent(QMouseEvent* aEvento)
{
    if (FArrastando && (aEvento->buttons() & Qt::LeftButton))
        move(aEvento->globalPosition().toPoint() - FInicioArraste);
}

void TfrmMenuPrincipal::mouseReleaseEvent(QMouseEvent* aEvento)
{
    // Any release ends a manual drag, whichever button is released.
    FArrastando = false;
    QWidget::mouseReleaseEvent(aEvento);
}

} // namespace corvane::gui
