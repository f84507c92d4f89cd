#pragma once
// The page "Cruzar XML × SPED": the EFD file(s) and the XML folder or files (chosen or dropped), the
// summary of the last cross-check and "Abrir planilha" for the workbook it wrote. The run itself
// belongs to the window, which runs it on its worker.
#include "Importacao.AreaStatus.h"
#include "cruzamento/Cruzamento.h"

#include <QWidget>

#include <string>
#include <vector>

class QLabel;
class QPushButton;

namespace corvane::gui {

class TPaginaCruzar final : public QWidget {
public:
    explicit TPaginaCruzar(QWidget* aPai);

    const std::vector<std::string>& sped() const { return FSped; }
    const std::vector<std::string>& xml() const { return FXml; }
    void definirSped(std::vector<std::string> aArquivos);
    void definirXml(std::vector<std::string> aEntradas);
    // Dropped files and folders: folders and .xml files are the XML side, text files the EFD.
    // Raises EDadosEntrada, naming the file, for a workbook.
    void soltar(const std::vector<std::string>& aEntradas);

    // The summary of a completed run and the workbook it wrote.
    void mostrar(const cruzamento::TResultadoCruzamento& aResultado);
    // While any work of the window runs, nothing new starts from here.
    void setOcupada(bool aOcupada);
    const std::string& planilha() const { return FPlanilha; }

    QPushButton* btnEscolherSped;
    QPushButton* btnEscolherPastaXml;
    QPushButton* btnEscolherArquivosXml;
    QPushButton* btnCruzar;
    QPushButton* btnAbrirPlanilha;
    QLabel* txtSped;
    QLabel* txtXml;
    QLabel* txtPlanilha;
    // Documents in the EFD, in the XML, matched, only in the XML, only in the EFD, with divergences,
    // problems: the figures of the summary, in that order.
    std::vector<QLabel*> valoresResumo;
    TAreaStatus status;

private:
    void atualizar();

    std::vector<std::string> FSped;
    std::vector<std::string> FXml;
    std::string FPlanilha;
    bool FOcupada = false;
};

} // namespace corvane::gui
