// The account flows end to end: the main window and the recovery window driven as a user would,
// against the stand-in service over HTTPS, with the program's folder in a temporary folder. The
// slots run in order and build on each other: the customers signed up first log in afterwards.
#include "Comum.ThreadUtils.h"
#include "InterfaceRoteirizada.h"
#include "Loading.h"
#include "PastaTemporaria.h"
#include "ServicoTeste.h"
#include "VariavelAmbiente.h"
#include "aplicacao/Config.Model.h"
#include "app/uFuncoesUteis.h"
#include "service/Dao.ConfiguracoesApi.h"
#include "service/Model.Configuracoes.h"
#include "uMenuPrincipal.Conta.h"
#include "uMenuPrincipal.h"
#include "uRedefinirSenha.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

using namespace corvane;
using namespace corvane::gui;
namespace fs = std::filesystem;

namespace {

// One account's sign-up inputs: cpfCnpj is the digits-only form that the program stores, and
// cpfCnpjMascarado is the same number with its punctuation, which the login page must also accept.
struct TContaTeste {
    QString nome;
    QString email;
    QString telefone;
    QString cpfCnpj;
    QString cpfCnpjMascarado;
    QString senha;
};

// The CPF account has 11 digits and a digits-only phone. Its password is replaced with kSenhaNova
// by recovered password recovery later in the run.
const TContaTeste kContaCpf{
    "Maria da Silva", "maria.silva@exemplo.com.br", "11987654321", "52998224725", "529.982.247-25", "Segredo#Cpf1"};
// The CNPJ account has 14 digits and a phone typed with its mask, so sign-up is exercised with
// both phone forms.
const TContaTeste kContaCnpj{"Padaria Boa Massa Ltda", "contato@boamassa.com.br", "(21) 99876-5432",
                             "11222333000181",         "11.222.333/0001-81",      "Segredo#Cnpj2"};
// Never registered for any account, so logging in with it must always fail.
const QString kSenhaErrada = "Errada#Senha3";
// Set by recuperacaoEmTresPassos; after that slot, only this password opens the CPF account.
const QString kSenhaNova = "NovaSenha#Cpf4";

// Takes a snapshot of every regular file under aPasta, keyed by path, with its bytes. Comparing
// two snapshots with == catches any file that was added, removed or changed. The folder must
// exist, or the directory iterator throws.
std::map<fs::path, std::string> conteudoPasta(const fs::path& aPasta)
{
    std::map<fs::path, std::string> conteudo;
    for (const auto& item : fs::recursive_directory_iterator(aPasta))
        if (item.is_regular_file())
            conteudo[item.path()] = teste::lerBytes(item.path());
    return conteudo;
}

} // namespace

// QTest runs the private slots in the order they are declared, and they share the service, the
// temporary folder and the installed interface. Accounts and files left by one slot are
// preconditions of the next, so reordering or skipping slots breaks later ones.
class TesteFluxosConta : public QObject {
    Q_OBJECT

private slots:
    // The order matters. The service is started first so the program can be pointed at it,
    // CORVANE_HOME is redirected to the temporary folder, and its Data folder exists before any
    // window opens. Only then is the scripted interface installed.
    void initTestCase()
    {
        FServico = std::make_unique<teste::TServicoTeste>();
        FApontamento = FServico->apontarPrograma();
        FHome = std::make_unique<teste::TVariavelAmbiente>("CORVANE_HOME", FPasta.caminho().string());
        fs::create_directories(pastaDados());
        FUi = std::make_unique<teste::TInterfaceInstalada>();
    }

    // Tears down inside the test run, in the reverse of the set-up order: the interface goes
    // first, the environment variables are restored, and the service stops last.
    void cleanupTestCase()
    {
        FUi.reset();
        FHome.reset();
        FApontamento.reset();
        FServico.reset();
    }

