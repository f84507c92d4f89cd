// The stand-in's own care of its data: a kill in the middle of writes leaves a sound database,
// and no password or password digest is ever stored or logged in the clear.
#include "ApoioServico.h"
#include "app/uFuncoesUteis.h"
#include "service/Dao.ClienteApi.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <thread>

namespace corvane {
namespace {

using teste::TServicoTeste;

// Runs SQL on a SQLite file and returns each result row as strings, with NULL columns as empty
// strings. The file is opened read-write without create, so a missing file gives no rows instead
// of a new database. sqlite3_close also runs after a failed open, since open can still return a
// handle and closing a null handle does nothing.
std::vector<std::vector<std::string>> consultar(const std::filesystem::path& aBanco, const std::string& aSql)
{
    sqlite3* banco = nullptr;
    std::vector<std::vector<std::string>> linhas;
    if (sqlite3_open_v2(aBanco.c_str(), &banco, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_exec(
            banco, aSql.c_str(),
            [](void* aLinhas, int aColunas, char** aValores, char**) {
                // The callback appends one row per result row, and returning 0 lets sqlite3_exec
                // go on to the next row.
                auto& destino = *static_cast<std::vector<std::vector<std::string>>*>(aLinhas);
                destino.emplace_back();
                for (int c = 0; c < aColunas; ++c)
                    destino.back().push_back(aValores[c] ? aValores[c] : "");
                return 0;
            },
            &linhas, nullptr);
    }
    sqlite3_close(banco);
    return linhas;
}

// Lowercases byte by byte. The cast to unsigned char keeps bytes above 127 valid arguments for
// std::tolower.
std::string minusculas(std::string aTexto)
{
    for (auto& c : aTexto)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return aTexto;
}

TEST(ServicoBanco, MortoNoMeioDeGravacoesReabreSemNadaPelaMetade)
{
    TServicoTeste servico;
    teste::TProgramaApontado programa(servico);
    std::atomic<bool> parar{false};
    std::atomic<int> concluidos{0};
    // Two writers sign customers up without pause until the stand-in dies under them.
    std::vector<std::thread> escritores;
    // Each writer uses its own CPF seeds, 1000–1199 for writer 0 and 2000–2199 for writer 1, so no
    // two sign-ups collide.
    for (unsigned e = 0; e < 2; ++e)
        escritores.emplace_back([&, e] {
            for (unsigned i = 0; !parar && i < 200; ++i) {
                try {
                    teste::cadastrar(servico, teste::clienteCadastro(teste::gerarCpf(1000 + e * 1000 + i), "segredo1"));
                    ++concluidos;
                } catch (const std::exception&) {
                    return;
                }
            }
        });
    // Waits for at least three completed sign-ups, so there are committed rows to check after the
    // kill.
    while (concluidos < 3)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The kill happens while the writers are still sending. parar is set afterwards only to stop
    // any writer that has not failed yet.
    servico.matar();
    parar = true;
    for (auto& e : escritores)
        e.join();

    const auto banco = servico.pasta() / "corvane-servico.db";
    // integrity_check returns the single row "ok" when the database file is undamaged.
    EXPECT_EQ(consultar(banco, "PRAGMA integrity_check"), (std::vector<std::vector<std::string>>{{"ok"}}));
    // One row per customer: the CPF, the lengths of the stored derivation and salt, the pending
    // sign-ups left for that CPF, and the codes with finalidade 'V' and estado 'U'.
    const auto clientes =
        consultar(banco, "SELECT cpf_cnpj, length(senha_derivada), length(senha_sal), "
                         "(SELECT count(*) FROM cadastros_pendentes p WHERE p.cpf_cnpj = c.cpf_cnpj), "
                         "(SELECT count(*) FROM codigos k WHERE k.cpf_cnpj = c.cpf_cnpj AND "
                         "k.finalidade = 'V' AND k.estado = 'U') FROM clientes c");
    // At least the three sign-ups counted before the kill must have been committed.
    ASSERT_GE(clientes.size(), 3u);
    for (const auto& c : clientes) {
        // A registered customer is whole: password derivation and salt, no pending sign-up left,
        // its code spent.
        EXPECT_EQ(c[1], "32") << c[0];
        EXPECT_EQ(c[2], "16") << c[0];
        EXPECT_EQ(c[3], "0") << c[0];
        EXPECT_EQ(c[4], "1") << c[0];
    }
    // Started again on the same folder, it serves what was committed.
    servico.iniciar();
    // Restarted on the same folder, the first stored customer is found with a positive id, and its
    // password still checks out when sent as the MD5 digest the client uses.
    EXPECT_GT(TDaoClienteApi::New()->GetClienteByCpfCnpj(clientes[0][0])->IdCliente, 0);
    std::string mensagem;
    EXPECT_TRUE(TDaoClienteApi::New()->ValidarSenha(clientes[0][0], gerarMD5("segredo1"), mensagem)) << mensagem;
}

TEST(ServicoBanco, NenhumaSenhaOuDigestoEmTextoClaro)
{
    TServicoTeste servico;
    teste::TProgramaApontado programa(servico);
    // Distinct, searchable passwords, so any copy of them in the files can be found.
    const std::string senha = "Minha-Senha-Secreta-77";
    const std::string nova = "Outra-Senha-Secreta-88";
    const std::string cpf = teste::gerarCpf(301);
    auto cliente = teste::cadastrar(servico, teste::clienteCadastro(cpf, senha));
    std::string mensagem;
    ASSERT_TRUE(TDaoClienteApi::New()->ValidarSenha(cpf, gerarMD5(senha), mensagem));
    // The recovery and reset path also runs, so the new password reaches the service too and is
    // covered by the scan.
    ASSERT_TRUE(TDaoClienteApi::New()->SolicitarCodigoRecuperacao(*cliente));
    ASSERT_TRUE(TDaoClienteApi::New()->ValidarCodigoRecuperacao(*cliente, servico.ultimoCodigo(cliente->Email)));
    ASSERT_TRUE(TDaoClienteApi::New()->RedefinirSenha(*cliente, gerarMD5(nova), mensagem));
    ASSERT_TRUE(TDaoClienteApi::New()->ValidarSenha(cpf, gerarMD5(nova), mensagem));

    std::string tudo;
    // The database, its write-ahead log if present and the service log are joined as raw bytes.
    for (const char* nome : {"corvane-servico.db", "corvane-servico.db-wal", "corvane-servico.log"})
        if (std::filesystem::exists(servico.pasta() / nome))
            tudo += teste::lerBytes(servico.pasta() / nome);
    ASSERT_FALSE(tudo.empty());
    // The CPF is present in the bytes, which shows the scan sees the stored text, so the absence
    // of the secrets below means something.
    ASSERT_NE(tudo.find(cpf), std::string::npos);
    // Both passwords and their MD5 digests must be absent, each digest both as gerarMD5 returns it
    // and in lowercase.
    for (const std::string& segredo :
         {senha, nova, gerarMD5(senha), gerarMD5(nova), minusculas(gerarMD5(senha)), minusculas(gerarMD5(nova))})
        EXPECT_EQ(tudo.find(segredo), std::string::npos) << segredo;
}

} // namespace
} // namespace corvane
