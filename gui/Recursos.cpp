#include "Recursos.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

// Resources of a static library are registered by hand, once, outside any
// namespace.
static void registrarRecursos()
{
    static const bool registrados = [] {
        Q_INIT_RESOURCE(recursos);
        return true;
    }();
    (void)registrados;
}

namespace corvane::gui {
namespace {

QString caminhoRecurso(const QString& aNome)
{
    registrarRecursos();
    return QStringLiteral(":/corvane/") + aNome + QStringLiteral(".svg");
}

} // namespace

QIcon icone(const QString& aNome)
{
    QSvgRenderer renderizador(caminhoRecurso(aNome));
    QIcon resultado;
    for (const int lado : {16, 24, 30, 32, 48, 64, 128, 256}) {
        QPixmap imagem(lado, lado);
        imagem.fill(Qt::transparent);
        QPainter pintor(&imagem);
        renderizador.render(&pintor);
        pintor.end();
        resultado.addPixmap(imagem);
    }
    return resultado;
}

TLogo::TLogo(QWidget* aPai)
    : QWidget(aPai), FRenderizador(new QSvgRenderer(caminhoRecurso(QStringLiteral("logo")), this))
{
    setObjectName(QStringLiteral("imgLogo"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TLogo::paintEvent(QPaintEvent*)
{
    QPainter pintor(this);
    pintor.setRenderHint(QPainter::Antialiasing);
    FRenderizador->render(&pintor, rect());
}

} // namespace corvane::gui
