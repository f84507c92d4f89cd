#include "SPED.Efd.Txt.Versao.h"

#include "Comum.Erros.h"
#include "SPED.Linha.h"

#include <cstdio>
#include <memory>
#include <vector>

namespace corvane {
namespace {

struct TFecharArquivo {
    void operator()(std::FILE* aArquivo) const { std::fclose(aArquivo); }
};

std::string campo(const std::vector<std::string_view>& aPartes, int aNumero)
{
    return aNumero > 0 && static_cast<std::size_t>(aNumero) < aPartes.size() ? std::string(aPartes[static_cast<std::size_t>(aNumero)])
                                                                              : std::string();
}

} // namespace

TVersaoLida lerVersaoArquivo(const std::string& aCaminho, const TIdentificacaoVersao& aOnde)
{
    std::unique_ptr<std::FILE, TFecharArquivo> arquivo(std::fopen(aCaminho.c_str(), "rb"));
    if (!arquivo) {
        TLocalErro local;
        local.Arquivo = aCaminho;
        throw EEntradaSaida("Não foi possível abrir o arquivo \"" + aCaminho + "\".", local);
    }
    // The first lines are short: a small piece is enough.
    TLeitorLinhasArquivo leitor(arquivo.get(), aCaminho, 1 << 16);
    if (leitor.espiar(3) == "\xEF\xBB\xBF")
        leitor.pular(3);

    TVersaoLida lida;
    bool versao = false, periodo = false;
    std::string_view linha, tipo;
    std::vector<std::string_view> partes;
    while (!(versao && periodo) && leitor.proxima(linha)) {
        if (!tipoRegistro(linha, tipo))
            continue;
        if (tipo == aOnde.RegistroFechamento)
            break;
        const bool daVersao = !versao && tipo == aOnde.RegistroVersao;
        const bool doPeriodo = !periodo && tipo == aOnde.RegistroPeriodo;
        if (!daVersao && !doPeriodo)
            continue;
        separarPartes(linha, partes);
        if (daVersao) {
            lida.Codigo = campo(partes, aOnde.CampoVersao);
            versao = true;
        }
        if (doPeriodo) {
            lida.DataInicial = campo(partes, aOnde.CampoPeriodo);
            periodo = true;
        }
    }
    return lida;
}

} // namespace corvane
