#pragma once
// The page "Validar SPED": the files to check (chosen or dropped), the summary of the last run and
// its findings in a sortable table, and "Salvar planilha" for the findings workbook. The runs
// themselves belong to the window, which runs them on its worker.
#include "Importacao.AreaStatus.h"
#include "Validacao.ModeloAchados.h"
#include "validacao/Validacao.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QTableView;

namespace corvane::gui {

class TPaginaValidar final : public QWidget {
public:
    explicit TPaginaValidar(QWidget* aPai);

    // The findings and summary of a completed run, replacing the last ones.
    void mostrar(TListaAchados aAchados, const validacao::TResultadoValidacao& aResultado);
    // While any work of the window runs, nothing new starts from here.
    void setOcupada(bool aOcupada);
    const TListaAchados& achados() const { return modelo->achados(); }
    bool temResultado() const { return FTemResultado; }

    QPushButton* btnEscolher;
    QPushButton* btnSalvar;
    QLabel* txtResumo;
    QTableView* tabela;
    TModeloAchados* modelo;
    TAreaStatus status;

private:
    bool FTemResultado = false;
    bool FOcupada = false;
};

} // namespace corvane::gui
