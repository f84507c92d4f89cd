// corvane-capturas: screenshots of the main window's pages for the documentation. Runs on a real
// display (scripts/capturas.sh starts one under Xvfb) and takes each picture from the screen. It
// writes a sample customer record into the program folder it runs in (CORVANE_HOME), and copies
// there the samples the validation and cross-check pages are shown on (it runs at the sources' top).
#include "Aplicacao.h"
#include "Importacao.Resultado.h"
#include "Loading.h"
#include "MenuLateral.h"
#include "Pagina.Cruzar.h"
#include "Pagina.Validar.h"
#include "aplicacao/Config.Model.h"
#include "app/Comum.Plataforma.h"
#include "app/uFuncoesUteis.h"
#include "qt/Comum.InterfaceQt.h"
#include "uMenuPrincipal.h"

#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QStackedWidget>
#include <QTest>

#include <filesystem>
#include <functional>
#include <iostream>

using namespace corvane;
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

// A sample of the sources (the tool runs at their top) copied into the program folder, so that
// what the pages write lands there and never among the sources.
std::string copiarExemplo(const std::string& aCaminho)
{
    const std::filesystem::path destino = std::filesystem::path(qEnvironmentVariable("CORVANE_HOME").toStdString()) /
                                          "exemplos" / std::filesystem::path(aCaminho).filename();
    std::filesystem::create_directories(destino.parent_path());
    std::filesystem::copy(aCaminho, destino,
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    return destino.string();
}

// Until the run the page started on the worker is over.
void aguardar(TfrmMenuPrincipal& aJanela)
{
    if (!QTest::qWaitFor([&] { return !aJanela.importando(); }, 60000))
        std::cerr << "A página não terminou em um minuto.\n";
}

// The customer the pictures show, stored as a login would have left it.
void gravarClienteExemplo()
{
    corvane::TArquivoConfig cliente;
    cliente.IdCLiente = 12;
    cliente.NomeCliente = "Contabilidade Alfa Ltda";
    cliente.Email = "fiscal@alfa.com.br";
    cliente.Telefone = "11987654321";
    cliente.Cpf_Cnpj = "11222333000181";
    cliente.Status = "A";
    cliente.IdProduto = 1;
    cliente.DescricaoProduto = "Corvane";
    cliente.IdConfiguracao = 3;
    cliente.VersaoConfiguracao = 7;
    corvane::gravarArquivoAtomico(corvane::pastaDados() / "Data.ini", corvane::Criptografar(cliente.getAsJson()));
}

} // namespace

int main(int argc, char** argv)
{
    TAplicacao aplicacao(argc, argv);
    // Never the record of a real installation: only a program folder given for the pictures.
    if (argc < 2 || argc > 3 || qEnvironmentVariableIsEmpty("CORVANE_HOME")) {
        std::cerr << "Uso: CORVANE_HOME=PASTA_DO_PROGRAMA corvane-capturas PASTA_DAS_IMAGENS [SUFIXO]\n";
        return 2;
    }
    const QDir pasta(QString::fromLocal8Bit(argv[1]));
    // Pictures of a second screen size keep those of the first.
    const QString sufixo = argc == 3 ? QString::fromLocal8Bit(argv[2]) : QString();
    corvane::instalarInterfaceUsuario(std::make_shared<TInterfaceQt>());
    gravarClienteExemplo();

    TfrmMenuPrincipal janela;
    janela.ajustarATela(aplicacao.primaryScreen()->availableGeometry());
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
        {QStringLiteral("importacao-concluida"),
         [&] {
             janela.statusTxt.Layout->hide();
             TResultadoImportacao resultado;
             resultado.Arquivos = {QDir(qEnvironmentVariable("CORVANE_HOME"))
                                       .filePath("EFD_ICMS_11222333000181_20230101.xlsx")
                                       .toStdString()};
             resultado.PlanilhasDivididas = {{"C170", "C170_2"}};
             resultado.Avisos = {"Registros com mais linhas do que cabem em uma planilha (1.000.000) continuam nas "
                                 "planilhas seguintes:\nC170: \"C170\" e \"C170_2\""};
             auto* dialogo = new TDialogoResultado(resultado, &janela);
             dialogo->setAttribute(Qt::WA_DeleteOnClose);
             dialogo->open();
         }},
        {QStringLiteral("importar-excel"),
         [&] {
             if (janela.findChild<TDialogoResultado*>())
                 janela.findChild<TDialogoResultado*>()->close();
             janela.tcPrincipal->setCurrentWidget(janela.tabImportarExcel);
         }},
        {QStringLiteral("importar-xml"), [&] { janela.tcPrincipal->setCurrentWidget(janela.tabImportarXml); }},
        {QStringLiteral("validar-sped"),
         [&] {
             janela.tcPrincipal->setCurrentWidget(janela.tabValidar);
             janela.ExecutarValidacao(
                 {copiarExemplo("samples/sped/efd-icms-ipi/samueloliveira__efd_020_generated.txt")});
             aguardar(janela);
         }},
        {QStringLiteral("cruzar-xml-sped"),
         [&] {
             const std::string pasta = copiarExemplo("tests/fixtures/cruzamento");
             janela.tcPrincipal->setCurrentWidget(janela.tabCruzar);
             janela.tabCruzar->definirSped({pasta + "/efd_icms_ipi_012025.txt"});
             janela.tabCruzar->definirXml({pasta + "/xml"});
             janela.ExecutarCruzamento();
             aguardar(janela);
         }},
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
        if (!capturar(janela, pasta, nome + sufixo))
            return 1;
    }
    TLoading::Hide();
    return 0;
}
