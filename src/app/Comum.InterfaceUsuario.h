#pragma once
// The ports through which the core reaches a user interface. The desktop program, the command
// line and the tests each install their own implementation; the core never sees which one.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace corvane {

// The kinds of message dialog; tmSimples is a plain box with no icon and the program's name as title.
enum class TTipoMensagem { tmInformacao, tmAlerta, tmSucesso, tmErro, tmSimples };

// A progress bar owned by a window (or a sink that shows nothing).
class IBarraProgresso {
public:
    virtual ~IBarraProgresso() = default;
    virtual void setMaximo(int64_t aMaximo) = 0;
    virtual void setValor(int64_t aValor) = 0;
    virtual void setVisivel(bool aVisivel) = 0;
};

// A one-line status text owned by a window (or a sink that shows nothing).
class ITextoStatus {
public:
    virtual ~ITextoStatus() = default;
    virtual void setTexto(const std::string& aTexto) = 0;
    virtual void setVisivel(bool aVisivel) = 0;
    // Where a long stage stands, told after its status text: aFeitos of aTotal rows of aEtapa (a
    // record type, a sheet). A window's status text already says it; a terminal shows rate and time left.
    virtual void setAndamento(const std::string& aEtapa, int64_t aFeitos, int64_t aTotal)
    {
        (void)aEtapa, (void)aFeitos, (void)aTotal;
    }
};

// Dialogs, file and folder choice and the event pump. All calls happen on the user-interface thread.
class IInterfaceUsuario {
public:
    virtual ~IInterfaceUsuario() = default;
    // aTexto is already the full dialog text (message, CR LF, detail).
    virtual void mostrarMensagem(TTipoMensagem aTipo, const std::string& aTitulo, const std::string& aTexto) = 0;
    // True only for Yes; No and closing the dialog give false.
    virtual bool perguntar(const std::string& aTitulo, const std::string& aTexto) = 0;
    // The chosen folder, or empty when cancelled.
    virtual std::string selecionarPasta(const std::string& aTitulo) = 0;
    // Full paths of the chosen existing files in the dialog's order; empty when cancelled.
    // aFiltro holds description|pattern pairs ("Arquivos Xml|*.xml").
    virtual std::vector<std::string> selecionarArquivos(const std::string& aFiltro, bool aMultiplos) = 0;
    // Lets the user interface repaint and handle pending input during long work.
    virtual void processarEventos() = 0;
};

// Installs the port used by every free function of the core; returns the previous one.
std::shared_ptr<IInterfaceUsuario> instalarInterfaceUsuario(std::shared_ptr<IInterfaceUsuario> aInterface);
// The installed port; a silent one (no dialogs, every question answered No) until one is installed.
IInterfaceUsuario& interfaceUsuario();

// Sinks that display nothing, for an import called without a window's controls.
class TBarraProgressoNula final : public IBarraProgresso {
public:
    void setMaximo(int64_t) override {}
    void setValor(int64_t) override {}
    void setVisivel(bool) override {}
};

class TTextoStatusNulo final : public ITextoStatus {
public:
    void setTexto(const std::string&) override {}
    void setVisivel(bool) override {}
};

} // namespace corvane
