#pragma once
// The account sub-pages of the main window's page tabCadastro: sign-up (tabDadosCadastro), e-mail
// validation (tabValidarEmail) and login (tabLogin), in the tab control tcControleCliente whose
// tab strip is hidden. This class fills the three pages with their controls and gives them what they
// do on their own (masks, limits, tab order, Enter keys, the moves between the sub-pages, the cancel
// confirmations); the service calls behind the "Ok" buttons are TFluxoConta's.
#include <QObject>

#include <memory>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

namespace corvane {
class IControlCadastro;
}

namespace corvane::gui {

class TPaginasConta : public QObject {
    Q_OBJECT

public:
    // Fills the three pages of aControle, which owns this object.
    TPaginasConta(QStackedWidget* aControle, QWidget* aDadosCadastro, QWidget* aValidarEmail, QWidget* aLogin);
    ~TPaginasConta() override;

    // The sign-up page with a new sign-up controller (the window's MostrarCadastro).
    void iniciarCadastro();
    void mostrarDadosCadastro();
    void mostrarValidarEmail();
    void mostrarLogin();
    // The sign-up's passwords and code are dropped once the sign-up is complete.
    void limparCadastro();

    QStackedWidget* tcControleCliente;

    QWidget* tabDadosCadastro;
    QLineEdit* edtNome;
    QLineEdit* edtEmail;
    QLineEdit* edtCpfCnpj;
    QLineEdit* edtTelefone;
    QLineEdit* edtSenha;
    QLineEdit* edtSenhaRepete;
    QPushButton* btnOk;
    QPushButton* btnCancelar;
    QPushButton* linkLigin;

    QWidget* tabValidarEmail;
    QLineEdit* edtCodigoValidarEmail;
    QPushButton* btnOkValidarEmail;
    QPushButton* btnCancelarValidarEmail;
    QPushButton* btnRevisarCadastro;
    QPushButton* btnReenviarCodigo;
    QPlainTextEdit* memoObservacoes;

    QWidget* tabLogin;
    QLineEdit* edtCpfCnpjLogin;
    QLineEdit* edtSenhaLogin;
    QPushButton* btnOkLogin;
    QPushButton* btnCancelarLogin;
    QPushButton* btnVoltarLogin;
    QPushButton* LinkEsqueciMinhaSenha;

signals:
    // The user confirmed a "Cancelar": the program ends.
    void encerrarPrograma();
    // A login or a sign-up is complete: the window opens its home page.
    void MostrarHome();

private:
    void criarDadosCadastro();
    void criarValidarEmail();
    void criarLogin();
    void cancelar(const char* aPergunta);

    // The "Ok" buttons and the recovery link (uMenuPrincipal.Conta.Fluxos.cpp).
    void cadastrar();
    void validarEmail();
    void reenviarCodigo();
    void logar();
    void esqueciMinhaSenha();

    // The record being registered, from the sign-up page until the sign-up is complete.
    std::shared_ptr<IControlCadastro> FControlCadastro;
};

} // namespace corvane::gui
