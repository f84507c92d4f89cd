#include "account/Control.Cliente.h"

#include "app/Comum.Erros.h"
#include "app/uFuncoesUteis.h"
#include "service/Dao.ClienteApi.h"
#include "service/Model.Cliente.h"

namespace corvane {
namespace {

const char* const kCamposObrigatorios = "Campos obrigatórios não informados.\r\n";

// Characters, not bytes: an accented password is as long as it looks.
std::size_t contarCaracteres(const std::string& aTexto)
{
    std::size_t total = 0;
    for (const char c : aTexto)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++total;
    return total;
}

void exigir(const std::string& aValor, const char* aLinha, std::string& aFaltantes)
{
    if (aValor.empty())
        aFaltantes += std::string(aLinha) + "\r\n";
}

} // namespace

TControlCliente::TControlCliente(TCliente* aCliente) : FCliente(aCliente)
{
    if (!FCliente) {
        FClienteProprio = std::make_unique<TCliente>();
        FCliente = FClienteProprio.get();
    }
}

TControlCliente::TControlCliente(std::unique_ptr<TCliente> aCliente)
    : FClienteProprio(aCliente ? std::move(aCliente) : std::make_unique<TCliente>()), FCliente(FClienteProprio.get())
{
}

TControlCliente::~TControlCliente() = default;

std::shared_ptr<IControlCliente> TControlCliente::New(TCliente* aCliente)
{
    return std::make_shared<TControlCliente>(aCliente);
}

std::shared_ptr<IControlCliente> TControlCliente::New(std::unique_ptr<TCliente> aCliente)
{
    return std::make_shared<TControlCliente>(std::move(aCliente));
}

bool TControlCliente::validarTamanhoSenha(const std::string& aSenha, std::string& aMensagem)
{
    aMensagem.clear();
    const std::size_t tamanho = contarCaracteres(aSenha);
    if (tamanho <= 5) {
        aMensagem = "A senha não tem o tamanho mínimo de 6 caracteres.";
        return false;
    }
    if (tamanho > 50) {
        aMensagem = "A senha excede o tamanho máximo.";
        return false;
    }
    return true;
}

bool TControlCliente::Validar(int aOperacao, std::string& aMensagem)
{
    if (aOperacao != 0 && aOperacao != 1)
        return true;
    std::string faltantes;
    exigir(FCliente->NomeCliente, " - Nome ", faltantes);
    exigir(FCliente->Email, " - E-mail ", faltantes);
    exigir(FCliente->Telefone, " - Telefone ", faltantes);
    exigir(FCliente->Cpf_Cnpj, " - Cpf / Cnpj ", faltantes);
    if (!faltantes.empty()) {
        aMensagem = kCamposObrigatorios + faltantes;
        return false;
    }
    if (!validarTamanhoSenha(FCliente->Senha, aMensagem))
        return false;
    if (!verificarTelefone(FCliente->Telefone)) {
        aMensagem = "Telefone inválido.";
        return false;
    }
    if (!verificarEmail(FCliente->Email)) {
        aMensagem = "E-mail inválido.";
        return false;
    }
    if (!verificarCpfCnpj(FCliente->Cpf_Cnpj, aMensagem))
        return false;
    if (aOperacao == 1)
        return true;

    if (TDaoClienteApi::New()->GetClienteByCpfCnpj(FCliente->Cpf_Cnpj)->IdCliente > 0) {
        aMensagem = "CPF/CNPJ já cadastrado.";
        return false;
    }
    if (TDaoClienteApi::New()->GetClienteByEmail(FCliente->Email)->IdCliente > 0) {
        aMensagem = "E-mail já cadastrado.";
        return false;
    }
    if (TDaoClienteApi::New()->GetClienteByTelefone(FCliente->Telefone)->IdCliente > 0) {
        aMensagem = "Telefone já cadastrado.";
        return false;
    }
    return true;
}

bool TControlCliente::ValidarCpfCnpj(const std::string& aCpfCnpj, std::string& aMensagem)
{
    return verificarCpfCnpj(aCpfCnpj, aMensagem);
}

bool TControlCliente::SolicitarCodigoValidacaoEmail()
{
    return TDaoClienteApi::New()->SolicitarCodigoValidacaoEmail(*FCliente);
}

bool TControlCliente::SolicitarCodigoRecuperacao()
{
    return TDaoClienteApi::New()->SolicitarCodigoRecuperacao(*FCliente);
}

bool TControlCliente::ValidarCodigoRecuperacao(const std::string& aCodigoRecuperacao)
{
    return TDaoClienteApi::New()->ValidarCodigoRecuperacao(*FCliente, aCodigoRecuperacao);
}

bool TControlCliente::RedefinirSenha(const std::string& aSenha, std::string& aMensagem)
{
    if (!validarTamanhoSenha(aSenha, aMensagem))
        return false;
    if (!TDaoClienteApi::New()->RedefinirSenha(*FCliente, gerarMD5(aSenha), aMensagem))
        return false;
    aMensagem = "Senha redefinida com sucesso.";
    return true;
}

bool TControlCliente::ValidarUsuario(const std::string& aSenha, std::string& aMensagem)
{
    if (FCliente->IdCliente == 0) {
        aMensagem = "CPF/CNPJ não cadastrado.";
        return false;
    }
    std::string resposta;
    if (!TDaoClienteApi::New()->ValidarSenha(FCliente->Cpf_Cnpj, gerarMD5(aSenha), resposta)) {
        aMensagem = "Senha inválida.";
        return false;
    }
    if (FCliente->Ativo != "S") {
        aMensagem = "Cliente desativado.";
        return false;
    }
    return true;
}

bool TControlCliente::ValidarEndereco(const TClienteEnderecos& aEndereco, std::string& aMensagem)
{
    std::string faltantes;
    exigir(aEndereco.CEP, " - Endereço/CEP ", faltantes);
    exigir(aEndereco.Endereco, " - Endereço ", faltantes);
    exigir(aEndereco.Numero, " - Endereço/Número ", faltantes);
    exigir(aEndereco.Bairro, " - Endereço/Bairro ", faltantes);
    exigir(aEndereco.Cidade, " - Endereço/Cidade ", faltantes);
    exigir(aEndereco.UF, " - Endereço/UF ", faltantes);
    if (!faltantes.empty()) {
        aMensagem = kCamposObrigatorios + faltantes;
        return false;
    }
    if (!verificarCep(aEndereco.CEP)) {
        aMensagem = "CEP inválido.";
        return false;
    }
    return true;
}

bool TControlCliente::AtualizarEndereco(std::string& aMensagem)
{
    if (FCliente->ClienteEnderecos.empty())
        throw EDadosEntrada("Cliente sem endereço.");
    if (!ValidarEndereco(*FCliente->ClienteEnderecos.front(), aMensagem))
        return false;
    return TDaoClienteApi::New()->AtualizarEndereco(*FCliente);
}

} // namespace corvane
