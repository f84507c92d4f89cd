// Start-up: the local customer record decides between the home page and the sign-up page.
#include "MenuLateral.h"
#include "TesteGui.h"

#include <QStackedWidget>
#include <QTest>

using namespace corvane;
using namespace corvane::gui;
using namespace corvane::teste;

// Unlike the other window tests, each row builds its own program folder and scripted port, writes
// (or leaves out) Data/Data.ini, and only then builds and shows the window, so the record is in
// place before the window exists.
class TesteInicio : public QObject {
    Q_OBJECT

private slots:
    void paginaInicial_data()
    {
        // Whether Data/Data.ini exists at all.
        QTest::addColumn<bool>("comArquivo");
        QTest::addColumn<QString>("conteudo");
        // True writes the content sealed through gravarRegistroCliente; false writes the bytes as
        // they are.
        QTest::addColumn<bool>("selado");
        QTest::addColumn<bool>("home");
        QTest::addColumn<bool>("avisoInvalido");
        // Only the sealed record with a real customer opens on home; a missing, empty or
        // customer-0 record goes to sign-up silently, while unsealed bytes or a sealed text that
        // is not JSON go to sign-up with the one alert.
        QTest::newRow("sem registro") << false << "" << false << false << false;
        QTest::newRow("registro vazio") << true << "" << false << false << false;
        QTest::newRow("cliente 0") << true << R"({"IdCliente":0,"NomeCliente":""})" << true << false << false;
        QTest::newRow("lixo") << true << "isto não é um registro selado" << false << false << true;
        QTest::newRow("selado mas não é JSON") << true << "[1, 2" << true << false << true;
        QTest::newRow("cliente gravado") << true << QString::fromStdString(kRegistroCliente) << true << true << false;
    }

    void paginaInicial()
    {
        QFETCH(bool, comArquivo);
        QFETCH(QString, conteudo);
        QFETCH(bool, selado);
        QFETCH(bool, home);
        QFETCH(bool, avisoInvalido);
        TCasaPrograma casa;
        TInterfaceInstalada ui;
        if (comArquivo && selado)
            gravarRegistroCliente(casa, conteudo.toStdString());
        else if (comArquivo)
            casa.escrever("Data/Data.ini", conteudo.toStdString());

        // Built after casa and ui, so it reads the row's folder through CORVANE_HOME and reports
        // through the scripted port.
        TfrmMenuPrincipal janela;
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        // Home is shown with the side menu closed; otherwise the sign-up page opens on its
        // customer-data tab.
        if (home) {
            QCOMPARE(janela.tcPrincipal->currentWidget(), janela.tabHome);
            QVERIFY(!janela.mvMenuPrincipal->aberto());
        } else {
            QCOMPARE(janela.tcPrincipal->currentWidget(), janela.tabCadastro);
            QCOMPARE(janela.tcControleCliente->currentWidget(), janela.tabDadosCadastro);
        }
        // The top bar and every status area start hidden, whichever page opens.
        QVERIFY(janela.layoutHome->isHidden());
        for (auto* status : {&janela.statusTxt, &janela.statusExcel, &janela.statusXml})
            QVERIFY(status->Layout->isHidden());
        if (avisoInvalido) {
            QCOMPARE(ui->Mensagens.size(), size_t(1));
            QCOMPARE(ui->Mensagens[0].Tipo, TTipoMensagem::tmAlerta);
            QCOMPARE(ui->Mensagens[0].Texto, std::string("Arquivo de Configuração inválido.\r\n"));
        } else {
            QVERIFY(ui->Mensagens.empty());
        }
    }
};

// Registers the class under the name "TesteInicio" so the test program can run it by that name.
CORVANE_TESTE_GUI(TesteInicio);
#include "TesteInicio.moc"
