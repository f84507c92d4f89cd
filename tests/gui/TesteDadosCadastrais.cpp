// The customer-data page: the stored record shown with its masks, "Atualizar" through the
// runner under the overlay, and "Sair da conta".
#include "Loading.h"
#include "TesteGui.h"
#include "service/Comum.RestUtils.h"
#include "uMenuPrincipal.Conta.h"

#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

using namespace corvane;
using namespace corvane::gui;
using namespace corvane::teste;

// Each slot gets a new TJanelaDeTeste from init, and cleanup destroys it.
class TesteDadosCadastrais : public QObject {
    Q_OBJECT

private slots:
    void init() { F = std::make_unique<TJanelaDeTeste>(); }
    void cleanup() { F.reset(); }

    void mostraORegistroComMascaras()
    {
        F->Janela.CarregarDadosCadastrais();
        QCOMPARE(F->Janela.edtDadosNome->text(), QStringLiteral("Contabilidade Alfa Ltda"));
        QCOMPARE(F->Janela.edtDadosEmail->text(), QStringLiteral("fiscal@alfa.com.br"));
        // The stored digits come back with their masks: the CNPJ with dots, slash and dash, and
        // the phone with area code in parentheses.
        QCOMPARE(F->Janela.edtDadosCpfCnpj->text(), QStringLiteral("11.222.333/0001-81"));
        QCOMPARE(F->Janela.edtDadosTelefone->text(), QStringLiteral("(11) 98765-4321"));
        QCOMPARE(F->Janela.edtDadosVersaoConfig->text(), QStringLiteral("7"));
    }

    // The service cannot be reached: the refresh reports it as one warning, the page keeps its values.
    void atualizarSemServico()
    {
        // Points the service host at a local address for as long as host lives, so the refresh
        // request fails.
        TVariavelAmbiente host("CORVANE_HOSTSERVICO", "https://127.0.0.1:9");
        F->Janela.CarregarDadosCadastrais();
        F->Janela.tcPrincipal->setCurrentWidget(F->Janela.tabDadosCadastrais);
        F->Janela.btnDadosAtualizarConfig->click();
        // The click shows the overlay at once, owned by this window and carrying the fetch
        // message.
        QVERIFY(TLoading::visivel());
        QCOMPARE(TLoading::janela(), &F->Janela);
        QCOMPARE(TLoading::mensagem(), QStringLiteral("Buscando dados..."));

        QTRY_VERIFY_WITH_TIMEOUT(!TLoading::visivel(), 30000);
        // Gives the event loop a further 50 ms before the messages are counted.
        QTest::qWait(50);
        QCOMPARE(ui().Mensagens.size(), size_t(1));
        QCOMPARE(ui().Mensagens[0].Tipo, TTipoMensagem::tmAlerta);
        // Exactly one alert is raised, holding kMensagemSemConexao followed by CRLF.
        QCOMPARE(ui().Mensagens[0].Texto, std::string(kMensagemSemConexao) + "\r\n");
        QCOMPARE(F->Janela.edtDadosCpfCnpj->text(), QStringLiteral("11.222.333/0001-81"));
        QCOMPARE(F->Janela.edtDadosVersaoConfig->text(), QStringLiteral("7"));
    }

    // Logging out asks first; once confirmed the record goes (the layouts stay) and the login opens,
    // and the next start opens on the sign-up page.
    void sairDaConta()
    {
        const auto registro = F->Casa.dados() / "Data.ini";
        F->Janela.CarregarDadosCadastrais();
        F->Janela.tcPrincipal->setCurrentWidget(F->Janela.tabDadosCadastrais);
        QCOMPARE(F->Janela.btnSairConta->text(), QStringLiteral("Sair da conta"));

        // Respostas scripts the answer to the next question: false is No, which must leave
        // Data.ini and the page unchanged.
        ui().Respostas = {false};
        F->Janela.btnSairConta->click();
        QCOMPARE(ui().Perguntas.size(), size_t(1));
        QCOMPARE(ui().Perguntas[0], std::string("Deseja sair da conta?\r\nPara voltar a usar o sistema, entre de novo "
                                                "com CPF/CNPJ e senha."));
        QVERIFY(std::filesystem::exists(registro));
        QCOMPARE(F->Janela.tcPrincipal->currentWidget(), F->Janela.tabDadosCadastrais);

        ui().Respostas = {true};
        F->Janela.btnSairConta->click();
        // After Yes, Data.ini is deleted while Config.ini stays, and the window switches to the
        // login tab of the sign-up page.
        QVERIFY(!std::filesystem::exists(registro));
        QVERIFY(std::filesystem::exists(F->Casa.dados() / "Config.ini"));
        QCOMPARE(F->Janela.tcPrincipal->currentWidget(), F->Janela.tabCadastro);
        QCOMPARE(F->Janela.tcControleCliente->currentWidget(), F->Janela.tabLogin);
        QVERIFY(F->Janela.layoutHome->isHidden());
        QVERIFY(ui().Mensagens.empty());

        // A new window built over the same data folder starts on the sign-up page, because the
        // record is gone.
        TfrmMenuPrincipal seguinte;
        QCOMPARE(seguinte.tcPrincipal->currentWidget(), seguinte.tabCadastro);
    }

private:
    // F->Ui exists only between init and cleanup.
    TInterfaceRoteirizada& ui() { return *F->Ui; }

    std::unique_ptr<TJanelaDeTeste> F;
};

CORVANE_TESTE_GUI(TesteDadosCadastrais);
#include "TesteDadosCadastrais.moc"
