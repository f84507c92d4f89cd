/*
 * Builds the page that cross-checks an EFD text file against XML documents. It shows the chosen
 * inputs, a Cruzar button, a grid of summary counts and the path of the workbook produced. Its
 * state is FSped, FXml, FPlanilha and FOcupada. Every public setter (definirSped, definirXml,
 * soltar, mostrar, setOcupada) changes that state and then calls atualizar, which redraws the
 * labels and enables the buttons from it. The page only collects inputs and displays results;
 * clicks on the choose and Cruzar buttons are left for the owner to connect.
 */
#include "Pagina.Cruzar.h"

#include "Estilo.h"
#include "Importacao.Soltar.h"
#include "app/Comum.Erros.h"
#include "app/Comum.Regional.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include <filesystem>

namespace corvane::gui {
namespace {

// Panel buttons on this page get a minimum height of 36.
QPushButton* botao(const QString& aTexto, const QString& aNome, QWidget* aPai)
{
    auto* novo = criarBotaoPainel(aTexto, aNome, aPai);
    novo->setMinimumHeight(36);
    return novo;
}

// "efd.txt", or "efd.txt e mais 2" for several; the whole list in the tooltip.
void mostrarEntradas(QLabel* aRotulo, const std::vector<std::string>& aEntradas, const QString& aVazio)
{
    // An empty list shows the placeholder and clears the tooltip left from an earlier choice.
    if (aEntradas.empty()) {
        aRotulo->setText(aVazio);
        aRotulo->setToolTip(QString());
        return;
    }
    QString texto = QDir::toNativeSeparators(QString::fromStdString(aEntradas.front()));
    // For example, three entries show the first path followed by " e mais 2".
    if (aEntradas.size() > 1)
        texto += QStringLiteral(" e mais %1").arg(aEntradas.size() - 1);
    QStringList todas;
    for (const auto& entrada : aEntradas)
        todas << QDir::toNativeSeparators(QString::fromStdString(entrada));
    aRotulo->setText(texto);
    aRotulo->setToolTip(todas.join(QLatin1Char('\n')));
}

// The count passes through double, which holds whole numbers exactly up to 2^53.
QString numero(int64_t aValor)
{
    return QString::fromStdString(formatarNumeroBR(static_cast<double>(aValor), 0, true));
}

} // namespace

TPaginaCruzar::TPaginaCruzar(QWidget* aPai) : QWidget(aPai)
{
    setObjectName(QStringLiteral("tabCruzar"));
    // criarColunaTitulada returns a layout whose parent widget is the panel; all widgets below are
    // created in that panel.
    QVBoxLayout* layout = criarColunaTitulada(this, QStringLiteral("Cruzar XML × SPED"), 24, 16, 10);
    QWidget* painel = layout->parentWidget();

    QGroupBox* entradas = criarGrupo(QStringLiteral("Arquivos"), painel);
    auto* grade = new QGridLayout(entradas);
    grade->setHorizontalSpacing(12);
    grade->setVerticalSpacing(8);
    grade->addWidget(criarRotulo(QStringLiteral("EFD ICMS-IPI ou Contribuições:"), 15, entradas), 0, 0);
    txtSped = criarRotulo(QString(), 15, entradas);
    txtSped->setObjectName(QStringLiteral("txtCruzarSped"));
    grade->addWidget(txtSped, 0, 1);
    btnEscolherSped = botao(QStringLiteral("Escolher EFD"), QStringLiteral("btnCruzarEscolherSped"), entradas);
    // Escolher EFD spans columns 2 and 3, the same width as the two XML buttons on the row below.
    grade->addWidget(btnEscolherSped, 0, 2, 1, 2);
    grade->addWidget(criarRotulo(QStringLiteral("XML de NF-e e CT-e:"), 15, entradas), 1, 0);
    txtXml = criarRotulo(QString(), 15, entradas);
    txtXml->setObjectName(QStringLiteral("txtCruzarXml"));
    grade->addWidget(txtXml, 1, 1);
    btnEscolherPastaXml =
        botao(QStringLiteral("Escolher pasta"), QStringLiteral("btnCruzarEscolherPastaXml"), entradas);
    btnEscolherArquivosXml =
        botao(QStringLiteral("Escolher arquivos"), QStringLiteral("btnCruzarEscolherArquivosXml"), entradas);
    grade->addWidget(btnEscolherPastaXml, 1, 2);
    grade->addWidget(btnEscolherArquivosXml, 1, 3);
    // The path labels in column 1 take the spare width.
    grade->setColumnStretch(1, 1);
    for (auto* rotulo : {txtSped, txtXml}) {
        // Long paths give way to the buttons; the tooltip keeps them whole.
        rotulo->setMinimumWidth(80);
        // An Ignored horizontal policy means the label's text length does not widen the grid.
        rotulo->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    layout->addWidget(entradas);

    auto* acoes = new QHBoxLayout();
    acoes->setSpacing(16);
    btnCruzar = botao(QStringLiteral("Cruzar"), QStringLiteral("btnCruzar"), painel);
    btnCruzar->setMinimumWidth(190);
    acoes->addWidget(btnCruzar);
    auto* dica =
        criarRotulo(QStringLiteral("ou arraste para esta página a EFD e a pasta ou os arquivos XML"), 14, painel);
    dica->setWordWrap(true);
    acoes->addWidget(dica, 1);
    layout->addLayout(acoes);

    QGroupBox* resumo = criarGrupo(QStringLiteral("Resumo"), painel);
    resumo->setObjectName(QStringLiteral("grpCruzarResumo"));
    auto* gradeResumo = new QGridLayout(resumo);
    gradeResumo->setHorizontalSpacing(16);
    gradeResumo->setVerticalSpacing(4);
    // This order must match the valores array in mostrar, which fills valoresResumo by index.
    const QString rotulos[] = {QStringLiteral("Documentos no SPED"), QStringLiteral("Documentos no XML"),
                               QStringLiteral("Conferidos"),         QStringLiteral("Somente no XML"),
                               QStringLiteral("Somente no SPED"),    QStringLiteral("Com divergências"),
                               QStringLiteral("Problemas")};
    // Two columns of figures: what each side holds on the left, what the cross-check found on the right.
    for (int i = 0; i < static_cast<int>(std::size(rotulos)); ++i) {
        // Entries 0 to 2 fill rows 0 to 2 of column 0, and entries 3 to 6 fill rows 0 to 3 of
        // column 2; for example, i = 6 (Problemas) lands in row 3, column 2.
        const int linha = i < 3 ? i : i - 3;
        const int coluna = i < 3 ? 0 : 2;
        gradeResumo->addWidget(criarRotulo(rotulos[i] + QStringLiteral(":"), 15, resumo), linha, coluna);
        // Shows a dash until the first result arrives.
        auto* valor = criarRotulo(QStringLiteral("–"), 15, resumo, true);
        valor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        valor->setTextInteractionFlags(Qt::TextSelectableByMouse);
        gradeResumo->addWidget(valor, linha, coluna + 1);
        valoresResumo.push_back(valor);
    }
    gradeResumo->setColumnStretch(1, 1);
    gradeResumo->setColumnStretch(3, 1);
    // The minimum width keeps the right-hand captions clear of the left-hand figures.
    gradeResumo->setColumnMinimumWidth(2, 200);
    txtPlanilha = criarRotulo(QString(), 14, resumo);
    txtPlanilha->setObjectName(QStringLiteral("txtCruzarPlanilha"));
    txtPlanilha->setWordWrap(true);
    txtPlanilha->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Row 4 sits below the taller right column (rows 0 to 3); the path spans columns 0 to 2, and
    // the button sits in column 3.
    gradeResumo->addWidget(txtPlanilha, 4, 0, 1, 3);
    btnAbrirPlanilha = botao(QStringLiteral("Abrir planilha"), QStringLiteral("btnCruzarAbrirPlanilha"), resumo);
    gradeResumo->addWidget(btnAbrirPlanilha, 4, 3, Qt::AlignRight);
    layout->addWidget(resumo);
    layout->addStretch(1);

    status = criarAreaStatus(painel, 60, QStringLiteral("LayoutStatusCruzar"), QStringLiteral("ProgressCruzar"),
                             QStringLiteral("txtStatusCruzar"));
    layout->addWidget(status.Layout);

    // Opens the last workbook path; atualizar disables this button while there is no path.
    connect(btnAbrirPlanilha, &QPushButton::clicked, this,
            [this] { QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(FPlanilha))); });
    // Sets the first state: placeholders are shown and Cruzar and Abrir planilha are disabled.
    atualizar();
}

