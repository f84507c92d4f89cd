/*
 * Keeps the service's data in one SQLite file, opened in WAL mode with full sync, with the schema
 * created inside a transaction. TBanco::transacao runs all work through one mutex, between BEGIN
 * IMMEDIATE and COMMIT, and rolls back on any exception. Inside it, TTransacao runs each statement
 * through TComando, which prepares the statement, binds the TValor parameters positionally, steps
 * it and finalizes it. Rows come back as vectors of TValor, which texto and inteiro read.
 */
#include "Servico.Banco.h"

#include "app/Comum.Erros.h"

#include <sqlite3.h>

namespace corvane::servico {
namespace {

// IF NOT EXISTS lets every start run this against an existing file without changes.
// cadastros_pendentes is keyed by cpf_cnpj, so it holds at most one pending entry per document.
// codigos is indexed by (cpf_cnpj, finalidade) and restricted by CHECK to the listed letters.
const char* const kEsquema = R"SQL(
CREATE TABLE IF NOT EXISTS clientes (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  cpf_cnpj TEXT NOT NULL UNIQUE,
  nome TEXT NOT NULL,
  email TEXT NOT NULL,
  telefone TEXT NOT NULL,
  telefone_digitos TEXT NOT NULL,
  tipo_pessoa TEXT NOT NULL,
  ativo TEXT NOT NULL,
  data_cadastro TEXT NOT NULL,
  senha_sal BLOB NOT NULL,
  senha_derivada BLOB NOT NULL,
  senha_iteracoes INTEGER NOT NULL,
  enderecos TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS cadastros_pendentes (
  cpf_cnpj TEXT PRIMARY KEY,
  nome TEXT NOT NULL,
  email TEXT NOT NULL,
  telefone TEXT NOT NULL,
  tipo_pessoa TEXT NOT NULL,
  senha_sal BLOB NOT NULL,
  senha_derivada BLOB NOT NULL,
  senha_iteracoes INTEGER NOT NULL,
  enderecos TEXT NOT NULL,
  criado_em INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS codigos (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  cpf_cnpj TEXT NOT NULL,
  finalidade TEXT NOT NULL CHECK (finalidade IN ('V', 'R')),
  sal BLOB NOT NULL,
  derivado BLOB NOT NULL,
  expira_em INTEGER NOT NULL,
  tentativas INTEGER NOT NULL DEFAULT 0,
  estado TEXT NOT NULL DEFAULT 'A' CHECK (estado IN ('A', 'U', 'X'))
);
CREATE INDEX IF NOT EXISTS codigos_cliente ON codigos (cpf_cnpj, finalidade);
)SQL";

// sqlite3_errmsg reports the connection's most recent error; a null connection gives "sem conexão"
// instead.
[[noreturn]] void falhar(sqlite3* aBanco, const std::string& aOnde)
{
    throw EEntradaSaida("Banco de dados (" + aOnde + "): " + (aBanco ? sqlite3_errmsg(aBanco) : "sem conexão") + ".");
}

void executarDireto(sqlite3* aBanco, const char* aSql)
{
    char* erro = nullptr;
    // sqlite3_exec runs every statement in the text, in order, and stops at the first failure. The
    // message it allocates is copied before sqlite3_free releases it.
    if (sqlite3_exec(aBanco, aSql, nullptr, nullptr, &erro) != SQLITE_OK) {
        const std::string texto = erro ? erro : "erro";
        sqlite3_free(erro);
        throw EEntradaSaida("Banco de dados: " + texto + ".");
    }
}

// Owns one prepared statement for the duration of a single executar or consultar call; the
// destructor finalizes it.
struct TComando {
    TComando(sqlite3* aBanco, const std::string& aSql, const std::vector<TValor>& aParametros) : FBanco(aBanco)
    {
        if (sqlite3_prepare_v2(aBanco, aSql.c_str(), static_cast<int>(aSql.size()), &FComando, nullptr) != SQLITE_OK)
            falhar(aBanco, "preparar");
        for (std::size_t i = 0; i < aParametros.size(); ++i) {
            // SQLite parameters are numbered from 1, so aParametros[0] binds ?1.
            const int n = static_cast<int>(i + 1);
            int rc = SQLITE_OK;
            if (const auto* numero = std::get_if<long long>(&aParametros[i]))
                rc = sqlite3_bind_int64(FComando, n, *numero);
            else if (const auto* t = std::get_if<std::string>(&aParametros[i]))
                rc = sqlite3_bind_text64(FComando, n, t->data(), t->size(), SQLITE_TRANSIENT, SQLITE_UTF8);
            else if (const auto* b = std::get_if<TBlob>(&aParametros[i]))
                rc = sqlite3_bind_blob64(FComando, n, b->Bytes.data(), b->Bytes.size(), SQLITE_TRANSIENT);
            else
                rc = sqlite3_bind_null(FComando, n);
            if (rc != SQLITE_OK)
                falhar(aBanco, "parâmetro");
        }
    }
    ~TComando() { sqlite3_finalize(FComando); }
    // Returns true for each row, false once the statement is done, and throws on anything else,
    // including SQLITE_BUSY once the busy timeout runs out.
    bool proxima()
    {
        const int rc = sqlite3_step(FComando);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            falhar(FBanco, "executar");
        return false;
    }
    TLinha linha() const
    {
        TLinha valores;
        for (int c = 0; c < sqlite3_column_count(FComando); ++c) {
            // Only NULL and INTEGER keep their own types. TEXT, BLOB and REAL are all read as raw
            // bytes into a std::string, so a blob comes back as a string rather than a TBlob, and
            // a REAL comes back as its text.
            switch (sqlite3_column_type(FComando, c)) {
            case SQLITE_NULL:
                valores.emplace_back(std::monostate{});
                break;
            case SQLITE_INTEGER:
                valores.emplace_back(static_cast<long long>(sqlite3_column_int64(FComando, c)));
                break;
            default: {
                // An empty value may yield a null pointer, which is read as an empty string.
                const auto* dados = static_cast<const char*>(sqlite3_column_blob(FComando, c));
                valores.emplace_back(
                    std::string(dados ? dados : "", static_cast<std::size_t>(sqlite3_column_bytes(FComando, c))));
            }
            }
        }
        return valores;
    }

    sqlite3* FBanco;
    sqlite3_stmt* FComando = nullptr;
};

} // namespace

TBanco::TBanco(const std::filesystem::path& aArquivo)
{
    // SQLITE_OPEN_FULLMUTEX opens the connection in serialized mode; SQLITE_OPEN_CREATE creates
    // the file when it is absent.
    if (sqlite3_open_v2(aArquivo.c_str(), &FBanco, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        // A failed open can still hand back a connection, which must be closed. A null connection
        // means it could not be allocated.
        const std::string erro = FBanco ? sqlite3_errmsg(FBanco) : "sem memória";
        sqlite3_close(FBanco);
        throw EEntradaSaida("Não foi possível abrir o banco \"" + aArquivo.string() + "\": " + erro + ".");
    }
    // Waits up to 5000 ms for another connection's lock before reporting busy.
    sqlite3_busy_timeout(FBanco, 5000);
    executarDireto(FBanco, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON;");
    // The three tables and the index appear together or not at all.
    transacao([](TTransacao& t) { executarDireto(t.FBanco, kEsquema); });
}

TBanco::~TBanco()
{
    sqlite3_close(FBanco);
}

// The mutex is held for the whole transaction, so other threads wait their turn. aTrabalho must
// not call transacao again, because std::mutex is already held by this thread.
void TBanco::transacao(const std::function<void(TTransacao&)>& aTrabalho)
{
    std::lock_guard trava(FTrava);
    // IMMEDIATE takes the write lock at the start, so a busy database fails here, before any of
    // aTrabalho has run.
    executarDireto(FBanco, "BEGIN IMMEDIATE");
    try {
        TTransacao t(FBanco);
        aTrabalho(t);
        // A failing COMMIT lands in the catch as well and is rolled back.
        executarDireto(FBanco, "COMMIT");
    } catch (...) {
        // The result of the rollback is ignored, so the original exception is the one that
        // propagates.
        sqlite3_exec(FBanco, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

// Steps until SQLITE_DONE and discards any rows produced.
void TBanco::TTransacao::executar(const std::string& aSql, const std::vector<TValor>& aParametros)
{
    TComando comando(FBanco, aSql, aParametros);
    while (comando.proxima()) {
    }
}

std::vector<TLinha> TBanco::TTransacao::consultar(const std::string& aSql, const std::vector<TValor>& aParametros)
{
    TComando comando(FBanco, aSql, aParametros);
    std::vector<TLinha> linhas;
    while (comando.proxima())
        linhas.push_back(comando.linha());
    return linhas;
}

// Reads the rowid of the most recent insert on the shared connection; the held mutex keeps other
// transactions from changing it in between.
long long TBanco::TTransacao::ultimoId() const
{
    return sqlite3_last_insert_rowid(FBanco);
}

// Blobs are read back as strings and so are returned here. A null value or a TBlob gives an empty
// string.
std::string texto(const TValor& aValor)
{
    if (const auto* t = std::get_if<std::string>(&aValor))
        return *t;
    if (const auto* n = std::get_if<long long>(&aValor))
        return std::to_string(*n);
    return {};
}

// Text is not parsed: any non-integer value, text included, gives 0.
long long inteiro(const TValor& aValor)
{
    if (const auto* n = std::get_if<long long>(&aValor))
        return *n;
    return 0;
}

} // namespace corvane::servico
