#include "Importacao.AreaStatus.h"

#include "Estilo.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace corvane::gui {

TAreaStatus criarAreaStatus(QWidget* aPai, int aRecuo, const QString& aNome, const QString& aNomeProgresso,
                            const QString& aNomeTexto)
{
    // Progress bar 20 high, "Cancelar" at its right, the status text 25 high below them.
    TAreaStatus area;
    area.Layout = new QWidget(aPai);
    area.Layout->setObjectName(aNome);
    auto* status = new QVBoxLayout(area.Layout);
    status->setContentsMargins(aRecuo, 0, aRecuo, 0);
    status->setSpacing(6);
    area.Progresso = new QProgressBar(area.Layout);
    area.Progresso->setObjectName(aNomeProgresso);
    area.Progresso->setFixedHeight(20);
    area.Progresso->setValue(0);
    area.Progresso->setTextVisible(false);
    area.Texto = criarRotulo(QStringLiteral("Iniciando a Importação..."), 16, area.Layout);
    area.Texto->setObjectName(aNomeTexto);
    area.Texto->setFixedHeight(25);
    area.Texto->setAlignment(Qt::AlignCenter);
    area.Cancelar = criarBotaoPainel(QStringLiteral("Cancelar"), aNome + QStringLiteral("Cancelar"), area.Layout);
    area.Cancelar->setMinimumHeight(0);
    // As wide as its text needs under the panel style's padding.
    area.Cancelar->setFixedHeight(28);
    area.Cancelar->setMinimumWidth(110);
    auto* linha = new QHBoxLayout();
    linha->setSpacing(12);
    linha->addWidget(area.Progresso, 1);
    linha->addWidget(area.Cancelar);
    status->addLayout(linha);
    status->addWidget(area.Texto);
    area.Layout->hide();
    return area;
}

} // namespace corvane::gui
