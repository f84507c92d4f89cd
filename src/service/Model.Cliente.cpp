/*
 * Converts customer and address records to and from the service's JSON, and the registration
 * instant to and from ISO 8601 text. Writing builds ordered JSON with the service's keys and dumps
 * it compactly. Reading uses lerCampo and valorCampo, plus a date parser built from the numero and
 * caractere helpers, which move a shared cursor forward as they match. Sealing and unsealing wrap
 * the JSON text with Criptografar and Descriptografar.
 */
#include "service/Model.Cliente.h"

#include "app/Comum.Erros.h"
#include "app/Comum.Json.h"
#include "app/uFuncoesUteis.h"

#include <cstdio>

namespace corvane {
namespace {

using json = nlohmann::ordered_json;
using namespace std::chrono;

std::string compacto(const json& aObjeto)
{
    // An indent of -1 gives a single line with no added spaces, and replace turns invalid UTF-8
    // into U+FFFD instead of throwing.
    return aObjeto.dump(-1, ' ', false, json::error_handler_t::replace);
}

// Reads exactly aDigitos decimal digits at aPos.
bool numero(const std::string& aTexto, std::size_t& aPos, int aDigitos, int& aValor)
{
    // Checking the length first keeps the loop inside the string: "202" read as 4 digits fails
    // before any character is read.
    if (aPos + static_cast<std::size_t>(aDigitos) > aTexto.size())
        return false;
    aValor = 0;
    for (int i = 0; i < aDigitos; ++i) {
        // aPos moves on even past a bad character; every caller then abandons the parse, so the
        // moved position is never used.
        const char c = aTexto[aPos++];
        if (c < '0' || c > '9')
            return false;
        aValor = aValor * 10 + (c - '0');
    }
    return true;
}

bool caractere(const std::string& aTexto, std::size_t& aPos, char aEsperado)
{
    if (aPos < aTexto.size() && aTexto[aPos] == aEsperado) {
        ++aPos;
        return true;
    }
    return false;
}

json enderecoJson(const TClienteEnderecos& e)
{
    return json{{"idcliente", e.Idcliente}, {"idEndereco", e.IdEndereco},   {"cEP", e.CEP},
                {"endereco", e.Endereco},   {"complemento", e.Complemento}, {"numero", e.Numero},
                {"bairro", e.Bairro},       {"cidade", e.Cidade},           {"uF", e.UF}};
}

} // namespace

TDataHora dataHoraOrigem()
{
    // Midnight UTC of that day; dataHoraIso8601 turns it into "1899-12-30T00:00:00.000Z".
    return TDataHora(sys_days(year(1899) / December / 30));
}

std::string dataHoraIso8601(TDataHora aDataHora)
{
    // floor, unlike truncation, keeps instants before 1970 on the right day, so the remainder
    // always lies within one day as hh_mm_ss needs.
    const auto dias = floor<days>(aDataHora);
    const year_month_day data(dias);
    const hh_mm_ss<milliseconds> hora(aDataHora - dias);
    char texto[40];
    // The format takes 24 characters for a four-digit year, and the buffer of 40 leaves room for a
    // longer year.
    std::snprintf(texto, sizeof texto, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", static_cast<int>(data.year()),
                  static_cast<unsigned>(data.month()), static_cast<unsigned>(data.day()),
                  static_cast<int>(hora.hours().count()), static_cast<int>(hora.minutes().count()),
                  static_cast<int>(hora.seconds().count()), static_cast<int>(hora.subseconds().count()));
    return texto;
}

bool lerDataHoraIso8601(const std::string& aTexto, TDataHora& aDataHora)
{
    std::size_t p = 0;
    int ano = 0, mes = 0, dia = 0, horas = 0, minutos = 0, segundos = 0, milis = 0;
    // The date is required and fixed width: "2024-3-1" fails because the month needs two digits.
    if (!numero(aTexto, p, 4, ano) || !caractere(aTexto, p, '-') || !numero(aTexto, p, 2, mes) ||
        !caractere(aTexto, p, '-') || !numero(aTexto, p, 2, dia))
        return false;
    const year_month_day data{year(ano), month(static_cast<unsigned>(mes)), day(static_cast<unsigned>(dia))};
    // ok() rejects impossible dates such as 2023-02-29 or month 13.
    if (!data.ok())
        return false;
    // Either 'T' or a space starts the time; with neither, the text must end there or go on with a
    // zone.
    if (caractere(aTexto, p, 'T') || caractere(aTexto, p, ' ')) {
        if (!numero(aTexto, p, 2, horas) || !caractere(aTexto, p, ':') || !numero(aTexto, p, 2, minutos))
            return false;
        if (caractere(aTexto, p, ':') && !numero(aTexto, p, 2, segundos))
            return false;
        if (caractere(aTexto, p, '.') || caractere(aTexto, p, ',')) {
            // Any number of fraction digits; milliseconds are kept.
            int digitos = 0;
            while (p < aTexto.size() && aTexto[p] >= '0' && aTexto[p] <= '9') {
                // Only the first three digits count, so ".1234" reads 123.
                if (digitos++ < 3)
                    milis = milis * 10 + (aTexto[p] - '0');
                ++p;
            }
            if (digitos == 0)
                return false;
            // Short fractions are scaled up: ".5" gives 5, then 50, then 500 milliseconds.
            for (; digitos < 3; ++digitos)
                milis *= 10;
        }
        // 24:00 passes only with zero minutes, seconds and fraction, and the addition below turns
        // it into midnight of the next day.
        if (horas > 24 || minutos > 59 || segundos > 59 || (horas == 24 && (minutos || segundos || milis)))
            return false;
    }
    minutes deslocamento{0};
    if (p < aTexto.size() && (aTexto[p] == '+' || aTexto[p] == '-')) {
        const int sinal = aTexto[p++] == '-' ? -1 : 1;
        int h = 0, m = 0;
        if (!numero(aTexto, p, 2, h))
            return false;
        // The colon is optional, so "+0300" and "+03:00" both read, and a bare "+03" at the end
        // reads with zero minutes.
        caractere(aTexto, p, ':');
        if (p < aTexto.size() && !numero(aTexto, p, 2, m))
            return false;
        // "-03:00" gives -180 minutes, and subtracting it below turns 12:00 local into 15:00 UTC.
        deslocamento = minutes(sinal * (h * 60 + m));
    } else {
        // 'Z' is optional; a text without a designator is taken as UTC.
        caractere(aTexto, p, 'Z');
    }
    // Any leftover character, such as a second zone, rejects the text.
    if (p != aTexto.size())
        return false;
    // Building from sys_days plus durations lets 24:00 and offsets roll over into the next or
    // previous day with no range checks.
    aDataHora = TDataHora(sys_days(data)) + hours(horas) + minutes(minutos) + seconds(segundos) + milliseconds(milis) -
                deslocamento;
    return true;
}

std::string TClienteEnderecos::getAsJson() const
{
    return compacto(enderecoJson(*this));
}

void TClienteEnderecos::LoadFromJson(const std::string& aJsonString)
{
    const json objeto = lerObjetoJson(aJsonString, "Endereço do cliente inválido: o texto não é um objeto JSON.");
    lerCampo(objeto, "Idcliente", Idcliente);
    lerCampo(objeto, "IdEndereco", IdEndereco);
    lerCampo(objeto, "CEP", CEP);
    lerCampo(objeto, "Endereco", Endereco);
    lerCampo(objeto, "Complemento", Complemento);
    lerCampo(objeto, "Numero", Numero);
    lerCampo(objeto, "Bairro", Bairro);
    lerCampo(objeto, "Cidade", Cidade);
    lerCampo(objeto, "UF", UF);
}

std::string TCliente::getAsJson() const
{
    // Addresses are written with the same keys as TClienteEnderecos::getAsJson.
    json enderecos = json::array();
    for (const auto& e : ClienteEnderecos)
        enderecos.push_back(enderecoJson(*e));
    const json objeto{{"idCliente", IdCliente},
                      {"nomeCliente", NomeCliente},
                      {"email", Email},
                      {"telefone", Telefone},
                      {"tipo_pessoa", Tipo_pessoa},
                      {"cpf_Cnpj", Cpf_Cnpj},
                      {"ativo", Ativo},
                      {"senha", Senha},
                      {"dataCadastro", dataHoraIso8601(DataCadastro)},
                      {"clienteEnderecos", enderecos}};
    return compacto(objeto);
}

std::string TCliente::getAsJsonCrypt() const
{
    return Criptografar(getAsJson());
}

void TCliente::LoadFromJson(const std::string& aJsonString)
{
    // Exceptions are off here so that text that is not JSON at all can be told apart from valid
    // JSON that is not an object.
    const json objeto = json::parse(aJsonString, nullptr, false);
    if (!objeto.is_discarded() && !objeto.is_object())
        throw EServico("Cliente inválido: o texto não é um objeto JSON.");
    // A text that is no JSON at all reads as an empty object and fails on the date below.
    const json vazio = json::object();
    const json& o = objeto.is_object() ? objeto : vazio;
    const auto texto = [&o](std::string_view aCampo) {
        std::string valor;
        lerCampo(o, aCampo, valor);
        return valor;
    };
    int id = 0;
    lerCampo(o, "IdCliente", id);
    IdCliente = id;
    NomeCliente = texto("NomeCliente");
    Email = texto("Email");
    Telefone = texto("Telefone");
    Cpf_Cnpj = texto("Cpf_Cnpj");
    Tipo_pessoa = texto("Tipo_pessoa");
    Ativo = texto("Ativo");
    Senha = texto("Senha");
    const auto* data = valorCampo(o, "DataCadastro");
    TDataHora lida;
    // The date is the only required field: a missing, non-string or malformed value throws after
    // the fields above are already assigned.
    if (!data || !data->is_string() || !lerDataHoraIso8601(data->get<std::string>(), lida))
        throw EServico("Cliente inválido: \"dataCadastro\" ausente ou fora do formato ISO 8601.");
    DataCadastro = lida;
    // Addresses are appended to those already in the list; nothing is cleared first.
    if (const auto* enderecos = valorCampo(o, "ClienteEnderecos"); enderecos && enderecos->is_array()) {
        for (const auto& item : *enderecos) {
            auto endereco = std::make_unique<TClienteEnderecos>();
            // Each item goes back to text because the address loader takes a string; an item that
            // is not an object is rejected there.
            endereco->LoadFromJson(item.dump());
            ClienteEnderecos.push_back(std::move(endereco));
        }
    }
}

void TCliente::DecryptAndLoadFromJson(const std::string& aJsonCrypt)
{
    LoadFromJson(Descriptografar(aJsonCrypt));
}

TCliente::~TCliente()
{
    apagarTexto(Senha);
}

std::unique_ptr<TCliente> TCliente::Clone() const
{
    auto copia = std::make_unique<TCliente>();
    copia->IdCliente = IdCliente;
    copia->NomeCliente = NomeCliente;
    copia->Email = Email;
    copia->Telefone = Telefone;
    copia->Tipo_pessoa = Tipo_pessoa;
    copia->Cpf_Cnpj = Cpf_Cnpj;
    copia->Ativo = Ativo;
    // The password is copied as well, so the copy's destructor wipes its own copy.
    copia->Senha = Senha;
    copia->DataCadastro = DataCadastro;
    for (const auto& e : ClienteEnderecos)
        copia->ClienteEnderecos.push_back(e->Clone());
    return copia;
}

std::string TCliente::getPrimeiroNome() const
{
    // With no space, find gives npos and substr keeps the whole name; "Ana Maria Souza" gives
    // "Ana".
    return NomeCliente.substr(0, NomeCliente.find(' '));
}

std::string TCliente::getSobrenome() const
{
    const auto espaco = NomeCliente.rfind(' ');
    // "Ana Maria Souza" gives "Souza"; a name that ends in a space gives an empty text.
    return espaco == std::string::npos ? NomeCliente : NomeCliente.substr(espaco + 1);
}

std::string TCliente::getDDDTelefone() const
{
    // With the digits "11987654321" this gives "11"; fewer than two digits come back as they are.
    return somenteNumeros(Telefone).substr(0, 2);
}

std::string TCliente::getTelefoneSemDDD() const
{
    const std::string digitos = somenteNumeros(Telefone);
    // Two digits or fewer give an empty text; otherwise "11987654321" gives "987654321".
    return digitos.size() > 2 ? digitos.substr(2) : std::string();
}

} // namespace corvane
