#pragma once
// What the window tests share: a program folder of their own (CORVANE_HOME)
// holding the built settings and sealed layouts, a scripted user-interface
// port, and the registry through which the test program's entry runs one test
// class by name.
#include "InterfaceRoteirizada.h"
#include "PastaTemporaria.h"
#include "VariavelAmbiente.h"
#include "uMenuPrincipal.h"

#include <QObject>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace corvane::teste {

// A program folder in a temporary folder: Corvane.ini and Data/Config.ini,
// Data/Config2.ini of the build; CORVANE_HOME points at it for the object's
// lifetime.
class TCasaPrograma {
public:
    TCasaPrograma();
    const std::filesystem::path& pasta() const { return FPasta.caminho(); }
    std::filesystem::path dados() const { return FPasta.caminho() / "Data"; }
    // Writes a file inside the folder (bytes as given) and returns its path.
    std::filesystem::path escrever(const std::string& aNome, const std::string& aConteudo) const
    {
        return FPasta.escrever(aNome, aConteudo);
    }

private:
    TPastaTemporaria FPasta;
    TVariavelAmbiente FHome;
};

// A customer record as the last login left it: 44.444.444/0001-… and version 7 of the configuration.
extern const std::string kRegistroCliente;
// Writes aJson sealed into Data/Data.ini, as the program stores its customer record.
void gravarRegistroCliente(const TCasaPrograma& aCasa, const std::string& aJson);

// The main window shown in its own program folder with a customer record (so it opens on the home
// page), with the scripted port installed.
struct TJanelaDeTeste {
    TJanelaDeTeste();
    TCasaPrograma Casa;
    TInterfaceInstalada Ui;
    bool Registro;
    gui::TfrmMenuPrincipal Janela;
};

// Every file and folder under aPasta, sorted: compared before and after a run that must write nothing.
std::vector<std::filesystem::path> conteudoPasta(const std::filesystem::path& aPasta);

using TFabricaTeste = std::function<std::unique_ptr<QObject>()>;
std::map<std::string, TFabricaTeste>& testesGui();

struct TRegistroTeste {
    TRegistroTeste(const std::string& aNome, TFabricaTeste aFabrica) { testesGui()[aNome] = std::move(aFabrica); }
};

} // namespace corvane::teste

#define CORVANE_TESTE_GUI(Classe)                                                                                      \
    static const corvane::teste::TRegistroTeste registro##Classe(#Classe, [] { return std::make_unique<Classe>(); })
