// Qt's own dialogs in Portuguese, and the file dialogs opening where their page's user left them,
// session after session, from the user's settings.
#include "Comum.Idioma.h"
#include "TesteGui.h"
#include "qt/Comum.InterfaceQt.h"
#include "qt/Comum.PastasLembradas.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <fstream>

using namespace corvane;
using namespace corvane::gui;

namespace {

const std::string kFiltroTxt = "Arquivos de Texto|*.txt";
const std::string kFiltroXml = "Arquivos Xml|*.xml";

QString documentos()
{
    const QString pasta = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileInfo(pasta).isDir() ? pasta : QDir::homePath();
}

// Opens the Qt port's file dialog for aFiltro, notes the folder it shows and chooses aArquivo.
std::vector<std::string> escolherNoDialogo(const std::string& aFiltro, const QString& aArquivo, QString& aPastaVista)
{
    QTimer::singleShot(0, [&aPastaVista, aArquivo] {
        auto* dialogo = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialogo)
            return;
        aPastaVista = dialogo->directory().absolutePath();
        dialogo->selectFile(aArquivo);
        static_cast<QDialog*>(dialogo)->accept();
    });
    return TInterfaceQt().selecionarArquivos(aFiltro, true);
}

} // namespace

class TesteDialogosArquivo : public QObject {
    Q_OBJECT

private slots:
    void qtEmPortugues()
    {
        QVERIFY(instalarTraducaoQt(*qApp));
        QDialogButtonBox botoes(QDialogButtonBox::Cancel | QDialogButtonBox::Open);
        QCOMPARE(botoes.button(QDialogButtonBox::Cancel)->text().remove('&'), QString("Cancelar"));
        QCOMPARE(botoes.button(QDialogButtonBox::Open)->text().remove('&'), QString("Abrir"));
        QCOMPARE(QLocale().name(), QString("pt_BR"));
    }

    void pastaLembradaPorPagina()
    {
        // The settings live in the user's configuration folder, never beside the program.
        const QString config =
            QSettings(QSettings::IniFormat, QSettings::UserScope, "Corvane", "Preferencias").fileName();
        QVERIFY(config.startsWith(QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME"))));

        QTemporaryDir pasta;
        const QString arquivo = pasta.filePath("efd.txt");
        std::ofstream(arquivo.toStdString()) << "|0000|\n";

        // The first time: the documents folder.
        QString vista;
        QCOMPARE(escolherNoDialogo(kFiltroTxt, arquivo, vista), std::vector<std::string>{arquivo.toStdString()});
        QCOMPARE(vista, documentos());
        QCOMPARE(QSettings(config, QSettings::IniFormat).allKeys().size(), 1);

        // Then where the file was chosen, for this page only.
        QCOMPARE(pastaInicial(QStringLiteral("arquivos:") + QString::fromStdString(kFiltroTxt)), pasta.path());
        escolherNoDialogo(kFiltroTxt, arquivo, vista);
        QCOMPARE(vista, pasta.path());
        QCOMPARE(pastaInicial(QStringLiteral("arquivos:") + QString::fromStdString(kFiltroXml)), documentos());

        // A remembered folder that is gone gives the documents folder again.
        const QString lembrada = pasta.path();
        pasta.remove();
        QCOMPARE(pastaInicial(QStringLiteral("arquivos:") + QString::fromStdString(kFiltroTxt)), documentos());
        QVERIFY(!QFileInfo(lembrada).exists());
    }
};

CORVANE_TESTE_GUI(TesteDialogosArquivo);
#include "TesteDialogosArquivo.moc"
