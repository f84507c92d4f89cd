// Corvane: the desktop program.
#include "Aplicacao.h"
#include "qt/Comum.InterfaceQt.h"
#include "uMenuPrincipal.h"

#include <QScreen>

int main(int argc, char** argv)
{
    corvane::gui::TAplicacao aplicacao(argc, argv);
    corvane::instalarInterfaceUsuario(std::make_shared<corvane::TInterfaceQt>());
    corvane::gui::TfrmMenuPrincipal janela;
    if (const QScreen* tela = aplicacao.primaryScreen())
        janela.ajustarATela(tela->availableGeometry());
    janela.show();
    return aplicacao.exec();
}
