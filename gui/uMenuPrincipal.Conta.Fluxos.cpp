// What the account pages' "Ok" buttons start: each reads its fields here, on the user-interface
// thread, and runs its service calls on a worker under the overlay. A typed password travels to the
// worker as a TTextoSigiloso, wiped from memory when the run is over.
#include "uMenuPrincipal.Conta.h"

#include "Comum.CamposConta.h"
#include "Comum.ThreadUtils.h"
#include "account/Control.Cadastro.h"
#include "aplicacao/Control.Principal.h"
#include "app/uFuncoesUteis.h"
#include "service/Model.Cliente.h"
#include "uRedefinirSenha.h"

#include <QLineEdit>
#include <QPointer>
#include <QStackedWidget>

namespace corvane::gui {

void TPaginasConta::cadastrar()
{
    if (!FControlCadastro)
        FControlCadastro = TControlCadastro::New();
    auto controle = FControlCadastro;
    const std::string nome = textoCampo(edtNome);
    const std::string email = textoCampo(edtEmail);
    const std::string telefone = textoCampo(edtTelefone);
    const std::string cpfCnpj = textoCampo(edtCpfCnpj);
    // The boxes keep the passwords: "Revisar Cadastro" comes back to them until the sign-up is done.
    const auto senha = std::make_shared<const TTextoSigiloso>(textoCampo(edtSenha));
    const auto senhaRepete = std::make_shared<const TTextoSigiloso>(textoCampo(edtSenhaRepete));

    const auto runner = TThreadUtils::New();
    runner->SetLoad(tcControleCliente->window(), "Validando dados...")
        .SetMensagemExcecao("Falha ao cadastrar Cliente.")
        .SetMensagemSucesso("Para seguir com o cadastro informe o código recebido por e-mail.");
    IThreadUtils* const executor = runner.get();
    QPointer<TPaginasConta> paginas(this);
    runner->ExecutarThread([=] {
        controle->SetNomeCliente(nome)
            .SetEmail(email)
            .SetTelefone(telefone)
            .SetCpf_Cnpj(cpfCnpj)
            .SetSenha(senha->texto())
            .SetSenhaRepete(senhaRepete->texto());
        std::string mensagem;
        if (controle->ValidarCadastro(mensagem))
            executor->Synchronize([paginas] {
                if (paginas)
                    paginas->mostrarValidarEmail();
            });
        else
            executor->SetMensagemAlerta(mensagem);
    });
}

void TPaginasConta::reenviarCodigo()
{
    if (!FControlCadastro)
        return;
    auto controle = FControlCadastro;
    const auto runner = TThreadUtils::New();
    runner->SetLoad(tcControleCliente->window(), "Enviando novo código...")
        .SetMensagemExcecao("Falha ao reenviar o código.")
        .SetMensagemSucesso("Um novo código foi enviado para o seu e-mail. Apenas o último código enviado é válido.");
    IThreadUtils* const executor = runner.get();
    runner->ExecutarThread([=] {
        if (!controle->ReenviarCodigoEmail())
            executor->SetMensagemAlerta("Não foi possível reenviar o código. Tente novamente em instantes.");
    });
}

void TPaginasConta::validarEmail()
{
    if (!FControlCadastro)
        return;
    auto controle = FControlCadastro;
    const std::string codigo = textoCampo(edtCodigoValidarEmail);

    const auto runner = TThreadUtils::New();
    runner->SetLoad(tcControleCliente->window(), "Validando dados...")
        .SetMensagemExcecao("Falha ao cadastrar Cliente.")
        .SetMensagemSucesso("Cadastro realizado com sucesso.");
    IThreadUtils* const executor = runner.get();
    QPointer<TPaginasConta> paginas(this);
    runner->ExecutarThread([=] {
        std::string mensagem;
        const bool concluido = controle->ValidarCodigoEmailECadastrar(codigo, mensagem) &&
                               TControlPrincipal::New()->AtualizarConfig(controle->GetCliente().Cpf_Cnpj, mensagem);
        if (!concluido) {
            // A refusal without a reason must not end in the success dialog.
            executor->SetMensagemAlerta(mensagem.empty() ? "Falha ao cadastrar Cliente." : mensagem);
            return;
        }
        executor->Synchronize([paginas] {
            if (!paginas)
                return;
            paginas->limparCadastro();
            paginas->FControlCadastro.reset();
            emit paginas->MostrarHome();
        });
    });
}

void TPaginasConta::logar()
{
    const std::string cpfCnpj = textoCampo(edtCpfCnpjLogin);
    const auto senha = std::make_shared<const TTextoSigiloso>(textoCampo(edtSenhaLogin));
    limparSenha(edtSenhaLogin);

    const auto runner = TThreadUtils::New();
    runner->SetLoad(tcControleCliente->window(), "Buscando dados...")
        .SetMensagemExcecao("Falha ao Carregar os dados do Cliente.")
        .SetMensagemSucesso("");
    IThreadUtils* const executor = runner.get();
    QPointer<TPaginasConta> paginas(this);
    runner->ExecutarThread([=] {
        std::string mensagem;
        if (!TControlPrincipal::New()->ValidarLoginUsuario(cpfCnpj, senha->texto(), mensagem)) {
            executor->SetMensagemAlerta(mensagem);
            return;
        }
        executor->Synchronize([paginas] {
            if (paginas)
                emit paginas->MostrarHome();
        });
    });
}

void TPaginasConta::esqueciMinhaSenha()
{
    TfrmRedefinirSenha frmRedefinirSenha(tcControleCliente->window());
    frmRedefinirSenha.exec();
}

} // namespace corvane::gui
