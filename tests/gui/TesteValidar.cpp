// The page "Validar SPED": chosen files fill the table (sortable) and the summary; "Salvar planilha"
// writes the findings workbook and shows where; a cancelled run shows and writes nothing; a
// workbook dropped on the page is refused by name. No call of the port from the worker.
#include "MenuLateral.h"
#include "Pagina.Validar.h"
#include "TesteGui.h"
#include "spreadsheet/Planilha.Leitor.h"

#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <fstream>

using namespace corvane;
using namespace corvane::gui;
using namespace corvane::teste;

namespace {

namespace fs = std::filesystem;

// The valid EFD ICMS-IPI of the validator's tests with some counts made wrong.
fs::path spedComContagens(const fs::path& aPasta, const std::string& aNome,
                          const std::vector<std::pair<std::string, std::string>>& aTrocas)
{
    std::string texto = lerBytes(fs::path(CORVANE_SOURCE_DIR) / "tests/validacao/fixtures/efd_icms.txt");
    for (const auto& [de, para] : aTrocas)
        texto.replace(texto.find(de), de.size(), para);
    fs::create_directories(aPasta);
    std::ofstream(aPasta / aNome, std::ios::binary) << texto;
    return aPasta / aNome;
}

// The same file with its inventory item repeated until a run takes a while.
fs::path spedGrande(const fs::path& aPasta)
{
    std::string texto = lerBytes(fs::path(CORVANE_SOURCE_DIR) / "tests/validacao/fixtures/efd_icms.txt");
    const std::string item = "|H010|I1|UN|10,000|5,000000|50,00|0|||||\r\n";
    const auto onde = texto.find("|H010|");
    std::string itens;
    for (int i = 0; i < 300000; ++i)
        itens += item;
    texto.insert(onde, itens);
    fs::create_directories(aPasta);
    std::ofstream(aPasta / "grande.txt", std::ios::binary) << texto;
    return aPasta / "grande.txt";
}

} // namespace

