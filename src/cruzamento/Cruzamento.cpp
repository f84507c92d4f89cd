/*
 * Runs a cross-check between EFD files and fiscal XML. cruzarXmlSped validates the options, then
 * reads each EFD file with TLeitorSped and each XML file found in the inputs with lerArquivoXml,
 * reporting progress and honouring cancellation through TAndamento. cruzar then matches the
 * documents by access key and fills the summary. The workbook is built in a temporary folder and
 * moved to the output folder, and the temporary folder is removed whether that succeeds or throws.
 */
#include "cruzamento/Cruzamento.h"

#include "cruzamento/Cruzamento.Comparacao.h"
#include "cruzamento/Cruzamento.Entradas.h"
#include "cruzamento/Cruzamento.LeitorSped.h"
#include "cruzamento/Cruzamento.LeitorXml.h"
#include "cruzamento/Cruzamento.Planilha.h"
#include "spreadsheet/Planilha.Arquivo.h"

#include <filesystem>

namespace corvane::cruzamento {
namespace {

class TAndamento {
public:
    // Holds a reference, so the TAcompanhamento must outlive it. Its status, progress and cancel
    // members may each be empty and are then skipped.
    explicit TAndamento(const TAcompanhamento& aAcompanhamento) : FAcompanhamento(aAcompanhamento) {}

    void etapa(const std::string& aTexto, int64_t aTotal)
    {
        if (FAcompanhamento.Status)
            FAcompanhamento.Status->setTexto(aTexto);
        if (FAcompanhamento.Progresso) {
            FAcompanhamento.Progresso->setMaximo(aTotal);
            FAcompanhamento.Progresso->setValor(0);
            FAcompanhamento.Progresso->setVisivel(true);
        }
    }

