/*
 * A modal password-recovery dialog with two stacked pages: the first asks for a CPF/CNPJ to
 * request a recovery code, the second validates that code and then takes the new password twice.
 * Each step reads its fields on the user-interface thread and then runs the recovery controller's
 * call on a worker through TThreadUtils, with a loading overlay and messages set from the worker.
 * A success updates the dialog through Synchronize, guarded by a QPointer in case the dialog is
 * gone. The final success sets FFecharTela, and a 2-second timer then closes the dialog. Closing
 * and Escape are refused while this dialog's overlay is showing.
 */
#include "uRedefinirSenha.h"

#include "Comum.CamposConta.h"
#include "Comum.FormatQt.h"
#include "Comum.ThreadUtils.h"
#include "Estilo.h"
#include "Loading.h"
#include "account/Control.RedefinirSenha.h"
#include "app/uFuncoesUteis.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace corvane::gui {

// One controller serves all three steps, and each step's worker reaches it through its own
// captured handle.
TfrmRedefinirSenha::TfrmRedefinirSenha(QWidget* aOwner) : QDialog(aOwner), FControl(TControlRecuperarSenha::New())
{
    setObjectName("frmRedefinirSenha");
    setWindowTitle("Recuperar Senha");
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    tcRecuperarSenha = new QStackedWidget(this);
    tcRecuperarSenha->setObjectName("tcRecuperarSenha");
    tcRecuperarSenha->addWidget(criarRecuperarSenha());
    tcRecuperarSenha->addWidget(criarNovaSenha());
    tcRecuperarSenha->setCurrentWidget(tabRecuperarSenha);
    layout->addWidget(tcRecuperarSenha);

    // The one way back, on both pages.
    btnSair = criarBotao(this, "btnSair", "Voltar");
    layout->addWidget(btnSair, 0, Qt::AlignLeft);
    // At least as wide as it always was; never lower than its fields need, so nothing is squashed.
    const QSize minimo = layout->minimumSize();
    // The dialog is never narrower than 501 pixels, and never smaller than the laid-out fields
    // require.
    setMinimumSize(std::max(501, minimo.width()), minimo.height());
    connect(btnSair, &QPushButton::clicked, this, &QDialog::close);

    // The timer keeps polling every two seconds for the dialog's lifetime, so the dialog closes up
    // to two seconds after the password has been reset.
    TimerFecharTela = new QTimer(this);
    TimerFecharTela->setObjectName("TimerFecharTela");
    TimerFecharTela->setInterval(2000);
    connect(TimerFecharTela, &QTimer::timeout, this, [this] {
        if (FFecharTela)
            close();
    });
    TimerFecharTela->start();
}

TfrmRedefinirSenha::~TfrmRedefinirSenha() = default;

QWidget* TfrmRedefinirSenha::criarRecuperarSenha()
{
    tabRecuperarSenha = new QWidget;
    tabRecuperarSenha->setObjectName("tabRecuperarSenha");
    auto* layout = new QVBoxLayout(tabRecuperarSenha);
    layout->addWidget(criarCabecalho(tabRecuperarSenha, "Recuperar Senha"));
    edtCpfCnpjLogin = criarCampo(layout, "edtCpfCnpjLogin", "CPF/CNPJ", 50);
    // The field is masked as CPF or CNPJ while the user types.
    mascararAoEditar(edtCpfCnpjLogin, TTipoFormato::tfCPFCNPJ);
    layout->addStretch();
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    btnOkLogin = criarBotao(tabRecuperarSenha, "btnOkLogin", "Ok");
    botoes->addWidget(btnOkLogin);
    layout->addLayout(botoes);

    // Pressing Enter in the field acts like clicking "Ok".
    enterAciona(edtCpfCnpjLogin, btnOkLogin);
    connect(btnOkLogin, &QPushButton::clicked, this, &TfrmRedefinirSenha::solicitarCodigo);
    setTabOrder(edtCpfCnpjLogin, btnOkLogin);
    return tabRecuperarSenha;
}

QWidget* TfrmRedefinirSenha::criarNovaSenha()
{
    tabNovaSenha = new QWidget;
    tabNovaSenha->setObjectName("tabNovaSenha");
    auto* layout = new QVBoxLayout(tabNovaSenha);
    layout->addWidget(criarCabecalho(tabNovaSenha, "Código de Recuperação"));

    auto* codigo = new QHBoxLayout;
    auto* campoCodigo = new QVBoxLayout;
    edtCodigoRecuperacao = criarCampo(campoCodigo, "edtCodigoRecuperacao", "Código de Recuperação");
    codigo->addLayout(campoCodigo, 1);
    btnValidarCodigo = criarBotao(tabNovaSenha, "btnValidarCodigo", "Validar Código");
    codigo->addWidget(btnValidarCodigo, 0, Qt::AlignBottom);
    layout->addLayout(codigo);

    edtSenha = criarCampoSenha(layout, "edtSenha", "Nova Senha");
    edtSenhaRepete = criarCampoSenha(layout, "edtSenhaRepete", "Repita a Nova Senha");
    layout->addStretch();
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    btnOk = criarBotao(tabNovaSenha, "btnOk", "Ok");
    botoes->addWidget(btnOk);
    layout->addLayout(botoes);

    enterAciona(edtCodigoRecuperacao, btnValidarCodigo);
    enterAciona(edtSenhaRepete, btnOk);
    connect(btnValidarCodigo, &QPushButton::clicked, this, &TfrmRedefinirSenha::validarCodigo);
    connect(btnOk, &QPushButton::clicked, this, &TfrmRedefinirSenha::redefinirSenha);
    setTabOrder(edtCodigoRecuperacao, btnValidarCodigo);
    setTabOrder(btnValidarCodigo, edtSenha);
    setTabOrder(edtSenha, edtSenhaRepete);
    setTabOrder(edtSenhaRepete, btnOk);
    // The new-password page starts with only the code step enabled.
    liberarNovaSenha(false);
    return tabNovaSenha;
}

