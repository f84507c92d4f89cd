// The layout versions of the SPED text reader: which version each file is read with, and how the
// forms of a record in the versions present become the columns of its sheet.
#include "sped/SPED.Efd.Txt.h"

#include "app/Comum.Mensagens.h"
#include "sped/SPED.Efd.Txt.Versao.h"

#include <algorithm>

namespace corvane {

// The code the file writes; where it is missing or unknown, the version of the file's period (or,
// without a period, the newest), with a warning naming the file. The command line may force one.
void TEfdTXT::escolherVersoes(const std::vector<std::string>& aArquivos)
{
    FVersaoPorArquivo.clear();
    for (const auto& arquivo : aArquivos) {
        TVersaoEscolhida escolhida = escolherVersaoArquivo(*FConfig, *FVersoes, arquivo, FFontes.VersaoLayout);
        FVersaoPorArquivo.push_back(std::move(escolhida.Codigo));
        if (!escolhida.Aviso.empty())
            FAvisosVersao.push_back(std::move(escolhida.Aviso));
    }
}

// One union per record type, over the forms of the versions present (the newest first). A record
// with no form in those versions keeps its newest one, as a document without versions would.
void TEfdTXT::montarUnioes()
{
    FUnioes.clear();
    FLayoutPorNome.clear();
    std::vector<std::string> presentes(FVersaoPorArquivo);
    std::sort(presentes.begin(), presentes.end());
    presentes.erase(std::unique(presentes.begin(), presentes.end()), presentes.end());
    for (const auto& bloco : FConfig->BLOCOS) {
        if (FLayoutPorNome.count(bloco->NOME))
            continue;
        const auto& todas = FVersoes->formas(bloco->NOME);
        std::vector<const TBLOCOS*> formas;
        for (const TBLOCOS* forma : todas)
            if (FVersoes->semVersoes() || std::any_of(presentes.begin(), presentes.end(),
                                                      [&](const std::string& v) { return forma->validoNaVersao(v); }))
                formas.push_back(forma);
        if (formas.empty())
            formas.push_back(todas.front());
        FUnioes.push_back(uniaoColunas(formas));
        FLayoutPorNome.emplace(bloco->NOME, FUnioes.back().get());
    }
}

// Whether a line of the record may leave out trailing fields of its version (the guides disagree,
// or the file declares them itself): its rows then say how many fields it had.
bool TEfdTXT::contaCampos(const TBLOCOS& aUniao)
{
    return std::any_of(aUniao.COLUNAS.begin(), aUniao.COLUNAS.end(), [](const auto& c) { return c->Opcional; });
}

const TEfdTXT::TMapaForma& TEfdTXT::mapaForma(const TBLOCOS& aUniao)
{
    auto achado = FMapas.find(&aUniao);
    if (achado != FMapas.end())
        return achado->second;
    TMapaForma mapa;
    mapa.Forma = FVersoes->registro(aUniao.NOME, FVersaoAtual);
    mapa.Campos = (mapa.Forma ? mapa.Forma : &aUniao)->COLUNAS.size();
    mapa.ContaCampos = contaCampos(aUniao);
    // A form whose fields begin the union's, in its order, needs no rewriting: the columns it
    // lacks stay empty.
    if (mapa.Forma) {
        const auto& campos = mapa.Forma->COLUNAS;
        mapa.Identidade = campos.size() <= aUniao.COLUNAS.size();
        for (std::size_t i = 0; mapa.Identidade && i < campos.size(); ++i)
            mapa.Identidade = campos[i]->chave() == aUniao.COLUNAS[i]->chave();
        if (!mapa.Identidade) {
            mapa.Campo.assign(aUniao.COLUNAS.size(), -1);
            for (std::size_t i = 0; i < campos.size(); ++i)
                for (std::size_t c = 0; c < aUniao.COLUNAS.size(); ++c)
                    if (aUniao.COLUNAS[c]->chave() == campos[i]->chave())
                        mapa.Campo[c] = static_cast<int>(i);
        }
    }
    return FMapas.emplace(&aUniao, std::move(mapa)).first->second;
}

void TEfdTXT::ordenarNaUniao(std::string_view& aLinha, const TMapaForma& aMapa, const TBLOCOS& aUniao)
{
    // Fields of the line: the parts between the first "|" and the last (text after the last "|"
    // is a field whose closing "|" is missing).
    const bool fechada = !aLinha.empty() && aLinha.back() == FDelimitadorLinha;
    const std::size_t campos = FTxtlinha.size() - (fechada ? 2 : 1);
    const std::size_t previstos = aMapa.Forma->COLUNAS.size();
    for (std::size_t i = previstos; i < campos; ++i)
        if (!std::all_of(FTxtlinha[i + 1].begin(), FTxtlinha[i + 1].end(),
                         [](char c) { return c == ' ' || c == '\t'; }))
            erroCamposAMais(aUniao, static_cast<int64_t>(campos), previstos);
    FLinhaVersao.assign(1, FDelimitadorLinha);
    for (const int campo : aMapa.Campo) {
        if (campo >= 0 && static_cast<std::size_t>(campo) < campos)
            FLinhaVersao.append(FTxtlinha[static_cast<std::size_t>(campo) + 1]);
        FLinhaVersao += FDelimitadorLinha;
    }
    aLinha = FLinhaVersao;
    separarPartes(aLinha, FTxtlinha);
}

void TEfdTXT::avisarVersoes()
{
    if (FAvisosVersao.empty())
        return;
    std::string texto =
        "A versão do layout de " +
        std::string(FAvisosVersao.size() == 1 ? "um arquivo foi escolhida" : "alguns arquivos foi escolhida") +
        " pelo período:";
    for (const auto& aviso : FAvisosVersao)
        texto += "\n" + aviso;
    FAvisos.push_back(std::move(texto));
}

} // namespace corvane
