// The pages of the main window, laid out once at creation.
#include "uMenuPrincipal.h"

#include "Importacao.AreaStatus.h"
#include "MenuLateral.h"
#include "Recursos.h"
#include "app/Comum.Ambiente.h"
#include "uMenuPrincipal.Conta.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace corvane::gui {
namespace {

// tamanhoLogo is the largest side of the home logo in pixels; margemLogo is the gap kept on every
// side.
constexpr int tamanhoLogo = 650;
constexpr int margemLogo = 20;

// Each page is appended to the stack, so page order follows the order of the calls.
QWidget* novaPagina(QStackedWidget* aPilha, const QString& aNome)
{
    auto* pagina = new QWidget(aPilha);
    pagina->setObjectName(aNome);
    aPilha->addWidget(pagina);
    return pagina;
}

TPainel* novoPainel(QWidget* aPagina, const QString& aTitulo)
{
    // The cast relies on criarColunaTitulada returning a widget whose parent is a TPainel.
    return static_cast<TPainel*>(criarColunaTitulada(aPagina, aTitulo, 40, 24, 18)->parentWidget());
}

} // namespace

void TfrmMenuPrincipal::montarPaginaHome()
{
    tabHome = novaPagina(tcPrincipal, QStringLiteral("tabHome"));
    imgLogo = new TLogo(tabHome);

    mvMenuPrincipal = new TMenuLateral(tabHome);
    // The XML import is kept out of the menu unless the installation asks for it.
    mvMenuPrincipal->btnImportarXML->setVisible(configuracaoAmbiente("MostrarImportarXML") == "1");
    // The menu and the logo are both children of tabHome, and the logo was created first, so raise
    // keeps the menu drawn above it.
    mvMenuPrincipal->raise();
}

// For an 800 by 600 window the side is min(650, 760, 560) = 560, placed at (120, 20). A window 30
// wide gives -10, which max clamps to 0. The menu keeps its width and spans the full height at the
// left edge.
void TfrmMenuPrincipal::disporHome()
{
    // The logo shrinks with the window, never past its drawn size.
    const int lado = std::max(0, std::min({tamanhoLogo, width() - 2 * margemLogo, height() - 2 * margemLogo}));
    imgLogo->setGeometry((width() - lado) / 2, (height() - lado) / 2, lado, lado);
    mvMenuPrincipal->setGeometry(0, 0, mvMenuPrincipal->width(), height());
}

// Each group becomes a titled column of buttons. The buttons are appended to aBotoes group by
// group, in the order they are given, and that order is what ligarImportacoes indexes.
QWidget* TfrmMenuPrincipal::montarPaginaImportacao(const QString& aNome, const QString& aTitulo,
                                                   const std::vector<std::pair<QString, std::vector<QString>>>& aGrupos,
                                                   std::vector<QPushButton*>& aBotoes, TAreaStatus& aStatus,
                                                   const QString& aNomeStatus, const QString& aNomeProgresso,
                                                   const QString& aNomeTexto)
{
    QWidget* pagina = novaPagina(tcPrincipal, aNome);
    TPainel* painel = novoPainel(pagina, aTitulo);
    auto* layout = static_cast<QVBoxLayout*>(painel->layout());

    // The stretch of 1 above and 2 below sets the buttons about a third of the way down the free
    // space.
    layout->addStretch(1);
    auto* grupos = new QHBoxLayout();
    grupos->setSpacing(30);
    for (const auto& [titulo, botoes] : aGrupos) {
        QGroupBox* grupo = criarGrupo(titulo, painel);
        auto* coluna = new QVBoxLayout(grupo);
        coluna->setSpacing(16);
        for (const QString& texto : botoes) {
            auto* botao = criarBotaoPainel(texto, QString(), grupo);
            coluna->addWidget(botao);
            aBotoes.push_back(botao);
        }
        coluna->addStretch(1);
        // Every group gets stretch 1, so the columns share the width equally.
        grupos->addWidget(grupo, 1);
    }
    layout->addLayout(grupos);
    layout->addStretch(2);

    // 100 from the window's panel edge at each side.
    aStatus = criarAreaStatus(painel, 100 - layout->contentsMargins().left(), aNomeStatus, aNomeProgresso, aNomeTexto);
    layout->addWidget(aStatus.Layout);
    return pagina;
}

