#pragma once
// The customer record as the service keeps it. It travels only sealed (Criptografar of its
// compact JSON); its JSON keys are fixed by the service.
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace corvane {

// An instant to the millisecond. The service's "dataCadastro" is read as an instant (a zone
// designator is honoured, a text without one is taken as UTC) and written back as UTC with "Z".
using TDataHora = std::chrono::sys_time<std::chrono::milliseconds>;

// 30 December 1899 at midnight: the date of a record that never had one.
TDataHora dataHoraOrigem();
// "2024-03-01T12:30:00.000Z".
std::string dataHoraIso8601(TDataHora aDataHora);
// ISO 8601: "yyyy-mm-dd", optionally "Thh:nn[:ss[.fff]]" and "Z" or "±hh[:]nn"; false when malformed.
bool lerDataHoraIso8601(const std::string& aTexto, TDataHora& aDataHora);

class TClienteEnderecos {
public:
    // Keys "idcliente", "idEndereco", "cEP", "endereco", "complemento", "numero", "bairro",
    // "cidade", "uF"; read with any letter case, with or without a leading F.
    std::string getAsJson() const;
    void LoadFromJson(const std::string& aJsonString);
    std::unique_ptr<TClienteEnderecos> Clone() const { return std::make_unique<TClienteEnderecos>(*this); }

    int Idcliente = 0;
    int IdEndereco = 0;
    std::string CEP;
    std::string Endereco;
    std::string Complemento;
    std::string Numero;
    std::string Bairro;
    std::string Cidade;
    std::string UF;
};

using TListaClienteEnderecos = std::vector<std::unique_ptr<TClienteEnderecos>>;

class TCliente {
public:
    TCliente() = default;
    // Wipes the password of a sign-up record from memory.
    ~TCliente();
    TCliente(const TCliente&) = delete;
    TCliente& operator=(const TCliente&) = delete;

    // Compact JSON, keys in the record's order, empty texts included.
    std::string getAsJson() const;
    // The JSON form sealed with Criptografar.
    std::string getAsJsonCrypt() const;
    // Raises ECorvane when the text is no JSON object or has no valid "dataCadastro" (fields read
    // before that point keep what was read).
    void LoadFromJson(const std::string& aJsonString);
    // Unseals (Descriptografar), then LoadFromJson.
    void DecryptAndLoadFromJson(const std::string& aJsonCrypt);
    std::unique_ptr<TCliente> Clone() const;

    std::string getPrimeiroNome() const;
    std::string getSobrenome() const;
    std::string getDDDTelefone() const;
    std::string getTelefoneSemDDD() const;

    int IdCliente = 0;
    std::string NomeCliente;
    std::string Email;
    std::string Telefone;
    std::string Tipo_pessoa;
    std::string Cpf_Cnpj;
    std::string Ativo;
    // As typed, on a record built for sign-up only.
    std::string Senha;
    TDataHora DataCadastro = dataHoraOrigem();
    TListaClienteEnderecos ClienteEnderecos;
};

} // namespace corvane
