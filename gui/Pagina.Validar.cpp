#include "Pagina.Validar.h"

#include "Estilo.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace corvane::gui {

TPaginaValidar::TPaginaValidar(QWidget* aPai) : QWidget(aPai)
{
    setObjectName(QStringLiteral("tabValidar"));
    QVBoxLayout* layout = criarColunaTitulada(this, QStringLiteral("Validar SPED"), 24, 16, 10);
    QWidget* painel = layout->parentWidget();

    auto* acoes = new QHBoxLayout();
    acoes->setSpacing(16);
    btnEscolher = criarBotaoPainel(QStringLiteral("Escolher arquivos"), QStringLiteral("btnValidarEscolher"), painel);
    btnSalvar = criarBotaoPainel(QStringLiteral("Salvar planilha"), QStringLiteral("btnValidarSalvar"), painel);
    for (auto* botao : {btnEscolher, btnSalvar}) {
        botao->setMinimumHeight(40);
        botao->setMinimumWidth(190);
        acoes->addWidget(botao);
    }
    btnSalvar->setEnabled(false);
    auto* dica =
        criarRotulo(QStringLiteral("ou arraste para esta página os arquivos SPED em texto (.txt)"), 14, painel);
    dica->setWordWrap(true);
    acoes->addWidget(dica, 1);
    layout->addLayout(acoes);

    txtResumo = criarRotulo(QStringLiteral("Escolha um ou mais arquivos SPED para validar."), 16, painel, true);
    txtResumo->setObjectName(QStringLiteral("txtValidarResumo"));
    txtResumo->setWordWrap(true);
    txtResumo->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(txtResumo);

    modelo = new TModeloAchados(this);
    tabela = new QTableView(painel);
    tabela->setObjectName(QStringLiteral("tblAchados"));
    tabela->setModel(modelo);
    tabela->setSortingEnabled(true);
    tabela->setSelectionBehavior(QAbstractItemView::SelectRows);
    tabela->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabela->setAlternatingRowColors(true);
    tabela->setWordWrap(false);
    tabela->setMinimumHeight(140);
    tabela->verticalHeader()->hide();
    // Fixed row heights keep a table of many thousand findings quick to scroll.
    tabela->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    tabela->verticalHeader()->setDefaultSectionSize(24);
    tabela->horizontalHeader()->setStretchLastSection(true);
    tabela->horizontalHeader()->setSortIndicatorShown(true);
    tabela->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    const int larguras[] = {150, 60, 70, 110, 110, 100, 80};
    for (int coluna = 0; coluna < static_cast<int>(std::size(larguras)); ++coluna)
        tabela->setColumnWidth(coluna, larguras[coluna]);
    layout->addWidget(tabela, 1);

    status = criarAreaStatus(painel, 60, QStringLiteral("LayoutStatusValidar"), QStringLiteral("ProgressValidar"),
                             QStringLiteral("txtStatusValidar"));
    layout->addWidget(status.Layout);
}

void TPaginaValidar::mostrar(TListaAchados aAchados, const validacao::TResultadoValidacao& aResultado)
{
    tabela->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    modelo->definir(std::move(aAchados));
    QString resumo = QString::fromStdString(validacao::resumoValidacao(aResultado));
    for (const auto& observacao : aResultado.Observacoes)
        resumo += QStringLiteral("\n") + QString::fromStdString(observacao);
    txtResumo->setText(resumo);
    FTemResultado = true;
    setOcupada(FOcupada);
}

void TPaginaValidar::setOcupada(bool aOcupada)
{
    FOcupada = aOcupada;
    btnEscolher->setEnabled(!aOcupada);
    btnSalvar->setEnabled(!aOcupada && FTemResultado);
}

} // namespace corvane::gui
