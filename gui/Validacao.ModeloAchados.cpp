#include "Validacao.ModeloAchados.h"

#include <QBrush>
#include <QColor>
#include <QFileInfo>

#include <algorithm>
#include <numeric>
#include <tuple>

namespace corvane::gui {
namespace {

QString qt(std::string_view aTexto)
{
    return QString::fromUtf8(aTexto.data(), static_cast<qsizetype>(aTexto.size()));
}

// By aChaveA against aChaveB, then by file and line, so that equal keys keep the reading order.
template <typename TChave>
bool antesPor(const TChave& aChaveA, const TChave& aChaveB, const validacao::TAchado& a, const validacao::TAchado& b)
{
    if (aChaveA != aChaveB)
        return aChaveA < aChaveB;
    return std::tie(a.Arquivo, a.Linha) < std::tie(b.Arquivo, b.Linha);
}

bool antes(const validacao::TAchado& a, const validacao::TAchado& b, int aColuna)
{
    switch (aColuna) {
    case TModeloAchados::cLinha:
        return antesPor(a.Linha, b.Linha, a, b);
    case TModeloAchados::cRegistro:
        return antesPor(a.Registro, b.Registro, a, b);
    case TModeloAchados::cCampo:
        return antesPor(a.Campo, b.Campo, a, b);
    case TModeloAchados::cValor:
        return antesPor(a.Valor, b.Valor, a, b);
    case TModeloAchados::cRegra:
        return antesPor(validacao::nomeRegra(a.Regra), validacao::nomeRegra(b.Regra), a, b);
    case TModeloAchados::cSeveridade:
        return antesPor(a.Severidade, b.Severidade, a, b);
    case TModeloAchados::cMensagem:
        return antesPor(a.Mensagem, b.Mensagem, a, b);
    default:
        return antesPor(a.Arquivo, b.Arquivo, a, b);
    }
}

} // namespace

TModeloAchados::TModeloAchados(QObject* aPai)
    : QAbstractTableModel(aPai), FAchados(std::make_shared<const std::vector<validacao::TAchado>>())
{
}

void TModeloAchados::definir(TListaAchados aAchados)
{
    beginResetModel();
    FAchados = std::move(aAchados);
    FOrdem.resize(FAchados->size());
    std::iota(FOrdem.begin(), FOrdem.end(), std::size_t{0});
    endResetModel();
}

const validacao::TAchado& TModeloAchados::achado(int aLinha) const
{
    return (*FAchados)[FOrdem[static_cast<std::size_t>(aLinha)]];
}

int TModeloAchados::rowCount(const QModelIndex& aPai) const
{
    return aPai.isValid() ? 0 : static_cast<int>(FOrdem.size());
}

int TModeloAchados::columnCount(const QModelIndex& aPai) const
{
    return aPai.isValid() ? 0 : quantidadeColunas;
}

QVariant TModeloAchados::data(const QModelIndex& aIndice, int aPapel) const
{
    if (!aIndice.isValid())
        return {};
    const validacao::TAchado& a = achado(aIndice.row());
    if (aPapel == Qt::ToolTipRole) {
        // The whole path and the whole message, which the columns may cut.
        if (aIndice.column() == cArquivo)
            return qt(a.Arquivo);
        if (aIndice.column() == cMensagem)
            return qt(a.Mensagem);
        return {};
    }
    if (aPapel == Qt::ForegroundRole && aIndice.column() == cSeveridade && a.Severidade == validacao::TSeveridade::Erro)
        return QBrush(QColor(0xA0, 0x10, 0x10));
    if (aPapel != Qt::DisplayRole)
        return {};
    switch (aIndice.column()) {
    case cArquivo:
        return QFileInfo(qt(a.Arquivo)).fileName();
    case cLinha:
        return QVariant::fromValue<qlonglong>(a.Linha);
    case cRegistro:
        return qt(a.Registro);
    case cCampo:
        return qt(a.Campo);
    case cValor:
        return qt(a.Valor);
    case cRegra:
        return qt(validacao::nomeRegra(a.Regra));
    case cSeveridade:
        return qt(validacao::nomeSeveridade(a.Severidade));
    default:
        return qt(a.Mensagem);
    }
}

QVariant TModeloAchados::headerData(int aSecao, Qt::Orientation aOrientacao, int aPapel) const
{
    if (aOrientacao != Qt::Horizontal || aPapel != Qt::DisplayRole)
        return QAbstractTableModel::headerData(aSecao, aOrientacao, aPapel);
    static const char* const titulos[quantidadeColunas] = {"Arquivo", "Linha", "Registro",   "Campo",
                                                           "Valor",   "Regra", "Severidade", "Mensagem"};
    return aSecao >= 0 && aSecao < quantidadeColunas ? QString::fromUtf8(titulos[aSecao]) : QVariant();
}

void TModeloAchados::sort(int aColuna, Qt::SortOrder aOrdem)
{
    beginResetModel();
    const auto& achados = *FAchados;
    std::stable_sort(FOrdem.begin(), FOrdem.end(), [&](std::size_t a, std::size_t b) {
        return aOrdem == Qt::AscendingOrder ? antes(achados[a], achados[b], aColuna)
                                            : antes(achados[b], achados[a], aColuna);
    });
    endResetModel();
}

} // namespace corvane::gui
