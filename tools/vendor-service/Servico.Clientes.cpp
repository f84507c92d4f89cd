// The customer operations of the stand-in. Customer records arrive and leave sealed with the
// configured key; passwords exist here only as PBKDF2 derivations of their MD5 digest.
#include "Servico.h"

#include "Servico.CaixaSaida.h"
#include "Servico.Seguranca.h"
#include "app/uFuncoesUteis.h"
#include "service/Model.Cliente.h"
#include "service/uApiConfig.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <ctime>

namespace corvane::servico {
namespace {

using json = nlohmann::ordered_json;

// Column order shared by every customer SELECT in this file. clienteDaLinha reads the columns by
// position (0 id, 5 cpf_cnpj, 7 data_cadastro, 8 enderecos), and getCliente reads column 5
// directly, so reordering this list means changing those reads too.
const char* const kColunasCliente =
    "id, nome, email, telefone, tipo_pessoa, cpf_cnpj, ativo, data_cadastro, enderecos, senha_sal, senha_derivada, "
    "senha_iteracoes";

// Wall-clock seconds since the epoch. Code expiry (expira_em) and pending sign-up times are stored
// in this unit and compared against it.
long long agora()
{
    return static_cast<long long>(std::time(nullptr));
}

// A refusal is not an HTTP error: it is an envelope built from false, the message and an empty
// JSON array, which the caller answers normally.
TEnvelope recusa(const std::string& aMensagem)
{
    return TEnvelope{false, aMensagem, json::array()};
}

const char* const kMuitasTentativas = "Muitas tentativas. Aguarde e tente novamente mais tarde.";

// Callers need no checks of their own: a member that is missing or not a string, such as
// {"Operacao": 1}, becomes a 400 ERequisicao that names the key.
std::string textoObrigatorio(const json& aCorpo, const char* aChave)
{
    const auto valor = aCorpo.find(aChave);
    if (valor == aCorpo.end() || !valor->is_string())
        throw ERequisicao(400, std::string("Requisição inválida: a chave \"") + aChave +
                                   "\" é obrigatória e deve ser texto.");
    return valor->get<std::string>();
}

// Builds the JSON array stored in clientes.enderecos. Each address is renumbered from 1 in list
// order and stamped with aIdCliente: two addresses of customer 7 become idEndereco 1 and 2, each
// with idcliente 7. Pending sign-ups pass 0 because their id is not known yet.
std::string enderecosJson(const TCliente& aCliente, long long aIdCliente)
{
    json lista = json::array();
    int numero = 0;
    for (const auto& e : aCliente.ClienteEnderecos) {
        json endereco = json::parse(e->getAsJson());
        endereco["idcliente"] = aIdCliente;
        endereco["idEndereco"] = ++numero;
        lista.push_back(endereco);
    }
    return lista.dump();
}

// Password columns 9–11 are never read here, so salt and derivation cannot reach a sealed answer.
// The enderecos column must hold JSON that json::parse accepts, otherwise it throws.
std::unique_ptr<TCliente> clienteDaLinha(const TLinha& aLinha)
{
    auto cliente = std::make_unique<TCliente>();
    cliente->IdCliente = static_cast<int>(inteiro(aLinha[0]));
    cliente->NomeCliente = texto(aLinha[1]);
    cliente->Email = texto(aLinha[2]);
    cliente->Telefone = texto(aLinha[3]);
    cliente->Tipo_pessoa = texto(aLinha[4]);
    cliente->Cpf_Cnpj = texto(aLinha[5]);
    cliente->Ativo = texto(aLinha[6]);
    lerDataHoraIso8601(texto(aLinha[7]), cliente->DataCadastro);
    for (const auto& item : json::parse(texto(aLinha[8]))) {
        auto endereco = std::make_unique<TClienteEnderecos>();
        endereco->LoadFromJson(item.dump());
        cliente->ClienteEnderecos.push_back(std::move(endereco));
    }
    return cliente;
}

// Uppercases byte by byte with toupper. It is applied to MD5 hex digests so "ab12…" and "AB12…"
// derive the same key.
std::string maiusculas(std::string aTexto)
{
    std::transform(aTexto.begin(), aTexto.end(), aTexto.begin(), [](unsigned char c) { return std::toupper(c); });
    return aTexto;
}

// True only for exactly 32 hex characters of either case. A 31-character text fails, and so does a
// 'g' anywhere.
bool digestoMd5(const std::string& aTexto)
{
    return aTexto.size() == 32 &&
           std::all_of(aTexto.begin(), aTexto.end(), [](unsigned char c) { return std::isxdigit(c); });
}

// Counts UTF-8 code points by skipping continuation bytes (10xxxxxx). "é" is two bytes but counts
// once, so the 6–50 password limits below are in characters, not bytes.
std::size_t caracteres(const std::string& aTexto)
{
    return static_cast<std::size_t>(std::count_if(
        aTexto.begin(), aTexto.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// What a sign-up record lacks, in the program's words; empty when it is complete and valid.
std::string validarNovoCliente(const TCliente& aCliente)
{
    std::string faltam;
    // Every empty required field adds its label on its own CRLF line, so all missing fields are
    // reported together. With Nome and Email empty, the message is the heading followed by " -
    // Nome \r\n - Email \r\n".
    for (const auto& [valor, nome] :
         {std::pair{&aCliente.NomeCliente, " - Nome "}, std::pair{&aCliente.Email, " - Email "},
          std::pair{&aCliente.Telefone, " - Telefone "}, std::pair{&aCliente.Cpf_Cnpj, " - Cpf / Cnpj "}})
        if (valor->empty())
            faltam += std::string(nome) + "\r\n";
    if (!faltam.empty())
        return "Campos obrigatórios não informados.\r\n" + faltam;
    // Checks run in a fixed order and only the first failure is returned: missing fields, then
    // password length, then email, then CPF/CNPJ.
    if (caracteres(aCliente.Senha) < 6)
        return "A senha não tem o tamanho minimo de 6 caracteres.";
    if (caracteres(aCliente.Senha) > 50)
        return "A senha excede o tamanho máximo.";
    if (!verificarEmail(aCliente.Email))
        return "Email inválido.";
    std::string mensagem;
    // Any non-digit makes the document differ from its digits-only form, so a punctuated
    // "123.456.789-09" is refused at sign-up. The message from verificarCpfCnpj is used when it
    // gives one.
    if (aCliente.Cpf_Cnpj != somenteNumeros(aCliente.Cpf_Cnpj) || !verificarCpfCnpj(aCliente.Cpf_Cnpj, mensagem))
        return mensagem.empty() ? "Cpf/Cnpj inválido." : mensagem;
    return {};
}

// Salt and derived key of a password, both raw byte strings that are stored as blobs.
struct TSenhaDerivada {
    std::string Sal;
    std::string Derivada;
};

// Each call draws a fresh 16-byte salt, so the same password stored twice gets different
// derivations. The digest is uppercased first, matching validarSenha, which also uppercases before
// deriving.
TSenhaDerivada derivarDigesto(const std::string& aDigesto)
{
    TSenhaDerivada senha{bytesAleatorios(16), {}};
    senha.Derivada = derivar(maiusculas(aDigesto), senha.Sal, kIteracoesSenha);
    return senha;
}

} // namespace

// Runs inside the caller's transaction. It retires the earlier codes, stores only a salt and a
// derivation of the new code with its expiry, and mails the plain code.
void TServico::criarCodigo(TBanco::TTransacao& t, const std::string& aCpfCnpj, char aFinalidade,
                           const std::string& aEmail, const std::string& aAssunto)
{
    // Only the latest code counts: the ones mailed before are spent.
    t.executar("UPDATE codigos SET estado = 'X' WHERE cpf_cnpj = ? AND finalidade = ? AND estado <> 'X'",
               {aCpfCnpj, std::string(1, aFinalidade)});
    // The plain code exists only in this local and in the mail; the table never holds it.
    const std::string codigo = codigoAleatorio();
    const std::string sal = bytesAleatorios(16);
    // With ValidadeCodigoSegundos = 900, expira_em is now + 900; conferirCodigo treats the code as
    // expired from that second on.
    t.executar("INSERT INTO codigos (cpf_cnpj, finalidade, sal, derivado, expira_em) VALUES (?, ?, ?, ?, ?)",
               {aCpfCnpj, std::string(1, aFinalidade), TBlob{sal}, TBlob{derivar(codigo, sal, kIteracoesCodigo)},
                agora() + FConfig.ValidadeCodigoSegundos});
    // Whole minutes for the mail text, never below 1. 900 s gives 15; 59 s gives 1 where integer
    // division alone would give 0.
    const int minutos = std::max(1, FConfig.ValidadeCodigoSegundos / 60);
    // Mailed before the commit: a success is never answered without its mail.
    enviarEmail(FCaixa, aEmail, aAssunto,
                "Use o código abaixo no Corvane. Ele vale por " + std::to_string(minutos) +
                    " minuto(s) e só pode ser usado uma vez.\n\nCódigo: " + codigo + "\n");
}

// Checks a code against the newest row for this CPF/CNPJ and purpose. It returns an empty string
// on success, after moving the row to aNovoEstado, and a message otherwise. Only state 'A' can be
// accepted; any state other than 'A' or an exhausted 'X' reads as already used.
std::string TServico::conferirCodigo(TBanco::TTransacao& t, const std::string& aCpfCnpj, char aFinalidade,
                                     const std::string& aCodigo, char aNovoEstado)
{
    const std::string nome = aFinalidade == 'V' ? "Código de validação" : "Código de recuperação";
    const auto linhas = t.consultar("SELECT id, sal, derivado, expira_em, tentativas, estado FROM codigos "
                                    "WHERE cpf_cnpj = ? AND finalidade = ? ORDER BY id DESC LIMIT 1",
                                    {aCpfCnpj, std::string(1, aFinalidade)});
    if (linhas.empty())
        return nome + " inválido.";
    const auto& c = linhas[0];
    const long long id = inteiro(c[0]);
    const long long tentativas = inteiro(c[4]);
    const std::string estado = texto(c[5]);
    // An 'X' row whose tries are used up gets the tries message. An 'X' retired by a newer code or
    // by a password reset falls through to "already used".
    if (estado == "X" && tentativas >= FConfig.TentativasCodigo)
        return "Número de tentativas excedido. Solicite um novo código.";
    if (estado != "A")
        return nome + " já utilizado. Solicite um novo código.";
    if (inteiro(c[3]) <= agora())
        return nome + " expirado. Solicite um novo código.";
    // The submitted code is derived with the row's stored salt, and the two derivations are
    // compared in constant time.
    if (textosIguaisTempoConstante(derivar(aCodigo, texto(c[1]), kIteracoesCodigo), texto(c[2]))) {
        t.executar("UPDATE codigos SET estado = ? WHERE id = ?", {std::string(1, aNovoEstado), id});
        return {};
    }
    // A wrong code counts one try, and the try that reaches the limit retires the row. With
    // TentativasCodigo = 5 and 4 earlier misses, this fifth miss sets 'X'; later attempts then get
    // the "tries exceeded" message.
    const bool esgotado = tentativas + 1 >= FConfig.TentativasCodigo;
    t.executar("UPDATE codigos SET tentativas = tentativas + 1, estado = ? WHERE id = ?",
               {std::string(esgotado ? "X" : "A"), id});
    return esgotado ? nome + " inválido. Número de tentativas excedido: solicite um novo código." : nome + " inválido.";
}

// Throws 429 when either counter for this kind, per CPF/CNPJ or per address, already holds its cap
// of events within the window. Kind "codigo" uses the code caps; any other kind uses the error
// caps. With CodigosPorCpf = 5 and five codes in the last hour, the sixth request is refused
// before anything is mailed. aContar also records the current attempt.
void TServico::limitar(const std::string& aTipo, const std::string& aCpfCnpj, const std::string& aEndereco,
                       bool aContar)
{
    const bool codigo = aTipo == "codigo";
    const int porCpf = codigo ? FConfig.CodigosPorCpf : FConfig.ErrosPorCpf;
    const int porEndereco = codigo ? FConfig.CodigosPorEndereco : FConfig.ErrosPorEndereco;
    const auto janela = FConfig.JanelaTentativasSegundos;
    if (FEventos->contar(aTipo + "/cpf/" + aCpfCnpj, janela) >= porCpf ||
        FEventos->contar(aTipo + "/endereco/" + aEndereco, janela) >= porEndereco)
        throw ERequisicao(429, kMuitasTentativas);
    if (aContar)
        contar(aTipo, aCpfCnpj, aEndereco);
}

// Both keys start with the kind, so "codigo", "erro-codigo" and "erro-senha" events are counted
// apart.
void TServico::contar(const std::string& aTipo, const std::string& aCpfCnpj, const std::string& aEndereco)
{
    FEventos->registrar(aTipo + "/cpf/" + aCpfCnpj);
    FEventos->registrar(aTipo + "/endereco/" + aEndereco);
}

// A login is one event keyed by CPF/CNPJ and address. sessaoAberta counts it as open for
// SessaoSegundos afterwards.
void TServico::abrirSessao(const std::string& aCpfCnpj, const std::string& aEndereco)
{
    FEventos->registrar("sessao/" + aCpfCnpj + "/" + aEndereco);
}

// True only if a login from exactly this address and CPF/CNPJ was recorded within SessaoSegundos.
bool TServico::sessaoAberta(const std::string& aCpfCnpj, const std::string& aEndereco)
{
    return FEventos->contar("sessao/" + aCpfCnpj + "/" + aEndereco, FConfig.SessaoSegundos) > 0;
}

TEnvelope TServico::getCliente(const httplib::Request& aRequisicao)
{
    static const char* const parametros[] = {"IdCliente", "CpfCnpj", "Email", "Telefone"};
    const char* nome = nullptr;
    // Exactly one of the four parameters may be present; two, or none, gives a 400.
    for (const char* p : parametros)
        if (aRequisicao.has_param(p)) {
            if (nome)
                throw ERequisicao(400, "Requisição inválida: informe apenas um parâmetro de busca.");
            nome = p;
        }
    if (!nome)
        throw ERequisicao(400, "Requisição inválida: informe IdCliente, CpfCnpj, Email ou Telefone.");
    const std::string valor = aRequisicao.get_param_value(nome);
    // nome is compared with the array entries by pointer, which holds because nome was taken from
    // that same array. Email matches without regard to case. Telefone matches the stored
    // digits-only column, so "(11) 9999-0000" and "1199990000" find the same row.
    const std::string sql = std::string("SELECT ") + kColunasCliente + " FROM clientes WHERE " +
                            (nome == parametros[0]   ? "id = ?"
                             : nome == parametros[1] ? "cpf_cnpj = ?"
                             : nome == parametros[2] ? "lower(email) = lower(?)"
                                                     : "telefone_digitos = ?");
    TValor chave = nome == parametros[3] ? TValor(somenteNumeros(valor)) : TValor(valor);
    if (nome == parametros[0]) {
        // At most 9 digits, so stoll and the int cast in clienteDaLinha stay in range. "" and
        // "12a" are refused.
        if (valor.empty() || valor != somenteNumeros(valor) || valor.size() > 9)
            throw ERequisicao(400, "Requisição inválida: IdCliente deve ser um número.");
        chave = std::stoll(valor);
    }
    std::vector<TLinha> linhas;
    FBanco->transacao([&](TBanco::TTransacao& t) { linhas = t.consultar(sql, {chave}); });
    // Ids are counted, not secret: by id only customers logged in from this address are answered,
    // and an unknown id gets the same refusal.
    if (nome == parametros[0] && (linhas.empty() || !sessaoAberta(texto(linhas[0][5]), aRequisicao.remote_addr)))
        throw ERequisicao(403,
                          "Acesso negado: entre com o CPF/CNPJ e a senha antes de consultar o cliente pelo código.");
    // An unknown customer is a complete empty record (id 0), which the program reports as such.
    const auto cliente = linhas.empty() ? std::make_unique<TCliente>() : clienteDaLinha(linhas[0]);
    // The record always leaves sealed with the configured key. An unknown customer is answered
    // with success false and a message, not with an HTTP error.
    const json registro{{"Cliente", selar(cliente->getAsJson())}};
    return TEnvelope{!linhas.empty(), linhas.empty() ? "Cliente não encontrado." : "", json::array({registro})};
}

// Stores a pending sign-up and mails a validation code; the customer row is created only by
// validarCodigoEmailECadastrar. The steps run in order: Operacao check, field validation, a rate
// check that does not count, and password derivation outside the transaction. Then the uniqueness
// checks and the insert run inside it.
TEnvelope TServico::validarCadastro(const json& aCorpo, const std::string& aEndereco)
{
    if (textoObrigatorio(aCorpo, "Operacao") != "I")
        throw ERequisicao(400, "Requisição inválida: \"Operacao\" deve ser \"I\".");
    auto cliente = clienteSelado(aCorpo);
    if (const auto erro = validarNovoCliente(*cliente); !erro.empty())
        return recusa(erro);
    // Only checked here: the attempt is counted inside the transaction once a code is really
    // created, so refused sign-ups use no quota.
    limitar("codigo", cliente->Cpf_Cnpj, aEndereco, false);
    // The plain password from the sealed record is turned into its MD5 here. Login and reset
    // instead receive the MD5 digest, so all three derive from the same input.
    const auto senha = derivarDigesto(gerarMD5(cliente->Senha));
    std::string recusado;
    FBanco->transacao([&](TBanco::TTransacao& t) {
        const auto ocupado = [&t](const char* aSql, const std::string& aValor) {
            return !t.consultar(aSql, {aValor}).empty();
        };
        // Checked in order: CPF/CNPJ, email without regard to case, then phone digits. Only the
        // first conflict is reported.
        if (ocupado("SELECT 1 FROM clientes WHERE cpf_cnpj = ?", cliente->Cpf_Cnpj))
            recusado = "CPF/CNPJ já cadastrado.";
        else if (ocupado("SELECT 1 FROM clientes WHERE lower(email) = lower(?)", cliente->Email))
            recusado = "Email já cadastrado.";
        else if (ocupado("SELECT 1 FROM clientes WHERE telefone_digitos = ?", somenteNumeros(cliente->Telefone)))
            recusado = "Telefone já cadastrado.";
        // On a conflict nothing is written and the refusal is answered after the transaction.
        // Otherwise the pending row gets tipo_pessoa "F" for an 11-digit document and "J" for any
        // other length, and its addresses are numbered with customer id 0.
        if (!recusado.empty())
            return;
        // A second sign-up of the same CPF/CNPJ replaces the first; only its code is valid.
        t.executar(
            "INSERT OR REPLACE INTO cadastros_pendentes (cpf_cnpj, nome, email, telefone, tipo_pessoa, senha_sal, "
            "senha_derivada, senha_iteracoes, enderecos, criado_em) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {cliente->Cpf_Cnpj, cliente->NomeCliente, cliente->Email, cliente->Telefone,
             std::string(cliente->Cpf_Cnpj.size() == 11 ? "F" : "J"), TBlob{senha.Sal}, TBlob{senha.Derivada},
             static_cast<long long>(kIteracoesSenha), enderecosJson(*cliente, 0), agora()});
        criarCodigo(t, cliente->Cpf_Cnpj, 'V', cliente->Email, "Corvane: código de validação do cadastro");
        // Reached only after criarCodigo returns from mailing, so only a created and mailed code
        // counts against the quota.
        contar("codigo", cliente->Cpf_Cnpj, aEndereco);
    });
    if (!recusado.empty())
        return recusa(recusado);
    return TEnvelope{true, "Código de validação enviado para " + mascararEmail(cliente->Email) + ".", json::array()};
}

// Resends a code for a pending sign-up to the email stored with it, not to one in the request. The
// attempt is counted even when nothing is pending.
TEnvelope TServico::solicitarCodigoValidacaoEmail(const json& aCorpo, const std::string& aEndereco)
{
    const auto cliente = clienteSelado(aCorpo);
    limitar("codigo", cliente->Cpf_Cnpj, aEndereco, true);
    bool pendente = false;
    FBanco->transacao([&](TBanco::TTransacao& t) {
        const auto linhas =
            t.consultar("SELECT email FROM cadastros_pendentes WHERE cpf_cnpj = ?", {cliente->Cpf_Cnpj});
        pendente = !linhas.empty();
        if (pendente)
            criarCodigo(t, cliente->Cpf_Cnpj, 'V', texto(linhas[0][0]), "Corvane: código de validação do cadastro");
    });
    if (!pendente)
        return recusa("Não há cadastro pendente para este CPF/CNPJ.");
    return TEnvelope{true, "Código de validação enviado.", json::array()};
}

// Turns a pending sign-up into a customer once its validation code matches. Every refusal is
// counted under "erro-codigo", including "nothing pending" and "already registered". The rate
// check itself does not count.
TEnvelope TServico::validarCodigoEmailECadastrar(const json& aCorpo, const std::string& aEndereco)
{
    const std::string codigo = textoObrigatorio(aCorpo, "CodigoValidacao");
    const auto cliente = clienteSelado(aCorpo);
    limitar("erro-codigo", cliente->Cpf_Cnpj, aEndereco, false);
    std::string recusado;
    std::unique_ptr<TCliente> cadastrado;
    FBanco->transacao([&](TBanco::TTransacao& t) {
        const auto pendente = t.consultar("SELECT nome, email, telefone, tipo_pessoa, senha_sal, senha_derivada, "
                                          "senha_iteracoes, enderecos FROM cadastros_pendentes WHERE cpf_cnpj = ?",
                                          {cliente->Cpf_Cnpj});
        if (pendente.empty()) {
            recusado = "Não há cadastro pendente para este CPF/CNPJ.";
            return;
        }
        recusado = conferirCodigo(t, cliente->Cpf_Cnpj, 'V', codigo, 'U');
        if (!recusado.empty())
            return;
        // Checked again here, because another sign-up of the same document may have completed
        // after this pending row was stored.
        if (!t.consultar("SELECT 1 FROM clientes WHERE cpf_cnpj = ?", {cliente->Cpf_Cnpj}).empty()) {
            recusado = "CPF/CNPJ já cadastrado.";
            return;
        }
        const auto& p = pendente[0];
        // Name, contacts and the password derivation are copied from the pending row as stored.
        // The addresses start as '[]', because their idcliente must be the new id, which is
        // written next.
        t.executar(
            "INSERT INTO clientes (cpf_cnpj, nome, email, telefone, telefone_digitos, tipo_pessoa, ativo, "
            "data_cadastro, senha_sal, senha_derivada, senha_iteracoes, enderecos) "
            "VALUES (?, ?, ?, ?, ?, ?, 'S', ?, ?, ?, ?, '[]')",
            {cliente->Cpf_Cnpj, p[0], p[1], p[2], somenteNumeros(texto(p[2])), p[3],
             dataHoraIso8601(std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now())),
             TBlob{texto(p[4])}, TBlob{texto(p[5])}, p[6]});
        const long long id = t.ultimoId();
        TCliente enderecos;
        // Wraps the stored array in a customer object so LoadFromJson reads the addresses;
        // enderecosJson then renumbers them with the new id.
        enderecos.LoadFromJson(R"({"dataCadastro":"1899-12-30","clienteEnderecos":)" + texto(p[7]) + "}");
        t.executar("UPDATE clientes SET enderecos = ? WHERE id = ?", {enderecosJson(enderecos, id), id});
        t.executar("DELETE FROM cadastros_pendentes WHERE cpf_cnpj = ?", {cliente->Cpf_Cnpj});
        // The row is read back so the answer carries what was stored, including the assigned id
        // and data_cadastro.
        cadastrado = clienteDaLinha(
            t.consultar(std::string("SELECT ") + kColunasCliente + " FROM clientes WHERE id = ?", {id})[0]);
    });
    if (!recusado.empty()) {
        contar("erro-codigo", cliente->Cpf_Cnpj, aEndereco);
        return recusa(recusado);
    }
    // A successful sign-up also opens a session for this address, so a lookup by id can follow
    // without a separate login.
    abrirSessao(cliente->Cpf_Cnpj, aEndereco);
    return TEnvelope{true, "Cadastro realizado com sucesso.", selar(cadastrado->getAsJson())};
}

// Mails a recovery code to the email on file. An unknown CPF/CNPJ gets a refusal, but only after
// the attempt was counted.
TEnvelope TServico::solicitarCodigoRecuperacao(const json& aCorpo, const std::string& aEndereco)
{
    const auto cliente = clienteSelado(aCorpo);
    // Counted known or not: the answer must not become a free test of which CPFs are customers.
    limitar("codigo", cliente->Cpf_Cnpj, aEndereco, true);
    bool encontrado = false;
    FBanco->transacao([&](TBanco::TTransacao& t) {
        // The mail goes to the address on file, never to one the request names.
        const auto linhas = t.consultar("SELECT email FROM clientes WHERE cpf_cnpj = ?", {cliente->Cpf_Cnpj});
        encontrado = !linhas.empty();
        if (encontrado)
            criarCodigo(t, cliente->Cpf_Cnpj, 'R', texto(linhas[0][0]), "Corvane: código de recuperação de senha");
    });
    if (!encontrado)
        return recusa("CPF/CNPJ não cadastrado.");
    return TEnvelope{true, "Código de recuperação enviado.", json::array()};
}

// A correct code is moved to 'U', which redefinirSenha requires. Wrong, expired or used codes are
// counted under "erro-codigo".
TEnvelope TServico::validarCodigoRecuperacao(const json& aCorpo, const std::string& aEndereco)
{
    const std::string codigo = textoObrigatorio(aCorpo, "CodigoRecuperacao");
    const auto cliente = clienteSelado(aCorpo);
    limitar("erro-codigo", cliente->Cpf_Cnpj, aEndereco, false);
    std::string recusado;
    FBanco->transacao(
        [&](TBanco::TTransacao& t) { recusado = conferirCodigo(t, cliente->Cpf_Cnpj, 'R', codigo, 'U'); });
    if (!recusado.empty()) {
        contar("erro-codigo", cliente->Cpf_Cnpj, aEndereco);
        return recusa(recusado);
    }
    // The reset that follows is bound to this address and to the next minutes.
    FEventos->registrar("redefinicao/" + cliente->Cpf_Cnpj + "/" + aEndereco);
    return TEnvelope{true, "Código de recuperação válido.", json::array()};
}

TEnvelope TServico::redefinirSenha(const json& aCorpo, const std::string& aEndereco)
{
    // The new password arrives as its MD5 digest; its format is checked before anything is read or
    // derived.
    const std::string digesto = textoObrigatorio(aCorpo, "NovaSenha");
    if (!digestoMd5(digesto))
        throw ERequisicao(400, "Requisição inválida: \"NovaSenha\" deve ser o MD5 da senha (32 dígitos hexadecimais).");
    const auto cliente = clienteSelado(aCorpo);
    // The request names only the CPF/CNPJ: the code accepted must have come from this address, lately.
    if (FEventos->contar("redefinicao/" + cliente->Cpf_Cnpj + "/" + aEndereco, FConfig.RedefinicaoSegundos) == 0)
        return recusa("Valide o código de recuperação antes de redefinir a senha.");
    // Derived before the transaction, so no slow derivation runs while it is open.
    const auto senha = derivarDigesto(digesto);
    bool permitido = false;
    FBanco->transacao([&](TBanco::TTransacao& t) {
        // Only after a recovery code was accepted, while it is still within its lifetime, and once.
        const auto codigo =
            t.consultar("SELECT id FROM codigos WHERE cpf_cnpj = ? AND finalidade = 'R' AND estado = 'U' "
                        "AND expira_em > ? ORDER BY id DESC LIMIT 1",
                        {cliente->Cpf_Cnpj, agora()});
        permitido = !codigo.empty();
        if (!permitido)
            return;
        // Setting the code to 'X' consumes it: each accepted recovery code allows one reset.
        t.executar("UPDATE codigos SET estado = 'X' WHERE id = ?", {codigo[0][0]});
        t.executar(
            "UPDATE clientes SET senha_sal = ?, senha_derivada = ?, senha_iteracoes = ? WHERE cpf_cnpj = ?",
            {TBlob{senha.Sal}, TBlob{senha.Derivada}, static_cast<long long>(kIteracoesSenha), cliente->Cpf_Cnpj});
    });
    if (!permitido)
        return recusa("Valide o código de recuperação antes de redefinir a senha.");
    return TEnvelope{true, "Senha redefinida.", json::array()};
}

// Replaces the customer's whole address list with the one in the sealed record, renumbered with
// the stored customer id.
TEnvelope TServico::atualizarEndereco(const json& aCorpo, const std::string& aEndereco)
{
    const auto cliente = clienteSelado(aCorpo);
    // Anyone holding the shipped API password can name any CPF/CNPJ: only its own login may write.
    if (!sessaoAberta(cliente->Cpf_Cnpj, aEndereco))
        throw ERequisicao(403, "Acesso negado: entre com o CPF/CNPJ e a senha antes de alterar o endereço.");
    bool encontrado = false;
    FBanco->transacao([&](TBanco::TTransacao& t) {
        const auto linhas = t.consultar("SELECT id FROM clientes WHERE cpf_cnpj = ?", {cliente->Cpf_Cnpj});
        encontrado = !linhas.empty();
        if (encontrado)
            t.executar("UPDATE clientes SET enderecos = ? WHERE id = ?",
                       {enderecosJson(*cliente, inteiro(linhas[0][0])), linhas[0][0]});
    });
    if (!encontrado)
        return recusa("CPF/CNPJ não cadastrado.");
    return TEnvelope{true, "Endereço atualizado.", json::array()};
}

// Login. The CPF/CNPJ is reduced to digits, so punctuation is accepted here, unlike at sign-up.
// Derivation uses the row's own senha_iteracoes, so rows stored with another iteration count still
// verify.
TEnvelope TServico::validarSenha(const json& aCorpo, const std::string& aEndereco)
{
    const std::string cpfCnpj = somenteNumeros(textoObrigatorio(aCorpo, "CpfCnpj"));
    const std::string digesto = textoObrigatorio(aCorpo, "Senha");
    limitar("erro-senha", cpfCnpj, aEndereco, false);
    std::vector<TLinha> linhas;
    FBanco->transacao([&](TBanco::TTransacao& t) {
        linhas = t.consultar("SELECT senha_sal, senha_derivada, senha_iteracoes FROM clientes WHERE cpf_cnpj = ?",
                             {cpfCnpj});
    });
    // An unknown CPF/CNPJ is counted as a failed login, just like a wrong password.
    if (linhas.empty()) {
        contar("erro-senha", cpfCnpj, aEndereco);
        return recusa("CPF/CNPJ não cadastrado.");
    }
    const auto& l = linhas[0];
    // A malformed digest counts as a wrong password without being derived.
    if (!digestoMd5(digesto) ||
        !textosIguaisTempoConstante(derivar(maiusculas(digesto), texto(l[0]), static_cast<int>(inteiro(l[2]))),
                                    texto(l[1]))) {
        contar("erro-senha", cpfCnpj, aEndereco);
        return recusa("senha inválida.");
    }
    abrirSessao(cpfCnpj, aEndereco);
    return TEnvelope{true, "", json::array()};
}

// Opens the sealed "Cliente" text with the configured key and parses it into a customer. A parse
// failure becomes a 400 carrying the parser's message.
std::unique_ptr<TCliente> TServico::clienteSelado(const json& aCorpo) const
{
    const std::string aberto = abrirSelado(textoObrigatorio(aCorpo, "Cliente"));
    auto cliente = std::make_unique<TCliente>();
    try {
        cliente->LoadFromJson(aberto);
    } catch (const std::exception& erro) {
        throw ERequisicao(400, std::string("Requisição inválida: ") + erro.what());
    }
    return cliente;
}

} // namespace corvane::servico
