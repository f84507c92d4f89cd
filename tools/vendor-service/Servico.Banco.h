#pragma once
// The stand-in's SQLite database: WAL journal, full sync, one connection shared under a lock,
// every change inside a transaction (all of it or nothing survives a kill).
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

struct sqlite3;

namespace corvane::servico {

// Bytes bound as a blob (salts and derivations).
struct TBlob {
    std::string Bytes;
};
// A bound value or a column read back: null, integer, text or blob (blobs are read back as text).
using TValor = std::variant<std::monostate, long long, std::string, TBlob>;
using TLinha = std::vector<TValor>;

class TBanco {
public:
    // Opens (creating when absent) and brings the schema up. Raises ECorvane on failure.
    explicit TBanco(const std::filesystem::path& aArquivo);
    ~TBanco();
    TBanco(const TBanco&) = delete;
    TBanco& operator=(const TBanco&) = delete;

    // Statements run only inside a transaction: aTrabalho gets the open database; a raised
    // error rolls everything back and propagates.
    class TTransacao {
    public:
        void executar(const std::string& aSql, const std::vector<TValor>& aParametros = {});
        std::vector<TLinha> consultar(const std::string& aSql, const std::vector<TValor>& aParametros = {});
        long long ultimoId() const;

    private:
        friend class TBanco;
        explicit TTransacao(sqlite3* aBanco) : FBanco(aBanco) {}
        sqlite3* FBanco;
    };
    void transacao(const std::function<void(TTransacao&)>& aTrabalho);

private:
    sqlite3* FBanco = nullptr;
    std::mutex FTrava;
};

// The text of a column (empty for null), its integer (0 for null).
std::string texto(const TValor& aValor);
long long inteiro(const TValor& aValor);

} // namespace corvane::servico
