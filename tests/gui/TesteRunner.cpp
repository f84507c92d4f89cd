// The background runner: every way a run can end gives exactly one outcome
// dialog (or none), the overlay goes, errors reach the log, and the runner
// outlives its caller's reference.
#include "Comum.ThreadUtils.h"
#include "TesteGui.h"
#include "app/Comum.Erros.h"
#include "app/uFuncoesUteis.h"
#include "service/Comum.RestUtils.h"

#include <QTest>
#include <QThread>
#include <QWidget>

#include <fstream>

using namespace corvane;
using namespace corvane::gui;
using namespace corvane::teste;

// Registers TTipoMensagem with Qt's meta-type system so it can be held in a QVariant.
Q_DECLARE_METATYPE(corvane::TTipoMensagem)

namespace {

// Where a run fails: not at all, by an EServico thrown in the worker body, by one thrown inside
// Synchronize on the user-interface thread, or by an ERestUtils thrown in the body.
enum class TFalha { nenhuma, noWorker, naJanela, semConexao };

// Reads the file one line at a time and passes each line through Descriptografar. If the file is
// missing, the stream fails at once and the vector comes back empty.
std::vector<std::string> linhasLog(const std::filesystem::path& aArquivo)
{
    std::vector<std::string> linhas;
    std::ifstream arquivo(aArquivo);
    for (std::string linha; std::getline(arquivo, linha);)
        linhas.push_back(Descriptografar(linha));
    return linhas;
}

} // namespace

class TesteRunner : public QObject {
    Q_OBJECT

private slots:
    // Each row sets the runner's exception and success texts, an alert the body may set, and the
    // failure kind. It then gives the one dialog expected (type and text; type -1 means none) and
    // whether one log line is expected.
    void desfechos_data()
    {
        QTest::addColumn<QString>("excecao");
        QTest::addColumn<QString>("sucesso");
        QTest::addColumn<QString>("alertaDoCorpo");
        QTest::addColumn<int>("falha");
        // -1: no dialog at all.
        QTest::addColumn<int>("tipoEsperado");
        QTest::addColumn<QString>("textoEsperado");
        QTest::addColumn<bool>("logEsperado");

        // Enum values are kept as int, so the rows need no column type for TTipoMensagem or
        // TFalha.
        const int sucesso = static_cast<int>(TTipoMensagem::tmSucesso);
        const int alerta = static_cast<int>(TTipoMensagem::tmAlerta);
        const int erro = static_cast<int>(TTipoMensagem::tmErro);
        const int nenhuma = static_cast<int>(TFalha::nenhuma);
        const int noWorker = static_cast<int>(TFalha::noWorker);
        const int naJanela = static_cast<int>(TFalha::naJanela);
        const int semConexao = static_cast<int>(TFalha::semConexao);
        QTest::newRow("sucesso") << "Falha ao Carregar os dados."
                                 << "Configuração atualizada com sucesso."
                                 << "" << nenhuma << sucesso << "Configuração atualizada com sucesso." << false;
        // With an empty success text and no failure, the run ends with no dialog at all.
        QTest::newRow("sem mensagem de sucesso") << "Falha ao Carregar os dados do Cliente."
                                                 << ""
                                                 << "" << nenhuma << -1 << "" << false;
        QTest::newRow("alerta do corpo no lugar do sucesso")
            << "Falha ao Carregar os dados."
            << "Configuração atualizada com sucesso."
            << "Cliente não encontrado." << nenhuma << alerta << "Cliente não encontrado." << false;
        // When the runner has an exception text, a failure is shown as an alert with that text.
        // When the exception text is empty, the next row shows an error dialog carrying the
        // exception's own message instead.
        QTest::newRow("erro no worker com mensagem de exceção")
            << "Falha ao Carregar os dados."
            << "Configuração atualizada com sucesso."
            << "" << noWorker << alerta << "Falha ao Carregar os dados." << true;
        QTest::newRow("erro no worker sem mensagem de exceção")
            << ""
            << "Configuração atualizada com sucesso."
            << "" << noWorker << erro << "Serviço fora do ar." << true;
        QTest::newRow("erro na janela com mensagem de exceção")
            << "Falha ao cadastrar Cliente."
            << "Cadastro realizado com sucesso."
            << "" << naJanela << alerta << "Falha ao cadastrar Cliente." << true;
        // The same two outcomes hold when the exception starts inside Synchronize on the
        // user-interface thread.
        QTest::newRow("erro na janela sem mensagem de exceção")
            << ""
            << "Cadastro realizado com sucesso."
            << "" << naJanela << erro << "Serviço fora do ar." << true;
        // The service out of reach says so, whatever the operation's own failure text.
        QTest::newRow("servidor inacessível") << "Falha ao Carregar os dados do Cliente."
                                              << ""
                                              << "" << semConexao << alerta << kMensagemSemConexao << true;
    }

