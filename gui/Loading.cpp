#include "Loading.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPropertyAnimation>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>

namespace corvane::gui {

namespace {

constexpr int duracaoFadeMs = 200;
constexpr double opacidadeVeu = 0.7;
const QColor corBranca{0xFE, 0xFF, 0xFF};

// Runs an action whenever the watched widget is resized; lives as long as its
// owner.
class TAoRedimensionar final : public QObject {
public:
    TAoRedimensionar(QObject* aDono, QWidget* aObservado, std::function<void()> aAcao)
        : QObject(aDono), FAcao(std::move(aAcao))
    {
        aObservado->installEventFilter(this);
        FAcao();
    }

protected:
    bool eventFilter(QObject*, QEvent* aEvento) override
    {
        if (aEvento->type() == QEvent::Resize)
            FAcao();
        return false;
    }

private:
    std::function<void()> FAcao;
};

// Input meant for the window under the overlay goes nowhere.
bool entradaBloqueada(QEvent::Type aTipo)
{
    switch (aTipo) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu:
        return true;
    default:
        return false;
    }
}

} // namespace

// The veil: black, its opacity faded from 0 to 0.7.
class TFundoLoading final : public QWidget {
public:
    explicit TFundoLoading(QWidget* aPai) : QWidget(aPai)
    {
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::StrongFocus);
    }

    void setOpacidade(double aOpacidade)
    {
        FOpacidade = aOpacidade;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter pintor(this);
        QColor preto(0, 0, 0);
        preto.setAlphaF(static_cast<float>(FOpacidade));
        pintor.fillRect(rect(), preto);
    }
    bool event(QEvent* aEvento) override
    {
        // Pointer and keys stop here: nothing under the veil can be clicked or
        // typed into.
        if (entradaBloqueada(aEvento->type())) {
            aEvento->accept();
            return true;
        }
        if (aEvento->type() == QEvent::FocusOut && isVisible())
            // Tab from the overlay would walk into the window's controls.
            QMetaObject::invokeMethod(
                this, [this] { setFocus(Qt::OtherFocusReason); }, Qt::QueuedConnection);
        return QWidget::event(aEvento);
    }
    bool focusNextPrevChild(bool) override { return false; }

private:
    double FOpacidade = 0;
};

// The open ring: 25 × 25, 280 degrees, white stroke 2, turned by the animation.
class TArcoLoading final : public QWidget {
public:
    explicit TArcoLoading(QWidget* aPai) : QWidget(aPai)
    {
        setFixedSize(25, 25);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    void setAngulo(double aAngulo)
    {
        FAngulo = aAngulo;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter pintor(this);
        pintor.setRenderHint(QPainter::Antialiasing);
        pintor.translate(width() / 2.0, height() / 2.0);
        pintor.rotate(FAngulo);
        pintor.setPen(QPen(corBranca, 2, Qt::SolidLine, Qt::RoundCap));
        const QRectF anel(-11.5, -11.5, 23, 23);
        // Qt counts angles counter-clockwise in sixteenths of a degree.
        pintor.drawArc(anel, 0, -280 * 16);
    }

private:
    double FAngulo = 0;
};

QPointer<TFundoLoading> TLoading::FFundo;
QPointer<QWidget> TLoading::FLayout;
QPointer<TArcoLoading> TLoading::FArco;
QPointer<QVariantAnimation> TLoading::FAnimacao;
QPointer<QLabel> TLoading::FMensagem;

void TLoading::Show(QWidget* Frm, const QString& msg)
{
    Hide();

    auto* fundo = new TFundoLoading(Frm);
    new TAoRedimensionar(fundo, Frm, [fundo, Frm] { fundo->setGeometry(Frm->rect()); });

    auto* layout = new QWidget(Frm);
    layout->setAttribute(Qt::WA_TransparentForMouseEvents);
    new TAoRedimensionar(layout, Frm, [layout, Frm] { layout->setGeometry(Frm->rect()); });
    auto* efeito = new QGraphicsOpacityEffect(layout);
    efeito->setOpacity(0);
    layout->setGraphicsEffect(efeito);

    // Centred with a bottom margin of 55: the ring's centre sits 27.5 above the
    // window's centre.
    auto* arco = new TArcoLoading(layout);
    const auto posicionarArco = [arco, layout] {
        arco->move((layout->width() - arco->width()) / 2,
                   static_cast<int>(layout->height() / 2.0 - 27.5 - arco->height() / 2.0));
    };

    auto* animacao = new QVariantAnimation(arco);
    animacao->setStartValue(0.0);
    animacao->setEndValue(360.0);
    animacao->setDuration(800);
    animacao->setLoopCount(-1);
    QObject::connect(animacao, &QVariantAnimation::valueChanged, arco,
                     [arco](const QVariant& aValor) { arco->setAngulo(aValor.toDouble()); });
    animacao->start();

    // Height 70, width of the window less 100, centred with a top margin of 60:
    // its top edge sits 5 above the window's centre.
    auto* mensagem = new QLabel(msg, layout);
    QFont fonte = mensagem->font();
    fonte.setPixelSize(13);
    mensagem->setFont(fonte);
    mensagem->setStyleSheet(QStringLiteral("color: #FEFFFF; background: transparent;"));
    mensagem->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    mensagem->setWordWrap(true);
    mensagem->setFocusPolicy(Qt::NoFocus);
    const auto posicionarMensagem = [mensagem, layout] {
        mensagem->setGeometry(50, layout->height() / 2 - 5, std::max(layout->width() - 100, 0), 70);
    };
    new TAoRedimensionar(layout, layout, [posicionarArco, posicionarMensagem] {
        posicionarArco();
        posicionarMensagem();
    });

    fundo->show();
    layout->show();
    fundo->raise();
    layout->raise();
    // The keyboard focus leaves the window's controls: the veil takes the keys
    // and drops them.
    fundo->setFocus(Qt::OtherFocusReason);

    auto* fadeFundo = new QVariantAnimation(fundo);
    fadeFundo->setStartValue(0.0);
    fadeFundo->setEndValue(opacidadeVeu);
    fadeFundo->setDuration(duracaoFadeMs);
    QObject::connect(fadeFundo, &QVariantAnimation::valueChanged, fundo,
                     [fundo](const QVariant& aValor) { fundo->setOpacidade(aValor.toDouble()); });
    fadeFundo->start(QAbstractAnimation::DeleteWhenStopped);

    auto* fadeLayout = new QPropertyAnimation(efeito, "opacity", layout);
    fadeLayout->setStartValue(0.0);
    fadeLayout->setEndValue(1.0);
    fadeLayout->setDuration(duracaoFadeMs);
    fadeLayout->start(QAbstractAnimation::DeleteWhenStopped);

    FFundo = fundo;
    FLayout = layout;
    FArco = arco;
    FAnimacao = animacao;
    FMensagem = mensagem;
}

void TLoading::Hide()
{
    if (FLayout) {
        // Label, animation, ring, veil, layout; a part already gone is skipped.
        delete FMensagem.data();
        delete FAnimacao.data();
        delete FArco.data();
        delete FFundo.data();
        delete FLayout.data();
    }
    FMensagem.clear();
    FAnimacao.clear();
    FArco.clear();
    FFundo.clear();
    FLayout.clear();
}

bool TLoading::visivel()
{
    return !FLayout.isNull();
}

QWidget* TLoading::janela()
{
    return FLayout ? FLayout->parentWidget() : nullptr;
}

QString TLoading::mensagem()
{
    return FMensagem ? FMensagem->text() : QString();
}

} // namespace corvane::gui
