// The page "Cruzar XML × SPED": the EFD and the XML folder chosen (or dropped) give the summary of
// the cross-check and "Abrir planilha" for the workbook written beside the EFD; a cancelled run
// writes nothing; a folder without fiscal XML and a dropped workbook are refused with the reason.
// No call of the port from the worker.
#include "MenuLateral.h"
#include "Pagina.Cruzar.h"
#include "PastaTemporaria.h"
#include "TesteGui.h"
#include "VariavelAmbiente.h"

#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include <fstream>

using namespace corvane;
using namespace corvane::gui;
using namespace corvane::teste;

namespace fs = std::filesystem;

class TesteCruzar : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        FTemporaria = std::make_unique<TPastaTemporaria>();
        FVariavel = std::make_unique<TVariavelAmbiente>("CORVANE_PASTATEMPORARIA", FTemporaria->caminho().string());
        F = std::make_unique<TJanelaDeTeste>();
        F->Janela.mvMenuPrincipal->btnCruzar->click();
        // The fixture of the command-line tests, copied so the workbook lands in a folder of the test.
        FEntrada = F->Casa.pasta() / "entrada";
        fs::copy(fs::path(CORVANE_SOURCE_DIR) / "tests/fixtures/cruzamento", FEntrada, fs::copy_options::recursive);
        FSped = FEntrada / "efd_icms_ipi_012025.txt";
    }
    void cleanup()
    {
        F.reset();
        FVariavel.reset();
        FTemporaria.reset();
    }

    // Chosen through the dialogs: the summary shows each side, the matches, what is on one side only,
    // the divergent documents and the problems of the fixture; the workbook is beside the EFD.
    void cruzamentoMostraResumo()
    {
        QCOMPARE(F->Janela.tcPrincipal->currentWidget(), F->Janela.tabCruzar);
        TPaginaCruzar& pagina = *F->Janela.tabCruzar;
        QVERIFY(!pagina.btnCruzar->isEnabled());
        F->Ui->Arquivos.push_back({FSped.string()});
        pagina.btnEscolherSped->click();
        QVERIFY(!pagina.btnCruzar->isEnabled());
        F->Ui->Pastas.push_back((FEntrada / "xml").string());
        pagina.btnEscolherPastaXml->click();
        QVERIFY(pagina.btnCruzar->isEnabled());
        QVERIFY(!pagina.btnAbrirPlanilha->isEnabled());

        pagina.btnCruzar->click();
        QVERIFY(F->Janela.importando());
        QTRY_VERIFY_WITH_TIMEOUT(!F->Janela.importando(), 20000);

        QVERIFY2(F->Ui->Mensagens.empty(), F->Ui->Mensagens.empty() ? "" : F->Ui->Mensagens[0].Texto.c_str());
        QStringList valores;
        for (auto* valor : pagina.valoresResumo)
            valores << valor->text();
        // SPED, XML, matched, only XML, only SPED, with divergences, problems.
        QCOMPARE(valores, QStringList({"9", "9", "8", "1", "1", "5", "4"}));
        QCOMPARE(fs::path(pagina.planilha()).parent_path(), FEntrada);
        QVERIFY(fs::path(pagina.planilha()).filename().string().starts_with("Cruzamento_11222333000181_"));
        QVERIFY(fs::exists(pagina.planilha()));
        QVERIFY(pagina.btnAbrirPlanilha->isEnabled());
        QVERIFY(!F->Janela.dlgResultado);
        QVERIFY(conteudoPasta(FTemporaria->caminho()).empty());
        QCOMPARE(F->Ui->ChamadasForaDaJanela.load(), 0);
    }

    // Dropped together, the text file is the EFD and the folder the XML side; a workbook is refused.
    void soltarSeparaOsLados()
    {
        F->Janela.soltarArquivos({(FEntrada / "xml").string(), FSped.string()});
        QCOMPARE(F->Janela.tabCruzar->sped(), std::vector<std::string>{FSped.string()});
        QCOMPARE(F->Janela.tabCruzar->xml(), std::vector<std::string>{(FEntrada / "xml").string()});
        QVERIFY(F->Janela.tabCruzar->btnCruzar->isEnabled());

        F->Janela.soltarArquivos({F->Casa.escrever("notas.xlsx", "PK").string()});
        QCOMPARE(F->Ui->Mensagens.size(), size_t(1));
        QVERIFY2(F->Ui->Mensagens[0].Texto.find("\"notas.xlsx\" é uma planilha") != std::string::npos,
                 F->Ui->Mensagens[0].Texto.c_str());
        QCOMPARE(F->Janela.tabCruzar->sped(), std::vector<std::string>{FSped.string()});
        QVERIFY(!F->Janela.importando());
    }

    // XML files that are no NF-e, CT-e or event: the reason shown, nothing written, no summary.
    void semXmlFiscal()
    {
        const auto antes = conteudoPasta(FEntrada);
        F->Janela.soltarArquivos({FSped.string(), (FEntrada / "xml/entradas/nfse-prefeitura.xml").string()});
        F->Janela.tabCruzar->btnCruzar->click();
        QTRY_VERIFY_WITH_TIMEOUT(!F->Janela.importando(), 20000);
        QCOMPARE(F->Ui->Mensagens.size(), size_t(1));
        QVERIFY2(F->Ui->Mensagens[0].Texto.find("Nenhum XML de NF-e, CT-e") != std::string::npos,
                 F->Ui->Mensagens[0].Texto.c_str());
        QCOMPARE(conteudoPasta(FEntrada), antes);
        QVERIFY(F->Janela.tabCruzar->planilha().empty());
        QVERIFY(!F->Janela.tabCruzar->btnAbrirPlanilha->isEnabled());
    }

    // Cancelled while it reads the XML: no workbook, no temporary folder, no message, and the page
    // takes the next run.
    void cruzamentoCancelado()
    {
        const std::string nota = lerBytes(FEntrada / "xml/saidas/nota-101.xml");
        const fs::path muitos = F->Casa.pasta() / "muitos";
        fs::create_directories(muitos);
        for (int i = 0; i < 3000; ++i)
            std::ofstream(muitos / ("nota" + std::to_string(i) + ".xml"), std::ios::binary) << nota;
        const auto antes = conteudoPasta(FEntrada);
        F->Janela.soltarArquivos({FSped.string(), muitos.string()});
        F->Janela.tabCruzar->btnCruzar->click();
        QVERIFY(F->Janela.importando());
        QVERIFY(!F->Janela.tabCruzar->btnCruzar->isEnabled());
        F->Janela.tabCruzar->status.Cancelar->click();
        QTRY_VERIFY_WITH_TIMEOUT(!F->Janela.importando(), 20000);

        QVERIFY(F->Ui->Mensagens.empty());
        QCOMPARE(conteudoPasta(FEntrada), antes);
        QVERIFY(conteudoPasta(FTemporaria->caminho()).empty());
        QVERIFY(F->Janela.tabCruzar->planilha().empty());
        QVERIFY(F->Janela.tabCruzar->btnCruzar->isEnabled());
        QCOMPARE(F->Ui->ChamadasForaDaJanela.load(), 0);
    }

private:
    std::unique_ptr<TPastaTemporaria> FTemporaria;
    std::unique_ptr<TVariavelAmbiente> FVariavel;
    std::unique_ptr<TJanelaDeTeste> F;
    fs::path FEntrada;
    fs::path FSped;
};

CORVANE_TESTE_GUI(TesteCruzar);
#include "TesteCruzar.moc"