class TesteValidar : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        F = std::make_unique<TJanelaDeTeste>();
        F->Janela.mvMenuPrincipal->btnValidar->click();
    }
    void cleanup() { F.reset(); }

    // Two files: the findings of both in the table, the summary counting both, and the line
    // column sorted as numbers across files.
    void validacaoPreencheTabelaEResumo()
    {
        QCOMPARE(F->Janela.tcPrincipal->currentWidget(), F->Janela.tabValidar);
        const fs::path entrada = F->Casa.pasta() / "entrada";
        const auto a = spedComContagens(entrada, "a.txt", {{"|0990|7|", "|0990|8|"}, {"|H990|4|", "|H990|5|"}});
        const auto b = spedComContagens(entrada, "b.txt", {{"|C990|5|", "|C990|6|"}});
        validar({a.string(), b.string()});

        TPaginaValidar& pagina = *F->Janela.tabValidar;
        QCOMPARE(pagina.txtResumo->text(), QStringLiteral("2 arquivos, 86 linhas: 3 erros, 0 avisos."));
        QCOMPARE(celulas(TModeloAchados::cLinha), QStringList({"7", "19", "12"}));
        QCOMPARE(celulas(TModeloAchados::cArquivo), QStringList({"a.txt", "a.txt", "b.txt"}));
        QCOMPARE(celulas(TModeloAchados::cRegistro), QStringList({"0990", "H990", "C990"}));
        QCOMPARE(celulas(TModeloAchados::cCampo), QStringList({"QTD_LIN_0", "QTD_LIN_H", "QTD_LIN_C"}));
        QCOMPARE(celulas(TModeloAchados::cRegra), QStringList({"CONTAGEM", "CONTAGEM", "CONTAGEM"}));
        QCOMPARE(celulas(TModeloAchados::cSeveridade), QStringList({"erro", "erro", "erro"}));

        pagina.tabela->sortByColumn(TModeloAchados::cLinha, Qt::AscendingOrder);
        QCOMPARE(celulas(TModeloAchados::cLinha), QStringList({"7", "12", "19"}));
        pagina.tabela->sortByColumn(TModeloAchados::cArquivo, Qt::DescendingOrder);
        QCOMPARE(celulas(TModeloAchados::cArquivo), QStringList({"b.txt", "a.txt", "a.txt"}));
        QVERIFY(pagina.btnSalvar->isEnabled());
        QVERIFY(F->Ui->Mensagens.empty());
        QCOMPARE(F->Ui->ChamadasForaDaJanela.load(), 0);
    }

    // "Salvar planilha" writes every finding, in the order found however the table is sorted, to the
    // folder chosen, and the success dialog names the workbook.
    void salvarPlanilhaGravaOsAchados()
    {
        const fs::path entrada = F->Casa.pasta() / "entrada";
        validar({spedComContagens(entrada, "a.txt", {{"|0990|7|", "|0990|8|"}, {"|C990|5|", "|C990|6|"}}).string()});
        F->Janela.tabValidar->tabela->sortByColumn(TModeloAchados::cLinha, Qt::DescendingOrder);
        const fs::path saida = F->Casa.pasta() / "saida";
        fs::create_directories(saida);
        F->Ui->Pastas.push_back(saida.string());
        F->Janela.tabValidar->btnSalvar->click();
        QTRY_VERIFY_WITH_TIMEOUT(!F->Janela.importando(), 20000);

        const auto gravados = conteudoPasta(saida);
        QCOMPARE(gravados.size(), size_t(1));
        QVERIFY(gravados[0].filename().string().starts_with("Validacao_"));
        QVERIFY(F->Janela.dlgResultado);
        QVERIFY(F->Janela.dlgResultado->text().startsWith("Planilha de achados gravada com sucesso."));
        QVERIFY(F->Janela.dlgResultado->text().contains(QString::fromStdString(gravados[0].string())));
        const auto pasta = planilha::abrirPasta(gravados[0].string());
        QCOMPARE(pasta->nomePlanilha(1), std::string("Achados"));
        std::vector<std::string> linhas;
        pasta->listarCelulas(1, [&](const planilha::TCelulaLida& aCelula) {
            if (aCelula.Linha > 1 && aCelula.Coluna == 2)
                linhas.push_back(std::to_string(static_cast<int>(aCelula.Numero)));
        });
        QCOMPARE(linhas, (std::vector<std::string>{"7", "12"}));
        QCOMPARE(F->Ui->ChamadasForaDaJanela.load(), 0);
    }

    // Cancelled, a run leaves the last results as they were and shows no message.
    void validacaoCancelada()
    {
        const fs::path entrada = F->Casa.pasta() / "entrada";
        validar({spedComContagens(entrada, "a.txt", {{"|C990|5|", "|C990|6|"}}).string()});
        const QString resumo = F->Janela.tabValidar->txtResumo->text();
        F->Ui->Arquivos.push_back({spedGrande(entrada).string()});
        F->Janela.tabValidar->btnEscolher->click();
        QVERIFY(F->Janela.importando());
        QVERIFY(!F->Janela.tabValidar->btnEscolher->isEnabled());
        QVERIFY(F->Janela.tabValidar->status.Cancelar->isVisible());
        F->Janela.tabValidar->status.Cancelar->click();
        QTRY_VERIFY_WITH_TIMEOUT(!F->Janela.importando(), 20000);
        QCOMPARE(F->Janela.tabValidar->txtResumo->text(), resumo);
        QCOMPARE(F->Janela.tabValidar->modelo->rowCount(), 1);
        QVERIFY(F->Ui->Mensagens.empty());
        QVERIFY(!F->Janela.dlgResultado);
        QVERIFY(F->Janela.tabValidar->status.Layout->isHidden());
        QVERIFY(F->Janela.tabValidar->btnEscolher->isEnabled());
    }

    // A workbook, dropped or chosen, is refused by name before any run.
    void planilhaRecusada()
    {
        const auto planilha = F->Casa.escrever("efd.xlsx", "PK");
        F->Janela.soltarArquivos({planilha.string()});
        QVERIFY(!F->Janela.importando());
        QCOMPARE(F->Ui->Mensagens.size(), size_t(1));
        QVERIFY2(F->Ui->Mensagens[0].Texto.find("\"efd.xlsx\" é uma planilha") != std::string::npos,
                 F->Ui->Mensagens[0].Texto.c_str());
        QCOMPARE(F->Janela.tabValidar->modelo->rowCount(), 0);
        QVERIFY(!F->Janela.tabValidar->btnSalvar->isEnabled());
    }

private:
    void validar(const std::vector<std::string>& aArquivos)
    {
        F->Ui->Arquivos.push_back(aArquivos);
        F->Janela.tabValidar->btnEscolher->click();
        QTRY_VERIFY_WITH_TIMEOUT(!F->Janela.importando(), 20000);
    }

    QStringList celulas(int aColuna) const
    {
        QStringList textos;
        const auto* modelo = F->Janela.tabValidar->modelo;
        for (int linha = 0; linha < modelo->rowCount(); ++linha)
            textos << modelo->index(linha, aColuna).data().toString();
        return textos;
    }

    std::unique_ptr<TJanelaDeTeste> F;
};

CORVANE_TESTE_GUI(TesteValidar);
#include "TesteValidar.moc"
