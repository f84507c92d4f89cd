// The import pages: a cancelled file choice leaves no trace, a completed import
// says so once and leaves its output beside the input, a failed one shows its
// error and keeps the status area.
#include "Comum.InterfaceQt.h"
#include "TesteGui.h"
#include "uMenuPrincipal.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>
#include <QTimer>

using namespace corvane;
using namespace corvane::gui;
using namespace corvane::teste;

namespace {

std::vector<std::filesystem::path> arquivosCom(const std::filesystem::path& aPasta, const std::string& aExtensao)
{
    std::vector<std::filesystem::path> achados;
    for (const auto& entrada : std::filesystem::directory_iterator(aPasta))
        if (entrada.path().extension() == aExtensao)
            achados.push_back(entrada.path());
    return achados;
}

} // namespace

class TesteImportacao : public QObject {
    Q_OBJECT

private slots:
    void init() { F = std::make_unique<TJanelaDeTeste>(); }
    void cleanup() { F.reset(); }

    void paginasComOsBotoesDaTabela()
    {
        const auto textos = [](const std::vector<QPushButton*>& aBotoes) {
            QStringList lista;
            for (auto* botao : aBotoes)
                lista << botao->text();
            return lista;
        };
        QCOMPARE(textos(F->Janela.botoesImportacaoTxt),
                 QStringList({"EFD - ICMS-IPI", "EFD - Contribuições", "ECD - Escrituração Contábil Digital",
                              "ECF - Escrituração Contábil Fiscal"}));
        QCOMPARE(textos(F->Janela.botoesImportacaoExcel),
                 QStringList({"EFD ICMS-IPI", "EFD Contribuições", "ECD - Escrituração Contábil Digital",
                              "ECF - Escrituração Contábil Fiscal"}));
        QCOMPARE(textos(F->Janela.botoesImportacaoXml),
                 QStringList({"NFe -Nota Fiscal Eletrônica", "CTe - Conhecimento de Transp. Eletrônico",
                              "NFSe -Nota Fiscal de Serviço Eletrônica"}));
        QCOMPARE(F->Janela.statusTxt.Texto->text(), QStringLiteral("Iniciando a Importação..."));
        QCOMPARE(F->Janela.statusTxt.Progresso->height(), 20);
    }

    void cancelarEscolhaDosArquivos_data()
    {
        QTest::addColumn<int>("pagina");
        QTest::addColumn<QString>("filtro");
        QTest::newRow("TXT") << 0 << "Arquivos de Texto|*.txt";
        QTest::newRow("Excel") << 1 << "Arquivos de Excel|*.xls;*.xlsx";
        QTest::newRow("XML") << 2 << "Arquivos Xml|*.xml";
    }

    void cancelarEscolhaDosArquivos()
    {
        QFETCH(int, pagina);
        QFETCH(QString, filtro);
        const std::vector<QPushButton*>* botoes[] = {&F->Janela.botoesImportacaoTxt, &F->Janela.botoesImportacaoExcel,
                                                     &F->Janela.botoesImportacaoXml};
        TAreaStatus* areas[] = {&F->Janela.statusTxt, &F->Janela.statusExcel, &F->Janela.statusXml};
        QWidget* paginas[] = {F->Janela.tabImportarTXT, F->Janela.tabImportarExcel, F->Janela.tabImportarXml};
        F->Janela.tcPrincipal->setCurrentWidget(paginas[pagina]);

        botoes[pagina]->front()->click();
        QCOMPARE(ui().FiltrosArquivo, std::vector<std::string>{filtro.toStdString()});
        QVERIFY(ui().Mensagens.empty());
        QVERIFY(areas[pagina]->Layout->isHidden());
    }