void TfrmMenuPrincipal::montarPaginasImportacao()
{
    const QString ecdEcf = QStringLiteral("ECD/ECF");
    const QString ecd = QStringLiteral("ECD - Escrituração Contábil Digital");
    const QString ecf = QStringLiteral("ECF - Escrituração Contábil Fiscal");
    // The ECD/ECF group labels are shared by the TXT and Excel pages; only the EFD button texts
    // differ.
    tabImportarTXT = montarPaginaImportacao(
        QStringLiteral("tabImportarTXT"), QStringLiteral("Importar TXT para Excel"),
        {{QStringLiteral("EFD"), {QStringLiteral("EFD - ICMS-IPI"), QStringLiteral("EFD - Contribuições")}},
         {ecdEcf, {ecd, ecf}}},
        botoesImportacaoTxt, statusTxt, QStringLiteral("LayoutStatusImportacao"), QStringLiteral("ProgressImportacao"),
        QStringLiteral("txtStatusImpostacao"));
    tabImportarExcel = montarPaginaImportacao(
        QStringLiteral("tabImportarExcel"), QStringLiteral("Importar Excel para TXT"),
        {{QStringLiteral("EFD"), {QStringLiteral("EFD ICMS-IPI"), QStringLiteral("EFD Contribuições")}},
         {ecdEcf, {ecd, ecf}}},
        botoesImportacaoExcel, statusExcel, QStringLiteral("LayoutStatusImportacaoExcel"),
        QStringLiteral("ProgressImportacaoExcel"), QStringLiteral("txtStatusImportacaoExcel"));
    tabImportarXml = montarPaginaImportacao(
        QStringLiteral("tabImportarXml"), QStringLiteral("Importar XML para Excel"),
        {{QStringLiteral("Importar XML"),
          {QStringLiteral("NFe -Nota Fiscal Eletrônica"), QStringLiteral("CTe - Conhecimento de Transp. Eletrônico"),
           QStringLiteral("NFSe -Nota Fiscal de Serviço Eletrônica")}}},
        botoesImportacaoXml, statusXml, QStringLiteral("LayoutStatusImportacaoXML"),
        QStringLiteral("ProgressImportacaoXML"), QStringLiteral("txtStatusImportacaoXML"));
}

// The three account pages are stacked in tcControleCliente, and TPaginasConta switches between
// them.
void TfrmMenuPrincipal::montarPaginaCadastro()
{
    tabCadastro = novaPagina(tcPrincipal, QStringLiteral("tabCadastro"));
    tcControleCliente = new QStackedWidget(tabCadastro);
    tcControleCliente->setObjectName(QStringLiteral("tcControleCliente"));
    auto* layoutCadastro = new QVBoxLayout(tabCadastro);
    layoutCadastro->setContentsMargins(0, 0, 0, 0);
    layoutCadastro->addWidget(tcControleCliente);
    tabDadosCadastro = novaPagina(tcControleCliente, QStringLiteral("tabDadosCadastro"));
    tabValidarEmail = novaPagina(tcControleCliente, QStringLiteral("tabValidarEmail"));
    tabLogin = novaPagina(tcControleCliente, QStringLiteral("tabLogin"));
    paginasConta = new TPaginasConta(tcControleCliente, tabDadosCadastro, tabValidarEmail, tabLogin);
    connect(paginasConta, &TPaginasConta::MostrarHome, this, &TfrmMenuPrincipal::MostrarHome);
    // "Cancelar" on the account pages ends the program once the user confirmed it.
    connect(paginasConta, &TPaginasConta::encerrarPrograma, qApp, &QApplication::quit, Qt::QueuedConnection);
}

