// The import pages: a cancelled file choice leaves no trace, a completed import (run on a worker)
// names what it wrote and opens it on request, with its warnings in the details; a failed one shows
// its error and clears the status area; a file of another kind is refused before any conversion;
// files dropped on the window are converted by their kind.
#include "PastaTemporaria.h"
#include "TesteGui.h"
#include "qt/Comum.InterfaceQt.h"
#include "uMenuPrincipal.h"

#include <QDesktopServices>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include <fstream>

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

// Opening records of each kind, enough for the kind to be told.
const char* const kAberturaIcms = "|0000|017|0|01012023|31012023|EMPRESA ALFA|11222333000181||SP|123|3550308||A|1|\r\n";
const char* const kAberturaContrib =
    "|0000|006|0|||01012023|31012023|EMPRESA ALFA|11222333000181|SP|3550308||00|0|\r\n";
const char* const kAberturaEcd =
    "|0000|LECD|01012023|31122023|EMPRESA ALFA|11222333000181|SP||3550308||0|0|0||0|0||N|N|0|0|1|\r\n";
const char* const kAberturaEcf = "|0000|LECF|0010|11222333000181|EMPRESA ALFA|0||||01012023|31122023|N|||\r\n";

// A real file each of the window's samples converts.
std::filesystem::path copiarAmostraIcms(const std::filesystem::path& aPasta)
{
    std::filesystem::create_directories(aPasta);
    const auto destino = aPasta / "efd.txt";
    std::filesystem::copy_file(std::filesystem::path(CORVANE_SOURCE_DIR) /
                                   "samples/sped/efd-icms-ipi/samueloliveira__efd_020_generated.txt",
                               destino);
    return destino;
}

} // namespace

class TesteImportacao : public QObject {
    Q_OBJECT

public slots:
    void abrirUrl(const QUrl& aUrl) { FUrls << aUrl; }

private slots:
    void init()
    {
        F = std::make_unique<TJanelaDeTeste>();
        FUrls.clear();
        QDesktopServices::setUrlHandler("file", this, "abrirUrl");
    }
    void cleanup()
    {
        QDesktopServices::unsetUrlHandler("file");
        F.reset();
    }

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

