#include "uMenuPrincipal.Conta.h"

#include "Comum.CamposConta.h"
#include "Comum.FormatQt.h"
#include "Estilo.h"
#include "account/Control.Cadastro.h"
#include "app/Comum.Mensagens.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace corvane::gui {
namespace {

const char* const kObservacoes = "- O recebimento do código pode demorar até 1 minuto.\r\n"
                                 "- Caso não receba o código:\r\n"
                                 "  - Verifique se não está na lista de spam.\r\n"
                                 "  - Revise seu cadastro e veja se digitou seu e-mail corretamente.\r\n"
                                 "- Caso tenha revisado o seu cadastro o sistema irá enviar um novo\r\n"
                                 "código.\r\n"
                                 "  - Neste caso apenas o último código enviado será válido.";

// A sub-page: its rounded panel centred on the page, with the header on top; the page scrolls when
// the window is too small for the panel.
QVBoxLayout* criarPainel(QWidget* aPagina, const QString& aCabecalho, int aLargura)
{
    auto* conteudo = new QWidget;
    auto* pagina = new QVBoxLayout(aPagina);
    pagina->setContentsMargins(0, 0, 0, 0);
    pagina->addWidget(criarRolagem(conteudo, aPagina));
    auto* externo = new QVBoxLayout(conteudo);
    auto* painel = new TPainel(conteudo);
    painel->setFixedWidth(aLargura);
    externo->addStretch();
    externo->addWidget(painel, 0, Qt::AlignHCenter);
    externo->addStretch();
    auto* layout = new QVBoxLayout(painel);
    layout->setContentsMargins(24, 16, 24, 20);
    layout->addWidget(criarCabecalho(painel, aCabecalho));
    return layout;
}

QVBoxLayout* grupo(QVBoxLayout* aLayout, const QString& aTitulo)
{
    auto* caixa = criarGrupo(aTitulo, nullptr);
    aLayout->addWidget(caixa);
    return new QVBoxLayout(caixa);
}

QHBoxLayout* linhaBotoes(QVBoxLayout* aLayout)
{
    auto* linha = new QHBoxLayout;
    linha->addStretch();
    aLayout->addSpacing(8);
    aLayout->addLayout(linha);
    return linha;
}

} // namespace

TPaginasConta::TPaginasConta(QStackedWidget* aControle, QWidget* aDadosCadastro, QWidget* aValidarEmail,
                             QWidget* aLogin)
    : QObject(aControle), tcControleCliente(aControle), tabDadosCadastro(aDadosCadastro),
      tabValidarEmail(aValidarEmail), tabLogin(aLogin)
{
    criarDadosCadastro();
    criarValidarEmail();
    criarLogin();
    connect(btnOk, &QPushButton::clicked, this, &TPaginasConta::cadastrar);
    connect(btnOkValidarEmail, &QPushButton::clicked, this, &TPaginasConta::validarEmail);
    connect(btnOkLogin, &QPushButton::clicked, this, &TPaginasConta::logar);
    connect(LinkEsqueciMinhaSenha, &QPushButton::clicked, this, &TPaginasConta::esqueciMinhaSenha);
}

TPaginasConta::~TPaginasConta() = default;

void TPaginasConta::criarDadosCadastro()
{
    auto* painel = criarPainel(tabDadosCadastro, "Cadastre-se", 520);

    auto* dados = grupo(painel, "Dados Cadastrais");
    edtNome = criarCampo(dados, "edtNome", "Nome");
    edtEmail = criarCampo(dados, "edtEmail", "E-mail");
    edtCpfCnpj = criarCampo(dados, "edtCpfCnpj", "CPF/CNPJ");
    mascararAoEditar(edtCpfCnpj, TTipoFormato::tfCPFCNPJ);
    edtTelefone = criarCampo(dados, "edtTelefone", "Telefone");
    mascararAoEditar(edtTelefone, TTipoFormato::tfCelular);

    auto* senha = grupo(painel, "Senha");
    edtSenha = criarCampoSenha(senha, "edtSenha", "Senha");
    edtSenhaRepete = criarCampoSenha(senha, "edtSenhaRepete", "Repita a Senha");

    auto* botoes = linhaBotoes(painel);
    btnOk = criarBotao(tabDadosCadastro, "btnOk", "Ok");
    btnCancelar = criarBotao(tabDadosCadastro, "btnCancelar", "Cancelar");
    botoes->addWidget(btnOk);
    botoes->addWidget(btnCancelar);
    linkLigin = criarLink(tabDadosCadastro, "linkLigin", "já sou cadastrado");
    painel->addWidget(linkLigin, 0, Qt::AlignHCenter);

    enterAciona(edtSenhaRepete, btnOk);
    connect(btnCancelar, &QPushButton::clicked, this, [this] { cancelar("Confirma cancelamento?"); });
    connect(linkLigin, &QPushButton::clicked, this, &TPaginasConta::mostrarLogin);

    QWidget::setTabOrder(edtNome, edtEmail);
    QWidget::setTabOrder(edtEmail, edtCpfCnpj);
    QWidget::setTabOrder(edtCpfCnpj, edtTelefone);
    QWidget::setTabOrder(edtTelefone, edtSenha);
    QWidget::setTabOrder(edtSenha, edtSenhaRepete);
    QWidget::setTabOrder(edtSenhaRepete, btnOk);
    QWidget::setTabOrder(btnOk, btnCancelar);
    QWidget::setTabOrder(btnCancelar, linkLigin);
}

