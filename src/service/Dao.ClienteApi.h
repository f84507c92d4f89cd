#pragma once
// The customer operations of the service, group "/Clientes". One object serves one operation.
// Reads raise on any failure; writes never raise and answer false.
#include "service/Model.Cliente.h"
#include "service/uApi.DaoApi.h"

#include <memory>
#include <string>

namespace corvane {

class iDaoClienteApi {
public:
    virtual ~iDaoClienteApi() = default;
    // GET "GetCliente" with one query parameter; "data"[0]["Cliente"] is the sealed customer.
    virtual std::unique_ptr<TCliente> GetClienteById(int aIdCliente) = 0;
    virtual std::unique_ptr<TCliente> GetClienteByCpfCnpj(const std::string& aCpfCnpj) = 0;
    virtual std::unique_ptr<TCliente> GetClienteByEmail(const std::string& aEmail) = 0;
    virtual std::unique_ptr<TCliente> GetClienteByTelefone(const std::string& aTelefone) = 0;

    // POST bodies: the operation's own pair first, then "Cliente" (sealed). On an error the result
    // is false; ValidarCadastro and ValidarCodigoEmailECadastrar then put its text in aMensagem.
    virtual bool ValidarCadastro(const TCliente& aCliente, std::string& aMensagem) = 0;
    virtual bool SolicitarCodigoValidacaoEmail(const TCliente& aCliente) = 0;
    // On success aCliente is replaced by the registered customer the service sends back.
    virtual bool ValidarCodigoEmailECadastrar(std::unique_ptr<TCliente>& aCliente, const std::string& aCodigoValidacao,
                                              std::string& aMensagem) = 0;
    virtual bool SolicitarCodigoRecuperacao(const TCliente& aCliente) = 0;
    virtual bool ValidarCodigoRecuperacao(const TCliente& aCliente, const std::string& aCodigoRecuperacao) = 0;
    // aSenha is the new password's MD5 digest; aMensagem gets the service's "message" in every case.
    virtual bool RedefinirSenha(const TCliente& aCliente, const std::string& aSenha, std::string& aMensagem) = 0;
    virtual bool AtualizarEndereco(const TCliente& aCliente) = 0;
    // The login's password check: POST "ValidarSenha" {"CpfCnpj": digits, "Senha": MD5 digest}.
    // False with the service's "message" when they do not match (an unknown customer:
    // "CPF/CNPJ não cadastrado."). Unlike the writes above it raises on a transport failure or an
    // answer that is no envelope: the login reports those as errors, not as a wrong password.
    virtual bool ValidarSenha(const std::string& aCpfCnpj, const std::string& aSenhaMD5, std::string& aMensagem) = 0;
};

class TDaoClienteApi final : public TDaoApi, public iDaoClienteApi {
public:
    // Raises ECorvane when the service settings are missing.
    static std::shared_ptr<TDaoClienteApi> New();

    std::unique_ptr<TCliente> GetClienteById(int aIdCliente) override;
    std::unique_ptr<TCliente> GetClienteByCpfCnpj(const std::string& aCpfCnpj) override;
    std::unique_ptr<TCliente> GetClienteByEmail(const std::string& aEmail) override;
    std::unique_ptr<TCliente> GetClienteByTelefone(const std::string& aTelefone) override;
    bool ValidarCadastro(const TCliente& aCliente, std::string& aMensagem) override;
    bool SolicitarCodigoValidacaoEmail(const TCliente& aCliente) override;
    bool ValidarCodigoEmailECadastrar(std::unique_ptr<TCliente>& aCliente, const std::string& aCodigoValidacao,
                                      std::string& aMensagem) override;
    bool SolicitarCodigoRecuperacao(const TCliente& aCliente) override;
    bool ValidarCodigoRecuperacao(const TCliente& aCliente, const std::string& aCodigoRecuperacao) override;
    bool RedefinirSenha(const TCliente& aCliente, const std::string& aSenha, std::string& aMensagem) override;
    bool AtualizarEndereco(const TCliente& aCliente) override;
    bool ValidarSenha(const std::string& aCpfCnpj, const std::string& aSenhaMD5, std::string& aMensagem) override;

private:
    TDaoClienteApi() : TDaoApi("/Clientes") {}
    std::unique_ptr<TCliente> getCliente(const std::string& aParametro, const std::string& aValor);
    // POSTs {aChave: aValor (when aChave is not empty), "Cliente": sealed} to aRecurso.
    void enviarCliente(const std::string& aRecurso, const std::string& aChave, const std::string& aValor,
                       const TCliente& aCliente);
    // enviarCliente, then "success"; false on any error.
    bool sucessoSemErro(const std::string& aRecurso, const std::string& aChave, const std::string& aValor,
                        const TCliente& aCliente);
    void enviarCorpo(const std::string& aRecurso, const std::string& aCorpo);
};

} // namespace corvane
