/*
 * Carries the main window's operations to the services and the local record. Each call builds the
 * DAO, registry, postal lookup or customer controller it needs and drops it at the end. Login and
 * both refreshes end in gravarConfiguracao, which writes the three files for FCliente. The version
 * check reads the active configuration, asks the user and may start the updater.
 */
#include "aplicacao/Control.Principal.h"

#include "account/Control.Cliente.h"
#include "aplicacao/Config.RegistroConfig.h"
#include "app/Comum.Erros.h"
#include "app/Comum.Format.h"
#include "app/Comum.Json.h"
#include "app/Comum.Mensagens.h"
#include "app/Comum.Plataforma.h"
#include "app/uFuncoesUteis.h"
#include "service/Comum.BuscaCEP.h"
#include "service/Comum.RestUtils.h"
#include "service/Dao.ClienteApi.h"
#include "service/Dao.ConfiguracoesApi.h"
#include "service/Dao.ProdutoApi.h"

namespace corvane {

std::shared_ptr<IControlPrincipal> TControlPrincipal::New()
{
    return std::shared_ptr<IControlPrincipal>(new TControlPrincipal());
}

bool TControlPrincipal::ValidarLoginUsuario(const std::string& aCpfCnpj, const std::string& aSenha,
                                            std::string& aMensagem)
{
    // The mask is stripped before the local check, so a masked and an unmasked CPF or CNPJ give
    // the same login.
    const std::string digitos = removerMascara(aCpfCnpj);
    if (!verificarCpfCnpj(digitos, aMensagem))
        return false;
    FCliente = std::make_unique<TCliente>();
    FCliente = TDaoClienteApi::New()->GetClienteByCpfCnpj(digitos);
    // A refused password returns here with its message, before any file is written.
    if (!TControlCliente::New(FCliente.get())->ValidarUsuario(aSenha, aMensagem))
        return false;
    return gravarConfiguracao();
}

bool TControlPrincipal::ValidarClienteLocal()
{
    // Reads the file afresh on every call; a missing file gives id 0, hence false.
    return TRegistroConfig::New()->GetDadosConfiguracao()->IdCLiente != 0;
}

std::unique_ptr<TArquivoConfig> TControlPrincipal::getDadosConfig()
{
    return TRegistroConfig::New()->GetDadosConfiguracao();
}

std::unique_ptr<TDadosCidade> TControlPrincipal::getDadosCidade(const std::string& aCep)
{
    return TBuscaCep::New()->BuscarDadosCidade(aCep);
}

bool TControlPrincipal::gravarConfiguracao()
{
    // Both service reads come before the write, so a failure in either raises before any file
    // changes.
    const auto configuracoes = TDaoConfiguracoesApi::New()->GetConfiguracaoAtiva();
    const auto produto = TDaoProdutoApi::New()->GetProdutoBySigla(kSiglaProduto);
    return TRegistroConfig::New()->GravarDadosConfiguracao(*FCliente, *produto, *configuracoes);
}

bool TControlPrincipal::AtualizarConfig(const std::string& aCpfCnpj, std::string& aMensagem)
{
    // Reset first, so that when the customer read fails FCliente holds an empty record rather than
    // the previous customer.
    FCliente = std::make_unique<TCliente>();
    try {
        FCliente = TDaoClienteApi::New()->GetClienteByCpfCnpj(removerMascara(aCpfCnpj));
        return gravarConfiguracao();
    } catch (const ERestUtils&) {
        aMensagem = kMensagemSemConexao;
        return false;
    } catch (const std::exception&) {
        aMensagem = "Falha ao carregar os dados.";
        return false;
    }
}

bool TControlPrincipal::AtualizarConfig(std::unique_ptr<TCliente> aCliente, std::string&)
{
    // A null pointer is replaced by an empty customer record, so gravarConfiguracao always has a
    // record to dereference.
    FCliente = aCliente ? std::move(aCliente) : std::make_unique<TCliente>();
    return gravarConfiguracao();
}

bool TControlPrincipal::ValidarVersaoSistema()
{
    return oferecerAtualizacao(versaoDisponivel());
}

TVersaoDisponivel versaoDisponivel()
{
    const auto configuracoes = TDaoConfiguracoesApi::New()->GetConfiguracaoAtiva();
    return {configuracoes->VersaoSistema, configuracoes->LinkDownloadSistema};
}

bool oferecerAtualizacao(const TVersaoDisponivel& aDisponivel)
{
    // Both sides are trimmed, so "2.1.0 " from the service matches an installed "2.1.0" and
    // nothing is offered.
    const std::string nova = apararTexto(aDisponivel.Versao);
    const std::string instalada = apararTexto(versaoSistema());
    // Any difference counts, an older or an empty declared version too.
    if (nova == instalada)
        return false;
    // The two versions go on separate lines of the dialog; an empty declared version reads "(sem
    // número)".
    const std::string versoes =
        "Versão instalada: " + instalada + "\r\nNova versão: " + (nova.empty() ? "(sem número)" : nova);
    if (!confirmar("Existe uma nova versão do sistema, deseja atualizar?", versoes))
        return false;
    return iniciarAtualizador(aDisponivel.Link);
}

bool iniciarAtualizador(const std::string& aLink)
{
    // Only ECorvane is caught here; any other exception from starting the program propagates to
    // the caller.
    try {
        // The link travels as one argument of its own: nothing in it reaches a shell.
        iniciarPrograma(pastaPrograma() / "Brevantor", {aLink});
        return true;
    } catch (const ECorvane& e) {
        // The program goes on instead of ending with nobody left to install the release.
        gravarLog(e.what());
        mensagemErro("Não foi possível iniciar o atualizador.", e.what());
        return false;
    }
}

} // namespace corvane