    // No customer stored: the sign-up page; then the mailed code; then home with the layouts.
    void cadastroComCodigoDoEmail()
    {
        // The Data folder is still empty, so the first window must open on the sign-up tab and its
        // data page.
        auto janela = abrirJanela();
        QCOMPARE(janela->tcPrincipal->currentWidget(), janela->tabCadastro);
        QCOMPARE(janela->tcControleCliente->currentWidget(), janela->tabDadosCadastro);
        cadastrar(*janela, kContaCpf);
        // A failed QCOMPARE inside cadastrar returns only from the helper. Without this check, the
        // parsing below would run on a missing or partial Data.ini.
        if (QTest::currentTestFailed())
            return;

        // Data.ini holds the customer record encrypted. Once decrypted, it is the JSON object
        // checked below.
        const std::string dados = Descriptografar(teste::lerBytes(pastaDados() / "Data.ini"));
        const auto registro = nlohmann::json::parse(dados);
        QVERIFY(registro["IdCliente"].get<int>() > 0);
        QCOMPARE(registro["Cpf_Cnpj"].get<std::string>(), kContaCpf.cpfCnpj.toStdString());
        QCOMPARE(registro["NomeCliente"].get<std::string>(), kContaCpf.nome.toStdString());
        // The layout files written at sign-up must match the active configuration byte for byte.
        // The record must also carry that configuration's version.
        const auto configuracao = TDaoConfiguracoesApi::New()->GetConfiguracaoAtiva();
        QVERIFY(!configuracao->Config.empty());
        QCOMPARE(teste::lerBytes(pastaDados() / "Config.ini"), configuracao->Config);
        QCOMPARE(teste::lerBytes(pastaDados() / "Config2.ini"), configuracao->Config2);
        QCOMPARE(registro["VersaoConfiguracao"].get<int>(), configuracao->Versao);
    }

    // Data.ini left by the previous slot makes start-up skip sign-up and open on home.
    void segundoInicioAbreNaHome()
    {
        auto janela = abrirJanela();
        QCOMPARE(janela->tcPrincipal->currentWidget(), janela->tabHome);
    }

    // "Revisar Cadastro" goes back with the fields as typed; "Ok" asks again, "Reenviar código" too,
    // and only the newest code counts.
    void revisarCadastroPedeNovoCodigo()
    {
        // Removes the stored record so the window shows sign-up again, this time for the CNPJ
        // account, which is not yet registered.
        limparDados();
        auto janela = abrirJanela();
        auto& p = paginas(*janela);
        preencherCadastro(p, kContaCnpj);
        executar(p.btnOk);
        QCOMPARE(p.tcControleCliente->currentWidget(), p.tabValidarEmail);
        // The code from the first Ok is kept, so that it can be offered after newer codes have
        // been mailed.
        const std::string primeiro = FServico->ultimoCodigo(kContaCnpj.email.toStdString());
        QTest::mouseClick(p.btnRevisarCadastro, Qt::LeftButton);
        QCOMPARE(p.tcControleCliente->currentWidget(), p.tabDadosCadastro);
        QCOMPARE(p.edtEmail->text(), kContaCnpj.email);
        QCOMPARE(p.edtSenha->text(), kContaCnpj.senha);
        executar(p.btnOk);
        QCOMPARE(p.tcControleCliente->currentWidget(), p.tabValidarEmail);
        QVERIFY(!FServico->ultimoCodigo(kContaCnpj.email.toStdString()).empty());
        // At least three mails: the CPF account's code from the first slot, plus one for each Ok
        // pressed here for the CNPJ account.
        QVERIFY(FServico->emails().size() >= 3);

        // "Reenviar código" mails another one, which alone counts from then on.
        const auto enviados = FServico->emails().size();
        // The count is taken just before the click, so exactly one new mail is expected from it.
        executar(p.btnReenviarCodigo);
        QCOMPARE(ultimaMensagem(),
                 QString("Um novo código foi enviado para o seu e-mail. Apenas o último código enviado é válido."));
        QCOMPARE(FServico->emails().size(), enviados + 1);
        QCOMPARE(p.tcControleCliente->currentWidget(), p.tabValidarEmail);
        const std::string segundo = FServico->ultimoCodigo(kContaCnpj.email.toStdString());
        QVERIFY(!segundo.empty());

        // An empty code is refused here; an old one by the service.
        executar(p.btnOkValidarEmail);
        // The code field is still empty here, so the refusal comes before any request.
        QCOMPARE(ultimaMensagem(), QString("Código de validação inválido."));
        // Two mailed codes can coincide by chance. In that case the old-code check is skipped,
        // because the old code would be valid.
        if (primeiro != segundo) {
            digitar(p.edtCodigoValidarEmail, QString::fromStdString(primeiro));
            executar(p.btnOkValidarEmail);
            QCOMPARE((*FUi)->Mensagens.back().Tipo, TTipoMensagem::tmAlerta);
            // A code refused by the service leaves the window on the sign-up tab rather than
            // moving to home.
            QCOMPARE(janela->tcPrincipal->currentWidget(), janela->tabCadastro);
        }
        digitar(p.edtCodigoValidarEmail, QString::fromStdString(segundo));
        executar(p.btnOkValidarEmail);
        QCOMPARE(ultimaMensagem(), QString("Cadastro realizado com sucesso."));
        QCOMPARE(janela->tcPrincipal->currentWidget(), janela->tabHome);
        // Both password fields are emptied once sign-up succeeds.
        QVERIFY(p.edtSenha->text().isEmpty());
        QVERIFY(p.edtSenhaRepete->text().isEmpty());
    }

