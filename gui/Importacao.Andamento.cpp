#include "Importacao.Andamento.h"

#include <QLabel>
#include <QProgressBar>

namespace corvane::gui {
namespace {

// Often enough for a smooth bar, seldom enough not to flood the window's event queue.
constexpr std::chrono::milliseconds kIntervaloBarra{30};

} // namespace

TAndamentoJanela::TAndamentoJanela(QProgressBar* aBarra, QLabel* aTexto)
    : FBarra(FSinais), FTexto(FSinais), FAndamento(&FBarra, &FTexto, FParar.get_token())
{
    // The controls are the context: the calls run on their thread, queued from the worker, and hold
    // nothing of this object, which may be gone when a last one arrives.
    auto barra = std::make_shared<TBarraProgressoQt>(aBarra);
    QObject::connect(&FSinais, &TSinaisAndamento::maximo, aBarra,
                     [barra](qint64 aMaximo) { barra->setMaximo(aMaximo); });
    QObject::connect(&FSinais, &TSinaisAndamento::valor, aBarra, [barra](qint64 aValor) { barra->setValor(aValor); });
    QObject::connect(&FSinais, &TSinaisAndamento::barraVisivel, aBarra, &QWidget::setVisible);
    QObject::connect(&FSinais, &TSinaisAndamento::texto, aTexto, &QLabel::setText);
    QObject::connect(&FSinais, &TSinaisAndamento::textoVisivel, aTexto, &QWidget::setVisible);
}

void TAndamentoJanela::TBarra::setMaximo(int64_t aMaximo)
{
    FMaximo = aMaximo;
    emit FSinais.maximo(aMaximo);
}

void TAndamentoJanela::TBarra::setValor(int64_t aValor)
{
    const auto agora = std::chrono::steady_clock::now();
    if (aValor < FMaximo && agora - FUltimo < kIntervaloBarra)
        return;
    FUltimo = agora;
    emit FSinais.valor(aValor);
}

void TAndamentoJanela::TBarra::setVisivel(bool aVisivel)
{
    emit FSinais.barraVisivel(aVisivel);
}

void TAndamentoJanela::TTexto::setTexto(const std::string& aTexto)
{
    emit FSinais.texto(QString::fromStdString(aTexto));
}

void TAndamentoJanela::TTexto::setVisivel(bool aVisivel)
{
    emit FSinais.textoVisivel(aVisivel);
}

} // namespace corvane::gui
