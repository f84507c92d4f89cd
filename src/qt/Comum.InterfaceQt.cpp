/*
 * Implements the user-interface ports with Qt widgets. Messages and yes/no questions run as modal
 * QMessageBox dialogs over the active window. File and folder dialogs open where pastaInicial says
 * for a per-dialog key, and store the user's choice back through lembrarPasta. The event pump runs
 * only when TLimitadorRepintura lets it through. The progress and status adapters hold QPointer,
 * so each call does nothing once its widget has been destroyed.
 */
#include "qt/Comum.InterfaceQt.h"

#include "qt/Comum.PastasLembradas.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>
#include <limits>

namespace corvane {
namespace {

QString qt(const std::string& aTexto)
{
    return QString::fromStdString(aTexto);
}

// The core writes dialog lines with CR LF; a message box wants plain line
// breaks.
QString textoDialogo(const std::string& aTexto)
{
    return qt(aTexto).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// Success shares the information icon; tmSimples, and any value no case names, gets no icon.
QMessageBox::Icon icone(TTipoMensagem aTipo)
{
    switch (aTipo) {
    case TTipoMensagem::tmInformacao:
    case TTipoMensagem::tmSucesso:
        return QMessageBox::Information;
    case TTipoMensagem::tmAlerta:
        return QMessageBox::Warning;
    case TTipoMensagem::tmErro:
        return QMessageBox::Critical;
    case TTipoMensagem::tmSimples:
        break;
    }
    return QMessageBox::NoIcon;
}

// Null when no window of the program is active; the dialogs then open without a parent.
QWidget* janelaAtiva()
{
    return QApplication::activeWindow();
}

} // namespace

TLimitadorRepintura::TLimitadorRepintura(int aIntervaloMs) : FIntervaloMs(aIntervaloMs)
{
}

// The first call finds the clock not started, so it passes and starts it; each later pass restarts
// it. With 40 ms, calls at 0, 10 and 45 ms pass at 0 and 45 only.
bool TLimitadorRepintura::liberar()
{
    if (FRelogio.isValid() && FRelogio.elapsed() < FIntervaloMs)
        return false;
    FRelogio.start();
    return true;
}

void TInterfaceQt::mostrarMensagem(TTipoMensagem aTipo, const std::string& aTitulo, const std::string& aTexto)
{
    QMessageBox caixa(icone(aTipo), qt(aTitulo), textoDialogo(aTexto), QMessageBox::Ok, janelaAtiva());
    caixa.exec();
}

bool TInterfaceQt::perguntar(const std::string& aTitulo, const std::string& aTexto)
{
    QMessageBox caixa(QMessageBox::Question, qt(aTitulo), textoDialogo(aTexto), QMessageBox::Yes | QMessageBox::No,
                      janelaAtiva());
    caixa.button(QMessageBox::Yes)->setText(QStringLiteral("Sim"));
    caixa.button(QMessageBox::No)->setText(QStringLiteral("Não"));
    // Enter alone never agrees to what is asked: stopping a conversion, starting an update.
    caixa.setDefaultButton(QMessageBox::No);
    caixa.setEscapeButton(QMessageBox::No);
    return caixa.exec() == QMessageBox::Yes;
}

// A cancelled dialog returns an empty path, which lembrarPasta ignores, so the remembered folder
// stays and the caller gets "".
std::string TInterfaceQt::selecionarPasta(const std::string& aTitulo)
{
    // Each question (its title) keeps its own folder.
    const QString chave = QStringLiteral("pasta:") + qt(aTitulo);
    const QString pasta = QFileDialog::getExistingDirectory(janelaAtiva(), qt(aTitulo), pastaInicial(chave));
    lembrarPasta(chave, pasta, true);
    return pasta.toStdString();
}

std::vector<std::string> TInterfaceQt::selecionarArquivos(const std::string& aFiltro, bool aMultiplos)
{
    // Each page asks for its own kind of file: its filter keeps the page's folder.
    const QString chave = QStringLiteral("arquivos:") + qt(aFiltro);
    const QString pasta = pastaInicial(chave);
    QStringList escolhidos;
    if (aMultiplos) {
        escolhidos = QFileDialog::getOpenFileNames(janelaAtiva(), QStringLiteral("Abrir"), pasta, filtroQt(aFiltro));
    } else if (const QString arquivo =
                   QFileDialog::getOpenFileName(janelaAtiva(), QStringLiteral("Abrir"), pasta, filtroQt(aFiltro));
               !arquivo.isEmpty()) {
        escolhidos << arquivo;
    }
    // Only the folder of the first chosen file is kept; a cancelled dialog gives an empty list and
    // remembers nothing.
    if (!escolhidos.isEmpty())
        lembrarPasta(chave, escolhidos.front());
    std::vector<std::string> caminhos;
    for (const QString& caminho : escolhidos)
        caminhos.push_back(caminho.toStdString());
    return caminhos;
}

// The core may call this after every small step; the calls that come within the interval return at
// once without pumping.
void TInterfaceQt::processarEventos()
{
    if (FLimitador.liberar())
        QCoreApplication::processEvents();
}

// Reads name and patterns two at a time and drops an unpaired trailing name, so "A|*.a|B" gives "A
// (*.a)" and an empty string gives an empty filter.
QString filtroQt(const std::string& aFiltro)
{
    const QStringList partes = qt(aFiltro).split(QLatin1Char('|'));
    QStringList filtros;
    for (qsizetype i = 0; i + 1 < partes.size(); i += 2) {
        QString padroes = partes[i + 1];
        padroes.replace(QLatin1Char(';'), QLatin1Char(' '));
        filtros << partes[i] + QStringLiteral(" (") + padroes + QLatin1Char(')');
    }
    return filtros.join(QStringLiteral(";;"));
}

TBarraProgressoQt::TBarraProgressoQt(QProgressBar* aBarra) : FBarra(aBarra)
{
}

// Counts above int's range are divided down. For 5000000000 the divisor is 5000000000 / 2147483647
// + 1 = 3, so the range is 0..1666666666. A negative maximum becomes 0, and a 0..0 range shows as
// busy.
void TBarraProgressoQt::setMaximo(int64_t aMaximo)
{
    constexpr int64_t limite = std::numeric_limits<int>::max();
    aMaximo = std::max<int64_t>(aMaximo, 0);
    FDivisor = aMaximo > limite ? aMaximo / limite + 1 : 1;
    if (FBarra)
        FBarra->setRange(0, static_cast<int>(aMaximo / FDivisor));
}

// Divides by the divisor of the last setMaximo (1 before any), then clamps into the bar's range,
// so negative or overshooting values stay at its ends.
void TBarraProgressoQt::setValor(int64_t aValor)
{
    if (FBarra)
        FBarra->setValue(static_cast<int>(std::clamp<int64_t>(aValor / FDivisor, 0, FBarra->maximum())));
}

void TBarraProgressoQt::setVisivel(bool aVisivel)
{
    if (FBarra)
        FBarra->setVisible(aVisivel);
}

TTextoStatusQt::TTextoStatusQt(QLabel* aTexto) : FTexto(aTexto)
{
}

void TTextoStatusQt::setTexto(const std::string& aTexto)
{
    if (FTexto)
        FTexto->setText(qt(aTexto));
}

void TTextoStatusQt::setVisivel(bool aVisivel)
{
    if (FTexto)
        FTexto->setVisible(aVisivel);
}

} // namespace corvane
