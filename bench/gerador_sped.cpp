// gerador-sped: writes a synthetic SPED text file of one kind from a layout document.
//   gerador-sped --layout layouts/sped-layouts.json --tipo EFD_ICMS (--escala N | --tamanho MB) SAIDA.txt
#include "GeradorSped.h"
#include "config/SPED.Config.h"

#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

namespace {

// A stream buffer that throws every byte away and only counts it, so one unit's size is measured
// without writing a file.
struct TContador : std::streambuf {
    int64_t Bytes = 0;
    // Reports every character as accepted, so the stream never enters a failed state.
    std::streamsize xsputn(const char*, std::streamsize aQuantidade) override
    {
        Bytes += aQuantidade;
        return aQuantidade;
    }
    int overflow(int aCaractere) override
    {
        ++Bytes;
        return aCaractere;
    }
};

int uso()
{
    std::cerr << "uso: gerador-sped --layout ARQUIVO.json --tipo EFD_ICMS|EFD_CONTRIB|ECF|ECD "
                 "[--escala N | --tamanho MB] SAIDA.txt\n";
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    using namespace corvane;
    std::map<std::string, std::string> opcoes;
    std::string saida;
    // "--name value" pairs fill opcoes, the first other argument is the output path, and any
    // further one prints usage. A "--name" given as the last argument has no value, so it is taken
    // as the output path.
    for (int i = 1; i < argc; ++i) {
        const std::string argumento = argv[i];
        if (argumento.rfind("--", 0) == 0 && i + 1 < argc)
            opcoes[argumento.substr(2)] = argv[++i];
        else if (saida.empty())
            saida = argumento;
        else
            return uso();
    }
    if (saida.empty() || !opcoes.count("layout") || !opcoes.count("tipo"))
        return uso();
    const std::map<std::string, TTipoConfig> tipos{{"EFD_ICMS", TTipoConfig::configEfdICMS},
                                                   {"EFD_CONTRIB", TTipoConfig::configEFDContribuicoes},
                                                   {"ECF", TTipoConfig::configECF},
                                                   {"ECD", TTipoConfig::configECD}};
    if (!tipos.count(opcoes["tipo"]))
        return uso();
    try {
        const auto layout =
            TSpedConfig::NewDeTexto(tipos.at(opcoes["tipo"]), lerArquivoTexto(opcoes["layout"]))->GetConfig();
        // A null config means the layout document has no entry for this kind.
        if (!layout)
            throw std::runtime_error("o layout não tem o tipo " + opcoes["tipo"]);
        gerador::TOpcoesGerador parametros;
        if (opcoes.count("escala"))
            parametros.Escala = std::stoll(opcoes["escala"]);
        // Applied after --escala, so --tamanho overrides it when both are given.
        if (opcoes.count("tamanho")) {
            // The size grows about linearly with the scale: measure one unit, then scale up.
            TContador contador;
            std::ostream nulo(&contador);
            gerador::TGeradorSped(*layout, parametros).gerar(nulo);
            const double alvo = std::stod(opcoes["tamanho"]) * 1024 * 1024;
            // The scale is rounded to the nearest integer, with a minimum of 1: a 10 MB target
            // over a 4 MB unit gives 2.5 + 0.5, truncated to 3.
            parametros.Escala =
                std::max<int64_t>(1, static_cast<int64_t>(alvo / static_cast<double>(contador.Bytes) + 0.5));
        }
        std::ofstream arquivo(saida, std::ios::binary | std::ios::trunc);
        gerador::TGeradorSped gerador(*layout, parametros);
        gerador.gerar(arquivo);
        arquivo.close();
        // Checked after close(), so a failure while flushing the last bytes is also reported.
        if (!arquivo)
            throw std::runtime_error("não foi possível gravar " + saida);
        int64_t linhas = 0;
        // Sums the number of records written across all record types.
        for (const auto& [tipo, quantidade] : gerador.contagem())
            linhas += quantidade;
        std::cerr << saida << ": " << linhas << " registros, " << gerador.contagem().size() << " tipos, escala "
                  << parametros.Escala << "\n";
    } catch (const std::exception& erro) {
        std::cerr << "Erro: " << erro.what() << "\n";
        return 1;
    }
    return 0;
}
