#include "Comum.InterfaceQt.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>

#include <limits>

namespace corvane {
namespace {

QString qt(const std::string& aTexto)
{
    return QString::fromStdString(aTexto);
}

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

// "Arquivos Xml|*.xml|Todos|*.*" → "Arquivos Xml (*.xml);;Todos (*.*)".
QString filtroQt(const std::string& aFiltro)
{
    const auto partes = qt(aFiltro).split('|');
    QStringList filtros;
    for (qsizetype i = 0; i + 1 < partes.size(); i += 2)
        filtros << partes[i] + " (" + QString(partes[i + 1]).replace(';', ' ') + ")";
    return filtros.join(";;");
}

} // namespace

void TBarraProgressoQt::setMaximo(int64_t aMaximo)
{
    FEscala = 1;
    while (aMaximo / FEscala > std::numeric_limits<int>::max())
        FEscala *= 1024;
    // A maximum of 0 makes the bar show that work goes on without a known end.
    FBarra->setRange(0, static_cast<int>(std::max<int64_t>(aMaximo, 0) / FEscala));
}

void TBarraProgressoQt::setValor(int64_t aValor)
{
    FBarra->setValue(static_cast<int>(std::min<int64_t>(aValor / FEscala, FBarra->maximum())));
}

void TBarraProgressoQt::setVisivel(bool aVisivel)
{
    FBarra->setVisible(aVisivel);
}

void TTextoStatusQt::setTexto(const std::string& aTexto)
{
    FLabel->setText(qt(aTexto));
}

void TTextoStatusQt::setVisivel(bool aVisivel)
{
    FLabel->setVisible(aVisivel);
}

void TInterfaceUsuarioQt::mostrarMensagem(TTipoMensagem aTipo, const std::string& aTitulo, const std::string& aTexto)
{
    QMessageBox caixa(icone(aTipo), qt(aTitulo), qt(aTexto), QMessageBox::Ok, QApplication::activeWindow());
    caixa.exec();
}

bool TInterfaceUsuarioQt::perguntar(const std::string& aTitulo, const std::string& aTexto)
{
    return QMessageBox::question(QApplication::activeWindow(), qt(aTitulo), qt(aTexto),
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

std::string TInterfaceUsuarioQt::selecionarPasta(const std::string& aTitulo)
{
    return QFileDialog::getExistingDirectory(QApplication::activeWindow(), qt(aTitulo)).toStdString();
}

std::vector<std::string> TInterfaceUsuarioQt::selecionarArquivos(const std::string& aFiltro, bool aMultiplos)
{
    QStringList escolhidos;
    if (aMultiplos)
        escolhidos = QFileDialog::getOpenFileNames(QApplication::activeWindow(), {}, {}, filtroQt(aFiltro));
    else if (const auto arquivo = QFileDialog::getOpenFileName(QApplication::activeWindow(), {}, {}, filtroQt(aFiltro));
             !arquivo.isEmpty())
        escolhidos << arquivo;
    std::vector<std::string> arquivos;
    for (const auto& arquivo : escolhidos)
        arquivos.push_back(arquivo.toStdString());
    return arquivos;
}

void TInterfaceUsuarioQt::processarEventos()
{
    QCoreApplication::processEvents();
}

} // namespace corvane
