#pragma once
// A conversion's progress carried from its worker to an import page: the core reports through
// IBarraProgresso and ITextoStatus on the worker; queued signals set the page's bar and text on the
// user-interface thread, the bar a few dozen times a second at most. "Cancelar" reaches the
// conversion through the stop token.
#include "app/Comum.Conversao.h"
#include "qt/Comum.InterfaceQt.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <stop_token>

class QLabel;
class QProgressBar;

namespace corvane::gui {

class TSinaisAndamento final : public QObject {
    Q_OBJECT

signals:
    void maximo(qint64 aMaximo);
    void valor(qint64 aValor);
    void barraVisivel(bool aVisivel);
    void texto(const QString& aTexto);
    void textoVisivel(bool aVisivel);
};

class TAndamentoJanela {
public:
    // Created on the user-interface thread; aBarra and aTexto outlive it.
    TAndamentoJanela(QProgressBar* aBarra, QLabel* aTexto);
    TAndamentoJanela(const TAndamentoJanela&) = delete;
    TAndamentoJanela& operator=(const TAndamentoJanela&) = delete;

    // What the conversion on the worker reports to and checks.
    const TAndamento& andamento() const noexcept { return FAndamento; }
    void cancelar() noexcept { FParar.request_stop(); }
    bool cancelado() const noexcept { return FParar.stop_requested(); }

private:
    class TBarra final : public IBarraProgresso {
    public:
        explicit TBarra(TSinaisAndamento& aSinais) : FSinais(aSinais) {}
        void setMaximo(int64_t aMaximo) override;
        void setValor(int64_t aValor) override;
        void setVisivel(bool aVisivel) override;

    private:
        TSinaisAndamento& FSinais;
        int64_t FMaximo = 0;
        std::chrono::steady_clock::time_point FUltimo{};
    };
    class TTexto final : public ITextoStatus {
    public:
        explicit TTexto(TSinaisAndamento& aSinais) : FSinais(aSinais) {}
        void setTexto(const std::string& aTexto) override;
        void setVisivel(bool aVisivel) override;

    private:
        TSinaisAndamento& FSinais;
    };

    TSinaisAndamento FSinais;
    TBarra FBarra;
    TTexto FTexto;
    std::stop_source FParar;
    TAndamento FAndamento;
};

} // namespace corvane::gui
