/*
 * Builds the message shown after a successful conversion and wraps it in a message box whose
 * buttons open the written file or its folder with the desktop's default program. textoResultado
 * turns a TResultadoImportacao into the visible text. The dialog passes that text to QMessageBox
 * and keeps its own copy of the result, which the button handlers read when clicked. Warnings go
 * to the details pane, and the main text only points to them.
 */
#include "Importacao.Resultado.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QPushButton>
#include <QUrl>

namespace corvane::gui {

QString textoResultado(const TResultadoImportacao& aResultado)
{
    // An empty Conclusao means a plain import, so the stock sentence is used; any other conclusion
    // replaces it.
    QString texto = aResultado.Conclusao.empty() ? QStringLiteral("Importação concluída com sucesso.")
                                                 : QString::fromStdString(aResultado.Conclusao);
    // With no file written, the text stops at the conclusion: no file list, no split sheets and no
    // note about warnings.
    if (aResultado.Arquivos.empty())
        return texto;
    texto += aResultado.Arquivos.size() == 1 ? QStringLiteral("\n\nArquivo gerado:")
                                             : QStringLiteral("\n\nArquivos gerados:");
    for (const auto& arquivo : aResultado.Arquivos)
        texto += QStringLiteral("\n") + QString::fromStdString(arquivo);
    if (!aResultado.PlanilhasDivididas.empty()) {
        texto += QStringLiteral("\n\nRegistros com mais linhas do que cabem em uma planilha continuam nas "
                                "planilhas seguintes:");
        // Each inner list becomes one line; for example, {"C100", "C100_2"} gives "C100, C100_2".
        for (const auto& planilhas : aResultado.PlanilhasDivididas) {
            QStringList nomes;
            for (const auto& nome : planilhas)
                nomes << QString::fromStdString(nome);
            texto += QStringLiteral("\n") + nomes.join(QStringLiteral(", "));
        }
    }
    // Only a pointer goes here; the warnings themselves become the detailed text in the
    // constructor.
    if (!aResultado.Avisos.empty())
        texto += QStringLiteral("\n\nVeja os avisos da importação nos detalhes.");
    return texto;
}

// The base starts with NoButton so that only the buttons added below appear. FResultado is a copy
// held by the dialog, so the click handlers can still read the paths after the caller's result is
// gone.
TDialogoResultado::TDialogoResultado(const TResultadoImportacao& aResultado, QWidget* aPai)
    : QMessageBox(QMessageBox::Information, QStringLiteral("Sucesso"), textoResultado(aResultado), NoButton, aPai),
      FResultado(aResultado)
{
    setObjectName(QStringLiteral("dlgResultado"));
    // The paths can be selected and copied.
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The button box shows every button it holds when laid out: one hidden here would come back.
    if (FResultado.Arquivos.size() == 1) {
        // Offered only when exactly one path was written; with several paths, btnAbrirArquivo
        // stays null.
        btnAbrirArquivo =
            addButton(FResultado.Planilha ? QStringLiteral("Abrir planilha") : QStringLiteral("Abrir arquivo"),
                      QMessageBox::ActionRole);
        btnAbrirArquivo->setObjectName(QStringLiteral("btnAbrirArquivo"));
        connect(btnAbrirArquivo, &QPushButton::clicked, this, [this] {
            QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(FResultado.Arquivos.front())));
        });
    }
    btnAbrirPasta = addButton(QStringLiteral("Abrir pasta"), QMessageBox::ActionRole);
    btnAbrirPasta->setObjectName(QStringLiteral("btnAbrirPasta"));
    btnAbrirPasta->setVisible(!FResultado.Arquivos.empty());
    btnFechar = addButton(QStringLiteral("Fechar"), QMessageBox::AcceptRole);
    btnFechar->setObjectName(QStringLiteral("btnFechar"));
    // Fechar is both the default and the escape button, so Enter and Esc both close the dialog.
    setDefaultButton(btnFechar);
    if (!FResultado.Avisos.empty()) {
        QString detalhes;
        for (const auto& aviso : FResultado.Avisos)
            detalhes += (detalhes.isEmpty() ? QString() : QStringLiteral("\n\n")) + QString::fromStdString(aviso);
        setDetailedText(detalhes);
    }
    setEscapeButton(btnFechar);

    connect(btnAbrirPasta, &QPushButton::clicked, this, [this] {
        // absolutePath gives the directory that holds the first written path, not the file itself.
        const QFileInfo primeiro(QString::fromStdString(FResultado.Arquivos.front()));
        QDesktopServices::openUrl(QUrl::fromLocalFile(primeiro.absolutePath()));
    });
}

} // namespace corvane::gui