    void desfechos()
    {
        QFETCH(QString, excecao);
        QFETCH(QString, sucesso);
        QFETCH(QString, alertaDoCorpo);
        QFETCH(int, falha);
        QFETCH(int, tipoEsperado);
        QFETCH(QString, textoEsperado);
        QFETCH(bool, logEsperado);

        // casa provides the data folder whose log.txt is checked at the end, and ui collects each
        // dialog in Mensagens.
        TCasaPrograma casa;
        TInterfaceInstalada ui;
        QWidget janela;
        janela.resize(600, 400);
        janela.show();

        auto runner = TThreadUtils::New();
        // The weak pointer watches the runner without keeping it alive, so its expiry shows that
        // the last owner has let go.
        const std::weak_ptr<IThreadUtils> fraco = runner;
        // SetLoad puts the overlay on janela at once, before any run starts.
        runner->SetLoad(&janela, "Buscando dados...");
        QVERIFY(TLoading::visivel());
        QCOMPARE(TLoading::janela(), &janela);
        // Each setter returns the runner, so the calls chain.
        runner->SetMensagemExcecao(excecao.toStdString()).SetMensagemSucesso(sucesso.toStdString());

        bool rodouNaJanela = false;
        // The body captures a raw pointer, so the lambda itself adds no ownership and fraco's
        // expiry depends only on the runner's other owners.
        IThreadUtils* r = runner.get();
        runner->ExecutarThread([r, alertaDoCorpo, falha, &rodouNaJanela] {
            // If the body ran on the user-interface thread, this throw would produce an extra
            // error dialog and a log line, and the row would fail.
            if (QThread::currentThread() == qApp->thread())
                throw EInterno("o corpo rodou na thread da janela");
            // rodouNaJanela records whether the synchronized procedure really ran on the
            // user-interface thread.
            r->Synchronize([&rodouNaJanela] { rodouNaJanela = QThread::currentThread() == qApp->thread(); });
            // Set from the worker thread. In its row, this alert is shown in place of the success
            // message.
            if (!alertaDoCorpo.isEmpty())
                r->SetMensagemAlerta(alertaDoCorpo.toStdString());
            if (falha == static_cast<int>(TFalha::noWorker))
                throw EServico("Serviço fora do ar.");
            if (falha == static_cast<int>(TFalha::semConexao))
                throw ERestUtils("Serviço fora do ar.");
            // This failure starts on the user-interface thread, inside Synchronize, yet must lead
            // to the same dialog and log line as a throw in the worker.
            if (falha == static_cast<int>(TFalha::naJanela))
                r->Synchronize([] { throw EServico("Serviço fora do ar."); });
        });
        // The caller lets go at once; the worker keeps the runner until the
        // completion step.
        runner.reset();
        // Right after the reset the runner is still alive, held by the running worker.
        QVERIFY(!fraco.expired());

        // QTRY keeps the event loop running, which is also what lets the synchronized calls and
        // the completion step execute.
        QTRY_VERIFY(fraco.expired());
        QVERIFY(!TLoading::visivel());
        QVERIFY(rodouNaJanela);
        // Nothing more arrives later.
        QTest::qWait(50);
        if (tipoEsperado < 0) {
            QVERIFY(ui->Mensagens.empty());
        } else {
            QCOMPARE(ui->Mensagens.size(), size_t(1));
            QCOMPARE(static_cast<int>(ui->Mensagens[0].Tipo), tipoEsperado);
            // The dialog text has "\r\n" after the expected message.
            QCOMPARE(QString::fromStdString(ui->Mensagens[0].Texto), textoEsperado + "\r\n");
        }

        const auto log = casa.dados() / "log.txt";
        QCOMPARE(std::filesystem::exists(log), logEsperado);
        if (logEsperado) {
            const auto linhas = linhasLog(log);
            QCOMPARE(linhas.size(), size_t(1));
            // The single log line ends with the exception's own message after a closing bracket,
            // e.g. "...] Serviço fora do ar.", even in rows where the dialog showed the runner's
            // exception text.
            QVERIFY(linhas[0].ends_with("] Serviço fora do ar."));
        }
    }

    // Synchronize called on the user-interface thread runs at once; an empty
    // procedure only waits.
    void synchronizeNaJanela()
    {
        auto runner = TThreadUtils::New();
        int vezes = 0;
        // Called on the user-interface thread, the procedure has already run when Synchronize
        // returns, so vezes is 1.
        runner->Synchronize([&vezes] { ++vezes; });
        QCOMPARE(vezes, 1);
        // An empty procedure on the user-interface thread must return without failing or blocking.
        runner->Synchronize({});
    }

    // The worker's hand-over waits for what the user-interface thread had queued
    // before.
    void synchronizeVazioEsperaAFila()
    {
        TInterfaceInstalada ui;
        auto runner = TThreadUtils::New();
        bool filaRodou = false;
        bool viuFila = false;
        IThreadUtils* r = runner.get();
        // Queued on qApp before the run starts, so it sits in the user-interface thread's queue
        // ahead of anything the worker posts.
        QMetaObject::invokeMethod(
            qApp, [&filaRodou] { filaRodou = true; }, Qt::QueuedConnection);
        runner->ExecutarThread([r, &filaRodou, &viuFila] {
            // This returns only after the user-interface thread has reached the hand-over, which
            // comes after the earlier queued call, so filaRodou is already true when it is read.
            r->Synchronize({});
            viuFila = filaRodou;
        });
        // Here the weak pointer is taken after ExecutarThread, just before the caller lets go,
        // which is enough to watch the runner's end.
        const std::weak_ptr<IThreadUtils> fraco = runner;
        runner.reset();
        QTRY_VERIFY(fraco.expired());
        QVERIFY(viuFila);
        // With no failure and no success text, the run shows no dialog.
        QVERIFY(ui->Mensagens.empty());
    }
};

CORVANE_TESTE_GUI(TesteRunner);
#include "TesteRunner.moc"
