/*
 * Looks up a record's fields by name and keeps the per-file context. The context maps each layout
 * record type to its position and turns every finding into a TAchado, counting it by severity
 * before handing it to the receptor.
 */
#include "validacao/Validacao.Contexto.h"

#include "validacao/Validacao.h"

namespace corvane::validacao {

// Linear search over the layout's columns; the first match wins, and the result is -1 without a
// layout or a match.
int TRegistroLido::coluna(std::string_view aNome) const
{
    if (!Layout)
        return -1;
    for (std::size_t i = 0; i < Layout->COLUNAS.size(); ++i)
        if (Layout->COLUNAS[i]->NomeColuna == aNome)
            return static_cast<int>(i);
    return -1;
}

std::string_view TRegistroLido::valor(std::string_view aNome) const
{
    const int c = coluna(aNome);
    return c < 0 ? std::string_view() : valor(static_cast<std::size_t>(c));
}

TContextoArquivo::TContextoArquivo(std::string aArquivo, const TEfdConfiguracoes& aConfig,
                                   const TVersoesLayout& aVersoes, std::string aVersao, IReceptorAchados& aReceptor)
    : FArquivo(std::move(aArquivo)), FConfig(aConfig), FVersoes(aVersoes), FVersao(std::move(aVersao)),
      FReceptor(aReceptor)
{
    // The position is the record's index in the configuration's block list; a repeated name keeps
    // its first position.
    for (const auto& bloco : FConfig.BLOCOS)
        FOrdem.emplace(bloco->NOME, static_cast<int>(FOrdem.size()));
}

int TContextoArquivo::ordem(std::string_view aTipo) const
{
    const auto achado = FOrdem.find(std::string(aTipo));
    return achado == FOrdem.end() ? -1 : achado->second;
}

void TContextoArquivo::achado(int64_t aLinha, std::string_view aRegistro, std::string_view aCampo,
                              std::string_view aValor, TRegra aRegra, TSeveridade aSeveridade, std::string aMensagem)
{
    TAchado achado;
    achado.Arquivo = FArquivo;
    achado.Linha = aLinha;
    achado.Registro = aRegistro;
    achado.Campo = aCampo;
    achado.Valor = aValor;
    achado.Regra = aRegra;
    achado.Severidade = aSeveridade;
    achado.Mensagem = std::move(aMensagem);
    (aSeveridade == TSeveridade::Erro ? FErros : FAvisos) += 1;
    // The counters are bumped before the finding is passed on, so erros() and avisos() cover every
    // finding sent.
    FReceptor.achado(achado);
}

} // namespace corvane::validacao
