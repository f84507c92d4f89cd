// The window tests: each class runs as its own CTest test ("test_gui
// NomeDaClasse"), on Qt's offscreen platform so that no display is needed.
#include "TesteGui.h"
#include "app/uFuncoesUteis.h"

#include <QApplication>
#include <QTest>

#include <algorithm>
#include <iostream>

namespace corvane::teste {

std::map<std::string, TFabricaTeste>& testesGui()
{
    static std::map<std::string, TFabricaTeste> testes;
    return testes;
}

TCasaPrograma::TCasaPrograma() : FHome("CORVANE_HOME", FPasta.caminho().string())
{
    const std::filesystem::path bin(CORVANE_BIN_DIR);
    std::filesystem::create_directories(dados());
    std::filesystem::copy_file(bin / "Corvane.ini", pasta() / "Corvane.ini");
    for (const char* nome : {"Config.ini", "Config2.ini"})
        std::filesystem::copy_file(bin / "Data" / nome, dados() / nome);
}

const std::string kRegistroCliente =
    R"({"IdCliente":12,"NomeCliente":"Contabilidade Alfa Ltda","Email":"fiscal@alfa.com.br",)"
    R"("Telefone":"11987654321","Cpf_Cnpj":"11222333000181","Status":"A","IdProduto":1,)"
    R"("DescricaoProduto":"Corvane","IdConfiguracao":3,"VersaoConfiguracao":7})";

void gravarRegistroCliente(const TCasaPrograma& aCasa, const std::string& aJson)
{
    aCasa.escrever("Data/Data.ini", Criptografar(aJson));
}

TJanelaDeTeste::TJanelaDeTeste() : Registro((gravarRegistroCliente(Casa, kRegistroCliente), true))
{
    Janela.show();
    if (!QTest::qWaitForWindowExposed(&Janela))
        throw std::runtime_error("a janela principal não apareceu");
}

std::vector<std::filesystem::path> conteudoPasta(const std::filesystem::path& aPasta)
{
    std::vector<std::filesystem::path> achados;
    for (const auto& entrada : std::filesystem::recursive_directory_iterator(aPasta))
        achados.push_back(entrada.path());
    std::sort(achados.begin(), achados.end());
    return achados;
}

} // namespace corvane::teste

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The user's settings (remembered folders) of a test run stay in a folder of its own.
    corvane::teste::TPastaTemporaria configuracao;
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(configuracao.caminho().string()));
    QApplication aplicacao(argc, argv);
    auto& testes = corvane::teste::testesGui();
    if (argc < 2 || !testes.count(argv[1])) {
        std::cerr << "Uso: test_gui CLASSE [opções do QtTest]\nClasses:";
        for (const auto& [nome, fabrica] : testes)
            std::cerr << " " << nome;
        std::cerr << "\n";
        return 2;
    }
    const auto objeto = testes.at(argv[1])();
    // The class name takes the place of the program name in QtTest's arguments.
    return QTest::qExec(objeto.get(), argc - 1, argv + 1);
}
