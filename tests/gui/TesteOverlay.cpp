// The busy overlay covers the whole window and takes every click and key meant
// for the controls under it; once removed, the window works again.
#include "Loading.h"
#include "TesteGui.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace corvane::gui;

class TesteOverlay : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { TLoading::Hide(); }

    void engoleCliquesETeclas()
    {
        QWidget janela;
        janela.resize(800, 500);
        auto* botao = new QPushButton(QStringLiteral("Atualizar"), &janela);
        botao->setGeometry(350, 230, 100, 40);
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        QSignalSpy cliques(botao, &QPushButton::clicked);
        botao->setFocus();

        TLoading::Show(&janela, QStringLiteral("Buscando dados..."));
        QVERIFY(TLoading::visivel());
        QCOMPARE(TLoading::mensagem(), QStringLiteral("Buscando dados..."));
        // Through the window, as a real pointer arrives: the widget under the
        // pointer gets it.
        QWidget* sobBotao = janela.childAt(botao->geometry().center());
        QVERIFY(sobBotao != botao);
        QCOMPARE(sobBotao->geometry(), janela.rect());
        QTest::mouseClick(janela.windowHandle(), Qt::LeftButton, {}, botao->geometry().center());
        QTest::keyClick(janela.windowHandle(), Qt::Key_Space);
        QTest::keyClick(janela.windowHandle(), Qt::Key_Tab);
        QTest::keyClick(janela.windowHandle(), Qt::Key_Space);
        QCOMPARE(cliques.count(), 0);
        QVERIFY(!botao->hasFocus());

        // The overlay follows the window's size.
        janela.resize(900, 600);
        QTRY_COMPARE(janela.childAt(10, 590)->geometry(), janela.rect());

        TLoading::Hide();
        QVERIFY(!TLoading::visivel());
        QCOMPARE(janela.childAt(botao->geometry().center()), botao);
        QTest::mouseClick(janela.windowHandle(), Qt::LeftButton, {}, botao->geometry().center());
        QCOMPARE(cliques.count(), 1);
    }

    void veuEMensagem()
    {
        QWidget janela;
        janela.resize(1052, 716);
        janela.show();
        TLoading::Show(&janela, QStringLiteral("Validando dados..."));
        // Message label: the window's width less 100, 70 high, font 13, below the
        // centre.
        auto* rotulo = janela.findChild<QLabel*>();
        QVERIFY(rotulo);
        QCOMPARE(rotulo->geometry(), QRect(50, 716 / 2 - 5, 952, 70));
        QCOMPARE(rotulo->font().pixelSize(), 13);
        // The veil darkens the window to 70 % black once the fade is over.
        QTest::qWait(300);
        const QImage imagem = janela.grab().toImage();
        const QColor pixel = imagem.pixelColor(5, 5);
        QVERIFY2(pixel.red() < 0.35 * 255 && pixel.green() < 0.35 * 255, qPrintable(pixel.name()));
    }

    void hideSemOverlayNaoFazNada()
    {
        TLoading::Hide();
        QVERIFY(!TLoading::visivel());
        QCOMPARE(TLoading::janela(), nullptr);
    }

    // A second overlay takes the place of the first: one at a time.
    void umOverlayPorVez()
    {
        QWidget janela;
        janela.resize(400, 300);
        janela.show();
        TLoading::Show(&janela, QStringLiteral("primeiro"));
        TLoading::Show(&janela, QStringLiteral("segundo"));
        QCOMPARE(janela.findChildren<QLabel*>().size(), 1);
        QCOMPARE(TLoading::mensagem(), QStringLiteral("segundo"));
        TLoading::Hide();
        QVERIFY(janela.findChildren<QWidget*>().isEmpty());
    }
};

CORVANE_TESTE_GUI(TesteOverlay);
#include "TesteOverlay.moc"
