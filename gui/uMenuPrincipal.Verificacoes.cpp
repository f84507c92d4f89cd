// The pages "Validar SPED" and "Cruzar XML × SPED" in the window: built beside the import pages,
// reached from the side menu, taking dropped files, and run one at a time with the conversions.
#include "uMenuPrincipal.h"

#include "Importacao.Soltar.h"
#include "MenuLateral.h"
#include "Pagina.Cruzar.h"
#include "Pagina.Validar.h"
#include "app/Comum.Mensagens.h"

#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>

#include <filesystem>

namespace corvane::gui {

void TfrmMenuPrincipal::montarPaginasVerificacao()
{
    // Both pages are parented to the stack and added after the import pages. They are hidden tabs,
    // reached only through setCurrentWidget.
    tabValidar = new TPaginaValidar(tcPrincipal);
    tcPrincipal->addWidget(tabValidar);
    tabCruzar = new TPaginaCruzar(tcPrincipal);
    tcPrincipal->addWidget(tabCruzar);
}

void TfrmMenuPrincipal::ligarVerificacoes()
{
    // The side-menu buttons only switch pages. The work starts from each page's own buttons.
    connect(mvMenuPrincipal->btnValidar, &QToolButton::clicked, this,
            [this] { tcPrincipal->setCurrentWidget(tabValidar); });
    connect(mvMenuPrincipal->btnCruzar, &QToolButton::clicked, this,
            [this] { tcPrincipal->setCurrentWidget(tabCruzar); });
    // With no files passed, ExecutarValidacao asks for them with a file dialog.
    connect(tabValidar->btnEscolher, &QPushButton::clicked, this, [this] { ExecutarValidacao(); });
    connect(tabValidar->btnSalvar, &QPushButton::clicked, this, &TfrmMenuPrincipal::SalvarPlanilhaAchados);
    // Chosen SPED files go to the page. A cancelled dialog leaves the page's current choice as it
    // was.
    connect(tabCruzar->btnEscolherSped, &QPushButton::clicked, this, [this] {
        auto arquivos = interfaceUsuario().selecionarArquivos("Arquivos de Texto|*.txt", true);
        if (!arquivos.empty())
            tabCruzar->definirSped(std::move(arquivos));
    });
    connect(tabCruzar->btnEscolherPastaXml, &QPushButton::clicked, this, [this] {
        const std::string pasta = interfaceUsuario().selecionarPasta("Selecione a pasta dos arquivos XML");
        // A chosen folder is passed as a one-item list through the same setter used for chosen XML
        // files.
        if (!pasta.empty())
            tabCruzar->definirXml({pasta});
    });
    connect(tabCruzar->btnEscolherArquivosXml, &QPushButton::clicked, this, [this] {
        auto arquivos = interfaceUsuario().selecionarArquivos("Arquivos Xml|*.xml", true);
        if (!arquivos.empty())
            tabCruzar->definirXml(std::move(arquivos));
    });
    connect(tabCruzar->btnCruzar, &QPushButton::clicked, this, &TfrmMenuPrincipal::ExecutarCruzamento);
    // Both status areas' "Cancelar" stop the one running job, the same as on the import pages,
    // because checks and conversions share one slot.
    for (auto* status : {&tabValidar->status, &tabCruzar->status})
        connect(status->Cancelar, &QPushButton::clicked, this, &TfrmMenuPrincipal::cancelarImportacao);
}

// Returning true means the drop belongs to a check page, even when it is ignored because a job is
// running, so the caller does not route it as an import.
bool TfrmMenuPrincipal::soltarEmVerificacao(const std::vector<std::string>& aArquivos)
{
    QWidget* pagina = tcPrincipal->currentWidget();
    if (pagina != tabValidar && pagina != tabCruzar)
        return false;
    if (importando())
        return true;
    if (pagina == tabValidar) {
        ExecutarValidacao(aArquivos);
        return true;
    }
    // Only std::exception is caught here. The reason is shown as an alert and the page keeps what
    // it had before.
    try {
        tabCruzar->soltar(aArquivos);
    } catch (const std::exception& erro) {
        mensagemAlerta(erro.what());
    }
    return true;
}

void TfrmMenuPrincipal::setVerificacoesOcupadas(bool aOcupadas)
{
    // Both pages are locked together, since only one job runs at a time across the window.
    tabValidar->setOcupada(aOcupadas);
    tabCruzar->setOcupada(aOcupadas);
}

} // namespace corvane::gui