    // The success dialog names the workbook by its full path and opens it, or its folder, with the
    // system's programs; the way back names the text file.
    void txtConcluidoNumArquivoDeAmostra()
    {
        const auto entrada = F->Casa.pasta() / "entrada";
        const auto sped = copiarAmostraIcms(entrada);
        F->Janela.tcPrincipal->setCurrentWidget(F->Janela.tabImportarTXT);
        ui().Arquivos.push_back({sped.string()});

        F->Janela.botoesImportacaoTxt[0]->click();
        QTRY_VERIFY(!F->Janela.importando());
        QVERIFY(ui().Mensagens.empty());
        QVERIFY(F->Janela.statusTxt.Layout->isHidden());
        const auto planilhas = arquivosCom(entrada, ".xlsx");
        QCOMPARE(planilhas.size(), size_t(1));
        QVERIFY(planilhas[0].filename().string().starts_with("EFD_ICMS_"));
        QVERIFY(std::filesystem::file_size(planilhas[0]) > 0);
        for (auto* botao : F->Janela.botoesImportacaoTxt)
            QVERIFY(botao->isEnabled());

        QVERIFY(F->Janela.dlgResultado);
        QVERIFY(F->Janela.dlgResultado->isVisible());
        QCOMPARE(F->Janela.dlgResultado->text(), QString("Importação concluída com sucesso.\n\nArquivo gerado:\n") +
                                                     QString::fromStdString(planilhas[0].string()));
        QCOMPARE(F->Janela.dlgResultado->btnAbrirArquivo->text(), QString("Abrir planilha"));
        QVERIFY(F->Janela.dlgResultado->btnAbrirPasta->isVisible());
        F->Janela.dlgResultado->btnAbrirPasta->click();
        QCOMPARE(FUrls, QList<QUrl>{QUrl::fromLocalFile(QString::fromStdString(entrada.string()))});
        QTRY_VERIFY(!F->Janela.dlgResultado);

        // A workbook of another kind is refused before it is read.
        ui().Arquivos.push_back({planilhas[0].string()});
        F->Janela.tcPrincipal->setCurrentWidget(F->Janela.tabImportarExcel);
        F->Janela.botoesImportacaoExcel[1]->click();
        QTRY_VERIFY(!F->Janela.importando());
        QCOMPARE(ui().Mensagens.size(), size_t(1));
        QCOMPARE(ui().Mensagens[0].Tipo, TTipoMensagem::tmErro);
        QCOMPARE(ui().Mensagens[0].Texto, "A planilha \"" + planilhas[0].filename().string() +
                                              "\" é de uma EFD ICMS-IPI, não de uma EFD Contribuições.\r\n");
        QCOMPARE(arquivosCom(entrada, ".txt").size(), size_t(1));
        QVERIFY(F->Janela.statusExcel.Layout->isHidden());
        QVERIFY(!F->Janela.dlgResultado);

        // Its own kind goes back to text.
        ui().Mensagens.clear();
        ui().Arquivos.push_back({planilhas[0].string()});
        F->Janela.botoesImportacaoExcel[0]->click();
        QTRY_VERIFY(!F->Janela.importando());
        QVERIFY(ui().Mensagens.empty());
        QCOMPARE(arquivosCom(entrada, ".txt").size(), size_t(2));
        QVERIFY(F->Janela.statusExcel.Layout->isHidden());
        QVERIFY(F->Janela.dlgResultado);
        QVERIFY(F->Janela.dlgResultado->text().startsWith("Importação concluída com sucesso.\n\nArquivo gerado:\n"));
        QCOMPARE(F->Janela.dlgResultado->btnAbrirArquivo->text(), QString("Abrir arquivo"));
        const QString gerado = F->Janela.dlgResultado->text().section('\n', 3, 3);
        QVERIFY(QFileInfo(gerado).isFile());
        F->Janela.dlgResultado->btnAbrirArquivo->click();
        QCOMPARE(FUrls.last(), QUrl::fromLocalFile(gerado));
    }

    // The success text: the paths written, the record types split over several sheets by name, and
    // a pointer to the details when there are warnings.
    void textoDoResultado_data()
    {
        QTest::addColumn<QStringList>("arquivos");
        QTest::addColumn<QStringList>("divididas"); // "C100,C100_2" per split record type
        QTest::addColumn<bool>("avisos");
        QTest::addColumn<QString>("esperado");
        const QString inicio = QStringLiteral("Importação concluída com sucesso.\n\n");
        QTest::newRow("um arquivo") << QStringList{"/p/a.xlsx"} << QStringList{} << false
                                    << inicio + "Arquivo gerado:\n/p/a.xlsx";
        QTest::newRow("dois arquivos") << QStringList{"/p/a.txt", "/p/b.txt"} << QStringList{} << false
                                       << inicio + "Arquivos gerados:\n/p/a.txt\n/p/b.txt";
        QTest::newRow("planilhas divididas e avisos")
            << QStringList{"/p/a.xlsx"} << QStringList{"C100,C100_2", "C170,C170_2,C170_3"} << true
            << inicio +
                   "Arquivo gerado:\n/p/a.xlsx\n\nRegistros com mais linhas do que cabem em uma planilha continuam "
                   "nas planilhas seguintes:\nC100, C100_2\nC170, C170_2, C170_3\n\nVeja os avisos da importação "
                   "nos detalhes.";
    }

    void textoDoResultado()
    {
        QFETCH(QStringList, arquivos);
        QFETCH(QStringList, divididas);
        QFETCH(bool, avisos);
        QFETCH(QString, esperado);
        TResultadoImportacao resultado;
        for (const QString& arquivo : arquivos)
            resultado.Arquivos.push_back(arquivo.toStdString());
        for (const QString& registro : divididas) {
            resultado.PlanilhasDivididas.emplace_back();
            for (const QString& nome : registro.split(','))
                resultado.PlanilhasDivididas.back().push_back(nome.toStdString());
        }
        if (avisos)
            resultado.Avisos = {"primeiro aviso", "segundo aviso"};
        TDialogoResultado dialogo(resultado, nullptr);
        QCOMPARE(dialogo.text(), esperado);
        QCOMPARE(dialogo.detailedText(), avisos ? QString("primeiro aviso\n\nsegundo aviso") : QString());
        // Several files written: the folder, not one of them, is what opens.
        QCOMPARE(dialogo.btnAbrirArquivo != nullptr, arquivos.size() == 1);
    }