void TPaginaCruzar::definirSped(std::vector<std::string> aArquivos)
{
    FSped = std::move(aArquivos);
    atualizar();
}

void TPaginaCruzar::definirXml(std::vector<std::string> aEntradas)
{
    FXml = std::move(aEntradas);
    atualizar();
}

// Sorts the dropped entries: a directory or an .xml file counts as XML, and anything else counts
// as EFD. A workbook rejects the whole drop before any state changes. For example, {"efd.txt",
// "notas/"} gives sped {"efd.txt"} and xml {"notas/"}.
void TPaginaCruzar::soltar(const std::vector<std::string>& aEntradas)
{
    std::vector<std::string> sped;
    std::vector<std::string> xml;
    for (const auto& entrada : aEntradas) {
        const std::filesystem::path caminho(entrada);
        if (ehPlanilha(entrada))
            throw EDadosEntrada("O arquivo \"" + caminho.filename().string() +
                                "\" é uma planilha; o cruzamento lê a EFD em texto (.txt) e os XML dos documentos.");
        if (std::filesystem::is_directory(caminho) || ehXml(entrada))
            xml.push_back(entrada);
        else
            sped.push_back(entrada);
    }
    // A side with nothing dropped keeps its previous choice, so the EFD and the XML can be dropped
    // in two steps.
    if (!sped.empty())
        FSped = std::move(sped);
    if (!xml.empty())
        FXml = std::move(xml);
    atualizar();
}