    // aFeitos of aTotal files done, in the status as "Lendo os XML: 1.200 de 5.000 arquivos" now and then.
    void avancar(const std::string& aEtapa, int64_t aFeitos, int64_t aTotal)
    {
        // Cancellation is checked on every call, that is, before each file is read.
        if (FAcompanhamento.Cancelado && FAcompanhamento.Cancelado())
            throw ECancelado();
        if (FAcompanhamento.Progresso)
            FAcompanhamento.Progresso->setValor(aFeitos);
        // The text changes only on multiples of 100 and at the end, for example at 1.200 of 5.000
        // and at 5.000 of 5.000.
        if (FAcompanhamento.Status && (aFeitos % 100 == 0 || aFeitos == aTotal))
            FAcompanhamento.Status->setTexto(aEtapa + ": " + formatarNumeroBR(static_cast<double>(aFeitos), 0, true) +
                                             " de " + formatarNumeroBR(static_cast<double>(aTotal), 0, true) +
                                             " arquivos");
    }

private:
    const TAcompanhamento& FAcompanhamento;
};

struct TCruzamento {
    std::vector<TDivergencia> Divergencias;
    std::vector<std::size_t> SomenteSped;
    std::vector<std::size_t> SomenteXml;
    std::vector<TProblema> Problemas;
};

// Each EFD document looked up among the XML ones by key: one pass over each side.
TCruzamento cruzar(TLadoSped& aSped, TLadoXml& aXml, double aTolerancia, TResumoCruzamento& aResumo)
{
    TCruzamento cruzamento;
    // Cancellations are applied first so that compararDocumentos and cancelado() see them. An
    // event whose key has no XML document flags nothing here.
    for (const auto& [chave, origem] : aXml.Cancelamentos)
        if (const auto doc = aXml.PorChave.find(chave); doc != aXml.PorChave.end())
            aXml.Documentos[doc->second].CanceladoPorEvento = true;
    // Marks the XML documents matched by some EFD key; the unmarked ones form the XML-only list.
    std::vector<bool> conferido(aXml.Documentos.size(), false);
    for (std::size_t i = 0; i < aSped.Documentos.size(); ++i) {
        const TDocumentoSped& sped = aSped.Documentos[i];
        // An EFD document without a value adds zero.
        aResumo.TotalSped += sped.Valores[vDoc].value_or(0);
        bool divergente = false;
        if (const auto xml = aXml.PorChave.find(sped.Chave); xml != aXml.PorChave.end()) {
            conferido[xml->second] = true;
            divergente = compararDocumentos(sped, aXml.Documentos[xml->second], aTolerancia, cruzamento.Divergencias);
        } else if (aXml.Cancelamentos.count(sped.Chave)) {
            divergente = compararSoCancelamento(sped, cruzamento.Divergencias);
        } else {
            cruzamento.SomenteSped.push_back(i);
            continue;
        }
        ++aResumo.Conferidos;
        // The bool adds 0 or 1.
        aResumo.ComDivergencia += divergente;
    }
    for (std::size_t i = 0; i < aXml.Documentos.size(); ++i) {
        // Cancelled XML documents stay out of the XML total but can still be listed as XML-only.
        if (!aXml.Documentos[i].cancelado())
            aResumo.TotalXml += aXml.Documentos[i].Valores[vDoc];
        if (!conferido[i])
            cruzamento.SomenteXml.push_back(i);
    }
    // EFD problems come first, then XML problems, in the order the sheet lists them.
    cruzamento.Problemas = aSped.Problemas;
    cruzamento.Problemas.insert(cruzamento.Problemas.end(), aXml.Problemas.begin(), aXml.Problemas.end());

    aResumo.DocumentosSped = static_cast<int64_t>(aSped.Documentos.size());
    aResumo.DocumentosXml = static_cast<int64_t>(aXml.Documentos.size());
    aResumo.SomenteSped = static_cast<int64_t>(cruzamento.SomenteSped.size());
    aResumo.SomenteXml = static_cast<int64_t>(cruzamento.SomenteXml.size());
    aResumo.Divergencias = static_cast<int64_t>(cruzamento.Divergencias.size());
    aResumo.Problemas = static_cast<int64_t>(cruzamento.Problemas.size());
    // ArquivosXml is not set here; the caller fills it before calling.
    aResumo.ArquivosSped = static_cast<int64_t>(aSped.Arquivos.size());
    aResumo.ArquivosIgnorados = aXml.Ignorados;
    aResumo.EventosCancelamento = static_cast<int64_t>(aXml.Cancelamentos.size());
    return cruzamento;
}

std::string pastaDestino(const TOpcoesCruzamento& aOpcoes)
{
    // Without an output folder, the folder of the first EFD file is used.
    const std::string pasta = aOpcoes.PastaSaida.empty()
                                  ? std::filesystem::absolute(aOpcoes.Sped.front()).parent_path().string()
                                  : aOpcoes.PastaSaida;
    if (!std::filesystem::is_directory(pasta))
        throw EUso("A pasta de saída \"" + pasta + "\" não existe.");
    return pasta;
}

std::string listaEntradas(const std::vector<std::string>& aEntradas)
{
    std::string lista;
    for (const auto& entrada : aEntradas)
        lista += (lista.empty() ? "\"" : ", \"") + entrada + "\"";
    return lista;
}

} // namespace

TResultadoCruzamento cruzarXmlSped(const TOpcoesCruzamento& aOpcoes, const TAcompanhamento& aAcompanhamento)
{
    if (aOpcoes.Sped.empty())
        throw EUso("Informe ao menos um arquivo EFD (--sped).");
    if (aOpcoes.Xml.empty())
        throw EUso("Informe ao menos um arquivo ou pasta de XML (--xml).");
    // Written as a negation so that NaN is refused along with negative values.
    if (!(aOpcoes.Tolerancia >= 0))
        throw EUso("A tolerância deve ser um valor igual ou maior que zero.");
    for (const auto& arquivo : aOpcoes.Sped)
        if (!std::filesystem::is_regular_file(arquivo))
            throw EDadosEntrada("Arquivo EFD não encontrado: \"" + arquivo + "\".");
    // Checked before anything is read, so a bad output folder stops the run early.
    const std::string pasta = pastaDestino(aOpcoes);
    TAndamento andamento(aAcompanhamento);

    TLadoSped sped;
    TLeitorSped leitorSped(aOpcoes.CarregarLayout);
    const auto arquivosSped = static_cast<int64_t>(aOpcoes.Sped.size());
    andamento.etapa("Lendo a EFD...", arquivosSped);
    for (int64_t i = 0; i < arquivosSped; ++i) {
        // Progress is reported before each file, so the count shows files already finished.
        andamento.avancar("Lendo a EFD", i, arquivosSped);
        leitorSped.ler(aOpcoes.Sped[static_cast<std::size_t>(i)], sped);
    }

    const std::vector<std::string> arquivosXml = arquivosDasEntradas(aOpcoes.Xml);
    const auto totalXml = static_cast<int64_t>(arquivosXml.size());
    TLadoXml xml;
    andamento.etapa("Lendo os XML...", totalXml);
    for (int64_t i = 0; i < totalXml; ++i) {
        andamento.avancar("Lendo os XML", i, totalXml);
        lerArquivoXml(arquivosXml[static_cast<std::size_t>(i)], xml);
    }
    // The final call shows the full count. The check below also holds when no files were found at
    // all. Unreadable or malformed files become problems rather than skipped files, so they do not
    // trigger it.
    andamento.avancar("Lendo os XML", totalXml, totalXml);
    // Without a single fiscal XML every EFD document would be reported missing: a wrong folder, not a finding.
    if (totalXml == xml.Ignorados)
        throw EDadosEntrada("Nenhum XML de NF-e, CT-e ou evento de cancelamento foi encontrado em " +
                            listaEntradas(aOpcoes.Xml) + ".");

    TResultadoCruzamento resultado;
    // Counts only the files that were not skipped; cruzar fills the rest of the summary.
    resultado.Resumo.ArquivosXml = totalXml - xml.Ignorados;
    andamento.etapa("Cruzando os documentos...", 0);
    const TCruzamento cruzamento = cruzar(sped, xml, aOpcoes.Tolerancia, resultado.Resumo);

    andamento.etapa("Gravando a planilha...", 0);
    const TConteudoPlanilha conteudo{
        resultado.Resumo,      aOpcoes.Tolerancia,  sped, xml, cruzamento.Divergencias, cruzamento.SomenteSped,
        cruzamento.SomenteXml, cruzamento.Problemas};
    // The name comes from the EFD's CNPJ and period, which are known only after reading.
    const std::string destino = (std::filesystem::path(pasta) / nomePlanilha(sped)).string();
    std::filesystem::path temporaria = planilha::criarPastaTemporaria();
    // On any failure the temporary folder is removed and the exception passed on.
    try {
        planilha::colocarArquivo(montarPlanilha(conteudo, temporaria), destino);
    } catch (...) {
        planilha::removerPastaTemporaria(temporaria);
        throw;
    }
    planilha::removerPastaTemporaria(temporaria);
    resultado.Planilha = destino;
    return resultado;
}

} // namespace corvane::cruzamento
