// The customer-data page: the local customer record on display, the product site, and the
// configuration refresh.
#include "uMenuPrincipal.h"

#include "Comum.FormatQt.h"
#include "aplicacao/Config.RegistroConfig.h"
#include "aplicacao/Control.Principal.h"
#include "app/Comum.Ambiente.h"
#include "app/Comum.Mensagens.h"
#include "app/uFuncoesUteis.h"
#include "uMenuPrincipal.Conta.h"

#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>

namespace corvane::gui {

// Connects the refresh and sign-out buttons of the customer-data page; each call adds another
// connection, so calling it twice would run each slot twice per click.
void TfrmMenuPrincipal::ligarDadosCadastrais()
{
    connect(btnDadosAtualizarConfig, &QPushButton::clicked, this, &TfrmMenuPrincipal::AtualizarConfiguracao);
    connect(btnSairConta, &QPushButton::clicked, this, &TfrmMenuPrincipal::SairDaConta);
}

// Nothing changes unless the user confirms; then the stored configuration is removed before the
// window switches to the account pages and shows the login.
void TfrmMenuPrincipal::SairDaConta()
{
    if (!confirmar("Deseja sair da conta?", "Para voltar a usar o sistema, entre de novo com CPF/CNPJ e senha."))
        return;
    TRegistroConfig::New()->RemoverDadosConfiguracao();
    MostrarCadastro();
    paginasConta->mostrarLogin();
}

void TfrmMenuPrincipal::CarregarDadosCadastrais()
{
    const auto dados = TControlPrincipal::New()->getDadosConfig();
    edtDadosNome->setText(QString::fromStdString(dados->NomeCliente));
    edtDadosEmail->setText(QString::fromStdString(dados->Email));
    edtDadosTelefone->setText(QString::fromStdString(dados->Telefone));
    edtDadosCpfCnpj->setText(QString::fromStdString(dados->Cpf_Cnpj));
    // The masks are applied after setText because formatar works on the raw stored text already in
    // the field.
    formatar(edtDadosCpfCnpj, TTipoFormato::tfCPFCNPJ);
    formatar(edtDadosTelefone, TTipoFormato::tfCelular);
    edtDadosVersaoConfig->setText(QString::number(dados->VersaoConfiguracao));
    txtDadosVersaoSistema->setText(QStringLiteral("Versão do Sistema : ") + QString::fromStdString(versaoSistema()));
}

// The runner shows "Buscando dados..." over this window and the success message when the work
// ends, unless the work cleared that message or set an alert. A false result from AtualizarConfig
// hands its message to the runner as an alert instead.
void TfrmMenuPrincipal::AtualizarConfiguracao()
{
    // Read before the worker starts: the worker touches no control.
    const std::string cpfCnpj = removerMascara(edtDadosCpfCnpj->text().toStdString());
    // TAtualizar is a member, so a second click replaces the previous runner.
    TAtualizar = TThreadUtils::New();
    TAtualizar->SetLoad(this, "Buscando dados...")
        .SetMensagemExcecao("Falha ao Carregar os dados.")
        .SetMensagemSucesso("Configuração atualizada com sucesso.");
    // The worker reaches the runner through its own share, whatever happens to TAtualizar.
    IThreadUtils* runner = TAtualizar.get();
    TAtualizar->ExecutarThread([this, runner, cpfCnpj] {
        std::string mensagem;
        if (TControlPrincipal::New()->AtualizarConfig(cpfCnpj, mensagem)) {
            // Reloading the fields and asking about the version touch controls and may show
            // dialogs, so they run on the user-interface thread through Synchronize.
            runner->Synchronize([this, runner] {
                CarregarDadosCadastrais();
                if (VerificarVersao()) {
                    // The updater takes over: no success message, the program ends.
                    runner->SetMensagemSucesso("");
                    QApplication::quit();
                }
            });
        } else {
            runner->SetMensagemAlerta(mensagem);
        }
    });
}

// Returns ValidarVersaoSistema's answer; when it is true, AtualizarConfiguracao quits the program.
bool TfrmMenuPrincipal::VerificarVersao()
{
    return TControlPrincipal::New()->ValidarVersaoSistema();
}

void TfrmMenuPrincipal::verificarVersaoAoIniciar()
{
    // No overlay and no dialog of its own: only a new version is worth a question.
    const auto runner = TThreadUtils::New();
    IThreadUtils* const executor = runner.get();
    runner->ExecutarThread([executor] {
        TVersaoDisponivel disponivel;
        // A failure to learn the available version is only logged, and startup goes on.
        try {
            disponivel = versaoDisponivel();
        } catch (const std::exception& erro) {
            gravarLog(std::string("Verificação de versão ao iniciar: ") + erro.what());
            return;
        }
        // The result is copied into the user-interface call; the program quits only when
        // oferecerAtualizacao returns true.
        executor->Synchronize([disponivel] {
            if (oferecerAtualizacao(disponivel))
                QApplication::quit();
        });
    });
}

void TfrmMenuPrincipal::abrirSite()
{
    // Opens the SiteProduto address from the environment configuration with the desktop's default
    // handler.
    QDesktopServices::openUrl(QUrl(QString::fromStdString(configuracaoAmbiente("SiteProduto"))));
}

} // namespace corvane::gui
