// Pages, side menu, top bar, minimising and dragging the main window.
#include "MenuLateral.h"
#include "TesteGui.h"
#include "app/uFuncoesUteis.h"
#include "uMenuPrincipal.h"

#include <QRegularExpression>

#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

using namespace corvane;
using namespace corvane::gui;
using namespace corvane::teste;

namespace {

// Clicks through the window handle at the control's centre, mapped into window coordinates, so
// whichever widget the window hit-tests there receives the press. A hidden control fails first,
// named by its object name. A QVERIFY2 failure returns from this helper only, so the calling test
// goes on.
void clicar(QWidget* aJanela, QWidget* aControle)
{
    QVERIFY2(aControle->isVisible(), qPrintable(aControle->objectName()));
    QTest::mouseClick(aJanela->windowHandle(), Qt::LeftButton, {},
                      aControle->mapTo(aJanela, aControle->rect().center()));
}

} // namespace

// init gives every test a fresh window that opens on home with a customer record, and cleanup
// destroys it, so no state carries over between tests.
class TesteNavegacao : public QObject {
    Q_OBJECT

public slots:
    // Registered by name as a URL handler, it collects each URL the window asks the system to open
    // instead of opening it.
    void abrirUrl(const QUrl& aUrl) { FUrls << aUrl; }

private slots:
    void init() { F = std::make_unique<TJanelaDeTeste>(); }
    void cleanup() { F.reset(); }

    // 1052×716 without a frame, with no visible tab bars on any of the three page stacks, and the
    // default sub-pages selected.
    void janelaSemBordaNoTamanho()
    {
        QCOMPARE(F->Janela.size(), QSize(1052, 716));
        QVERIFY(F->Janela.windowFlags() & Qt::FramelessWindowHint);
        for (auto* pilha : {F->Janela.tcPrincipal, F->Janela.tcControleCliente, F->Janela.tcDadosCadastrais})
            QVERIFY(pilha->findChildren<QTabBar*>().isEmpty());
        QCOMPARE(F->Janela.tcDadosCadastrais->currentWidget(), F->Janela.tabDadosUsuario);
        QCOMPARE(F->Janela.tcControleCliente->currentWidget(), F->Janela.tabDadosCadastro);
        for (auto* status : {&F->Janela.statusTxt, &F->Janela.statusExcel, &F->Janela.statusXml})
            QVERIFY(status->Layout->isHidden());
    }

    // Closed, the menu is narrow, its background fully transparent and its buttons icon-only.
    // Opening sets the width and the button style at once, but the colour animates, hence QTRY.
    // Closing animates the width back, after which the alpha is already 0.
    void menuAbreEFechaComACor()
    {
        TMenuLateral* menu = F->Janela.mvMenuPrincipal;
        QCOMPARE(menu->width(), TMenuLateral::larguraFechado);
        QCOMPARE(menu->corFundo().alpha(), 0);
        QCOMPARE(menu->btnMaster->toolButtonStyle(), Qt::ToolButtonIconOnly);

        clicar(&F->Janela, menu->btnMaster);
        QVERIFY(menu->aberto());
        QCOMPARE(menu->width(), TMenuLateral::larguraAberto);
        QCOMPARE(menu->btnImportarTXT->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
        QTRY_COMPARE(menu->corFundo(), corMenuAberto);

        clicar(&F->Janela, menu->btnMaster);
        QVERIFY(!menu->aberto());
        QTRY_COMPARE(menu->width(), TMenuLateral::larguraFechado);
        QCOMPARE(menu->corFundo().alpha(), 0);

        // Each animation runs afresh on the next opening.
        clicar(&F->Janela, menu->btnMaster);
        QTRY_COMPARE(menu->corFundo(), corMenuAberto);
    }

    // The variable is read when a window is built. The window made in init, without it, keeps the
    // button hidden, and a second window built while the variable is set shows it.
    void importarXmlEscondidoSalvoPorConfiguracao()
    {
        QVERIFY(F->Janela.mvMenuPrincipal->btnImportarXML->isHidden());
        TVariavelAmbiente mostrar("CORVANE_MOSTRARIMPORTARXML", "1");
        TfrmMenuPrincipal outra;
        QVERIFY(!outra.mvMenuPrincipal->btnImportarXML->isHidden());
    }

    // Object names of a side-menu button and of the page it should show, both looked up with
    // findChild/objectName.
    void paginasEBarraDoTopo_data()
    {
        QTest::addColumn<QString>("entrada");
        QTest::addColumn<QString>("pagina");
        QTest::newRow("TXT") << "btnImportarTXT"
                             << "tabImportarTXT";
        QTest::newRow("Excel") << "btnImportarExcel"
                               << "tabImportarExcel";
        QTest::newRow("Dados Cadastrais") << "btnDadosCadastrais"
                                          << "tabDadosCadastrais";
    }

    void paginasEBarraDoTopo()
    {
        QFETCH(QString, entrada);
        QFETCH(QString, pagina);
        QCOMPARE(F->Janela.tcPrincipal->currentWidget(), F->Janela.tabHome);
        QVERIFY(F->Janela.layoutHome->isHidden());

        // The menu is opened first, then the row's button is clicked.
        clicar(&F->Janela, F->Janela.mvMenuPrincipal->btnMaster);
        clicar(&F->Janela, F->Janela.mvMenuPrincipal->findChild<QToolButton*>(entrada));
        QCOMPARE(F->Janela.tcPrincipal->currentWidget()->objectName(), pagina);
        QVERIFY(F->Janela.layoutHome->isVisible());
        // On any page but home the top bar spans the full window width and is 42 pixels high, with
        // a 113-pixel "Voltar" button.
        QCOMPARE(F->Janela.layoutHome->geometry(), QRect(0, 0, 1052, 42));
        QCOMPARE(F->Janela.btnHome->text(), QStringLiteral("Voltar"));
        QCOMPARE(F->Janela.btnHome->width(), 113);

        // Going back returns to home, hides the bar again and leaves the menu closed.
        clicar(&F->Janela, F->Janela.btnHome);
        QCOMPARE(F->Janela.tcPrincipal->currentWidget(), F->Janela.tabHome);
        QVERIFY(F->Janela.layoutHome->isHidden());
        QVERIFY(!F->Janela.mvMenuPrincipal->aberto());
    }

    void paginaDadosCadastraisMostraAVersaoEOSite()
    {
        // The button is clicked with the menu closed, so it must be visible as an icon.
        clicar(&F->Janela, F->Janela.mvMenuPrincipal->btnDadosCadastrais);
        QCOMPARE(F->Janela.txtDadosVersaoSistema->text(),
                 QStringLiteral("Versão do Sistema : ") + QString::fromStdString(versaoSistema()));
        // The version is four dot-separated numbers, for example 1.2.3.4.
        QVERIFY(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+\\.\\d+$"))
                    .match(QString::fromStdString(versaoSistema()))
                    .hasMatch());
        for (auto* campo : {F->Janela.edtDadosCpfCnpj, F->Janela.edtDadosEmail, F->Janela.edtDadosNome,
                            F->Janela.edtDadosTelefone, F->Janela.edtDadosVersaoConfig})
            QVERIFY(campo->isReadOnly());

        // The site comes from CORVANE_SITEPRODUTO. The https handler is installed only around the
        // emitted linkActivated, so the comparison sees just that one request.
        TVariavelAmbiente site("CORVANE_SITEPRODUTO", "https://exemplo.invalid/corvane");
        QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "abrirUrl");
        FUrls.clear();
        F->Janela.Text11->linkActivated(F->Janela.Text11->text());
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QCOMPARE(FUrls, QList<QUrl>{QUrl(QStringLiteral("https://exemplo.invalid/corvane"))});
    }