void TfrmMenuPrincipal::montarPaginaDadosCadastrais()
{
    tabDadosCadastrais = novaPagina(tcPrincipal, QStringLiteral("tabDadosCadastrais"));
    auto* painel = criarPainelPagina(tabDadosCadastrais);
    auto* layoutPainel = new QVBoxLayout(painel);
    layoutPainel->setContentsMargins(0, 0, 0, 0);
    tcDadosCadastrais = new QStackedWidget(painel);
    tcDadosCadastrais->setObjectName(QStringLiteral("tcDadosCadastrais"));
    layoutPainel->addWidget(tcDadosCadastrais);
    tabDadosUsuario = novaPagina(tcDadosCadastrais, QStringLiteral("tabDadosUsuario"));

    auto* layout = new QVBoxLayout(tabDadosUsuario);
    layout->setContentsMargins(40, 24, 40, 20);
    layout->setSpacing(16);
    auto* titulo = criarRotulo(QStringLiteral("Dados Cadastrais"), 26, tabDadosUsuario, true);
    titulo->setAlignment(Qt::AlignHCenter);
    layout->addWidget(titulo);

    // Each field takes two grid rows, its label at aLinha and its read-only edit at aLinha + 1.
    // The second pair of fields therefore starts at row 2.
    const auto campo = [](QGridLayout* aGrade, int aLinha, int aColuna, const QString& aRotulo, const QString& aNome,
                          QWidget* aPai) {
        aGrade->addWidget(criarRotulo(aRotulo, 16, aPai), aLinha, aColuna);
        auto* edit = new QLineEdit(aPai);
        edit->setObjectName(aNome);
        edit->setReadOnly(true);
        edit->setMinimumHeight(34);
        aGrade->addWidget(edit, aLinha + 1, aColuna);
        return edit;
    };

    QGroupBox* cliente = criarGrupo(QStringLiteral("Dados do Cliente"), tabDadosUsuario);
    auto* gradeCliente = new QGridLayout(cliente);
    gradeCliente->setHorizontalSpacing(24);
    gradeCliente->setVerticalSpacing(6);
    edtDadosCpfCnpj = campo(gradeCliente, 0, 0, QStringLiteral("CPF/CNPJ"), QStringLiteral("edtDadosCpfCnpj"), cliente);
    edtDadosEmail = campo(gradeCliente, 0, 1, QStringLiteral("E-mail"), QStringLiteral("edtDadosEmail"), cliente);
    edtDadosNome = campo(gradeCliente, 2, 0, QStringLiteral("Nome"), QStringLiteral("edtDadosNome"), cliente);
    edtDadosTelefone =
        campo(gradeCliente, 2, 1, QStringLiteral("Telefone"), QStringLiteral("edtDadosTelefone"), cliente);
    layout->addWidget(cliente);

    QGroupBox* sistema = criarGrupo(QStringLiteral("Sistema"), tabDadosUsuario);
    auto* gradeSistema = new QGridLayout(sistema);
    gradeSistema->setHorizontalSpacing(24);
    gradeSistema->setVerticalSpacing(6);
    edtDadosVersaoConfig = campo(gradeSistema, 0, 0, QStringLiteral("Versão Configuração"),
                                 QStringLiteral("edtDadosVersaoConfig"), sistema);
    btnDadosAtualizarConfig =
        criarBotaoPainel(QStringLiteral("Atualizar"), QStringLiteral("btnDadosAtualizarConfig"), sistema);
    // Both buttons share cell (1, 1), one aligned left and one right, so they sit at the two ends
    // of the second column.
    gradeSistema->addWidget(btnDadosAtualizarConfig, 1, 1, Qt::AlignLeft);
    btnSairConta = criarBotaoPainel(QStringLiteral("Sair da conta"), QStringLiteral("btnSairConta"), sistema);
    gradeSistema->addWidget(btnSairConta, 1, 1, Qt::AlignRight);
    // Equal stretch keeps the two columns the same width as the page grows.
    gradeSistema->setColumnStretch(0, 1);
    gradeSistema->setColumnStretch(1, 1);
    layout->addWidget(sistema);
    layout->addStretch(1);

    auto* rodape = new QHBoxLayout();
    txtDadosVersaoSistema = criarRotulo(QString(), 14, tabDadosUsuario);
    txtDadosVersaoSistema->setObjectName(QStringLiteral("txtDadosVersaoSistema"));
    const QString site = QString::fromStdString(configuracaoAmbiente("SiteProduto"));
    // The site is HTML-escaped before it fills both %1 places, the href and the visible text, so
    // quotes or ampersands in the setting cannot break the markup.
    Text11 = criarRotulo(QStringLiteral("<a href=\"%1\" style=\"color:#00451A;\">%1</a>").arg(site.toHtmlEscaped()), 14,
                         tabDadosUsuario);
    Text11->setObjectName(QStringLiteral("Text11"));
    Text11->setTextFormat(Qt::RichText);
    Text11->setCursor(Qt::PointingHandCursor);
    // The click goes through abrirSite, which opens the address taken again from the
    // configuration.
    connect(Text11, &QLabel::linkActivated, this, [this] { abrirSite(); });
    rodape->addWidget(txtDadosVersaoSistema);
    rodape->addStretch(1);
    rodape->addWidget(Text11);
    layout->addLayout(rodape);
}

} // namespace corvane::gui