    void cadastroRecusado()
    {
        limparDados();
        auto janela = abrirJanela();
        auto& p = paginas(*janela);
        // Differing only in letter case.
        TContaTeste conta = kContaCpf;
        // Uses the CPF account again, which the service already holds from the first slot.
        preencherCadastro(p, conta);
        // The repeat differs from the password only in letter case, and the comparison is
        // case-sensitive.
        digitar(p.edtSenhaRepete, conta.senha.toLower());
        executar(p.btnOk);
        QCOMPARE(ultimaMensagem(), QString("A senha não confere."));
        QCOMPARE(p.tcControleCliente->currentWidget(), p.tabDadosCadastro);
        // The service refuses a CPF that is already a customer.
        digitar(p.edtSenhaRepete, conta.senha);
        // The local checks pass now, so the refusal comes from the service, because the CPF is
        // already a customer.
        executar(p.btnOk);
        QCOMPARE((*FUi)->Mensagens.back().Tipo, TTipoMensagem::tmAlerta);
        QCOMPARE(p.tcControleCliente->currentWidget(), p.tabDadosCadastro);
        // A refused sign-up writes no customer record.
        QVERIFY(!fs::exists(pastaDados() / "Data.ini"));
    }

    // Each account is tried in both the masked and the digits-only form. The expected value is the
    // digits-only form that the record must hold. By now both accounts exist: CPF from the first
    // slot, CNPJ from revisarCadastroPedeNovoCodigo.
    void loginComEPorMascara_data()
    {
        QTest::addColumn<QString>("cpfCnpj");
        QTest::addColumn<QString>("senha");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("CPF com máscara") << kContaCpf.cpfCnpjMascarado << kContaCpf.senha << kContaCpf.cpfCnpj;
        QTest::newRow("CPF só dígitos") << kContaCpf.cpfCnpj << kContaCpf.senha << kContaCpf.cpfCnpj;
        QTest::newRow("CNPJ com máscara") << kContaCnpj.cpfCnpjMascarado << kContaCnpj.senha << kContaCnpj.cpfCnpj;
        QTest::newRow("CNPJ só dígitos") << kContaCnpj.cpfCnpj << kContaCnpj.senha << kContaCnpj.cpfCnpj;
    }

    void loginComEPorMascara()
    {
        QFETCH(QString, cpfCnpj);
        QFETCH(QString, senha);
        QFETCH(QString, esperado);
        // Each row starts without a record, so the window opens on sign-up and the login goes
        // through the page.
        limparDados();
        auto janela = abrirJanela();
        auto& p = irParaLogin(*janela);
        // A successful login must add no dialog, so the count is taken before and compared after.
        const std::size_t mensagens = (*FUi)->Mensagens.size();
        entrar(p, cpfCnpj, senha);
        QCOMPARE(janela->tcPrincipal->currentWidget(), janela->tabHome);
        QCOMPARE((*FUi)->Mensagens.size(), mensagens);
        QVERIFY(p.edtSenhaLogin->text().isEmpty());
        const auto registro = nlohmann::json::parse(Descriptografar(teste::lerBytes(pastaDados() / "Data.ini")));
        QCOMPARE(QString::fromStdString(registro["Cpf_Cnpj"].get<std::string>()), esperado);
        // The layout file is written again at login, and it must not be empty.
        QVERIFY(fs::file_size(pastaDados() / "Config.ini") > 0);
    }

