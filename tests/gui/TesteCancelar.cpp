// A conversion runs on a worker: the window answers input meanwhile; "Cancelar" on each import page
// stops it and leaves no workbook, no text file and no temporary folder; "Voltar" and "Sair" ask
// before they stop one; and the worker never reaches the user-interface port.
#include "MenuLateral.h"
#include "PastaTemporaria.h"
#include "TesteGui.h"
#include "VariavelAmbiente.h"
#include "sped/SPED.Efd.Txt.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <fstream>

using namespace corvane;
using namespace corvane::gui;
using namespace corvane::teste;

namespace {

namespace fs = std::filesystem;

// The ICMS-IPI sample with its C100 document and items repeated until the file takes seconds to
// convert: enough for a click to land while it runs.
fs::path spedGrande(const fs::path& aPasta)
{
    const std::string amostra =
        lerBytes(fs::path(CORVANE_SOURCE_DIR) / "samples/sped/efd-icms-ipi/samueloliveira__efd_020_generated.txt");
    const auto inicio = amostra.find("|C100|");
    const auto fim = amostra.find("|C100|", inicio + 1);
    const std::string documento = amostra.substr(inicio, fim - inicio);
    std::string texto = amostra.substr(0, fim);
    for (int i = 0; i < 40000; ++i)
        texto += documento;
    texto += amostra.substr(fim);
    fs::create_directories(aPasta);
    const auto caminho = aPasta / "efd.txt";
    std::ofstream(caminho, std::ios::binary) << texto;
    return caminho;
}

} // namespace