void TPaginaCruzar::mostrar(const cruzamento::TResultadoCruzamento& aResultado)
{
    const auto& r = aResultado.Resumo;
    // The order follows rotulos in the constructor; the loop runs over the seven labels created
    // there.
    const int64_t valores[] = {r.DocumentosSped, r.DocumentosXml,  r.Conferidos, r.SomenteXml,
                               r.SomenteSped,    r.ComDivergencia, r.Problemas};
    for (std::size_t i = 0; i < valoresResumo.size(); ++i)
        valoresResumo[i]->setText(numero(valores[i]));
    // The new workbook path enables Abrir planilha through atualizar.
    FPlanilha = aResultado.Planilha;
    atualizar();
}

void TPaginaCruzar::setOcupada(bool aOcupada)
{
    // While busy, atualizar disables the choose buttons and Cruzar.
    FOcupada = aOcupada;
    atualizar();
}

void TPaginaCruzar::atualizar()
{
    mostrarEntradas(txtSped, FSped, QStringLiteral("nenhum arquivo escolhido"));
    mostrarEntradas(txtXml, FXml, QStringLiteral("nenhuma pasta ou arquivo escolhido"));
    // An empty path leaves the label blank.
    txtPlanilha->setText(FPlanilha.empty() ? QString()
                                           : QStringLiteral("Planilha: ") +
                                                 QDir::toNativeSeparators(QString::fromStdString(FPlanilha)));
    for (auto* botao : {btnEscolherSped, btnEscolherPastaXml, btnEscolherArquivosXml})
        botao->setEnabled(!FOcupada);
    // Cruzar needs both an EFD and at least one XML entry, and a page that is not busy.
    btnCruzar->setEnabled(!FOcupada && !FSped.empty() && !FXml.empty());
    btnAbrirPlanilha->setEnabled(!FPlanilha.empty());
}

} // namespace corvane::gui