    void minimizar()
    {
        // SpeedButton1 is the top button that minimises the window.
        clicar(&F->Janela, F->Janela.SpeedButton1);
        QVERIFY(F->Janela.windowState() & Qt::WindowMinimized);
    }

    // A press on the page area or on the top bar drags the window along with the
    // pointer.
    void arrastarJanela_data()
    {
        // False presses at (600, 400) on the home page; true switches to a page that shows the top
        // bar and presses at (500, 20), inside its 42-pixel height.
        QTest::addColumn<bool>("barraDoTopo");
        QTest::newRow("área da página") << false;
        QTest::newRow("barra do topo") << true;
    }

    void arrastarJanela()
    {
        QFETCH(bool, barraDoTopo);
        QPoint inicio(600, 400);
        if (barraDoTopo) {
            F->Janela.tcPrincipal->setCurrentWidget(F->Janela.tabImportarTXT);
            inicio = QPoint(500, 20);
        }
        // A known starting position, so the expected end is that position plus the 30×20 drag.
        F->Janela.move(100, 80);
        const QPoint antes = F->Janela.pos();
        QWindow* janela = F->Janela.windowHandle();
        // The pointer moves on the screen; positions are given in the window as it
        // is at each step.
        const QPoint destino = F->Janela.mapToGlobal(inicio) + QPoint(30, 20);
        // The target is fixed once on the screen. Because the window moves under the pointer, each
        // later event maps it back with mapFromGlobal at that moment, for example a window moved
        // by (30, 20) gives a local point 30×20 closer to its origin.
        QTest::mousePress(janela, Qt::LeftButton, {}, inicio);
        QTest::mouseMove(janela, F->Janela.mapFromGlobal(destino));
        // The move may land after the event, hence QTRY. The release must leave the window where
        // the drag put it.
        QTRY_COMPARE(F->Janela.pos(), antes + QPoint(30, 20));
        QTest::mouseRelease(janela, Qt::LeftButton, {}, F->Janela.mapFromGlobal(destino));
        QCOMPARE(F->Janela.pos(), antes + QPoint(30, 20));
    }

private:
    TInterfaceRoteirizada& ui() { return *F->Ui; }

    std::unique_ptr<TJanelaDeTeste> F;
    QList<QUrl> FUrls;
};

// Adds a factory under the name "TesteNavegacao" to the testesGui registry, through a static
// TRegistroTeste.
CORVANE_TESTE_GUI(TesteNavegacao);
#include "TesteNavegacao.moc"
