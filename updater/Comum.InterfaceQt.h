#pragma once
// The user-interface ports on Qt Widgets: a window's progress bar and label, the message dialogs and
// the event pump.
#include "Comum.InterfaceUsuario.h"

class QLabel;
class QProgressBar;
class QWidget;

namespace corvane {

class TBarraProgressoQt final : public IBarraProgresso {
public:
    explicit TBarraProgressoQt(QProgressBar* aBarra) : FBarra(aBarra) { }
    // QProgressBar counts in int: sizes beyond its range are shown in steps of a power of 1024.
    void setMaximo(int64_t aMaximo) override;
    void setValor(int64_t aValor) override;
    void setVisivel(bool aVisivel) override;

private:
    QProgressBar* FBarra;
    int64_t FEscala = 1;
};

class TTextoStatusQt final : public ITextoStatus {
public:
    explicit TTextoStatusQt(QLabel* aLabel) : FLabel(aLabel) { }
    void setTexto(const std::string& aTexto) override;
    void setVisivel(bool aVisivel) override;

private:
    QLabel* FLabel;
};

class TInterfaceUsuarioQt final : public IInterfaceUsuario {
public:
    void mostrarMensagem(TTipoMensagem aTipo, const std::string& aTitulo, const std::string& aTexto) override;
    bool perguntar(const std::string& aTitulo, const std::string& aTexto) override;
    std::string selecionarPasta(const std::string& aTitulo) override;
    std::vector<std::string> selecionarArquivos(const std::string& aFiltro, bool aMultiplos) override;
    void processarEventos() override;
};

} // namespace corvane