// Exactly one group is enabled at a time. With true, the code field and its button lock and the
// password fields and "Ok" open; with false, the reverse.
void TfrmRedefinirSenha::liberarNovaSenha(bool aLiberar)
{
    edtCodigoRecuperacao->setEnabled(!aLiberar);
    btnValidarCodigo->setEnabled(!aLiberar);
    edtSenha->setEnabled(aLiberar);
    edtSenhaRepete->setEnabled(aLiberar);
    btnOk->setEnabled(aLiberar);
}

// The main window's gradient, so that the two read as one program.
void TfrmRedefinirSenha::paintEvent(QPaintEvent*)
{
    QPainter pintor(this);
    QLinearGradient gradiente(0, 0, 0, height());
    gradiente.setColorAt(0, corFundoTopo);
    gradiente.setColorAt(1, corFundoBase);
    pintor.fillRect(rect(), gradiente);
}

void TfrmRedefinirSenha::closeEvent(QCloseEvent* aEvento)
{
    // The overlay blocks the window while a step runs; the window closes itself once the password
    // was reset even if the step has not finished drawing.
    if (!FFecharTela && TLoading::visivel() && TLoading::janela() == this) {
        aEvento->ignore();
        return;
    }
    QDialog::closeEvent(aEvento);
}

// Escape reaches reject rather than closeEvent, so the same guard is repeated here.
void TfrmRedefinirSenha::reject()
{
    if (!FFecharTela && TLoading::visivel() && TLoading::janela() == this)
        return;
    QDialog::reject();
}

void TfrmRedefinirSenha::solicitarCodigo()
{
    auto controle = FControl;
    // Field text is read here, before the worker starts, so the worker never touches widgets.
    const std::string cpfCnpj = textoCampo(edtCpfCnpjLogin);
    const auto runner = TThreadUtils::New();
    runner->SetLoad(this, "Buscando dados...").SetMensagemExcecao("Falha ao Carregar os dados do Cliente.");
    IThreadUtils* const executor = runner.get();
    // The QPointer turns null if the dialog is destroyed during the step, and each Synchronize
    // callback returns without acting in that case.
    QPointer<TfrmRedefinirSenha> janela(this);
    runner->ExecutarThread([=] {
        std::string mensagem;
        if (!controle->SolicitarCodigoRecuperacao(cpfCnpj, mensagem)) {
            // The service may refuse without a reason; the user still learns that nothing was sent.
            executor->SetMensagemAlerta(mensagem.empty() ? "Falha ao solicitar código de recuperação." : mensagem);
            return;
        }
        executor->SetMensagemSucesso(mensagem);
        executor->Synchronize([janela] {
            if (!janela)
                return;
            // After a code has been sent, the second page opens with the code step enabled and
            // focus in the code field once the overlay is gone.
            janela->tcRecuperarSenha->setCurrentWidget(janela->tabNovaSenha);
            janela->liberarNovaSenha(false);
            focarAposOverlay(janela->edtCodigoRecuperacao);
        });
    });
}

void TfrmRedefinirSenha::validarCodigo()
{
    auto controle = FControl;
    const std::string codigo = textoCampo(edtCodigoRecuperacao);
    const auto runner = TThreadUtils::New();
    runner->SetLoad(this, "Validando Código de Recuperação...")
        .SetMensagemExcecao("Falha ao Carregar Código de recuperação.");
    IThreadUtils* const executor = runner.get();
    QPointer<TfrmRedefinirSenha> janela(this);
    runner->ExecutarThread([=] {
        std::string mensagem;
        // A refused code leaves the page as it was, so the user can correct the code and try
        // again.
        if (!controle->ValidarCodigoRecuperacao(codigo, mensagem)) {
            executor->SetMensagemAlerta(mensagem);
            return;
        }
        executor->SetMensagemSucesso(mensagem);
        executor->Synchronize([janela] {
            if (!janela)
                return;
            // A valid code locks the code field and opens the password fields, with focus on the
            // first of them.
            janela->liberarNovaSenha(true);
            focarAposOverlay(janela->edtSenha);
        });
    });
}

void TfrmRedefinirSenha::redefinirSenha()
{
    auto controle = FControl;
    // Both passwords are copied into TTextoSigiloso objects and the fields are cleared before the
    // worker starts, so the fields end up empty whether the reset succeeds or fails.
    const auto senha = std::make_shared<const TTextoSigiloso>(textoCampo(edtSenha));
    const auto senhaRepete = std::make_shared<const TTextoSigiloso>(textoCampo(edtSenhaRepete));
    limparSenha(edtSenha);
    limparSenha(edtSenhaRepete);
    const auto runner = TThreadUtils::New();
    runner->SetLoad(this, "Redefinindo Senha...").SetMensagemExcecao("Falha ao Redefinir Senha.");
    IThreadUtils* const executor = runner.get();
    QPointer<TfrmRedefinirSenha> janela(this);
    runner->ExecutarThread([=] {
        std::string mensagem;
        if (!controle->RedefinirSenha(senha->texto(), senhaRepete->texto(), mensagem)) {
            executor->SetMensagemAlerta(mensagem.empty() ? "Falha ao redefinir senha." : mensagem);
            return;
        }
        executor->SetMensagemSucesso(mensagem);
        executor->Synchronize([janela] {
            // Setting the flag on the user-interface thread lets the timer close the dialog, and
            // it lifts the overlay guard in closeEvent and reject.
            if (janela)
                janela->FFecharTela = true;
        });
    });
}

} // namespace corvane::gui
