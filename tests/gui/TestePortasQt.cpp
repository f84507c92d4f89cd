// The Qt side of the dialogs and masks: message boxes with the title, icon and
// text the core asks for, the confirmation's answers, the file filter, and the
// masked edit boxes.
#include "Comum.FormatQt.h"
#include "TesteGui.h"
#include "app/Comum.Mensagens.h"
#include "qt/Comum.InterfaceQt.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace corvane;
using namespace corvane::gui;

namespace {

// What the watcher recorded from a message box: its title, its text, its icon and the text of each
// button, in the order buttons() returned them, for checking after the blocking call returns.
struct TCaixaVista {
    QString Titulo;
    QString Texto;
    QMessageBox::Icon Icone = QMessageBox::NoIcon;
    QStringList Botoes;
};

// Waits for the next message box, notes what it shows and lets aAcao close it.
void aoAparecerCaixa(TCaixaVista& aVista, std::function<void(QMessageBox*)> aAcao)
{
    // The timer is parented to qApp so it outlives this function. It polls every 10 ms because the
    // message call blocks in the box's own modal loop, and only a timer event can reach the box
    // from inside that loop.
    auto* relogio = new QTimer(qApp);
    QObject::connect(relogio, &QTimer::timeout, [relogio, &aVista, aAcao] {
        auto* caixa = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // Until a visible QMessageBox is the active modal widget, each tick returns and the timer
        // keeps polling.
        if (!caixa || !caixa->isVisible())
            return;
        // Stopping before the action keeps a later tick from catching the same box while it
        // closes. deleteLater frees the timer once control is back in an event loop.
        relogio->stop();
        relogio->deleteLater();
        aVista.Titulo = caixa->windowTitle();
        aVista.Texto = caixa->text();
        aVista.Icone = caixa->icon();
        for (auto* botao : caixa->buttons())
            aVista.Botoes << botao->text();
        // Runs last, after everything is recorded, because aAcao closes the box.
        aAcao(caixa);
    });
    relogio->start(10);
}

} // namespace

class TestePortasQt : public QObject {
    Q_OBJECT

private slots:
    // Each test function installs a fresh Qt interface, so the core's message calls open real
    // QMessageBox dialogs. cleanup removes it again by installing nullptr.
    void init() { corvane::instalarInterfaceUsuario(std::make_shared<TInterfaceQt>()); }
    void cleanup() { corvane::instalarInterfaceUsuario(nullptr); }

    void dialogos_data()
    {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QString>("titulo");
        QTest::addColumn<int>("icone");
        // Information and success both expect the Information icon, so in those rows only the
        // title tells them apart.
        QTest::newRow("informação") << 0 << "Informação" << int(QMessageBox::Information);
        QTest::newRow("alerta") << 1 << "Alerta" << int(QMessageBox::Warning);
        QTest::newRow("sucesso") << 2 << "Sucesso" << int(QMessageBox::Information);
        QTest::newRow("erro") << 3 << "Erro" << int(QMessageBox::Critical);
    }

    void dialogos()
    {
        QFETCH(int, tipo);
        QFETCH(QString, titulo);
        QFETCH(int, icone);
        TCaixaVista vista;
        // The watcher is armed before the message call, because that call does not return until
        // the box is accepted.
        aoAparecerCaixa(vista, [](QMessageBox* aCaixa) { aCaixa->accept(); });
        switch (tipo) {
        case 0:
            mensagemInformacao("Arquivo gerado.", "detalhe");
            break;
        case 1:
            mensagemAlerta("Arquivo gerado.");
            break;
        case 2:
            mensagemSucesso("Arquivo gerado.");
            break;
        default:
            mensagemErro("Arquivo gerado.");
        }
        QCOMPARE(vista.Titulo, titulo);
        QCOMPARE(int(vista.Icone), icone);
        // Only the information call is given a detail. The text is the message, a newline and then
        // the detail, so without a detail it ends in a bare newline, e.g. "Arquivo gerado.\n".
        QCOMPARE(vista.Texto,
                 tipo == 0 ? QStringLiteral("Arquivo gerado.\ndetalhe") : QStringLiteral("Arquivo gerado.\n"));
        // Each of these dialogs has exactly one button.
        QCOMPARE(vista.Botoes.size(), 1);
    }

    void confirmar_data()
    {
        QTest::addColumn<int>("acao");
        QTest::addColumn<bool>("esperado");
        QTest::newRow("Sim") << 0 << true;
        QTest::newRow("Não") << 1 << false;
        QTest::newRow("fechada com Esc") << 2 << false;
        // Enter alone answers No: nothing irreversible on a stray key.
        QTest::newRow("Enter") << 3 << false;
    }

