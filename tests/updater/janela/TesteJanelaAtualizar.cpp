// The updater's window on the offscreen platform: its look, the link it takes from the command line,
// and the run from a release served over HTTPS to the main program started again.
#include "ArquivoZip.h"
#include "InterfaceRoteirizada.h"
#include "PastaTemporaria.h"
#include "ServidorHttps.h"
#include "VariavelAmbiente.h"
#include "View.Atualizar.h"
#include "app/Comum.Plataforma.h"

#include <QLabel>
#include <QProgressBar>
#include <QtTest>

#include <chrono>
#include <thread>

using namespace corvane;
using namespace corvane::teste;

namespace {

// Package action list with one active Move of the file Corvane to "#main"; the tests that use it
// expect the moved file to end up in FPrograma, the folder given as CORVANE_HOME.
const char* const kMoveCorvane =
    R"({"Actions": [{"Action": "Move", "Active": true, "FileName": "Corvane", "DestnationFolder": "#main"}]})";

// A stand-in main program that leaves a mark when it is started.
const char* const kCorvaneNovo = "#!/bin/sh\necho novo > \"$(dirname \"$0\")/iniciado\"\n";

// Polls every 50 ms up to 100 times, so it waits about 5 seconds at most; the final check still
// counts a file that appeared during the last sleep.
bool esperarArquivo(const std::filesystem::path& aArquivo)
{
    for (int i = 0; i < 100 && !std::filesystem::exists(aArquivo); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return std::filesystem::exists(aArquivo);
}

} // namespace

// Certificates are made once for the whole run, while init() gives each test a fresh temporary
// root with programa as CORVANE_HOME and tmp as TMPDIR.
class TesteJanelaAtualizar : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void janelaSemBordaComRotuloBarraEDegrade();
    void linkDaLinhaDeComando_data();
    void linkDaLinhaDeComando();
    void atualizacaoIniciaOProgramaPrincipalDeNovo();
    void acaoRunNaoIniciaOProgramaPrincipal();
    void programaPrincipalAusenteDepoisDaAtualizacao();
    void falhaDoDownloadEMostradaEOProgramaAntigoVolta();

private:
    // Serves aArquivo over HTTPS, runs the window's update on it and returns the messages shown.
    std::vector<TMensagemMostrada> atualizar(const std::string& aArquivo);

    std::unique_ptr<TPastaTemporaria> FCertificadosPasta;
    TCertificados FCertificados;
    std::unique_ptr<TPastaTemporaria> FRaiz;
    std::filesystem::path FPrograma;
    // Environment overrides for the current test; cleanup() clears them before FRaiz is removed.
    std::vector<std::unique_ptr<TVariavelAmbiente>> FAmbiente;
};

void TesteJanelaAtualizar::initTestCase()
{
    FCertificadosPasta = std::make_unique<TPastaTemporaria>();
    FCertificados = criarCertificados(FCertificadosPasta->caminho());
}

void TesteJanelaAtualizar::cleanupTestCase()
{
    FCertificadosPasta.reset();
}

void TesteJanelaAtualizar::init()
{
    FRaiz = std::make_unique<TPastaTemporaria>();
    FPrograma = FRaiz->caminho() / "programa";
    std::filesystem::create_directories(FPrograma);
    std::filesystem::create_directories(FRaiz->caminho() / "tmp");
    // The updater unpacks the package under TMPDIR: acaoRunNaoIniciaOProgramaPrincipal finds its
    // installer's mark in tmp/Corvane.
    FAmbiente.push_back(std::make_unique<TVariavelAmbiente>("TMPDIR", (FRaiz->caminho() / "tmp").string()));
    FAmbiente.push_back(std::make_unique<TVariavelAmbiente>("CORVANE_HOME", FPrograma.string()));
    // Lets the download trust the test server's certificate;
    // falhaDoDownloadEMostradaEOProgramaAntigoVolta unsets it to make the download fail.
    FAmbiente.push_back(std::make_unique<TVariavelAmbiente>("CORVANE_ARQUIVOCA", FCertificados.Ca.string()));
}

void TesteJanelaAtualizar::cleanup()
{
    FAmbiente.clear();
    FRaiz.reset();
    // Clears any debugger state a test simulated, so the debugging row of linkDaLinhaDeComando
    // does not reach the next test.
    simularDepurador(std::nullopt);
}

