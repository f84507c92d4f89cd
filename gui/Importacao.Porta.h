#pragma once
// The user-interface port for one import started from the window, laid over the installed port
// for the import's duration: the files the import asks for are the dropped ones when there are
// any (no dialog), and the files chosen are checked before the import reads them, so that a file
// of another kind is refused by name instead of failing in the middle of the conversion.
#include "Comum.InterfaceUsuario.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace corvane::gui {

using TVerificacaoArquivos = std::function<void(const std::vector<std::string>&)>;

class TPortaImportacao final : public IInterfaceUsuario {
public:
    TPortaImportacao(std::shared_ptr<IInterfaceUsuario> aBase, TVerificacaoArquivos aVerificar,
                     std::vector<std::string> aSoltos);

    void mostrarMensagem(TTipoMensagem aTipo, const std::string& aTitulo, const std::string& aTexto) override;
    bool perguntar(const std::string& aTitulo, const std::string& aTexto) override;
    std::string selecionarPasta(const std::string& aTitulo) override;
    std::vector<std::string> selecionarArquivos(const std::string& aFiltro, bool aMultiplos) override;
    void processarEventos() override;

private:
    std::shared_ptr<IInterfaceUsuario> FBase;
    TVerificacaoArquivos FVerificar;
    std::vector<std::string> FSoltos;
};

// Lays a TPortaImportacao over the installed port and puts the previous one back when it goes.
class TImportacaoVerificada {
public:
    TImportacaoVerificada(TVerificacaoArquivos aVerificar, std::vector<std::string> aSoltos);
    ~TImportacaoVerificada();
    TImportacaoVerificada(const TImportacaoVerificada&) = delete;
    TImportacaoVerificada& operator=(const TImportacaoVerificada&) = delete;

private:
    std::shared_ptr<IInterfaceUsuario> FAnterior;
};

} // namespace corvane::gui