    void confirmar()
    {
        QFETCH(int, acao);
        QFETCH(bool, esperado);
        TCaixaVista vista;
        // acao picks how the box is closed: 0 clicks Yes, 1 clicks No, 2 presses Escape and 3
        // presses Return.
        aoAparecerCaixa(vista, [acao](QMessageBox* aCaixa) {
            if (acao == 0)
                aCaixa->button(QMessageBox::Yes)->click();
            else if (acao == 1)
                aCaixa->button(QMessageBox::No)->click();
            else if (acao == 2)
                QTest::keyClick(aCaixa, Qt::Key_Escape);
            else
                QTest::keyClick(aCaixa, Qt::Key_Return);
        });
        // confirmar blocks until the watcher has answered, so its result and the recorded view are
        // both ready here.
        QCOMPARE(corvane::confirmar("Deseja selecionar outra pasta ?"), esperado);
        QCOMPARE(vista.Titulo, QStringLiteral("Confirmação"));
        QCOMPARE(vista.Icone, QMessageBox::Question);
        // Yes and No carry the labels Sim and Não, in that order.
        QCOMPARE(vista.Botoes, QStringList({"Sim", "Não"}));
    }

    void filtroDeArquivos_data()
    {
        QTest::addColumn<QString>("filtro");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("um padrão") << "Arquivos Xml|*.xml"
                                   << "Arquivos Xml (*.xml)";
        QTest::newRow("vários padrões") << "Arquivos de Excel|*.xls;*.xlsx"
                                        << "Arquivos de Excel (*.xls *.xlsx)";
        QTest::newRow("vários pares") << "Texto|*.txt|Todos|*.*"
                                      << "Texto (*.txt);;Todos (*.*)";
    }

    void filtroDeArquivos()
    {
        QFETCH(QString, filtro);
        QFETCH(QString, esperado);
        QCOMPARE(filtroQt(filtro.toStdString()), esperado);
    }

    // Entering a masked box shows the digits alone; leaving it lays the mask out
    // again.
    void mascarasNoFoco_data()
    {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QString>("inicial");
        QTest::addColumn<QString>("digitos");
        QTest::addColumn<QString>("mascarado");
        // The columns are the format, the text at the start, the text while focused (digits only)
        // and the text after focus leaves.
        QTest::newRow("celular") << int(TTipoFormato::tfCelular) << "(11) 98765-4321"
                                 << "11987654321"
                                 << "(11) 98765-4321";
        // Fourteen bare digits come back in the CNPJ layout once focus leaves.
        QTest::newRow("CPF/CNPJ com CNPJ") << int(TTipoFormato::tfCPFCNPJ) << "11222333000181"
                                           << "11222333000181"
                                           << "11.222.333/0001-81";
        // The text comes back as "01.310-100", not in the "01310-100" form it started with.
        QTest::newRow("CEP") << int(TTipoFormato::tfCEP) << "01310-100"
                             << "01310100"
                             << "01.310-100";
    }

    void mascarasNoFoco()
    {
        QFETCH(int, tipo);
        QFETCH(QString, inicial);
        QFETCH(QString, digitos);
        QFETCH(QString, mascarado);
        QWidget janela;
        auto* edit = new QLineEdit(inicial, &janela);
        auto* outro = new QLineEdit(&janela);
        outro->move(0, 40);
        mascararAoEditar(edit, static_cast<TTipoFormato>(tipo));
        janela.show();
        // The edit box only gets focus events while its window is active, so the test waits for
        // activation first.
        QApplication::setActiveWindow(&janela);
        QVERIFY(QTest::qWaitForWindowActive(&janela));
        // Focus goes to the other box first, so that focusing edit is a real focus change.
        outro->setFocus();
        edit->setFocus();
        // QTRY keeps processing events until the text changes, in case the mask is applied after
        // the focus event.
        QTRY_COMPARE(edit->text(), digitos);
        outro->setFocus();
        QTRY_COMPARE(edit->text(), mascarado);
    }

    void barraDeProgressoEmEscala()
    {
        QProgressBar barra;
        TBarraProgressoQt porta(&barra);
        // QProgressBar holds its range as int, so 10'000'000'000 cannot be stored directly. The
        // test checks only that halfway stays halfway: value times 2 equals maximum.
        porta.setMaximo(10'000'000'000LL);
        porta.setValor(5'000'000'000LL);
        QVERIFY(barra.maximum() > 0);
        QCOMPARE(barra.value() * 2, barra.maximum());
        // Values that fit in int reach the bar unchanged.
        porta.setMaximo(200);
        porta.setValor(50);
        QCOMPARE(barra.maximum(), 200);
        QCOMPARE(barra.value(), 50);
        // No known end: the bar runs busy and takes no value.
        porta.setMaximo(-1);
        porta.setValor(7);
        QCOMPARE(barra.minimum(), 0);
        // A minimum and maximum of 0 is Qt's busy indicator, and the setValor(7) before this must
        // leave it that way.
        QCOMPARE(barra.maximum(), 0);
    }
};

CORVANE_TESTE_GUI(TestePortasQt);
#include "TestePortasQt.moc"
