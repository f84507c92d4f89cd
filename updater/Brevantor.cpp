// Brevantor: installs a new release of Corvane from the link the main program hands over as its one
// argument, then starts the main program again.
#include "View.Atualizar.h"
#include "qt/Comum.InterfaceQt.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication aplicacao(argc, argv);
    corvane::instalarInterfaceUsuario(std::make_shared<corvane::TInterfaceQt>());
    corvane::TviewBrevantor janela;
    if (!janela.FormCreate(QApplication::arguments()))
        return 0;
    janela.show();
    return QApplication::exec();
}
