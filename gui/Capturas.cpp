// corvane-capturas: screenshots of the main window's pages for the documentation. Runs on a real
// display (scripts/capturas.sh starts one under Xvfb) and takes each picture from the screen.
#include "Aplicacao.h"
#include "Comum.InterfaceQt.h"
#include "Loading.h"
#include "MenuLateral.h"
#include "uMenuPrincipal.h"

#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QStackedWidget>
#include <QTest>

#include <functional>
#include <iostream>

using namespace corvane::gui;

namespace {

// Lets animations finish and the window repaint, then saves what the screen shows of it.
bool capturar(TfrmMenuPrincipal& aJanela, const QDir& aPasta, const QString& aNome)
{
    QTest::qWait(600);
    const QRect area = aJanela.frameGeometry();
    const QPixmap imagem = aJanela.screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    const QString arquivo = aPasta.filePath(aNome + QStringLiteral(".png"));
    if (!imagem.save(arquivo)) {
        std::cerr << "Não foi possível gravar " << arquivo.toStdString() << "\n";
        return false;
    }
    std::cout << arquivo.toStdString() << "\n";
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    TAplicacao aplicacao(argc, argv);
    if (argc != 2) {
        std::cerr << "Uso: corvane-capturas PASTA\n";
        return 2;
    }
    const QDir pasta(QString::fromLocal8Bit(argv[1]));
    corvane::instalarInterfaceUsuario(std::make_shared<TInterfaceQt>());

    TfrmMenuPrincipal janela;
    janela.move(aplicacao.primaryScreen()->geometry().center() - janela.rect().center());
    janela.show();
    if (!QTest::qWaitForWindowExposed(&janela))
        return 1;

    const std::vector<std::pair<QString, std::function<void()>>> cenas = {
        {QStringLiteral("inicio-menu-aberto"),
         [&] {
             janela.MostrarHome();
             janela.mvMenuPrincipal->abrir();
         }},
        {QStringLiteral("importar-txt"),
         [&] {
             // Half-way through an import, as the user watches it.
             janela.tcPrincipal->setCurrentWidget(janela.tabImportarTXT);
             TBarraProgressoQt barra(janela.statusTxt.Progresso);
             TTextoStatusQt texto(janela.statusTxt.Texto);
             barra.setMaximo(2);
             barra.setValor(1);
             texto.setTexto("Importando 2 de 2 arquivos...");
             janela.statusTxt.Layout->show();
         }},
        {QStringLiteral("importar-excel"), [&] { janela.tcPrincipal->setCurrentWidget(janela.tabImportarExcel); }},
        {QStringLiteral("importar-xml"), [&] { janela.tcPrincipal->setCurrentWidget(janela.tabImportarXml); }},
        {QStringLiteral("dados-cadastrais"),
         [&] {
             janela.CarregarDadosCadastrais();
             janela.tcPrincipal->setCurrentWidget(janela.tabDadosCadastrais);
         }},
        {QStringLiteral("aguarde-sobre-dados-cadastrais"),
         [&] { TLoading::Show(&janela, QStringLiteral("Buscando dados...")); }},
    };
    for (const auto& [nome, preparar] : cenas) {
        preparar();
        if (!capturar(janela, pasta, nome))
            return 1;
    }
    TLoading::Hide();
    return 0;
}