void TesteJanelaAtualizar::janelaSemBordaComRotuloBarraEDegrade()
{
    TviewBrevantor janela;
    QCOMPARE(janela.windowTitle(), QString::fromUtf8("Corvane - Atualizando a Versão "));
    QVERIFY(janela.windowFlags().testFlag(Qt::FramelessWindowHint));
    QCOMPARE(janela.size(), QSize(571, 204));
    QCOMPARE(janela.lblProgresso->geometry(), QRect(48, 76, 473, 21));
    QCOMPARE(janela.lblProgresso->text(), QString("Aguarde.."));
    QCOMPARE(janela.lblProgresso->alignment(), Qt::AlignCenter);
    QCOMPARE(janela.lblProgresso->font().pixelSize(), 16);
    QCOMPARE(janela.lblProgresso->palette().color(QPalette::WindowText), QColor(0, 112, 40));
    QCOMPARE(janela.ProgressBar1->geometry(), QRect(48, 103, 473, 17));

    // The window is grabbed offscreen. The top pixel must match exactly, but the bottom-row pixel
    // only within 2 per channel, so a red of 92 to 96 passes. On failure the found color's name is
    // printed.
    const QImage imagem = janela.grab().toImage();
    QCOMPARE(imagem.pixelColor(5, 0), QColor(199, 236, 226));
    const QColor fundo = imagem.pixelColor(5, 203);
    QVERIFY2(qAbs(fundo.red() - 94) <= 2 && qAbs(fundo.green() - 156) <= 2 && qAbs(fundo.blue() - 135) <= 2,
             qPrintable(fundo.name()));
}

// Only the first argument after the program name is taken as the link. With none, FormCreate
// refuses and shows one simple message, unless a debugger is simulated; then the link comes from
// CORVANE_LINKDOWNLOADDESENVOLVIMENTO.
void TesteJanelaAtualizar::linkDaLinhaDeComando_data()
{
    QTest::addColumn<QStringList>("argumentos");
    QTest::addColumn<bool>("depurador");
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("mensagem");
    const QString link = "https://exemplo.com.br/releases/Corvane.zip";
    QTest::newRow("o link") << QStringList{"Brevantor", link} << false << link << false;
    QTest::newRow("só o primeiro argumento") << QStringList{"Brevantor", link, "outro"} << false << link << false;
    QTest::newRow("sem link") << QStringList{"Brevantor"} << false << QString() << true;
    QTest::newRow("sem link, depurando") << QStringList{"Brevantor"} << true
                                         << QString("https://127.0.0.1/teste/Corvane.zip") << false;
}

void TesteJanelaAtualizar::linkDaLinhaDeComando()
{
    QFETCH(QStringList, argumentos);
    QFETCH(bool, depurador);
    QFETCH(QString, link);
    QFETCH(bool, mensagem);
    TInterfaceInstalada ui;
    simularDepurador(depurador);
    // Set in every row, yet only the debugging row expects it as the link, so the variable alone
    // does not supply one.
    TVariavelAmbiente linkDesenvolvimento("CORVANE_LINKDOWNLOADDESENVOLVIMENTO", "https://127.0.0.1/teste/Corvane.zip");

    TviewBrevantor janela;
    QCOMPARE(janela.FormCreate(argumentos), !mensagem);
    QCOMPARE(QString::fromStdString(janela.Link()), link);
    if (mensagem) {
        QCOMPARE(ui->Mensagens.size(), std::size_t(1));
        QCOMPARE(ui->Mensagens[0].Tipo, TTipoMensagem::tmSimples);
        QCOMPARE(ui->Mensagens[0].Texto, std::string("A atualização deve ser feita pelo módulo principal."));
    } else {
        QVERIFY(ui->Mensagens.empty());
    }
}

std::vector<TMensagemMostrada> TesteJanelaAtualizar::atualizar(const std::string& aArquivo)
{
    TServidorHttps servidor(FCertificados);
    // The handler holds aArquivo by reference, which holds because the server is destroyed when
    // this function returns.
    servidor.servidor().Get("/releases/Corvane.zip", [&](const httplib::Request&, httplib::Response& aResposta) {
        aResposta.set_content(aArquivo, "application/zip");
    });
    servidor.iniciar();
    TInterfaceInstalada ui;
    TviewBrevantor janela;
    // A refused link ends the run here, returning whatever message FormCreate showed, and the
    // window is never shown.
    if (!janela.FormCreate({"Brevantor", QString::fromStdString(servidor.url("/releases/Corvane.zip"))}))
        return ui->Mensagens;
    janela.show();
    // The update starts by itself once the window is on screen, and the window closes at its end.
    [[maybe_unused]] const bool fechou = QTest::qWaitFor([&] { return !janela.isVisible(); }, 20000);
    return ui->Mensagens;
}

