#pragma once
// The folder each file dialog showed last, kept across sessions in the user's own settings (never
// in the program's folder), so that a page's dialog opens where its user left it.
#include <QString>

namespace corvane {

// Where the dialog known by aChave opens: the folder remembered for it while it still exists,
// else the user's documents folder.
QString pastaInicial(const QString& aChave);
// Remembers the folder of aEscolhido (a chosen file, or a chosen folder itself) for aChave.
void lembrarPasta(const QString& aChave, const QString& aEscolhido, bool aEhPasta = false);

} // namespace corvane
