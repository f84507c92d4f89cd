#pragma once
// The findings of a validation as the rows of the page's table, in the command line's columns.
// Sorting reorders a view of the findings, never the findings themselves: the workbook is written
// from them in the order they were found, on a worker, while the table stays sortable.
#include "validacao/Validacao.Achado.h"

#include <QAbstractTableModel>

#include <memory>
#include <vector>

namespace corvane::gui {

using TListaAchados = std::shared_ptr<const std::vector<validacao::TAchado>>;

class TModeloAchados final : public QAbstractTableModel {
public:
    enum TColuna { cArquivo, cLinha, cRegistro, cCampo, cValor, cRegra, cSeveridade, cMensagem, quantidadeColunas };

    explicit TModeloAchados(QObject* aPai = nullptr);

    void definir(TListaAchados aAchados);
    const TListaAchados& achados() const { return FAchados; }

    int rowCount(const QModelIndex& aPai = {}) const override;
    int columnCount(const QModelIndex& aPai = {}) const override;
    QVariant data(const QModelIndex& aIndice, int aPapel = Qt::DisplayRole) const override;
    QVariant headerData(int aSecao, Qt::Orientation aOrientacao, int aPapel = Qt::DisplayRole) const override;
    void sort(int aColuna, Qt::SortOrder aOrdem = Qt::AscendingOrder) override;

private:
    const validacao::TAchado& achado(int aLinha) const;

    TListaAchados FAchados;
    std::vector<std::size_t> FOrdem;
};

} // namespace corvane::gui
