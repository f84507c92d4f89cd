/*
 * Runs the SPED text validation over a list of files. Each file's kind comes from the options or
 * from detectarTipoTexto, and that kind's layout and version list are loaded once and cached in
 * TLayouts. A per-file context and reader then check the file line by line, sending findings to
 * the receptor. The counts of each file are summed into one result, and a reader that does not
 * complete ends the whole run. resumoValidacao turns that result into a pt-BR sentence.
 */
#include "validacao/Validacao.h"

#include "app/Comum.Erros.h"
#include "app/Comum.Regional.h"
#include "sped/SPED.Efd.Tipo.h"
#include "sped/SPED.Efd.Txt.Versao.h"
#include "validacao/Validacao.Contexto.h"
#include "validacao/Validacao.Leitura.h"

#include <map>

namespace corvane::validacao {
namespace {

// A kind's configuration and the version list built from it, kept together in one map entry.
struct TLayoutTipo {
    std::unique_ptr<TEfdConfiguracoes> Config;
    std::unique_ptr<TVersoesLayout> Versoes;
};

// Each kind's layout is loaded once per run, when its first file comes.
class TLayouts {
public:
    explicit TLayouts(const TOpcoesValidacao& aOpcoes) : FOpcoes(aOpcoes) {}

    // Returns the cached layout of aTipo and loads it only on the first request. Both failures
    // (ELayout for no configuration, EUso for a VersaoLayout this kind lacks) throw before
    // anything is cached, so a later request for the kind tries the load again.
    const TLayoutTipo& doTipo(TTipoConfig aTipo)
    {
        auto achado = FLayouts.find(aTipo);
        if (achado != FLayouts.end())
            return achado->second;
        const auto carregador = FOpcoes.CarregarLayout(aTipo);
        TLayoutTipo layout;
        layout.Config = carregador ? carregador->GetConfig() : nullptr;
        if (!layout.Config)
            throw ELayout("Nenhum layout do tipo \"" + nomeTipoConfig(aTipo) + "\" foi encontrado nas configurações.");
        layout.Versoes = std::make_unique<TVersoesLayout>(*layout.Config);
        if (!FOpcoes.VersaoLayout.empty() && !layout.Versoes->porCodigo(FOpcoes.VersaoLayout))
            throw EUso(mensagemVersaoDesconhecida(*layout.Config, FOpcoes.VersaoLayout));
        // std::map nodes never move, so the returned reference stays valid while other kinds are
        // added.
        return FLayouts.emplace(aTipo, std::move(layout)).first->second;
    }

private:
    // Held by reference: the options must outlive this object, as they do inside validarArquivos.
    const TOpcoesValidacao& FOpcoes;
    std::map<TTipoConfig, TLayoutTipo> FLayouts;
};

} // namespace

TResultadoValidacao validarArquivos(const std::vector<std::string>& aArquivos, const TOpcoesValidacao& aOpcoes,
                                    IReceptorAchados& aReceptor, IAcompanhamentoValidacao* aAcompanhamento)
{
    TResultadoValidacao resultado;
    TLayouts layouts(aOpcoes);
    for (std::size_t i = 0; i < aArquivos.size(); ++i) {
        const std::string& arquivo = aArquivos[i];
        if (aAcompanhamento)
            aAcompanhamento->inicioArquivo(arquivo, i, aArquivos.size());
        ++resultado.Arquivos;
        // A Tipo in the options overrides detection for every file; detection runs only when none
        // is given.
        const std::optional<TTipoConfig> tipo = aOpcoes.Tipo ? aOpcoes.Tipo : detectarTipoTexto(arquivo);
        if (!tipo) {
            TAchado achado;
            achado.Arquivo = arquivo;
            achado.Linha = 1;
            achado.Regra = TRegra::Estrutura;
            achado.Mensagem = "a primeira linha deve ser o registro 0000 de uma EFD ICMS-IPI, EFD Contribuições, ECD "
                              "ou ECF (ou indique o tipo com --tipo)";
            aReceptor.achado(achado);
            ++resultado.Erros;
            continue;
        }
        const TLayoutTipo& layout = layouts.doTipo(*tipo);
        TVersaoEscolhida versao = escolherVersaoArquivo(*layout.Config, *layout.Versoes, arquivo, aOpcoes.VersaoLayout);
        // A version note goes to Observacoes, not to the receptor, because it is not a finding of
        // the file.
        if (!versao.Aviso.empty())
            resultado.Observacoes.push_back(std::move(versao.Aviso));
        TContextoArquivo contexto(arquivo, *layout.Config, *layout.Versoes, versao.Codigo, aReceptor);
        TLeituraValidacao leitura(contexto);
        int64_t linhas = 0;
        const bool completa = leitura.ler(aAcompanhamento, linhas);
        resultado.Linhas += linhas;
        resultado.Erros += contexto.erros();
        resultado.Avisos += contexto.avisos();
        // The partial file's lines and findings are already added; Interrompida marks that later
        // files were never read.
        if (!completa) {
            resultado.Interrompida = true;
            break;
        }
    }
    return resultado;
}

std::string resumoValidacao(const TResultadoValidacao& aResultado)
{
    // 1 gives "1 erro", 0 gives "0 erros", and only exactly 1 takes the singular.
    const auto contagem = [](int64_t aQuantidade, const char* aSingular, const char* aPlural) {
        return formatarNumeroBR(static_cast<double>(aQuantidade), 0, true) + " " +
               (aQuantidade == 1 ? aSingular : aPlural);
    };
    return contagem(aResultado.Arquivos, "arquivo", "arquivos") + ", " +
           contagem(aResultado.Linhas, "linha", "linhas") + ": " + contagem(aResultado.Erros, "erro", "erros") + ", " +
           contagem(aResultado.Avisos, "aviso", "avisos") + ".";
}

} // namespace corvane::validacao