class TesteCancelar : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        FTemporaria = std::make_unique<TPastaTemporaria>();
        FVariavel = std::make_unique<TVariavelAmbiente>("CORVANE_PASTATEMPORARIA", FTemporaria->caminho().string());
        F = std::make_unique<TJanelaDeTeste>();
    }
    void cleanup()
    {
        F.reset();
        FVariavel.reset();
        FTemporaria.reset();
    }

    // On each page a conversion started and cancelled leaves the folders as they were, shows no
    // dialog, and the page takes the next conversion.
    void cancelarEmCadaPagina_data()
    {
        QTest::addColumn<int>("pagina");
        QTest::newRow("TXT") << 0;
        QTest::newRow("Excel") << 1;
        QTest::newRow("XML") << 2;
    }

    void cancelarEmCadaPagina()
    {
        QFETCH(int, pagina);
        const fs::path entrada = F->Casa.pasta() / "entrada";
        std::vector<std::string> arquivos;
        if (pagina == 0)
            arquivos = {spedGrande(entrada).string()};
        else if (pagina == 1)
            arquivos = {planilhaGrande(entrada).string()};
        else
            arquivos = xmlsMuitos(entrada);
        const auto antes = conteudoPasta(entrada);
        QVERIFY(conteudoPasta(FTemporaria->caminho()).empty());

        QWidget* paginas[] = {F->Janela.tabImportarTXT, F->Janela.tabImportarExcel, F->Janela.tabImportarXml};
        const std::vector<QPushButton*>* botoes[] = {&F->Janela.botoesImportacaoTxt, &F->Janela.botoesImportacaoExcel,
                                                     &F->Janela.botoesImportacaoXml};
        TAreaStatus* areas[] = {&F->Janela.statusTxt, &F->Janela.statusExcel, &F->Janela.statusXml};
        F->Janela.tcPrincipal->setCurrentWidget(paginas[pagina]);
        ui().Arquivos.push_back(arquivos);
        botoes[pagina]->front()->click();
        QVERIFY(F->Janela.importando());
        QVERIFY(areas[pagina]->Cancelar->isVisible());
        QVERIFY(!botoes[pagina]->front()->isEnabled());

        areas[pagina]->Cancelar->click();
        QVERIFY(!areas[pagina]->Cancelar->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(!F->Janela.importando(), 20000);

        QVERIFY2(ui().Mensagens.empty(), ui().Mensagens.empty() ? "" : ui().Mensagens[0].Texto.c_str());
        QVERIFY(!F->Janela.dlgResultado);
        QCOMPARE(conteudoPasta(entrada), antes);
        QVERIFY(conteudoPasta(FTemporaria->caminho()).empty());
        QVERIFY(areas[pagina]->Layout->isHidden());
        QVERIFY(botoes[pagina]->front()->isEnabled());
        QCOMPARE(ui().ChamadasForaDaJanela.load(), 0);

        // The page takes the next run: its dialog opens again.
        botoes[pagina]->front()->click();
        QCOMPARE(ui().FiltrosArquivo.size(), size_t(2));
        QVERIFY(!F->Janela.importando());
    }

    // While a conversion runs the window's thread is free: a timer fires and the menu changes page.
    void janelaRespondeDuranteConversao()
    {
        const auto sped = spedGrande(F->Casa.pasta() / "entrada");
        F->Janela.tcPrincipal->setCurrentWidget(F->Janela.tabImportarTXT);
        ui().Arquivos.push_back({sped.string()});
        F->Janela.botoesImportacaoTxt.front()->click();
        QVERIFY(F->Janela.importando());
        bool disparou = false;
        bool duranteConversao = false;
        QTimer::singleShot(0, this, [&] {
            disparou = true;
            duranteConversao = F->Janela.importando();
        });
        QTRY_VERIFY(disparou);
        QVERIFY(duranteConversao);
        F->Janela.mvMenuPrincipal->btnImportarExcel->click();
        QCOMPARE(F->Janela.tcPrincipal->currentWidget(), F->Janela.tabImportarExcel);
        QVERIFY(F->Janela.importando());
        // No second conversion starts while one runs.
        F->Janela.botoesImportacaoExcel.front()->click();
        QVERIFY(ui().FiltrosArquivo.size() == 1);
        F->Janela.cancelarImportacao();
        QTRY_VERIFY_WITH_TIMEOUT(!F->Janela.importando(), 20000);
        QCOMPARE(ui().ChamadasForaDaJanela.load(), 0);
    }

    // "Voltar" and "Sair" during a conversion ask first: No leaves it running, Yes stops it and
    // then goes home or closes the window.
    void voltarESairPerguntam()
    {
        const auto entrada = F->Casa.pasta() / "entrada";
        const auto sped = spedGrande(entrada);
        const auto antes = conteudoPasta(entrada);
        F->Janela.tcPrincipal->setCurrentWidget(F->Janela.tabImportarTXT);
        ui().Arquivos.push_back({sped.string()});
        F->Janela.botoesImportacaoTxt.front()->click();
        QVERIFY(F->Janela.importando());

        ui().Respostas = {false};
        F->Janela.btnHome->click();
        QCOMPARE(ui().Perguntas.size(), size_t(1));
        QVERIFY(QString::fromStdString(ui().Perguntas[0]).startsWith("Uma importação está em andamento."));
        QCOMPARE(F->Janela.tcPrincipal->currentWidget(), F->Janela.tabImportarTXT);
        QVERIFY(F->Janela.importando());

        ui().Respostas = {true};
        F->Janela.btnHome->click();
        QTRY_VERIFY_WITH_TIMEOUT(!F->Janela.importando(), 20000);
        QCOMPARE(F->Janela.tcPrincipal->currentWidget(), F->Janela.tabHome);
        QCOMPARE(conteudoPasta(entrada), antes);

        ui().Arquivos.push_back({sped.string()});
        F->Janela.tcPrincipal->setCurrentWidget(F->Janela.tabImportarTXT);
        F->Janela.botoesImportacaoTxt.front()->click();
        QVERIFY(F->Janela.importando());
        ui().Respostas = {false};
        QVERIFY(!F->Janela.close());
        QVERIFY(F->Janela.isVisible());
        ui().Respostas = {true};
        F->Janela.close();
        QTRY_VERIFY_WITH_TIMEOUT(!F->Janela.isVisible(), 20000);
        QVERIFY(!F->Janela.importando());
        QCOMPARE(conteudoPasta(entrada), antes);
        QVERIFY(conteudoPasta(FTemporaria->caminho()).empty());
        QCOMPARE(ui().ChamadasForaDaJanela.load(), 0);
    }

private:
    TInterfaceRoteirizada& ui() { return *F->Ui; }

    // A workbook of the big SPED text, written beside it by the conversion itself.
    fs::path planilhaGrande(const fs::path& aPasta)
    {
        const auto sped = spedGrande(aPasta / "origem");
        const auto resultado = TEfdTXT::New(TTipoImportacaoEfdTXT::EfdICMS)->converter({sped.string()}, TAndamento());
        fs::path planilha = aPasta / "efd.xlsx";
        fs::rename(resultado.Gravados.at(0), planilha);
        fs::remove_all(aPasta / "origem");
        return planilha;
    }

    // Enough NF-e documents for the XML conversion to take a while.
    std::vector<std::string> xmlsMuitos(const fs::path& aPasta)
    {
        const std::string nota =
            lerBytes(fs::path(CORVANE_SOURCE_DIR) / "tests/layouts/amostras-xml/nfe/spedda__mod55-nfe.xml");
        fs::create_directories(aPasta);
        std::vector<std::string> arquivos;
        for (int i = 0; i < 1500; ++i) {
            const auto caminho = aPasta / ("nota" + std::to_string(i) + ".xml");
            std::ofstream(caminho, std::ios::binary) << nota;
            arquivos.push_back(caminho.string());
        }
        return arquivos;
    }

    std::unique_ptr<TPastaTemporaria> FTemporaria;
    std::unique_ptr<TVariavelAmbiente> FVariavel;
    std::unique_ptr<TJanelaDeTeste> F;
};

CORVANE_TESTE_GUI(TesteCancelar);
#include "TesteCancelar.moc"
