// corvane-gerador-layouts: writes the default layout documents sped-layouts.json and
// xml-layouts.json from the reviewable sources of layouts/ (fact tables, decisions, XML outline).
// Exit codes: 0 success, 1 a fault in the sources or a write failure, 2 wrong usage.
#include "LayoutSped.h"
#include "LayoutXml.h"

#include "app/Comum.Plataforma.h"

#include <filesystem>
#include <iostream>

int main(int argc, char** argv)
{
    using namespace corvane;
    if (argc != 3) {
        std::cerr << "Uso: corvane-gerador-layouts PASTA_DAS_FONTES PASTA_DE_SAIDA\n"
                     "  Gera sped-layouts.json e xml-layouts.json a partir de decisoes.txt, tabelas/ e\n"
                     "  xml-layouts.txt da pasta das fontes.\n";
        return 2;
    }
    const std::filesystem::path fontes = argv[1];
    const std::filesystem::path saida = argv[2];
    try {
        // Both documents are made before either is written: a fault in one leaves both files as they were.
        std::vector<std::string> naoAplicadas;
        const std::string sped = layouts::gerarLayoutsSped(fontes, naoAplicadas);
        for (const auto& mudanca : naoAplicadas)
            std::cerr << "Aviso: " << mudanca << "\n";
        const std::string xml = layouts::gerarLayoutsXml(fontes / "xml-layouts.txt");
        std::filesystem::create_directories(saida);
        gravarArquivoAtomico(saida / "sped-layouts.json", sped);
        gravarArquivoAtomico(saida / "xml-layouts.json", xml);
    } catch (const std::exception& erro) {
        std::cerr << "Erro: " << erro.what() << "\n";
        return 1;
    }
    return 0;
}