    // The unknown numbers pass the local check-digit test, since they get the service's "não
    // cadastrado" and not "CPF inválido". The last two rows are refused locally.
    void loginRecusado_data()
    {
        QTest::addColumn<QString>("cpfCnpj");
        QTest::addColumn<QString>("senha");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("senha errada") << kContaCpf.cpfCnpjMascarado << kSenhaErrada << "Senha inválida.";
        QTest::newRow("senha de outro cliente") << kContaCnpj.cpfCnpj << kContaCpf.senha << "Senha inválida.";
        QTest::newRow("CPF desconhecido") << "390.533.447-05" << kContaCpf.senha << "CPF/CNPJ não cadastrado.";
        QTest::newRow("CNPJ desconhecido") << "11444777000161" << kContaCpf.senha << "CPF/CNPJ não cadastrado.";
        QTest::newRow("13 dígitos") << "5299822472512" << kContaCpf.senha << "Cpf/Cnpj inválido.";
        QTest::newRow("CPF com dígito errado") << "52998224726" << kContaCpf.senha << "CPF inválido.";
    }

    // A refused login changes no local file: the customer record, the layouts and the log stay.
    void loginRecusado()
    {
        QFETCH(QString, cpfCnpj);
        QFETCH(QString, senha);
        QFETCH(QString, mensagem);
        // The record left by the last row of loginComEPorMascara must exist, otherwise an
        // unchanged folder would prove nothing.
        QVERIFY(fs::exists(pastaDados() / "Data.ini"));
        const auto antes = conteudoPasta(pastaDados());
        auto janela = abrirJanela();
        auto& p = irParaLogin(*janela);
        entrar(p, cpfCnpj, senha);
        QCOMPARE(ultimaMensagem(), mensagem);
        QCOMPARE((*FUi)->Mensagens.back().Tipo, TTipoMensagem::tmAlerta);
        QCOMPARE(p.tcControleCliente->currentWidget(), p.tabLogin);
        QVERIFY(conteudoPasta(pastaDados()) == antes);
    }

    void contaDesativada()
    {
        // Flips the CNPJ account to inactive directly in the service's database, and restores it
        // at the end of the slot.
        definirAtivo(kContaCnpj.cpfCnpj, "N");
        const auto antes = conteudoPasta(pastaDados());
        auto janela = abrirJanela();
        auto& p = irParaLogin(*janela);
        entrar(p, kContaCnpj.cpfCnpjMascarado, kContaCnpj.senha);
        QCOMPARE(ultimaMensagem(), QString("Cliente desativado."));
        QCOMPARE(p.tcControleCliente->currentWidget(), p.tabLogin);
        QVERIFY(conteudoPasta(pastaDados()) == antes);
        definirAtivo(kContaCnpj.cpfCnpj, "S");
    }

    // The link opens the recovery window modally, which blocks the click until that window closes.
    // A timer firing every 20 ms finds the modal window, records its title and modality, and
    // closes it so that mouseClick can return.
    void linkAbreRecuperacaoModal()
    {
        auto janela = abrirJanela();
        auto& p = irParaLogin(*janela);
        QString titulo;
        bool modal = false;
        QTimer fechar;
        connect(&fechar, &QTimer::timeout, this, [&] {
            if (auto* janelaModal = QApplication::activeModalWidget()) {
                titulo = janelaModal->windowTitle();
                modal = janelaModal->isModal();
                janelaModal->close();
            }
        });
        fechar.start(20);
        QTest::mouseClick(p.LinkEsqueciMinhaSenha, Qt::LeftButton);
        fechar.stop();
        QCOMPARE(titulo, QString("Recuperar Senha"));
        QVERIFY(modal);
        QCOMPARE(p.tcControleCliente->currentWidget(), p.tabLogin);
    }

