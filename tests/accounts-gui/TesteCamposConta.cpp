// The account pages and the recovery window on their own: captions, limits, masks, tab order, Enter
// keys, moves between the sub-pages and the cancel confirmations. No service is involved.
#include "InterfaceRoteirizada.h"
#include "uMenuPrincipal.Conta.h"
#include "uRedefinirSenha.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

using namespace corvane;
using namespace corvane::gui;

namespace {

QString legenda(QWidget* aPagina, const QLineEdit* aCampo)
{
    auto* label = aPagina->findChild<QLabel*>("lbl_" + aCampo->objectName());
    return label ? label->text() : QString("(sem legenda)");
}

// Pressing Tab from aCampos[0] visits the others in order.
void verificarOrdemTab(const std::vector<QWidget*>& aCampos)
{
    aCampos.front()->setFocus();
    QVERIFY(aCampos.front()->hasFocus());
    for (size_t i = 1; i < aCampos.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), aCampos[i]);
    }
}

} // namespace

class TesteCamposConta : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        FControle = std::make_unique<QStackedWidget>();
        auto* cadastro = new QWidget;
        auto* validar = new QWidget;
        auto* login = new QWidget;
        FControle->addWidget(cadastro);
        FControle->addWidget(validar);
        FControle->addWidget(login);
        FPaginas = new TPaginasConta(FControle.get(), cadastro, validar, login);
        FControle->resize(1052, 716);
        FControle->show();
        QVERIFY(QTest::qWaitForWindowActive(FControle.get()));
    }

    void cleanup() { FControle.reset(); }

    void legendasELimites()
    {
        auto& p = *FPaginas;
        QCOMPARE(p.tcControleCliente->currentWidget(), p.tabDadosCadastro);
        const struct {
            QWidget* pagina;
            QLineEdit* campo;
            QString legenda;
            int maximo;
            bool oculto;
        } casos[] = {
            {p.tabDadosCadastro, p.edtNome, "Nome", 32767, false},
            {p.tabDadosCadastro, p.edtEmail, "E-mail", 32767, false},
            {p.tabDadosCadastro, p.edtCpfCnpj, "CPF/CNPJ", 32767, false},
            {p.tabDadosCadastro, p.edtTelefone, "Telefone", 32767, false},
            {p.tabDadosCadastro, p.edtSenha, "Senha", 32767, true},
            {p.tabDadosCadastro, p.edtSenhaRepete, "Repita a Senha", 32767, true},
            {p.tabValidarEmail, p.edtCodigoValidarEmail, "Código de validação (enviado para seu e-mail)", 50, false},
            {p.tabLogin, p.edtCpfCnpjLogin, "CPF/CNPJ", 50, false},
            {p.tabLogin, p.edtSenhaLogin, "Senha", 50, true},
        };
        for (const auto& caso : casos) {
            QCOMPARE(legenda(caso.pagina, caso.campo), caso.legenda);
            QCOMPARE(caso.campo->maxLength(), caso.maximo);
            QCOMPARE(caso.campo->echoMode() == QLineEdit::Password, caso.oculto);
        }
        const struct {
            QPushButton* botao;
            QString legenda;
        } botoes[] = {
            {p.btnOk, "Ok"},
            {p.btnCancelar, "Cancelar"},
            {p.linkLigin, "já sou cadastrado"},
            {p.btnOkValidarEmail, "Ok"},
            {p.btnCancelarValidarEmail, "Cancelar"},
            {p.btnRevisarCadastro, "Revisar Cadastro"},
            {p.btnOkLogin, "Ok"},
            {p.btnCancelarLogin, "Cancelar"},
            {p.btnVoltarLogin, "Cadastrar"},
            {p.LinkEsqueciMinhaSenha, "Esqueci minha senha"},
        };
        for (const auto& caso : botoes)
            QCOMPARE(caso.botao->text(), caso.legenda);
        QCOMPARE(p.memoObservacoes->toPlainText(),
                 QString("- O recebimento do código pode demorar até 1 minuto.\n"
                         "- Caso não receba o código:\n"
                         "  - Verifique se não está na lista de spam.\n"
                         "  - Revise seu cadastro e veja se digitou seu e-mail corretamente.\n"
                         "- Caso tenha revisado o seu cadastro o sistema irá enviar um novo\n"
                         "código.\n"
                         "  - Neste caso apenas o último código enviado será válido."));
        QVERIFY(p.memoObservacoes->isReadOnly());

        // A code longer than 50 characters is cut at 50 as it is typed.
        p.mostrarValidarEmail();
        QTest::keyClicks(p.edtCodigoValidarEmail, QString(60, '7'));
        QCOMPARE(p.edtCodigoValidarEmail->text(), QString(50, '7'));
    }

    void ordemDeTabulacao()
    {
        auto& p = *FPaginas;
        verificarOrdemTab({p.edtNome, p.edtEmail, p.edtCpfCnpj, p.edtTelefone, p.edtSenha, p.edtSenhaRepete});
        p.mostrarLogin();
        verificarOrdemTab({p.edtCpfCnpjLogin, p.edtSenhaLogin, p.btnOkLogin});
    }

    // Entering a masked box shows its digits; leaving it lays the mask again.
    void mascaras()
    {
        auto& p = *FPaginas;
        const struct {
            std::function<void()> mostrar;
            QLineEdit* campo;
            QLineEdit* proximo;
            QString digitado;
            QString mascarado;
        } casos[] = {
            {[&p] { p.mostrarDadosCadastro(); }, p.edtCpfCnpj, p.edtTelefone, "52998224725", "529.982.247-25"},
            {[&p] { p.mostrarDadosCadastro(); }, p.edtCpfCnpj, p.edtTelefone, "11222333000181", "11.222.333/0001-81"},
            {[&p] { p.mostrarDadosCadastro(); }, p.edtTelefone, p.edtSenha, "11987654321", "(11) 98765-4321"},
            {[&p] { p.mostrarLogin(); }, p.edtCpfCnpjLogin, p.edtSenhaLogin, "529.982.247-25", "529.982.247-25"},
        };
        for (const auto& caso : casos) {
            caso.mostrar();
            caso.campo->setFocus();
            caso.campo->clear();
            QTest::keyClicks(caso.campo, caso.digitado);
            caso.proximo->setFocus();
            QCOMPARE(caso.campo->text(), caso.mascarado);
            caso.campo->setFocus();
            QCOMPARE(caso.campo->text(), QString(caso.mascarado).remove(QRegularExpression("[^0-9]")));
            caso.proximo->setFocus();
        }
    }

    void teclaEnterAcionaOk()
    {
        auto& p = *FPaginas;
        const struct {
            std::function<void()> mostrar;
            QLineEdit* campo;
            QPushButton* botao;
        } casos[] = {
            {[&p] { p.mostrarDadosCadastro(); }, p.edtSenhaRepete, p.btnOk},
            {[&p] { p.mostrarValidarEmail(); }, p.edtCodigoValidarEmail, p.btnOkValidarEmail},
            {[&p] { p.mostrarLogin(); }, p.edtSenhaLogin, p.btnOkLogin},
        };
        for (const auto& caso : casos) {
            caso.mostrar();
            QSignalSpy cliques(caso.botao, &QPushButton::clicked);
            caso.campo->setFocus();
            QTest::keyClick(caso.campo, Qt::Key_Return);
            QCOMPARE(cliques.count(), 1);
        }
        // Enter elsewhere on the sign-up page does not send it.
        p.mostrarDadosCadastro();
        QSignalSpy cliques(p.btnOk, &QPushButton::clicked);
        QTest::keyClick(p.edtSenha, Qt::Key_Return);
        QCOMPARE(cliques.count(), 0);
    }

    void navegacaoEntreSubpaginas()
    {
        auto& p = *FPaginas;
        p.edtNome->setText("Maria da Silva");
        p.edtSenha->setText("segredo1");
        QTest::mouseClick(p.linkLigin, Qt::LeftButton);
        QCOMPARE(p.tcControleCliente->currentWidget(), p.tabLogin);
        QCOMPARE(QApplication::focusWidget(), p.edtCpfCnpjLogin);
        QTest::mouseClick(p.btnVoltarLogin, Qt::LeftButton);
        QCOMPARE(p.tcControleCliente->currentWidget(), p.tabDadosCadastro);

        p.mostrarValidarEmail();
        QCOMPARE(QApplication::focusWidget(), p.edtCodigoValidarEmail);
        QTest::mouseClick(p.btnRevisarCadastro, Qt::LeftButton);
        QCOMPARE(p.tcControleCliente->currentWidget(), p.tabDadosCadastro);
        QCOMPARE(p.edtNome->text(), QString("Maria da Silva"));
        QCOMPARE(p.edtSenha->text(), QString("segredo1"));

        p.limparCadastro();
        QVERIFY(p.edtSenha->text().isEmpty());
        QVERIFY(!p.edtSenha->isUndoAvailable());
        QCOMPARE(p.edtNome->text(), QString("Maria da Silva"));
    }

    void cancelarPergunta()
    {
        auto& p = *FPaginas;
        const struct {
            QPushButton* botao;
            std::function<void()> mostrar;
            std::string pergunta;
        } casos[] = {
            {p.btnCancelar, [&p] { p.mostrarDadosCadastro(); }, "Confirma cancelamento?\r\n"},
            {p.btnCancelarValidarEmail, [&p] { p.mostrarValidarEmail(); },
             "Confirma cancelamento? Seus dados não serão salvos.\r\n"},
            {p.btnCancelarLogin, [&p] { p.mostrarLogin(); }, "Confirma cancelamento?\r\n"},
        };
        for (const auto& caso : casos)
            for (const bool sim : {false, true}) {
                teste::TInterfaceInstalada ui;
                ui->Respostas.push_back(sim);
                QSignalSpy encerrar(&p, &TPaginasConta::encerrarPrograma);
                caso.mostrar();
                QTest::mouseClick(caso.botao, Qt::LeftButton);
                QCOMPARE(ui->Perguntas.size(), size_t(1));
                QCOMPARE(ui->Perguntas[0], caso.pergunta);
                QCOMPARE(encerrar.count(), sim ? 1 : 0);
            }
    }

    void janelaRecuperarSenha()
    {
        TfrmRedefinirSenha frm(FControle.get());
        frm.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frm));
        QCOMPARE(frm.windowTitle(), QString("Recuperar Senha"));
        QCOMPARE(frm.tcRecuperarSenha->currentWidget(), frm.tabRecuperarSenha);
        QCOMPARE(frm.edtCpfCnpjLogin->maxLength(), 50);
        QCOMPARE(legenda(frm.tabRecuperarSenha, frm.edtCpfCnpjLogin), QString("CPF/CNPJ"));
        QCOMPARE(legenda(frm.tabNovaSenha, frm.edtCodigoRecuperacao), QString("Código de Recuperação"));
        QCOMPARE(legenda(frm.tabNovaSenha, frm.edtSenha), QString("Nova Senha"));
        QCOMPARE(legenda(frm.tabNovaSenha, frm.edtSenhaRepete), QString("Repita a Nova Senha"));
        QCOMPARE(frm.btnSair->text(), QString("Voltar"));
        QCOMPARE(frm.edtSenha->echoMode(), QLineEdit::Password);
        QCOMPARE(frm.edtSenhaRepete->echoMode(), QLineEdit::Password);
        // Until a code is accepted only the code can be typed.
        QVERIFY(frm.edtCodigoRecuperacao->isEnabled());
        QVERIFY(frm.btnValidarCodigo->isEnabled());
        QVERIFY(!frm.edtSenha->isEnabled());
        QVERIFY(!frm.edtSenhaRepete->isEnabled());
        QVERIFY(!frm.btnOk->isEnabled());
        QVERIFY(frm.TimerFecharTela->isActive());
        QCOMPARE(frm.TimerFecharTela->interval(), 2000);

        frm.edtCpfCnpjLogin->setFocus();
        QTest::keyClicks(frm.edtCpfCnpjLogin, "11222333000181");
        frm.btnOkLogin->setFocus();
        QCOMPARE(frm.edtCpfCnpjLogin->text(), QString("11.222.333/0001-81"));
    }

    // "Voltar" closes the window from either page.
    void voltarFechaJanelaRecuperarSenha()
    {
        for (const bool novaSenha : {false, true}) {
            TfrmRedefinirSenha frm(FControle.get());
            frm.show();
            QVERIFY(QTest::qWaitForWindowExposed(&frm));
            if (novaSenha)
                frm.tcRecuperarSenha->setCurrentWidget(frm.tabNovaSenha);
            QTest::mouseClick(frm.btnSair, Qt::LeftButton);
            QVERIFY(!frm.isVisible());
        }
    }

    // Each page shows every control whole, the fields at their natural height, no caption twice
    // and one way back.
    void geometriaJanelaRecuperarSenha()
    {
        TfrmRedefinirSenha frm(FControle.get());
        frm.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frm));
        QVERIFY(frm.width() >= 501);
        for (QWidget* pagina : {frm.tabRecuperarSenha, frm.tabNovaSenha}) {
            frm.tcRecuperarSenha->setCurrentWidget(pagina);
            QApplication::processEvents();
            QStringList legendas;
            for (auto* botao : frm.findChildren<QPushButton*>()) {
                if (!botao->isVisible())
                    continue;
                QVERIFY2(botao->visibleRegion().boundingRect() == botao->rect(), qPrintable(botao->objectName()));
                QVERIFY2(botao->height() >= botao->sizeHint().height(), qPrintable(botao->objectName()));
                QVERIFY2(!legendas.contains(botao->text()), qPrintable(botao->text()));
                legendas << botao->text();
            }
            QCOMPARE(legendas.count(QString("Voltar")), 1);
            for (auto* campo : pagina->findChildren<QLineEdit*>()) {
                QVERIFY2(campo->visibleRegion().boundingRect() == campo->rect(), qPrintable(campo->objectName()));
                QVERIFY2(campo->height() >= campo->sizeHint().height(), qPrintable(campo->objectName()));
            }
        }
    }

private:
    std::unique_ptr<QStackedWidget> FControle;
    TPaginasConta* FPaginas = nullptr;
};

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TesteCamposConta teste;
    return QTest::qExec(&teste, argc, argv);
}

#include "TesteCamposConta.moc"