void TesteJanelaAtualizar::atualizacaoIniciaOProgramaPrincipalDeNovo()
{
    // The old file is plain text, so the iniciado mark shows that the new script placed by the
    // Move was the one started; it needs mode 0755 from the package to run.
    FRaiz->escrever("programa/Corvane", "versão antiga");
    const auto mensagens = atualizar(criarZip({{"Corvane", kCorvaneNovo, 0755}, {"act.txt", kMoveCorvane}}));

    QVERIFY(mensagens.empty());
    QVERIFY(esperarArquivo(FPrograma / "iniciado"));
    QCOMPARE(lerBytes(FPrograma / "Corvane"), std::string(kCorvaneNovo));
}

void TesteJanelaAtualizar::acaoRunNaoIniciaOProgramaPrincipal()
{
    FRaiz->escrever("programa/Corvane", kCorvaneNovo);
    // Here the main program is the marking script with owner rights, so iniciado would appear if
    // the updater started it after the Run action.
    std::filesystem::permissions(FPrograma / "Corvane", std::filesystem::perms::owner_all);
    const auto mensagens = atualizar(criarZip({
        {"instalador", "#!/bin/sh\ntouch \"$(dirname \"$0\")/instalado\"\n", 0755},
        {"act.txt",
         R"({"Actions": [{"Action": "Run", "Active": true, "FileName": "instalador", "DestnationFolder": ""}]})"},
    }));

    QVERIFY(mensagens.empty());
    QVERIFY(esperarArquivo(FRaiz->caminho() / "tmp/Corvane/instalado"));
    // After the installer's mark shows up, 300 ms more give a wrongly started main program time to
    // leave its mark before its absence is checked.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    QVERIFY(!std::filesystem::exists(FPrograma / "iniciado"));
}

void TesteJanelaAtualizar::programaPrincipalAusenteDepoisDaAtualizacao()
{
    // Neither the package nor the folder holds Corvane, and no action moves one, so starting the
    // main program again fails with its path in the message.
    const auto mensagens = atualizar(criarZip({{"Leia-me.txt", "sem programa"}, {"act.txt", R"({"Actions": []})"}}));

    QCOMPARE(mensagens.size(), std::size_t(1));
    QCOMPARE(mensagens[0].Tipo, TTipoMensagem::tmSimples);
    QCOMPARE(mensagens[0].Texto, "Arquivo não encontrado: " + (FPrograma / "Corvane").string());
}

void TesteJanelaAtualizar::falhaDoDownloadEMostradaEOProgramaAntigoVolta()
{
    // The old program is the marking script, so its restart after the failure leaves iniciado, and
    // its unchanged bytes show the package's file was never installed.
    FRaiz->escrever("programa/Corvane", kCorvaneNovo);
    std::filesystem::permissions(FPrograma / "Corvane", std::filesystem::perms::owner_all);
    // Without the CA for this test, the HTTPS download fails on the untrusted certificate; the
    // expected error text ends in CR LF.
    TVariavelAmbiente semCa("CORVANE_ARQUIVOCA", std::nullopt);
    const auto mensagens = atualizar(criarZip({{"Corvane", "versão nova", 0755}, {"act.txt", kMoveCorvane}}));

    QCOMPARE(mensagens.size(), std::size_t(1));
    QCOMPARE(mensagens[0].Tipo, TTipoMensagem::tmErro);
    QCOMPARE(mensagens[0].Texto,
             std::string("Erro ao baixar o arquivo: o certificado do servidor não é confiável.\r\n"));
    QVERIFY(esperarArquivo(FPrograma / "iniciado"));
    QCOMPARE(lerBytes(FPrograma / "Corvane"), std::string(kCorvaneNovo));
}

QTEST_MAIN(TesteJanelaAtualizar)
#include "TesteJanelaAtualizar.moc"