void TPaginasConta::criarValidarEmail()
{
    auto* painel = criarPainel(tabValidarEmail, "Validar E-mail", 620);

    edtCodigoValidarEmail =
        criarCampo(painel, "edtCodigoValidarEmail", "Código de validação (enviado para seu e-mail)", 50);

    auto* botoes = linhaBotoes(painel);
    btnRevisarCadastro = criarBotao(tabValidarEmail, "btnRevisarCadastro", "Revisar Cadastro");
    btnOkValidarEmail = criarBotao(tabValidarEmail, "btnOkValidarEmail", "Ok");
    btnCancelarValidarEmail = criarBotao(tabValidarEmail, "btnCancelarValidarEmail", "Cancelar");
    btnReenviarCodigo = criarLink(tabValidarEmail, "btnReenviarCodigo", "Reenviar código");
    botoes->addWidget(btnRevisarCadastro);
    botoes->addWidget(btnOkValidarEmail);
    botoes->addWidget(btnCancelarValidarEmail);

    painel->addWidget(btnReenviarCodigo, 0, Qt::AlignHCenter);

    auto* observacoes = grupo(painel, "Observações");
    memoObservacoes = new QPlainTextEdit;
    memoObservacoes->setObjectName("memoObservacoes");
    memoObservacoes->setReadOnly(true);
    memoObservacoes->setFocusPolicy(Qt::NoFocus);
    memoObservacoes->setPlainText(QString(kObservacoes).replace("\r\n", "\n"));
    memoObservacoes->setFixedHeight(150);
    observacoes->addWidget(memoObservacoes);

    enterAciona(edtCodigoValidarEmail, btnOkValidarEmail);
    connect(btnCancelarValidarEmail, &QPushButton::clicked, this,
            [this] { cancelar("Confirma cancelamento? Seus dados não serão salvos."); });
    connect(btnRevisarCadastro, &QPushButton::clicked, this, &TPaginasConta::mostrarDadosCadastro);
    connect(btnReenviarCodigo, &QPushButton::clicked, this, &TPaginasConta::reenviarCodigo);

    QWidget::setTabOrder(edtCodigoValidarEmail, btnRevisarCadastro);
    QWidget::setTabOrder(btnRevisarCadastro, btnOkValidarEmail);
    QWidget::setTabOrder(btnOkValidarEmail, btnCancelarValidarEmail);
    QWidget::setTabOrder(btnCancelarValidarEmail, btnReenviarCodigo);
}

void TPaginasConta::criarLogin()
{
    auto* painel = criarPainel(tabLogin, "Login", 460);

    edtCpfCnpjLogin = criarCampo(painel, "edtCpfCnpjLogin", "CPF/CNPJ", 50);
    mascararAoEditar(edtCpfCnpjLogin, TTipoFormato::tfCPFCNPJ);
    edtSenhaLogin = criarCampoSenha(painel, "edtSenhaLogin", "Senha", 50);

    auto* botoes = linhaBotoes(painel);
    btnOkLogin = criarBotao(tabLogin, "btnOkLogin", "Ok");
    btnCancelarLogin = criarBotao(tabLogin, "btnCancelarLogin", "Cancelar");
    btnVoltarLogin = criarBotao(tabLogin, "btnVoltarLogin", "Cadastrar");
    botoes->addWidget(btnOkLogin);
    botoes->addWidget(btnCancelarLogin);
    botoes->addWidget(btnVoltarLogin);
    LinkEsqueciMinhaSenha = criarLink(tabLogin, "LinkEsqueciMinhaSenha", "Esqueci minha senha");
    painel->addWidget(LinkEsqueciMinhaSenha, 0, Qt::AlignHCenter);

    enterAciona(edtSenhaLogin, btnOkLogin);
    connect(btnCancelarLogin, &QPushButton::clicked, this, [this] { cancelar("Confirma cancelamento?"); });
    connect(btnVoltarLogin, &QPushButton::clicked, this, &TPaginasConta::mostrarDadosCadastro);

    QWidget::setTabOrder(edtCpfCnpjLogin, edtSenhaLogin);
    QWidget::setTabOrder(edtSenhaLogin, btnOkLogin);
    QWidget::setTabOrder(btnOkLogin, btnCancelarLogin);
    QWidget::setTabOrder(btnCancelarLogin, btnVoltarLogin);
    QWidget::setTabOrder(btnVoltarLogin, LinkEsqueciMinhaSenha);
}

void TPaginasConta::iniciarCadastro()
{
    FControlCadastro = TControlCadastro::New();
    mostrarDadosCadastro();
}

void TPaginasConta::mostrarDadosCadastro()
{
    tcControleCliente->setCurrentWidget(tabDadosCadastro);
}

void TPaginasConta::mostrarValidarEmail()
{
    tcControleCliente->setCurrentWidget(tabValidarEmail);
    focarAposOverlay(edtCodigoValidarEmail);
}

void TPaginasConta::mostrarLogin()
{
    tcControleCliente->setCurrentWidget(tabLogin);
    focarAposOverlay(edtCpfCnpjLogin);
}

void TPaginasConta::limparCadastro()
{
    limparSenha(edtSenha);
    limparSenha(edtSenhaRepete);
    edtCodigoValidarEmail->clear();
}

void TPaginasConta::cancelar(const char* aPergunta)
{
    if (confirmar(aPergunta))
        emit encerrarPrograma();
}

} // namespace corvane::gui
