// The window on a small laptop screen (1024×600): it fits, and every control of every page can be
// reached, scrolling where the page scrolls.
#include "MenuLateral.h"
#include "Pagina.Cruzar.h"
#include "Pagina.Validar.h"
#include "TesteGui.h"
#include "uMenuPrincipal.Conta.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QScrollArea>
#include <QSizeGrip>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

using namespace corvane;
using namespace corvane::gui;
using namespace corvane::teste;

namespace {

const QRect kTela(0, 0, 1024, 600);

QScrollArea* rolagemDe(QWidget* aControle)
{
    for (QWidget* pai = aControle->parentWidget(); pai; pai = pai->parentWidget())
        if (auto* rolagem = qobject_cast<QScrollArea*>(pai))
            return rolagem;
    return nullptr;
}

// Every button, box and progress bar shown on the window, scrolled into view where it scrolls,
// lies whole inside the window and inside the screen.
void verificarAlcancaveis(TfrmMenuPrincipal& aJanela, const QString& aPagina)
{
    QList<QWidget*> controles;
    for (auto* c : aJanela.findChildren<QAbstractButton*>())
        controles << c;
    for (auto* c : aJanela.findChildren<QLineEdit*>())
        controles << c;
    for (auto* c : aJanela.findChildren<QProgressBar*>())
        controles << c;
    int vistos = 0;
    for (QWidget* controle : controles) {
        if (!controle->isVisibleTo(&aJanela))
            continue;
        if (QScrollArea* rolagem = rolagemDe(controle))
            rolagem->ensureWidgetVisible(controle, 0, 0);
        QApplication::processEvents();
        const QString nome = aPagina + "/" + controle->objectName();
        const QRect naJanela(controle->mapTo(&aJanela, QPoint(0, 0)), controle->size());
        QVERIFY2(aJanela.rect().contains(naJanela), qPrintable(nome));
        QVERIFY2(kTela.contains(naJanela.translated(aJanela.geometry().topLeft())), qPrintable(nome));
        QVERIFY2(controle->visibleRegion().boundingRect() == controle->rect(), qPrintable(nome));
        ++vistos;
    }
    QVERIFY2(vistos > 0, qPrintable(aPagina));
}

} // namespace

class TesteTelaPequena : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        F = std::make_unique<TJanelaDeTeste>();
        F->Janela.ajustarATela(kTela);
        QApplication::processEvents();
    }
    void cleanup() { F.reset(); }

    void janelaCabeNaTela()
    {
        QCOMPARE(F->Janela.geometry(), kTela);
        // The minimum leaves room for a panel on the same screen.
        QVERIFY(F->Janela.minimumWidth() <= kTela.width() && F->Janela.minimumHeight() <= kTela.height() - 40);
        // A large screen gets the full size, centred.
        F->Janela.ajustarATela(QRect(0, 0, 1920, 1080));
        QCOMPARE(F->Janela.size(), QSize(1052, 716));
        QCOMPARE(F->Janela.geometry().center(), QRect(0, 0, 1920, 1080).center());
    }

    void todosOsControlesAlcancaveis()
    {
        auto& j = F->Janela;
        // The status areas as a running conversion shows them, "Cancelar" included.
        for (auto* status : {&j.statusTxt, &j.statusExcel, &j.statusXml, &j.tabValidar->status, &j.tabCruzar->status}) {
            status->Layout->show();
            status->Progresso->show();
            status->Texto->show();
            status->Cancelar->show();
        }
        for (QWidget* pagina :
             std::initializer_list<QWidget*>{j.tabHome, j.tabImportarTXT, j.tabImportarExcel, j.tabImportarXml,
                                             j.tabValidar, j.tabCruzar, j.tabDadosCadastrais}) {
            j.tcPrincipal->setCurrentWidget(pagina);
            verificarAlcancaveis(j, pagina->objectName());
        }
        j.MostrarHome();
        j.mvMenuPrincipal->abrir();
        QTest::qWait(300);
        verificarAlcancaveis(j, "menu aberto");
        j.MostrarCadastro();
        for (QWidget* pagina : {j.tabDadosCadastro, j.tabValidarEmail, j.tabLogin}) {
            j.tcControleCliente->setCurrentWidget(pagina);
            verificarAlcancaveis(j, pagina->objectName());
        }
    }

    // Without a title bar the window still shows how to close it, and a corner to resize it.
    void fecharEDimensionarVisiveis()
    {
        auto& j = F->Janela;
        for (QWidget* pagina : {j.tabHome, j.tabImportarTXT, j.tabCadastro}) {
            j.tcPrincipal->setCurrentWidget(pagina);
            QApplication::processEvents();
            QVERIFY(j.btnFechar->isVisible());
            QCOMPARE(j.childAt(j.btnFechar->geometry().center()), j.btnFechar);
            QCOMPARE(j.childAt(j.gripTamanho->geometry().center()), j.gripTamanho);
        }
        QCOMPARE(j.btnFechar->geometry().right(), j.width() - 1);
        // The test program goes on after its window closes.
        QApplication::setQuitOnLastWindowClosed(false);
        QTest::mouseClick(j.btnFechar, Qt::LeftButton);
        QVERIFY(!j.isVisible());
        QApplication::setQuitOnLastWindowClosed(true);
    }

private:
    std::unique_ptr<TJanelaDeTeste> F;
};

CORVANE_TESTE_GUI(TesteTelaPequena);
#include "TesteTelaPequena.moc"
