#pragma once
// The user-interface ports on Qt, one behaviour for the desktop program and the updater: message
// boxes, the file and folder dialogs, the event pump, and a window's progress bar and status text.
#include "app/Comum.InterfaceUsuario.h"

#include <QElapsedTimer>
#include <QPointer>

class QLabel;
class QProgressBar;
class QWidget;

namespace corvane {

// Lets through at most one repaint per interval, however often the core asks.
class TLimitadorRepintura {
public:
    explicit TLimitadorRepintura(int aIntervaloMs = 40);
    // True when the interval has passed since the last time it said true.
    bool liberar();

private:
    int FIntervaloMs;
    QElapsedTimer FRelogio;
};

class TInterfaceQt final : public IInterfaceUsuario {
public:
    void mostrarMensagem(TTipoMensagem aTipo, const std::string& aTitulo, const std::string& aTexto) override;
    bool perguntar(const std::string& aTitulo, const std::string& aTexto) override;
    std::string selecionarPasta(const std::string& aTitulo) override;
    std::vector<std::string> selecionarArquivos(const std::string& aFiltro, bool aMultiplos) override;
    void processarEventos() override;

private:
    TLimitadorRepintura FLimitador;
};

// "Arquivos de Excel|*.xls;*.xlsx" → "Arquivos de Excel (*.xls *.xlsx)", pairs
// joined by ";;".
QString filtroQt(const std::string& aFiltro);

// A window's progress bar; the core counts in 64 bits, the bar in int, so large counts are scaled.
// A maximum of 0 (or less) shows work going on without a known end.
class TBarraProgressoQt final : public IBarraProgresso {
public:
    explicit TBarraProgressoQt(QProgressBar* aBarra);
    void setMaximo(int64_t aMaximo) override;
    void setValor(int64_t aValor) override;
    void setVisivel(bool aVisivel) override;

private:
    QPointer<QProgressBar> FBarra;
    int64_t FDivisor = 1;
};

class TTextoStatusQt final : public ITextoStatus {
public:
    explicit TTextoStatusQt(QLabel* aTexto);
    void setTexto(const std::string& aTexto) override;
    void setVisivel(bool aVisivel) override;

private:
    QPointer<QLabel> FTexto;
};

} // namespace corvane