    // What the user should know of a conversion that went through is in the success dialog's
    // details, not in a dialog of its own.
    void avisosNosDetalhes()
    {
        const auto entrada = F->Casa.pasta() / "entrada";
        const auto sped = copiarAmostraIcms(entrada);
        std::string texto = lerBytes(sped);
        const std::string data = "|02022017|02022017|14062|";
        QVERIFY(texto.find(data) != std::string::npos);
        texto.replace(texto.find(data), data.size(), "|02022017|31022017|14062|");
        std::ofstream(sped, std::ios::binary | std::ios::trunc) << texto;

        F->Janela.tcPrincipal->setCurrentWidget(F->Janela.tabImportarTXT);
        ui().Arquivos.push_back({sped.string()});
        F->Janela.botoesImportacaoTxt[0]->click();
        QTRY_VERIFY(!F->Janela.importando());
        QVERIFY(ui().Mensagens.empty());
        QVERIFY(F->Janela.dlgResultado);
        QVERIFY(F->Janela.dlgResultado->text().startsWith("Importação concluída com sucesso."));
        const QString detalhes = F->Janela.dlgResultado->detailedText();
        QVERIFY2(detalhes.startsWith("1 valor não é data ou número válido e ficou como texto"), qPrintable(detalhes));
        QVERIFY2(detalhes.contains("31022017"), qPrintable(detalhes));
    }

    // An error ends the import: one error dialog with its message, no success,
    // and the status area cleared for the next run.
    void erroNaImportacao()
    {
        const auto planilha = F->Casa.escrever("quebrada.xlsx", "não é uma planilha");
        F->Janela.tcPrincipal->setCurrentWidget(F->Janela.tabImportarExcel);
        ui().Arquivos.push_back({planilha.string()});
        F->Janela.botoesImportacaoExcel[0]->click();
        QTRY_VERIFY(!F->Janela.importando());
        QCOMPARE(ui().Mensagens.size(), size_t(1));
        QCOMPARE(ui().Mensagens[0].Tipo, TTipoMensagem::tmErro);
        QVERIFY(ui().Mensagens[0].Texto.find("quebrada.xlsx") != std::string::npos);
        QVERIFY(F->Janela.statusExcel.Layout->isHidden());
        QVERIFY(!F->Janela.dlgResultado);
        for (auto* botao : F->Janela.botoesImportacaoExcel)
            QVERIFY(botao->isEnabled());
    }

    // Each text button refuses a file of another kind by name, before any conversion.
    void tipoErradoRecusado_data()
    {
        QTest::addColumn<int>("botao");
        QTest::addColumn<QString>("abertura");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("Contribuições no botão ICMS-IPI")
            << 0 << kAberturaContrib << "é uma EFD Contribuições, não uma EFD ICMS-IPI.";
        QTest::newRow("ICMS-IPI no botão Contribuições")
            << 1 << kAberturaIcms << "é uma EFD ICMS-IPI, não uma EFD Contribuições.";
        QTest::newRow("ECF no botão ECD") << 2 << kAberturaEcf << "é uma ECF, não uma ECD.";
        QTest::newRow("ECD no botão ECF") << 3 << kAberturaEcd << "é uma ECD, não uma ECF.";
    }

    void tipoErradoRecusado()
    {
        QFETCH(int, botao);
        QFETCH(QString, abertura);
        QFETCH(QString, esperado);
        const auto arquivo = F->Casa.escrever("entrada/outro.txt", abertura.toStdString());
        F->Janela.tcPrincipal->setCurrentWidget(F->Janela.tabImportarTXT);
        ui().Arquivos.push_back({arquivo.string()});
        F->Janela.botoesImportacaoTxt[static_cast<size_t>(botao)]->click();
        QTRY_VERIFY(!F->Janela.importando());
        QCOMPARE(ui().Mensagens.size(), size_t(1));
        QCOMPARE(ui().Mensagens[0].Tipo, TTipoMensagem::tmErro);
        QCOMPARE(QString::fromStdString(ui().Mensagens[0].Texto), "O arquivo \"outro.txt\" " + esperado + "\r\n");
        QVERIFY(arquivosCom(arquivo.parent_path(), ".xlsx").empty());
        QVERIFY(F->Janela.statusTxt.Layout->isHidden());
        QVERIFY(!F->Janela.dlgResultado);
    }

