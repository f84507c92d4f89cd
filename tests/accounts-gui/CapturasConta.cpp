// Pictures of the account pages for the documentation: the sign-up, e-mail validation and login
// pages of the main window and the password-recovery window, filled with sample values, saved as
// PNG into the folder given as the only argument. Run under a display (scripts/capturas-conta.sh).
#include "uMenuPrincipal.Conta.h"
#include "uMenuPrincipal.h"
#include "uRedefinirSenha.h"

#include <QApplication>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

using namespace corvane::gui;

namespace {

bool salvar(QWidget* aJanela, const QString& aPasta, const char* aNome)
{
    QApplication::processEvents();
    QTest::qWait(300);
    const QString arquivo = aPasta + "/" + aNome + ".png";
    if (!aJanela->grab().save(arquivo)) {
        std::fprintf(stderr, "não foi possível gravar %s\n", qPrintable(arquivo));
        return false;
    }
    std::printf("%s\n", qPrintable(arquivo));
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "uso: %s PASTA\n", argv[0]);
        return 2;
    }
    // A program folder without a customer record: the window opens on the sign-up page.
    QTemporaryDir home;
    qputenv("CORVANE_HOME", home.path().toUtf8());
    QApplication app(argc, argv);
    const QString pasta = QString::fromLocal8Bit(argv[1]);

    TfrmMenuPrincipal janela;
    janela.show();
    if (!QTest::qWaitForWindowExposed(&janela))
        return 1;
    auto* paginas = janela.findChild<TPaginasConta*>();
    paginas->edtNome->setText("Maria da Silva");
    paginas->edtEmail->setText("maria.silva@exemplo.com.br");
    paginas->edtCpfCnpj->setText("529.982.247-25");
    paginas->edtTelefone->setText("(11) 98765-4321");
    paginas->edtSenha->setText("segredo123");
    paginas->edtSenhaRepete->setText("segredo123");
    bool certo = salvar(&janela, pasta, "cadastro");

    paginas->mostrarValidarEmail();
    paginas->edtCodigoValidarEmail->setText("482913");
    certo = salvar(&janela, pasta, "validar-email") && certo;

    paginas->mostrarLogin();
    paginas->edtCpfCnpjLogin->setText("529.982.247-25");
    paginas->edtSenhaLogin->setText("segredo123");
    paginas->btnOkLogin->setFocus();
    certo = salvar(&janela, pasta, "login") && certo;

    TfrmRedefinirSenha recuperar(&janela);
    recuperar.show();
    if (!QTest::qWaitForWindowExposed(&recuperar))
        return 1;
    recuperar.edtCpfCnpjLogin->setText("529.982.247-25");
    recuperar.btnOkLogin->setFocus();
    certo = salvar(&recuperar, pasta, "recuperar-senha") && certo;
    return certo ? 0 : 1;
}
