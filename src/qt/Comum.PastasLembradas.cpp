/*
 * Reads and writes one remembered folder per dialog key in the user-scope INI settings. Each call
 * opens a fresh QSettings, so nothing is cached between calls.
 */
#include "qt/Comum.PastasLembradas.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>

namespace corvane {
namespace {

// ~/.config/Corvane/Preferencias.ini on Linux.
QSettings preferencias()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Corvane"),
                     QStringLiteral("Preferencias"));
}

// A dialog's key may hold '/' and other characters QSettings reads as structure.
QString chaveConfig(const QString& aChave)
{
    // Percent-encoding turns '/', ':' and '|' into %XX, so a key like "arquivos:XML|*.xml" stays
    // one entry under the Pastas group.
    return QStringLiteral("Pastas/") + QString::fromLatin1(QUrl::toPercentEncoding(aChave));
}

} // namespace

QString pastaInicial(const QString& aChave)
{
    const QString lembrada = preferencias().value(chaveConfig(aChave)).toString();
    // A remembered folder that no longer exists falls through to the defaults below.
    if (!lembrada.isEmpty() && QFileInfo(lembrada).isDir())
        return lembrada;
    const QString documentos = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileInfo(documentos).isDir() ? documentos : QDir::homePath();
}

void lembrarPasta(const QString& aChave, const QString& aEscolhido, bool aEhPasta)
{
    if (aEscolhido.isEmpty())
        return;
    // A chosen file gives its containing folder, and a chosen folder gives itself, both made
    // absolute.
    const QString pasta = aEhPasta ? QFileInfo(aEscolhido).absoluteFilePath() : QFileInfo(aEscolhido).absolutePath();
    auto config = preferencias();
    config.setValue(chaveConfig(aChave), pasta);
}

} // namespace corvane
