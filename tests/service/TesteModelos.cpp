// The service's records: JSON forms, key matching, dates, sealing, and the name and phone helpers.
#include "VariavelAmbiente.h"
#include "app/Comum.Erros.h"
#include "app/uFuncoesUteis.h"
#include "service/Model.Cliente.h"
#include "service/Model.Configuracoes.h"
#include "service/Model.Produto.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace corvane {
namespace {

using json = nlohmann::ordered_json;
using namespace std::chrono;

TEST(Cliente, RegistroNovoTemIdZeroDataOrigemEListaVazia)
{
    const TCliente cliente;
    EXPECT_EQ(cliente.getAsJson(),
              R"({"idCliente":0,"nomeCliente":"","email":"","telefone":"","tipo_pessoa":"","cpf_Cnpj":"","ativo":"",)"
              R"("senha":"","dataCadastro":"1899-12-30T00:00:00.000Z","clienteEnderecos":[]})");
}

TEST(Cliente, EnderecoVazioDeCadastroSaiComChavesNaOrdem)
{
    TCliente cliente;
    // An address added empty still serializes with its own key spellings ("idcliente", "cEP",
    // "uF"), which differ from the customer's lower-camel keys, so this string pins both spelling
    // and order.
    cliente.ClienteEnderecos.push_back(std::make_unique<TClienteEnderecos>());
    // Parsing with ordered_json instead of plain json keeps the keys in the order they were
    // written, so dump() reproduces that order for the comparison.
    const auto objeto = json::parse(cliente.getAsJson());
    EXPECT_EQ(objeto["clienteEnderecos"][0].dump(),
              R"({"idcliente":0,"idEndereco":0,"cEP":"","endereco":"","complemento":"","numero":"","bairro":"",)"
              R"("cidade":"","uF":""})");
}

TEST(Cliente, LeChavesEmQualquerCaixaComOuSemF)
{
    TCliente cliente;
    // Keys are matched ignoring case and an optional leading F, so "IDCLIENTE", "FNomeCliente" and
    // "Telefone" all land on their fields, the unknown "extra" key is ignored, and the lowercase
    // "cep" and "uf" fill CEP and UF.
    cliente.LoadFromJson(
        R"({"IDCLIENTE":7,"FNomeCliente":"Ana Maria Souza","email":"a@b.com.br","Telefone":null,)"
        R"("dataCadastro":"2024-03-01T12:30:00.250Z","extra":1,)"
        R"("clienteEnderecos":[{"cep":"01001000","uf":"SP","Cidade":"São Paulo"},{"FIdEndereco":2}]})");
    EXPECT_EQ(cliente.IdCliente, 7);
    EXPECT_EQ(cliente.NomeCliente, "Ana Maria Souza");
    EXPECT_EQ(cliente.Email, "a@b.com.br");
    // The JSON null given for Telefone reads as an empty string instead of failing the load.
    EXPECT_EQ(cliente.Telefone, "");
    ASSERT_EQ(cliente.ClienteEnderecos.size(), 2u);
    EXPECT_EQ(cliente.ClienteEnderecos[0]->CEP, "01001000");
    EXPECT_EQ(cliente.ClienteEnderecos[0]->UF, "SP");
    EXPECT_EQ(cliente.ClienteEnderecos[0]->Cidade, "São Paulo");
    // The second address carries only FIdEndereco and is still appended as its own entry, so the
    // list length follows the array and not which keys each element has.
    EXPECT_EQ(cliente.ClienteEnderecos[1]->IdEndereco, 2);
    // The .250 fraction survives the round trip and is written back with three digits of
    // milliseconds.
    EXPECT_EQ(dataHoraIso8601(cliente.DataCadastro), "2024-03-01T12:30:00.250Z");
}

TEST(Cliente, SemDataCadastroFalhaSemEnderecosCarrega)
{
    TCliente semData;
    // A missing dataCadastro throws, yet IdCliente, read before the failure, is already 3, so a
    // failed load can leave the record partly filled.
    EXPECT_THROW(semData.LoadFromJson(R"({"idCliente":3,"clienteEnderecos":[]})"), ECorvane);
    EXPECT_EQ(semData.IdCliente, 3);
    TCliente vazio;
    // Empty text, text that is not JSON and a JSON array all throw ECorvane, because only a JSON
    // object is accepted here.
    EXPECT_THROW(vazio.LoadFromJson(""), ECorvane);
    EXPECT_THROW(vazio.LoadFromJson("isto não é json"), ECorvane);
    EXPECT_THROW(vazio.LoadFromJson("[1,2]"), ECorvane);
    TCliente semEnderecos;
    // A date without a time part is accepted, and a missing clienteEnderecos key leaves the list
    // empty instead of throwing.
    semEnderecos.LoadFromJson(R"({"idCliente":3,"dataCadastro":"2024-01-02"})");
    EXPECT_TRUE(semEnderecos.ClienteEnderecos.empty());
}

TEST(Cliente, DatasIso8601)
{
    struct Caso {
        const char* Texto;
        const char* Esperado; // null: malformed
    };
    // Offsets are folded into UTC, so 09:30 at -03:00 becomes 12:30Z with or without the colon in
    // the offset, a single fraction digit .5 becomes 500 ms, and missing seconds or a missing time
    // count as zero. Day 30 of February, hour 25, slashes, trailing text after Z and empty text
    // are all rejected.
    const Caso casos[] = {
        {"2024-03-01T12:30:00.000Z", "2024-03-01T12:30:00.000Z"},
        {"2024-03-01T09:30:00-03:00", "2024-03-01T12:30:00.000Z"},
        {"2024-03-01T09:30:00.5-0300", "2024-03-01T12:30:00.500Z"},
        {"2024-03-01T12:30", "2024-03-01T12:30:00.000Z"},
        {"2024-03-01", "2024-03-01T00:00:00.000Z"},
        {"1899-12-30T00:00:00.000Z", "1899-12-30T00:00:00.000Z"},
        {"2024-02-30T00:00:00Z", nullptr},
        {"2024-03-01T25:00:00Z", nullptr},
        {"01/03/2024", nullptr},
        {"2024-03-01T12:30:00Zlixo", nullptr},
        {"", nullptr},
    };
    for (const auto& caso : casos) {
        TDataHora lida;
        const bool ok = lerDataHoraIso8601(caso.Texto, lida);
        EXPECT_EQ(ok, caso.Esperado != nullptr) << caso.Texto;
        // Checking Esperado as well keeps a null pointer out of the comparison when a malformed
        // case was wrongly accepted, which the line above has already reported.
        if (ok && caso.Esperado) {
            EXPECT_EQ(dataHoraIso8601(lida), caso.Esperado) << caso.Texto;
        }
    }
}

TEST(Cliente, IdaEVoltaSeladaECopiaProfunda)
{
    // The sealing calls below need a key, and TVariavelAmbiente sets this environment variable for
    // them.
    teste::TVariavelAmbiente chave("CORVANE_CHAVECRIPTOGRAFIA", std::string("CHAVE DE TESTE 123"));
    TCliente cliente;
    cliente.IdCliente = 12;
    cliente.NomeCliente = "José da Silva";
    // A calendar day plus 7 whole hours, with no sub-second part, so the value survives the ISO
    // text round trip exactly.
    cliente.DataCadastro = TDataHora(sys_days(year(2023) / 5 / 6)) + hours(7);
    cliente.ClienteEnderecos.push_back(std::make_unique<TClienteEnderecos>());
    cliente.ClienteEnderecos[0]->Bairro = "Centro";
    // The sealed form wraps exactly the getAsJson text, since unsealing it gives back the same
    // string.
    const auto selado = cliente.getAsJsonCrypt();
    EXPECT_EQ(Descriptografar(selado), cliente.getAsJson());
    TCliente lido;
    lido.DecryptAndLoadFromJson(selado);
    EXPECT_EQ(lido.getAsJson(), cliente.getAsJson());
    // Clone is deep: changing the copy's address leaves the original "Centro", so the two records
    // share no address objects.
    auto copia = cliente.Clone();
    copia->ClienteEnderecos[0]->Bairro = "Outro";
    EXPECT_EQ(cliente.ClienteEnderecos[0]->Bairro, "Centro");
    EXPECT_EQ(copia->getAsJson().find("José da Silva") != std::string::npos, true);
    TCliente invalido;
    // A correctly sealed JSON array and a short text that unseals to nothing usable both throw
    // ECorvane.
    EXPECT_THROW(invalido.DecryptAndLoadFromJson(Criptografar("[]")), ECorvane);
    EXPECT_THROW(invalido.DecryptAndLoadFromJson("ZZ"), ECorvane);
}

TEST(Cliente, NomesETelefone)
{
    TCliente cliente;
    cliente.NomeCliente = "Ana Maria Souza";
    cliente.Telefone = "(11) 98765-4321";
    // For "Ana Maria Souza" the first name is the first word and the surname the last word, and
    // the middle name is dropped.
    EXPECT_EQ(cliente.getPrimeiroNome(), "Ana");
    EXPECT_EQ(cliente.getSobrenome(), "Souza");
    // From "(11) 98765-4321" the DDD is the two digits inside the parentheses, and the rest keeps
    // only digits, giving "987654321".
    EXPECT_EQ(cliente.getDDDTelefone(), "11");
    EXPECT_EQ(cliente.getTelefoneSemDDD(), "987654321");
    cliente.NomeCliente = "Ana";
    EXPECT_EQ(cliente.getPrimeiroNome(), "Ana");
    // A one-word name gives that word as both the first name and the surname.
    EXPECT_EQ(cliente.getSobrenome(), "Ana");
}

TEST(Configuracoes, ChavesEmMaiusculasOuComInicialMaiusculaCaemNosMesmosCampos)
{
    // All-caps keys, initial-capital keys, and lower-camel keys padded with spaces plus an unknown
    // "x" must each fill the same four fields.
    for (const char* texto : {R"({"IDCONFIGURACAO":4,"CONFIG":"AB","VERSAO":9,"VERSAOSISTEMA":"1.2.3.4"})",
                              R"({"IdConfiguracao":4,"Config":"AB","Versao":9,"VersaoSistema":"1.2.3.4"})",
                              R"( {"idConfiguracao":4,"config":"AB","versao":9,"versaoSistema":"1.2.3.4","x":[]} )"}) {
        TConfiguracoes config;
        // Config2 is set before the load and appears in none of the texts, so it staying "mantido"
        // shows that a load overwrites only the fields whose key is present.
        config.Config2 = "mantido";
        config.LoadFromJson(texto);
        EXPECT_EQ(config.IdConfiguracao, 4) << texto;
        EXPECT_EQ(config.Config, "AB") << texto;
        EXPECT_EQ(config.Config2, "mantido") << texto;
        EXPECT_EQ(config.Versao, 9) << texto;
        EXPECT_EQ(config.VersaoSistema, "1.2.3.4") << texto;
    }
    TConfiguracoes vazio;
    // Text made only of spaces, CR and LF loads as nothing and keeps every default, whereas the
    // customer loader throws on empty text.
    vazio.LoadFromJson("  \r\n");
    EXPECT_EQ(vazio.getAsJson(), R"({"idConfiguracao":0,"descricao":"","config":"","config2":"","versao":0,)"
                                 R"("versaoSistema":"","linkDownloadSistema":"","ativo":""})");
    EXPECT_THROW(vazio.LoadFromJson("[]"), ECorvane);
}

TEST(Produto, JsonECopia)
{
    TProduto produto;
    // The all-caps key and "fsigla", with a lowercase f prefix, are both matched, and serializing
    // writes the canonical lower-camel keys.
    produto.LoadFromJson(R"({"idProduto":1,"DESCRICAOPRODUTO":"Corvane","fsigla":"CORVANE"})");
    EXPECT_EQ(produto.getAsJson(), R"({"idProduto":1,"descricaoProduto":"Corvane","sigla":"CORVANE"})");
    EXPECT_EQ(produto.Clone()->getAsJson(), produto.getAsJson());
    EXPECT_THROW(produto.LoadFromJson("x"), ECorvane);
}

} // namespace
} // namespace corvane