    // Files dropped on home or on an import page are converted by their kind; mixed kinds and the
    // other direction are refused with each file named.
    void soltarArquivos()
    {
        const auto entrada = F->Casa.pasta() / "entrada";
        const auto sped = copiarAmostraIcms(entrada);
        const auto contrib = F->Casa.escrever("entrada/contrib.txt", kAberturaContrib);

        // Mixed kinds on home: nothing converted, each file with its kind.
        F->Janela.soltarArquivos({sped.string(), contrib.string()});
        QTRY_VERIFY(!F->Janela.importando());
        QCOMPARE(ui().Mensagens.size(), size_t(1));
        QCOMPARE(ui().Mensagens[0].Tipo, TTipoMensagem::tmAlerta);
        QCOMPARE(ui().Mensagens[0].Texto,
                 std::string("Os arquivos soltos não são todos do mesmo tipo; solte um tipo de "
                             "cada vez:\r\n  efd.txt: EFD ICMS-IPI\r\n  contrib.txt: EFD "
                             "Contribuições\r\n"));
        QCOMPARE(F->Janela.tcPrincipal->currentWidget(), F->Janela.tabHome);
        QVERIFY(ui().FiltrosArquivo.empty());

        // One kind on home, through a real drop: the TXT page converts it without a file dialog.
        ui().Mensagens.clear();
        QMimeData dados;
        dados.setUrls({QUrl::fromLocalFile(QString::fromStdString(sped.string()))});
        QDragEnterEvent entrar(QPoint(500, 300), Qt::CopyAction, &dados, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&F->Janela, &entrar);
        QVERIFY(entrar.isAccepted());
        QDropEvent soltar(QPointF(500, 300), Qt::CopyAction, &dados, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&F->Janela, &soltar);
        QTRY_VERIFY(!F->Janela.importando());
        QCOMPARE(F->Janela.tcPrincipal->currentWidget(), F->Janela.tabImportarTXT);
        QVERIFY(ui().Mensagens.empty());
        QVERIFY(ui().FiltrosArquivo.empty());
        const auto planilhas = arquivosCom(entrada, ".xlsx");
        QCOMPARE(planilhas.size(), size_t(1));
        QVERIFY(F->Janela.dlgResultado);
        F->Janela.dlgResultado->close();

        // A workbook on the TXT page is the other direction.
        F->Janela.soltarArquivos({planilhas[0].string()});
        QTRY_VERIFY(!F->Janela.importando());
        QCOMPARE(ui().Mensagens.size(), size_t(1));
        QVERIFY(ui().Mensagens[0].Texto.starts_with("Esta página converte arquivos texto do SPED em planilha; \"" +
                                                    planilhas[0].filename().string() + "\" é uma planilha."));

        // On the Excel page the workbook goes back to text.
        ui().Mensagens.clear();
        F->Janela.tcPrincipal->setCurrentWidget(F->Janela.tabImportarExcel);
        F->Janela.soltarArquivos({planilhas[0].string()});
        QTRY_VERIFY(!F->Janela.importando());
        QVERIFY(ui().Mensagens.empty());
        QCOMPARE(arquivosCom(entrada, ".txt").size(), size_t(3));
        QVERIFY(F->Janela.dlgResultado);

        // Other pages take no drop.
        F->Janela.tcPrincipal->setCurrentWidget(F->Janela.tabDadosCadastrais);
        QDragEnterEvent recusado(QPoint(500, 300), Qt::CopyAction, &dados, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&F->Janela, &recusado);
        QVERIFY(!recusado.isAccepted());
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
    QList<QUrl> FUrls;
};

CORVANE_TESTE_GUI(TesteImportacao);
#include "TesteImportacao.moc"
