/*
 * Keeps the process-wide user-interface port in a function-local static. It starts as a silent
 * port that shows nothing, answers every question with false and selects no folder or file.
 */
#include "app/Comum.InterfaceUsuario.h"

namespace corvane {
namespace {

class TInterfaceSilenciosa final : public IInterfaceUsuario {
public:
    void mostrarMensagem(TTipoMensagem, const std::string&, const std::string&) override {}
    bool perguntar(const std::string&, const std::string&) override { return false; }
    std::string selecionarPasta(const std::string&) override { return {}; }
    std::vector<std::string> selecionarArquivos(const std::string&, bool) override { return {}; }
    void processarEventos() override {}
};

std::shared_ptr<IInterfaceUsuario>& instalada()
{
    static std::shared_ptr<IInterfaceUsuario> atual = std::make_shared<TInterfaceSilenciosa>();
    return atual;
}

} // namespace

std::shared_ptr<IInterfaceUsuario> instalarInterfaceUsuario(std::shared_ptr<IInterfaceUsuario> aInterface)
{
    auto anterior = instalada();
    // A null argument installs a fresh silent port, so interfaceUsuario always has an object to
    // return. The previous port is still handed back.
    instalada() = aInterface ? std::move(aInterface) : std::make_shared<TInterfaceSilenciosa>();
    return anterior;
}

IInterfaceUsuario& interfaceUsuario()
{
    return *instalada();
}

} // namespace corvane
