/*
 * Decides which layout version reads a SPED text file. A forced code must exist among the
 * versions. Otherwise the head of the file is scanned up to the closing record for the version
 * field and the opening record's starting date. A known version code wins; an unknown or absent
 * one falls back to the version of that period, or else the most recent, with a message naming the
 * file and the choice.
 */
#include "sped/SPED.Efd.Txt.Versao.h"

#include "app/Comum.Erros.h"
#include "sped/SPED.Linha.h"

#include <cstdio>
#include <memory>
#include <vector>

namespace corvane {
namespace {

// Lets the unique_ptr close the file on every exit, including a throw.
struct TFecharArquivo {
    void operator()(std::FILE* aArquivo) const { std::fclose(aArquivo); }
};

// Field N is part N of the split line; a number of 0 or one past the parts gives an empty text, so
// a field numeroCampo did not find reads as empty.
std::string campo(const std::vector<std::string_view>& aPartes, int aNumero)
{
    return aNumero > 0 && static_cast<std::size_t>(aNumero) < aPartes.size()
               ? std::string(aPartes[static_cast<std::size_t>(aNumero)])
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
    // Only a UTF-8 mark is skipped, so that it does not stick to the first record type.
    if (leitor.espiar(3) == "\xEF\xBB\xBF")
        leitor.pular(3);

    TVersaoLida lida;
    bool versao = false, periodo = false;
    std::string_view linha, tipo;
    std::vector<std::string_view> partes;
    // Stops once both values are read, at the closing record, or at the end of the file.
    while (!(versao && periodo) && leitor.proxima(linha)) {
        if (!tipoRegistro(linha, tipo))
            continue;
        if (tipo == aOnde.RegistroFechamento)
            break;
        // One record can serve both when it is the version record and the opening record at once;
        // one split then fills both. Only its first appearance counts.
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

namespace {

// The number of the first column named aCampo in any form of the record; 0 when none has it.
int numeroCampo(const std::vector<const TBLOCOS*>& aFormas, const std::string& aCampo)
{
    for (const TBLOCOS* forma : aFormas)
        for (const auto& coluna : forma->COLUNAS)
            if (coluna->NomeColuna == aCampo)
                return coluna->Numero;
    return 0;
}

} // namespace

std::string mensagemVersaoDesconhecida(const TEfdConfiguracoes& aConfig, const std::string& aCodigo)
{
    std::string conhecidas;
    for (const auto& versao : aConfig.VERSOES)
        conhecidas += (conhecidas.empty() ? "" : ", ") + versao.CODIGO;
    return "A versão de layout \"" + aCodigo + "\" não existe no layout \"" + aConfig.NOME + "\"" +
           (conhecidas.empty() ? std::string(", que não tem versões.") : "; versões conhecidas: " + conhecidas + ".");
}

TVersaoEscolhida escolherVersaoArquivo(const TEfdConfiguracoes& aConfig, const TVersoesLayout& aVersoes,
                                       const std::string& aCaminho, const std::string& aForcada)
{
    // A layout without versions gives an empty choice and reads no file.
    if (aVersoes.semVersoes())
        return {};
    if (!aForcada.empty()) {
        const TVersaoLayout* forcada = aVersoes.porCodigo(aForcada);
        if (!forcada)
            throw EUso(mensagemVersaoDesconhecida(aConfig, aForcada));
        // The layout's own spelling of the code is returned, with no message.
        return {forcada->CODIGO, {}};
    }
    // Used when no block is flagged; when several are, the last flagged one wins.
    std::string abertura = "0000";
    std::string fechamento = "9999";
    for (const auto& bloco : aConfig.BLOCOS) {
        if (bloco->BLOCOABERTURA)
            abertura = bloco->NOME;
        if (bloco->BLOCOFECHAMENTO)
            fechamento = bloco->NOME;
    }
    TIdentificacaoVersao onde;
    onde.RegistroVersao = aConfig.VERSAOREGISTRO;
    onde.CampoVersao = numeroCampo(aVersoes.formas(onde.RegistroVersao), aConfig.VERSAOCAMPO);
    onde.RegistroPeriodo = abertura;
    onde.CampoPeriodo = numeroCampo(aVersoes.formas(onde.RegistroPeriodo), "DT_INI");
    onde.RegistroFechamento = fechamento;
    const TVersaoLida lida = lerVersaoArquivo(aCaminho, onde);
    // A code the layout knows needs no message.
    if (const TVersaoLayout* versao = aVersoes.porCodigo(lida.Codigo))
        return {versao->CODIGO, {}};
    const TVersaoLayout* periodo = aVersoes.porPeriodo(lida.DataInicial);
    const TVersaoLayout* usada = periodo ? periodo : aVersoes.maisRecente();
    return {usada->CODIGO,
            "arquivo \"" + aCaminho + "\": " +
                (lida.Codigo.empty()
                     ? "sem a versão do layout (" + aConfig.VERSAOREGISTRO + " " + aConfig.VERSAOCAMPO + ")"
                     : "versão do layout \"" + lida.Codigo + "\" desconhecida") +
                "; lido com a versão " + usada->CODIGO +
                (periodo ? ", a do período que começa em " + lida.DataInicial : std::string(", a mais recente"))};
}

} // namespace corvane
