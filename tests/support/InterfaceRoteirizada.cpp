#include "InterfaceRoteirizada.h"

namespace corvane::teste {

void TInterfaceRoteirizada::contarThread()
{
    if (std::this_thread::get_id() != FThread)
        ++ChamadasForaDaJanela;
}

void TInterfaceRoteirizada::mostrarMensagem(TTipoMensagem aTipo, const std::string& aTitulo, const std::string& aTexto)
{
    contarThread();
    Mensagens.push_back({aTipo, aTitulo, aTexto});
}

bool TInterfaceRoteirizada::perguntar(const std::string&, const std::string& aTexto)
{
    contarThread();
    Perguntas.push_back(aTexto);
    if (Respostas.empty())
        return false;
    const bool resposta = Respostas.front();
    Respostas.pop_front();
    return resposta;
}

std::string TInterfaceRoteirizada::selecionarPasta(const std::string& aTitulo)
{
    contarThread();
    TitulosPasta.push_back(aTitulo);
    if (Pastas.empty())
        return {};
    auto pasta = Pastas.front();
    Pastas.pop_front();
    return pasta;
}

std::vector<std::string> TInterfaceRoteirizada::selecionarArquivos(const std::string& aFiltro, bool)
{
    contarThread();
    FiltrosArquivo.push_back(aFiltro);
    if (Arquivos.empty())
        return {};
    auto arquivos = Arquivos.front();
    Arquivos.pop_front();
    return arquivos;
}

TInterfaceInstalada::TInterfaceInstalada()
    : FInterface(std::make_shared<TInterfaceRoteirizada>()), FAnterior(instalarInterfaceUsuario(FInterface))
{
}

TInterfaceInstalada::~TInterfaceInstalada()
{
    instalarInterfaceUsuario(FAnterior);
}

} // namespace corvane::teste
