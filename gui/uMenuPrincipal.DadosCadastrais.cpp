// The customer-data page: the local customer record on display, the product
// site, and the configuration refresh.
#include "uMenuPrincipal.h"

#include "Comum.Ambiente.h"
#include "uFuncoesUteis.h"

#include <QDesktopServices>
#include <QLabel>
#include <QUrl>

namespace corvane::gui {

void TfrmMenuPrincipal::CarregarDadosCadastrais()
{
    txtDadosVersaoSistema->setText(QStringLiteral("Versão do Sistema : ") + QString::fromStdString(versaoSistema()));
}

void TfrmMenuPrincipal::abrirSite()
{
    QDesktopServices::openUrl(QUrl(QString::fromStdString(configuracaoAmbiente("SiteProduto"))));
}

} // namespace corvane::gui
