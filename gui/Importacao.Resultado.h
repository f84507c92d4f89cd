#pragma once
// The end of a completed import: what was written, with its full path, one click away from being
// opened (the file, or its folder) with the system's own programs.
#include <QMessageBox>

#include <string>
#include <vector>

class QPushButton;

namespace corvane::gui {

struct TResultadoImportacao {
    // Full paths of what the import wrote, in writing order.
    std::vector<std::string> Arquivos;
    // A workbook ("Abrir planilha") or SPED text files ("Abrir arquivo").
    bool Planilha = true;
    // What the user should know of a conversion that went through (values kept as text, totals
    // rewritten), shown in the dialog's details.
    std::vector<std::string> Avisos;
    // The sheets of each record type too long for one sheet: {"C100", "C100_2", …}.
    std::vector<std::vector<std::string>> PlanilhasDivididas;
    // The dialog's first line when it is no import ("Planilha de achados gravada com sucesso.").
    std::string Conclusao{};
};

// "Importação concluída com sucesso." (or the result's own conclusion), the path(s) written, the
// record types split over several sheets, and a pointer to the details when there are warnings.
QString textoResultado(const TResultadoImportacao& aResultado);

class TDialogoResultado final : public QMessageBox {
public:
    TDialogoResultado(const TResultadoImportacao& aResultado, QWidget* aPai);

    // "Abrir planilha" or "Abrir arquivo"; only when one file was written (null otherwise).
    QPushButton* btnAbrirArquivo = nullptr;
    QPushButton* btnAbrirPasta;
    QPushButton* btnFechar;

private:
    TResultadoImportacao FResultado;
};

} // namespace corvane::gui
