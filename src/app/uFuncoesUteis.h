#pragma once
// Common helpers shared by the controllers and importers: sealing, folder choice, validators,
// identifiers, the version text and the log.
#include <string>
#include <utility>

namespace corvane {

// Sealing: Base64 of the UTF-8 text in 76-character lines joined by CR LF, then Criptografia 'C'.
std::string Criptografar(const std::string& aTexto);
// The inverse; raises ECorvane when the text does not unseal.
std::string Descriptografar(const std::string& aTexto);
// The same with an explicit key instead of the setting ChaveCriptografia (the stand-in service).
std::string Criptografar(const std::string& aTexto, const std::string& aChave);
std::string Descriptografar(const std::string& aTexto, const std::string& aChave);

// Standard Base64 (RFC 4648) in one line; the decoder ignores CR and LF and raises ECorvane on
// anything else that is not Base64.
std::string codificarBase64(const std::string& aBytes);
std::string decodificarBase64(const std::string& aTexto);

// Folder choice.
std::string selecionarPasta(const std::string& aTitulo);
bool temPermissaoPasta(const std::string& aPasta);
// Full path aPastaInicial/aNomeArquivo, asking for another folder when aPastaInicial is not
// writable; empty when the user gives up.
std::string selecionarPastaSalvarExcel(const std::string& aPastaInicial, const std::string& aNomeArquivo);
// The folder outputs go to: aPastaSaida when given, else the (absolute) folder of aPrimeiroArquivo.
std::string pastaSaida(const std::string& aPastaSaida, const std::string& aPrimeiroArquivo);
// Where an import writes aNomeArquivo: in aPastaSaida when one was chosen in advance, else beside
// the first input file.
std::string caminhoSaida(const std::string& aPastaSaida, const std::string& aPrimeiroArquivo,
                         const std::string& aNomeArquivo);

// Validators and identifiers.
bool verificarEmail(const std::string& aTexto);
bool verificarCelular(const std::string& aTexto);
// A Brazilian phone with area code, masked or not: a landline of 10 digits (the number starting
// 2 to 5) or a mobile of 11 (starting 9); area codes have no 0.
bool verificarTelefone(const std::string& aTexto);
bool verificarCep(const std::string& aTexto);
bool verificarCpf(const std::string& aTexto);
bool verificarCnpj(const std::string& aTexto);
bool verificarCpfCnpj(const std::string& aTexto, std::string& aMensagem);
std::string somenteNumeros(const std::string& aTexto);
std::string mascararEmail(const std::string& aTexto);
std::string gerarIdentificador();
std::string gerarMD5(const std::string& aTexto);
// Overwrites the text's bytes, then empties it: a typed password leaves no copy in that buffer.
void apagarTexto(std::string& aTexto);

// A typed password on its way to a worker: wiped from memory when the last holder lets it go.
class TTextoSigiloso {
public:
    explicit TTextoSigiloso(std::string aTexto) : FTexto(std::move(aTexto)) {}
    ~TTextoSigiloso() { apagarTexto(FTexto); }
    TTextoSigiloso(const TTextoSigiloso&) = delete;
    TTextoSigiloso& operator=(const TTextoSigiloso&) = delete;
    const std::string& texto() const { return FTexto; }

private:
    std::string FTexto;
};
std::string versaoSistema();

// Appends one sealed, time-stamped line to Data/log.txt; never raises.
void gravarLog(const std::string& aMensagem);

} // namespace corvane
