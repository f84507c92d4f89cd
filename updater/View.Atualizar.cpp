#include "View.Atualizar.h"

#include "Service.Brevantor.h"
#include "app/Comum.Ambiente.h"
#include "app/Comum.Erros.h"
#include "app/Comum.Mensagens.h"
#include "app/Comum.Plataforma.h"

#include <QApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>

#include <filesystem>

namespace corvane {

TviewBrevantor::TviewBrevantor()
    : lblProgresso(new QLabel(this)), ProgressBar1(new QProgressBar(this)), FBarra(ProgressBar1), FTexto(lblProgresso)
{
    setWindowTitle(QString::fromUtf8("Corvane - Atualizando a Versão "));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setFixedSize(571, 204);
    setFont(QFont("Segoe UI", 9));

    lblProgresso->setGeometry(48, 76, 473, 21);
    lblProgresso->setAlignment(Qt::AlignCenter);
    lblProgresso->setText("Aguarde..");
    QFont fonteRotulo("Segoe UI");
    fonteRotulo.setPixelSize(16);
    lblProgresso->setFont(fonteRotulo);
    QPalette cores = lblProgresso->palette();
    cores.setColor(QPalette::WindowText, QColor(0, 112, 40));
    lblProgresso->setPalette(cores);

    ProgressBar1->setGeometry(48, 103, 473, 17);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setValue(0);

    if (const auto* tela = QGuiApplication::primaryScreen())
        move(tela->availableGeometry().center() - rect().center());
}

bool TviewBrevantor::FormCreate(const QStringList& aArgumentos)
{
    FLink = aArgumentos.size() > 1 ? aArgumentos[1].toStdString() : std::string();
    if (FLink.empty() && depuradorPresente())
        FLink = configuracaoAmbiente("LinkDownloadDesenvolvimento");
    if (FLink.empty()) {
        mensagemSimples("A atualização deve ser feita pelo módulo principal.");
        return false;
    }
    return true;
}

void TviewBrevantor::showEvent(QShowEvent* aEvento)
{
    QWidget::showEvent(aEvento);
    if (FAtivada)
        return;
    FAtivada = true;
    // After the first paint: the window is on screen before the work starts.
    QTimer::singleShot(0, this, &TviewBrevantor::FormActivate);
}

void TviewBrevantor::FormActivate()
{
    interfaceUsuario().processarEventos();
    bool abrirSistema = true;
    try {
        const auto brevantor = TBrevantor::New(FLink, FBarra, FTexto);
        brevantor->AtualizarVersao(abrirSistema);
        if (!brevantor->Falha().empty())
            mensagemErro(brevantor->Falha());
    } catch (const std::exception& e) {
        // The archive could not be opened or unpacked: nothing was installed, the old program stays.
        mensagemErro(e.what());
    }
    if (abrirSistema)
        abrirArquivo("Corvane");
    close();
}

void TviewBrevantor::abrirArquivo(const std::string& aNomeArquivo)
{
    const auto arquivo = pastaPrograma() / aNomeArquivo;
    if (!std::filesystem::exists(arquivo)) {
        mensagemSimples("Arquivo não encontrado: " + arquivo.string());
        return;
    }
    try {
        iniciarPrograma(arquivo, {});
    } catch (const ECorvane& e) {
        mensagemSimples(e.what());
    }
}

void TviewBrevantor::paintEvent(QPaintEvent*)
{
    QPainter pintor(this);
    QLinearGradient degrade(0, 0, 0, height());
    degrade.setColorAt(0, QColor(199, 236, 226));
    degrade.setColorAt(1, QColor(94, 156, 135));
    pintor.fillRect(rect(), degrade);
}

} // namespace corvane