    void txtConcluidoNumArquivoDeAmostra()
    {
        const auto entrada = F->Casa.pasta() / "entrada";
        std::filesystem::create_directories(entrada);
        const auto sped = entrada / "efd.txt";
        std::filesystem::copy_file(std::filesystem::path(CORVANE_SOURCE_DIR) /
                                       "samples/sped/efd-icms-ipi/samueloliveira__efd_020_generated.txt",
                                   sped);
        F->Janela.tcPrincipal->setCurrentWidget(F->Janela.tabImportarTXT);
        ui().Arquivos.push_back({sped.string()});

        F->Janela.botoesImportacaoTxt[0]->click();
        QCOMPARE(ui().Mensagens.size(), size_t(1));
        QCOMPARE(ui().Mensagens[0].Tipo, TTipoMensagem::tmSucesso);
        QCOMPARE(ui().Mensagens[0].Titulo, std::string("Sucesso"));
        QCOMPARE(ui().Mensagens[0].Texto, std::string("Importação concluida com sucesso.\r\n"));
        QVERIFY(F->Janela.statusTxt.Layout->isHidden());
        QVERIFY(ui().EventosProcessados > 0);
        const auto planilhas = arquivosCom(entrada, ".xlsx");
        QCOMPARE(planilhas.size(), size_t(1));
        QVERIFY(planilhas[0].filename().string().starts_with("EFD_ICMS_"));
        QVERIFY(std::filesystem::file_size(planilhas[0]) > 0);
        for (auto* botao : F->Janela.botoesImportacaoTxt)
            QVERIFY(botao->isEnabled());

        // The way back on the Excel page; its success text ends with a blank.
        ui().Mensagens.clear();
        ui().Arquivos.push_back({planilhas[0].string()});
        F->Janela.tcPrincipal->setCurrentWidget(F->Janela.tabImportarExcel);
        F->Janela.botoesImportacaoExcel[0]->click();
        QCOMPARE(ui().Mensagens.size(), size_t(1));
        QCOMPARE(ui().Mensagens[0].Texto, std::string("Importação concluida com sucesso. \r\n"));
        QCOMPARE(arquivosCom(entrada, ".txt").size(), size_t(2));
        QVERIFY(F->Janela.statusExcel.Layout->isHidden());
    }

    // An error ends the import: one error dialog with its message, no success,
    // the status area stays with what it showed last.
    void erroNaImportacao()
    {
        const auto planilha = F->Casa.escrever("quebrada.xlsx", "não é uma planilha");
        F->Janela.tcPrincipal->setCurrentWidget(F->Janela.tabImportarExcel);
        ui().Arquivos.push_back({planilha.string()});
        F->Janela.botoesImportacaoExcel[0]->click();
        QCOMPARE(ui().Mensagens.size(), size_t(1));
        QCOMPARE(ui().Mensagens[0].Tipo, TTipoMensagem::tmErro);
        QVERIFY(ui().Mensagens[0].Texto.find("quebrada.xlsx") != std::string::npos);
        QVERIFY(!F->Janela.statusExcel.Layout->isHidden());
        for (auto* botao : F->Janela.botoesImportacaoExcel)
            QVERIFY(botao->isEnabled());
    }

    // However often the core asks, the window repaints a few dozen times a second
    // at most.
    void bombaDeEventosLimitada()
    {
        TLimitadorRepintura limitador(40);
        QElapsedTimer relogio;
        relogio.start();
        int liberados = 0;
        while (relogio.elapsed() < 400)
            liberados += limitador.liberar() ? 1 : 0;
        QVERIFY2(liberados >= 5 && liberados <= 11, qPrintable(QString::number(liberados)));

        // The Qt port does process the pending events when it lets one through.
        TInterfaceQt interface;
        bool rodou = false;
        QTimer::singleShot(0, [&rodou] { rodou = true; });
        interface.processarEventos();
        QVERIFY(rodou);
    }

private:
    TInterfaceRoteirizada& ui() { return *F->Ui; }

    std::unique_ptr<TJanelaDeTeste> F;
};

CORVANE_TESTE_GUI(TesteImportacao);
#include "TesteImportacao.moc"