    void recuperacaoEmTresPassos()
    {
        auto janela = abrirJanela();
        // The recovery form is opened directly, parented to the main window, instead of through
        // the link.
        TfrmRedefinirSenha frm(janela.get());
        frm.show();
        frm.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&frm));

        // Step 1: only mask characters count as nothing typed; an unknown number is named so.
        digitar(frm.edtCpfCnpjLogin, "..-");
        executar(frm.btnOkLogin);
        QCOMPARE(ultimaMensagem(), QString("Cpf/Cnpj não informado."));
        // A number with no customer, which the service answers with "não localizado" while the
        // form stays on step 1.
        digitar(frm.edtCpfCnpjLogin, "39053344705");
        executar(frm.btnOkLogin);
        QCOMPARE(ultimaMensagem(), QString("Cpf/Cnpj não localizado."));
        QCOMPARE(frm.tcRecuperarSenha->currentWidget(), frm.tabRecuperarSenha);
        digitar(frm.edtCpfCnpjLogin, kContaCpf.cpfCnpjMascarado);
        executar(frm.btnOkLogin);
        QCOMPARE((*FUi)->Mensagens.back().Tipo, TTipoMensagem::tmSucesso);
        // The same message is checked both against mascararEmail and against a literal. For
        // "maria.silva", 11 characters, the local part keeps its last two characters, "va", and
        // the other nine become asterisks; the domain is kept as it is.
        QCOMPARE(ultimaMensagem(), QString::fromStdString("Código de recuperação enviado para " +
                                                          mascararEmail(kContaCpf.email.toStdString()) + "."));
        QCOMPARE(ultimaMensagem(), QString("Código de recuperação enviado para *********va@exemplo.com.br."));
        // After step 1, only the code field is usable; the password fields and Ok wait for a valid
        // code.
        QCOMPARE(frm.tcRecuperarSenha->currentWidget(), frm.tabNovaSenha);
        QVERIFY(frm.edtCodigoRecuperacao->isEnabled());
        QVERIFY(!frm.edtSenha->isEnabled());
        QVERIFY(!frm.btnOk->isEnabled());

        // Step 2: a wrong code, then the mailed one (no dialog for it).
        const std::string codigo = FServico->ultimoCodigo(kContaCpf.email.toStdString());
        QVERIFY(!codigo.empty());
        // Always a six-character code that differs from the mailed one: "000000", or "111111" when
        // the mailed code is "000000".
        digitar(frm.edtCodigoRecuperacao, "000000" == codigo ? "111111" : "000000");
        executar(frm.btnValidarCodigo);
        QCOMPARE(ultimaMensagem(), QString("Código de recuperação inválido."));
        QVERIFY(!frm.edtSenha->isEnabled());
        // A valid code shows no dialog, so the count must stay the same.
        const std::size_t mensagens = (*FUi)->Mensagens.size();
        digitar(frm.edtCodigoRecuperacao, QString::fromStdString(codigo));
        // Return in the code field triggers validation, just as the button does.
        QTest::keyClick(frm.edtCodigoRecuperacao, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(!TLoading::visivel(), 30000);
        QCOMPARE((*FUi)->Mensagens.size(), mensagens);
        QVERIFY(frm.edtSenha->isEnabled());
        QVERIFY(frm.edtSenhaRepete->isEnabled());
        QVERIFY(frm.btnOk->isEnabled());
        QVERIFY(!frm.edtCodigoRecuperacao->isEnabled());
        QVERIFY(!frm.btnValidarCodigo->isEnabled());

        // Step 3: refused sizes, then the new password; the window then closes by itself.
        for (const QString& curta : {QString("12345"), QString(51, 'k')}) {
            digitar(frm.edtSenha, curta);
            digitar(frm.edtSenhaRepete, curta);
            executar(frm.btnOk);
            QCOMPARE(ultimaMensagem(), QString(curta.size() == 5 ? "A senha não tem o tamanho mínimo de 6 caracteres."
                                                                 : "A senha excede o tamanho máximo."));
            // After each refusal, the password field is emptied.
            QVERIFY(frm.edtSenha->text().isEmpty());
        }
        digitar(frm.edtSenha, kSenhaNova);
        digitar(frm.edtSenhaRepete, kSenhaNova);
        QTest::keyClick(frm.edtSenhaRepete, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(!TLoading::visivel(), 30000);
        QCOMPARE(ultimaMensagem(), QString("Senha redefinida com sucesso."));
        // The form is still shown right after success and must close by itself within about two
        // seconds.
        QVERIFY(frm.isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!frm.isVisible(), 2100);

        // The new password opens the account; the old one no longer does.
        limparDados();
        auto nova = abrirJanela();
        auto& p = irParaLogin(*nova);
        entrar(p, kContaCpf.cpfCnpj, kContaCpf.senha);
        QCOMPARE(ultimaMensagem(), QString("Senha inválida."));
        entrar(p, kContaCpf.cpfCnpj, kSenhaNova);
        QCOMPARE(nova->tcPrincipal->currentWidget(), nova->tabHome);
    }

    // After every flow above: no typed password in clear text in the program's files (the log and
    // the customer record unsealed as well) or anywhere in the stand-in's folder.
    // A customer on record: start-up asks the service for the current version without a word, and
    // only a different one makes a question, naming both versions.
    void versaoVerificadaAoIniciar()
    {
        // A record is written by hand, already encrypted, so that start-up goes straight to home
        // with a customer on record.
        limparDados();
        const std::string registro =
            R"({"IdCliente":1,"NomeCliente":"Maria da Silva","Email":"maria.silva@exemplo.com.br",)"
            R"("Telefone":"11987654321","Cpf_Cnpj":"52998224725","Status":"A","IdProduto":1,)"
            R"("DescricaoProduto":"Corvane","IdConfiguracao":1,"VersaoConfiguracao":1})";
        std::ofstream(pastaDados() / "Data.ini", std::ios::binary) << Criptografar(registro);
        const auto log = pastaDados() / "log.txt";
        // The log is removed so that its reappearance later shows that the failed check was
        // logged.
        fs::remove(log);
        (*FUi)->Perguntas.clear();
        (*FUi)->Mensagens.clear();

        // The service declares this very version: nothing to ask.
        {
            auto janela = abrirJanela();
            // The absence of a question cannot be polled, so the slot waits a fixed 1.5 seconds
            // before checking.
            QTest::qWait(1500);
            QVERIFY((*FUi)->Perguntas.empty());
        }

        // A newer one: the question; declined, the program goes on.
        teste::TOpcoesServico opcoes;
        opcoes.VersaoSistema = "9.9.9.9";
        // A second service declares a newer version. Inside the block, the program points at it;
        // when the block ends, the returned guards restore the first pointing.
        teste::TServicoTeste novo(opcoes);
        {
            const auto apontamento = novo.apontarPrograma();
            (*FUi)->Respostas = {false};
            auto janela = abrirJanela();
            QTRY_COMPARE_WITH_TIMEOUT((*FUi)->Perguntas.size(), size_t(1), 30000);
            QCOMPARE((*FUi)->Perguntas[0], std::string("Existe uma nova versão do sistema, deseja atualizar?\r\n"
                                                       "Versão instalada: ") +
                                               versaoSistema() + "\r\nNova versão: 9.9.9.9");
            QCOMPARE(janela->tcPrincipal->currentWidget(), janela->tabHome);
        }

        // No service at all: no dialog, only a line in the log.
        {
            // Points the program at a loopback port the test expects to refuse connections, for
            // this block only.
            teste::TVariavelAmbiente fora("CORVANE_HOSTSERVICO", "https://127.0.0.1:9");
            auto janela = abrirJanela();
            QTRY_VERIFY_WITH_TIMEOUT(fs::exists(log), 30000);
        }
        // Still only the one question from the previous block, and no dialog at all.
        QCOMPARE((*FUi)->Perguntas.size(), size_t(1));
        QVERIFY((*FUi)->Mensagens.empty());
        // Removes the hand-written record so that it does not stay behind for later slots.
        limparDados();
    }

    void nenhumaSenhaEmTextoClaro()
    {
        std::vector<std::string> procurados;
        // Each password is searched both as typed and as its MD5 digest.
        for (const QString& senha : {kContaCpf.senha, kContaCnpj.senha, kSenhaErrada, kSenhaNova}) {
            procurados.push_back(senha.toStdString());
            procurados.push_back(gerarMD5(senha.toStdString()));
        }
        std::map<fs::path, std::string> textos = conteudoPasta(FPasta.caminho());
        // The loop walks a copy, so the "(aberto)" entries it adds to textos are not visited
        // again.
        const auto programa = textos;
        for (const auto& [caminho, conteudo] : programa) {
            if (caminho.filename() == "Data.ini")
                textos[caminho.string() + " (aberto)"] = Descriptografar(conteudo);
            // Each log line is decrypted on its own, then the lines are joined back with newlines.
            if (caminho.filename() == "log.txt") {
                std::istringstream linhas(conteudo);
                std::string linha, aberto;
                while (std::getline(linhas, linha))
                    aberto += Descriptografar(linha) + "\n";
                textos[caminho.string() + " (aberto)"] = aberto;
            }
        }
        for (const auto& [caminho, conteudo] : conteudoPasta(FServico->pasta()))
            textos[caminho] = conteudo;
        // More than five texts guards against a search that passes only because it found nothing
        // to look at.
        QVERIFY(textos.size() > 5);
        for (const auto& [caminho, conteudo] : textos)
            for (const auto& procurado : procurados)
                QVERIFY2(conteudo.find(procurado) == std::string::npos, caminho.c_str());
    }

private:
    // The window is destroyed when the caller's variable goes out of scope. Failing to become
    // active only warns, so the later checks report what went wrong.
    std::unique_ptr<TfrmMenuPrincipal> abrirJanela()
    {
        auto janela = std::make_unique<TfrmMenuPrincipal>();
        janela->show();
        janela->activateWindow();
        if (!QTest::qWaitForWindowActive(janela.get()))
            qWarning("janela não apareceu");
        return janela;
    }

    // Q_ASSERT only acts in debug builds; elsewhere a missing page would be dereferenced.
    TPaginasConta& paginas(TfrmMenuPrincipal& aJanela)
    {
        auto* paginas = aJanela.findChild<TPaginasConta*>();
        Q_ASSERT(paginas);
        return *paginas;
    }

    // A window that opened on home, because a record was present, is first switched to the sign-up
    // tab, which holds the link to the login page. The link's name is used as it stands in the
    // form.
    TPaginasConta& irParaLogin(TfrmMenuPrincipal& aJanela)
    {
        if (aJanela.tcPrincipal->currentWidget() != aJanela.tabCadastro)
            aJanela.MostrarCadastro();
        auto& p = paginas(aJanela);
        QTest::mouseClick(p.linkLigin, Qt::LeftButton);
        return p;
    }

    // Selecting all and deleting empties the field, so the typed text replaces it. The text is
    // then sent as key events, like a user's typing.
    static void digitar(QLineEdit* aCampo, const QString& aTexto)
    {
        aCampo->setFocus();
        aCampo->selectAll();
        aCampo->del();
        QTest::keyClicks(aCampo, aTexto);
    }

    // Clicks and waits for the run to end: the overlay gone and its dialog, if any, shown.
    static void executar(QPushButton* aBotao)
    {
        QTest::mouseClick(aBotao, Qt::LeftButton);
        // A run may take up to 30 seconds before the slot fails.
        QTRY_VERIFY_WITH_TIMEOUT(!TLoading::visivel(), 30000);
    }

    void preencherCadastro(TPaginasConta& p, const TContaTeste& aConta)
    {
        digitar(p.edtNome, aConta.nome);
        digitar(p.edtEmail, aConta.email);
        digitar(p.edtCpfCnpj, aConta.cpfCnpj);
        digitar(p.edtTelefone, aConta.telefone);
        digitar(p.edtSenha, aConta.senha);
        digitar(p.edtSenhaRepete, aConta.senha);
        p.edtNome->setFocus();
    }

    // Covers the whole sign-up, checking each stage: the prompt, the code page with focus on its
    // field, the six-character mailed code sent with Return, then home with the password cleared.
    void cadastrar(TfrmMenuPrincipal& aJanela, const TContaTeste& aConta)
    {
        auto& p = paginas(aJanela);
        preencherCadastro(p, aConta);
        executar(p.btnOk);
        QCOMPARE(ultimaMensagem(), QString("Para seguir com o cadastro informe o código recebido por e-mail."));
        QCOMPARE(p.tcControleCliente->currentWidget(), p.tabValidarEmail);
        QTRY_COMPARE(aJanela.focusWidget(), p.edtCodigoValidarEmail);
        const std::string codigo = FServico->ultimoCodigo(aConta.email.toStdString());
        QCOMPARE(codigo.size(), std::size_t(6));
        QTest::keyClicks(p.edtCodigoValidarEmail, QString::fromStdString(codigo));
        QTest::keyClick(p.edtCodigoValidarEmail, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(!TLoading::visivel(), 30000);
        QCOMPARE(ultimaMensagem(), QString("Cadastro realizado com sucesso."));
        QCOMPARE(aJanela.tcPrincipal->currentWidget(), aJanela.tabHome);
        QVERIFY(p.edtSenha->text().isEmpty());
    }

    // Return in the password field submits the login, just as the button does.
    void entrar(TPaginasConta& p, const QString& aCpfCnpj, const QString& aSenha)
    {
        digitar(p.edtCpfCnpjLogin, aCpfCnpj);
        digitar(p.edtSenhaLogin, aSenha);
        QTest::keyClick(p.edtSenhaLogin, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(!TLoading::visivel(), 30000);
    }

    // The text of the last dialog, without the line break that ends every dialog text.
    QString ultimaMensagem() const
    {
        if ((*FUi)->Mensagens.empty())
            return {};
        std::string texto = (*FUi)->Mensagens.back().Texto;
        if (texto.size() >= 2 && texto.compare(texto.size() - 2, 2, "\r\n") == 0)
            texto.resize(texto.size() - 2);
        return QString::fromStdString(texto);
    }

    // Removes the record and both layout files, but not the log. A file that is already missing is
    // not an error for fs::remove.
    void limparDados()
    {
        for (const char* nome : {"Data.ini", "Config.ini", "Config2.ini"})
            fs::remove(pastaDados() / nome);
    }

    // Opens the service's own database, waiting up to 5000 ms if it is locked. It is closed before
    // the checks, and exactly one row must change, so an unknown number fails the test.
    void definirAtivo(const QString& aCpfCnpj, const char* aAtivo)
    {
        sqlite3* banco = nullptr;
        QCOMPARE(sqlite3_open((FServico->pasta() / "corvane-servico.db").c_str(), &banco), SQLITE_OK);
        sqlite3_busy_timeout(banco, 5000);
        const std::string sql = std::string("UPDATE clientes SET ativo = '") + aAtivo + "' WHERE cpf_cnpj = '" +
                                aCpfCnpj.toStdString() + "'";
        const int resultado = sqlite3_exec(banco, sql.c_str(), nullptr, nullptr, nullptr);
        const int alterados = sqlite3_changes(banco);
        sqlite3_close(banco);
        QCOMPARE(resultado, SQLITE_OK);
        QCOMPARE(alterados, 1);
    }

    // Reads CORVANE_HOME at each call, so it follows the value set by FHome.
    static fs::path pastaDados() { return fs::path(qgetenv("CORVANE_HOME").toStdString()) / "Data"; }

    // Declared first, so it is built before initTestCase runs and destroyed after everything else.
    teste::TPastaTemporaria FPasta;
    std::unique_ptr<teste::TServicoTeste> FServico;
    // The guards that point the program at FServico. Releasing them restores the variables.
    std::unique_ptr<std::vector<std::unique_ptr<teste::TVariavelAmbiente>>> FApontamento;
    std::unique_ptr<teste::TVariavelAmbiente> FHome;
    // The scripted interface: it records dialogs in Mensagens and questions in Perguntas, and
    // answers the questions from Respostas.
    std::unique_ptr<teste::TInterfaceInstalada> FUi;
};

int main(int argc, char** argv)
{
    // Set before QApplication is built, so the windows need no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TesteFluxosConta teste;
    return QTest::qExec(&teste, argc, argv);
}

#include "TesteFluxosConta.moc"
