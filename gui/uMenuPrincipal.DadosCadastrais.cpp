// The customer-data page: the local customer record on display, the product site, and the
// configuration refresh.
#include "uMenuPrincipal.h"

#include "Comum.Ambiente.h"
#include "Comum.FormatQt.h"
#include "Control.Principal.h"
#include "uFuncoesUteis.h"

#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>

namespace corvane::gui {

void TfrmMenuPrincipal::ligarDadosCadastrais()
{
    connect(btnDadosAtualizarConfig, &QPushButton::clicked, this, &TfrmMenuPrincipal::AtualizarConfiguracao);
}

void TfrmMenuPrincipal::CarregarDadosCadastrais()
{
    const auto dados = TControlPrincipal::New()->getDadosConfig();
    edtDadosNome->setText(QString::fromStdString(dados->NomeCliente));
    edtDadosEmail->setText(QString::fromStdString(dados->Email));
    edtDadosTelefone->setText(QString::fromStdString(dados->Telefone));
    edtDadosCpfCnpj->setText(QString::fromStdString(dados->Cpf_Cnpj));
    formatar(edtDadosCpfCnpj, TTipoFormato::tfCPFCNPJ);
    formatar(edtDadosTelefone, TTipoFormato::tfCelular);
    edtDadosVersaoConfig->setText(QString::number(dados->VersaoConfiguracao));
    txtDadosVersaoSistema->setText(QStringLiteral("Versão do Sistema : ") + QString::fromStdString(versaoSistema()));
}

void TfrmMenuPrincipal::AtualizarConfiguracao()
{
    // Read before the worker starts: the worker touches no control.
    const std::string cpfCnpj = removerMascara(edtDadosCpfCnpj->text().toStdString());
    TAtualizar = TThreadUtils::New();
    TAtualizar->SetLoad(this, "Buscando dados...")
        .SetMensagemExcecao("Falha ao Carregar os dados.")
        .SetMensagemSucesso("Configuração atualizada com sucesso.");
    // The worker reaches the runner through its own share, whatever happens to TAtualizar.
    IThreadUtils* runner = TAtualizar.get();
    TAtualizar->ExecutarThread([this, runner, cpfCnpj] {
        std::string mensagem;
        if (TControlPrincipal::New()->AtualizarConfig(cpfCnpj, mensagem)) {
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

bool TfrmMenuPrincipal::VerificarVersao()
{
    return TControlPrincipal::New()->ValidarVersaoSistema();
}

void TfrmMenuPrincipal::abrirSite()
{
    QDesktopServices::openUrl(QUrl(QString::fromStdString(configuracaoAmbiente("SiteProduto"))));
}

} // namespace corvane::gui
