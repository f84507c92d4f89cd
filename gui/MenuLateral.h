#pragma once
// The side menu of the home page: a navigation pane, icons only when collapsed
// (47 wide), icons and captions when open (250 wide); its background fades in
// and out as it opens and closes.
#include <QColor>
#include <QWidget>

class QToolButton;
class QVariantAnimation;

namespace corvane::gui {

class TMenuLateral final : public QWidget {
public:
    static constexpr int larguraFechado = 47;
    static constexpr int larguraAberto = 250;
    static constexpr int duracaoAnimacaoMs = 200;

    explicit TMenuLateral(QWidget* aPai);

    void abrir();
    void fechar();
    void alternar();
    bool aberto() const { return FAberto; }
    // The background colour being shown (transparent when collapsed).
    QColor corFundo() const { return FCorFundo; }

    QToolButton* btnMaster;
    QToolButton* btnImportarTXT;
    QToolButton* btnImportarExcel;
    QToolButton* btnImportarXML;
    QToolButton* btnValidar;
    QToolButton* btnCruzar;
    QToolButton* btnDadosCadastrais;
    QToolButton* btnSair;

protected:
    void paintEvent(QPaintEvent* aEvento) override;

private:
    QToolButton* criarEntrada(const QString& aTexto, const QString& aNome, const QString& aIcone);
    void setCorFundo(const QColor& aCor);
    void setLargura(int aLargura);

    bool FAberto = false;
    QColor FCorFundo;
    QVariantAnimation* FAnimacaoAbrir;
    QVariantAnimation* FAnimacaoFechar;
};

} // namespace corvane::gui
