#pragma once
// The password-recovery window: CPF/CNPJ → code mailed → code checked → new password, each step on
// a worker through the runner, and the window closing by itself once the password was reset.
#include <QDialog>

#include <memory>

class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTimer;

namespace corvane {
class IControlRecuperarSenha;
}

namespace corvane::gui {

class TfrmRedefinirSenha : public QDialog {
    Q_OBJECT

public:
    explicit TfrmRedefinirSenha(QWidget* aOwner);
    ~TfrmRedefinirSenha() override;

    QStackedWidget* tcRecuperarSenha;

    QWidget* tabRecuperarSenha;
    QLineEdit* edtCpfCnpjLogin;
    QPushButton* btnOkLogin;

    QWidget* tabNovaSenha;
    QLineEdit* edtCodigoRecuperacao;
    QPushButton* btnValidarCodigo;
    QLineEdit* edtSenha;
    QLineEdit* edtSenhaRepete;
    QPushButton* btnOk;

    QPushButton* btnSair;
    QTimer* TimerFecharTela;

protected:
    void closeEvent(QCloseEvent* aEvento) override;
    void paintEvent(QPaintEvent* aEvento) override;

public slots:
    void reject() override;

private:
    QWidget* criarRecuperarSenha();
    QWidget* criarNovaSenha();
    void solicitarCodigo();
    void validarCodigo();
    void redefinirSenha();
    void liberarNovaSenha(bool aLiberar);

    std::shared_ptr<corvane::IControlRecuperarSenha> FControl;
    bool FFecharTela = false;
};

} // namespace corvane::gui
