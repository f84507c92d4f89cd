/*
 * Writes the cross-check workbook with a TEscritorXlsx. montarPlanilha adds the sheets in a fixed
 * order (summary, divergences, XML-only, EFD-only, problems), then closes the writer to get the
 * file. The summary is written in one call. Each list sheet goes through a TFolha, which sets the
 * header style, column formats and filter before any row, then buffers rows and writes them in
 * blocks as consecutive row ranges. Empty text and absent dates become blank cells, and amounts
 * share one number format.
 */
#include "cruzamento/Cruzamento.Planilha.h"

#include "app/Comum.Erros.h"
#include "app/uFuncoesUteis.h"
#include "cruzamento/Cruzamento.Comparacao.h"
#include "spreadsheet/Planilha.Escritor.h"

namespace corvane::cruzamento {
namespace {

using planilha::TEscritorXlsx;
using planilha::TFaixa;
using planilha::TRegraFormato;

const std::string formatoValor = "#,##0.00";
// Rows held in memory before each escreverLinhas call.
constexpr std::size_t linhasPorBloco = 1000;

struct TColuna {
    std::string Cabecalho;
    // Number format of the column's data; empty keeps the default (dates show as dates).
    std::string Formato;
};

// One sheet: header, formats and filter set up front, rows handed over one at a time.
class TFolha {
public:
    TFolha(TEscritorXlsx& aEscritor, const std::string& aNome, const std::vector<TColuna>& aColunas,
           std::size_t aLinhas)
        : FEscritor(aEscritor), FLargura(static_cast<int>(aColunas.size()))
    {
        // One row is the header, so n data rows need n+1 rows of the sheet.
        if (aLinhas + 1 > static_cast<std::size_t>(planilha::MaximoLinhas))
            throw EDadosEntrada("A planilha \"" + aNome + "\" teria " + std::to_string(aLinhas) +
                                " linhas, mais do que uma planilha comporta.");
        FEscritor.adicionarPlanilha(aNome);
        TRegraFormato cabecalho;
        cabecalho.Faixa = TFaixa{1, 1, 1, FLargura};
        cabecalho.Negrito = true;
        FEscritor.definirFormato(cabecalho);
        // Last data row for the column formats. An empty sheet still formats row 2, so the range
        // always holds at least one row.
        const auto ultima = static_cast<int64_t>(std::max<std::size_t>(aLinhas, 1) + 1);
        for (int c = 0; c < FLargura; ++c)
            if (!aColunas[c].Formato.empty()) {
                TRegraFormato dados;
                dados.Faixa = TFaixa{2, ultima, c + 1, c + 1};
                dados.FormatoNumero = aColunas[c].Formato;
                FEscritor.definirFormato(dados);
            }
        // The filter spans the header row from column A to the last column.
        FEscritor.definirAutoFiltro("A1:" + letraColuna(FLargura) + "1");
        FEscritor.ajustarColunas();
        std::vector<TValorCelula> titulos;
        for (const auto& coluna : aColunas)
            titulos.emplace_back(coluna.Cabecalho);
        // The header goes through the same buffer as the data and becomes row 1, because FProxima
        // starts at 1.
        linha(std::move(titulos));
    }

    void linha(std::vector<TValorCelula> aCelulas)
    {
        FBloco.push_back(std::move(aCelulas));
        // The flush happens at exactly linhasPorBloco, so the first block holds the header plus
        // 999 rows.
        if (FBloco.size() == linhasPorBloco)
            gravar();
    }

    // Must be called after the last row, because rows still in the block are written only here.
    void terminar() { gravar(); }

private:
    void gravar()
    {
        if (FBloco.empty())
            return;
        const auto linhas = static_cast<int64_t>(FBloco.size());
        // Rows go to FProxima through FProxima+linhas-1. The first full block fills rows 1 to
        // 1000, and the next one starts at 1001.
        FEscritor.escreverLinhas(FBloco, FProxima, FProxima + linhas - 1, FLargura);
        FProxima += linhas;
        FBloco.clear();
    }

    TEscritorXlsx& FEscritor;
    int FLargura;
    TMatrizValores FBloco;
    int64_t FProxima = 1;
};

TValorCelula textoOuVazio(const std::string& aTexto)
{
    return aTexto.empty() ? TValorCelula() : TValorCelula(aTexto);
}

TValorCelula dataOuVazio(const std::optional<TDataCelula>& aData)
{
    return aData ? TValorCelula(*aData) : TValorCelula();
}

std::string periodo(const std::string& aData)
{
    // Turns yyyymmdd into mmyyyy, so "20240131" gives "012024"; any other length gives empty text.
    return aData.size() == 8 ? aData.substr(4, 2) + aData.substr(0, 4) : std::string();
}

std::string textoPeriodo(const TLadoSped& aSped)
{
    // Called only on 8-character values, which is checked below; "20240131" reads as "31/01/2024".
    const auto dataBR = [](const std::string& d) {
        return d.substr(6, 2) + "/" + d.substr(4, 2) + "/" + d.substr(0, 4);
    };
    if (aSped.Inicio.size() != 8 || aSped.Fim.size() != 8)
        return {};
    return dataBR(aSped.Inicio) + " a " + dataBR(aSped.Fim);
}

void folhaResumo(TEscritorXlsx& aEscritor, const TConteudoPlanilha& aConteudo)
{
    const TResumoCruzamento& r = aConteudo.Resumo;
    const std::vector<std::pair<std::string, TValorCelula>> linhas = {
        {"CNPJ", textoOuVazio(aConteudo.Sped.Cnpj)},
        {"Período", textoOuVazio(textoPeriodo(aConteudo.Sped))},
        {"Documentos no SPED", r.DocumentosSped},
        {"Documentos no XML", r.DocumentosXml},
        {"Conferidos (nos dois lados)", r.Conferidos},
        {"Somente no XML", r.SomenteXml},
        {"Somente no SPED", r.SomenteSped},
        {"Documentos com divergências", r.ComDivergencia},
        {"Campos divergentes", r.Divergencias},
        {"Problemas", r.Problemas},
        {"Arquivos SPED lidos", r.ArquivosSped},
        {"Arquivos XML lidos", r.ArquivosXml},
        {"Arquivos ignorados (outro tipo)", r.ArquivosIgnorados},
        {"Eventos de cancelamento", r.EventosCancelamento},
        {"Valor total dos documentos no SPED", r.TotalSped},
        {"Valor total dos documentos no XML", r.TotalXml},
        {"Tolerância", aConteudo.Tolerancia},
    };
    aEscritor.adicionarPlanilha("Resumo");
    TRegraFormato cabecalho;
    cabecalho.Faixa = TFaixa{1, 1, 1, 2};
    cabecalho.Negrito = true;
    aEscritor.definirFormato(cabecalho);
    TRegraFormato valores;
    // The amount format covers the last three data rows. With 17 items and the header in row 1,
    // that is rows 16 to 18, which hold the two totals and the tolerance.
    valores.Faixa = TFaixa{static_cast<int64_t>(linhas.size()) - 1, static_cast<int64_t>(linhas.size()) + 1, 2, 2};
    valores.FormatoNumero = formatoValor;
    aEscritor.definirFormato(valores);
    aEscritor.ajustarColunas();
    TMatrizValores celulas{{std::string("ITEM"), std::string("VALOR")}};
    for (const auto& [item, valor] : linhas)
        celulas.push_back({item, valor});
    // The header plus the 17 items are written as rows 1 to 18 in two columns.
    aEscritor.escreverLinhas(celulas, 1, static_cast<int64_t>(celulas.size()), 2);
}

void folhaDivergencias(TEscritorXlsx& aEscritor, const TConteudoPlanilha& aConteudo)
{
    TFolha folha(aEscritor, "Divergencias",
                 {{"CHAVE", ""},
                  {"MODELO", ""},
                  {"NUMERO", ""},
                  {"DATA", ""},
                  {"CAMPO_SPED", ""},
                  {"VALOR_SPED", ""},
                  {"CAMPO_XML", ""},
                  {"VALOR_XML", ""},
                  {"DIFERENCA", formatoValor}},
                 aConteudo.Divergencias.size());
    // An absent difference leaves the DIFERENCA cell blank.
    for (const TDivergencia& d : aConteudo.Divergencias)
        folha.linha({d.Chave, numeroOuTexto(d.Modelo), numeroOuTexto(d.Numero), dataOuVazio(d.Data), d.CampoSped,
                     d.ValorSped, d.CampoXml, d.ValorXml, d.Diferenca ? TValorCelula(*d.Diferenca) : TValorCelula()});
    folha.terminar();
}

void folhaSomenteXml(TEscritorXlsx& aEscritor, const TConteudoPlanilha& aConteudo)
{
    TFolha folha(aEscritor, "Somente no XML",
                 {{"CHAVE", ""},
                  {"MODELO", ""},
                  {"NUMERO", ""},
                  {"DATA", ""},
                  {"PARTICIPANTE", ""},
                  {"VALOR", formatoValor},
                  {"SITUACAO", ""},
                  {"ARQUIVO", ""}},
                 aConteudo.SomenteXml.size());
    // Digits only. When the document's emitter equals it, the company issued the document and the
    // recipient is shown as participant; otherwise the emitter is shown.
    const std::string empresa = somenteNumeros(aConteudo.Sped.Cnpj);
    for (const std::size_t i : aConteudo.SomenteXml) {
        const TDocumentoXml& doc = aConteudo.Xml.Documentos[i];
        // The other party from the company's point of view.
        const std::string& participante = doc.Emitente == empresa ? doc.Destinatario : doc.Emitente;
        // Cancelled wins over the protocol status. An authorised document shows "autorizado", and
        // any other situation, Outra included, shows as lacking an authorisation protocol.
        folha.linha({doc.Chave, numeroOuTexto(doc.Modelo), numeroOuTexto(doc.Numero), dataOuVazio(doc.Data),
                     textoOuVazio(participante), doc.Valores[vDoc],
                     std::string(doc.cancelado()                            ? "cancelado"
                                 : doc.Situacao == TSituacaoXml::Autorizado ? "autorizado"
                                                                            : "sem protocolo de autorização"),
                     aConteudo.Xml.Arquivos[doc.Origem.Arquivo]});
    }
    folha.terminar();
}

void folhaSomenteSped(TEscritorXlsx& aEscritor, const TConteudoPlanilha& aConteudo)
{
    TFolha folha(aEscritor, "Somente no SPED",
                 {{"CHAVE", ""},
                  {"MODELO", ""},
                  {"NUMERO", ""},
                  {"DATA", ""},
                  {"PARTICIPANTE", ""},
                  {"VALOR", formatoValor},
                  {"COD_SIT", ""},
                  {"ARQUIVO", ""},
                  {"LINHA", ""}},
                 aConteudo.SomenteSped.size());
    for (const std::size_t i : aConteudo.SomenteSped) {
        const TDocumentoSped& doc = aConteudo.Sped.Documentos[i];
        // An EFD value may be absent and then leaves the cell blank, while the XML value is always
        // a number.
        folha.linha({doc.Chave, numeroOuTexto(doc.Modelo), numeroOuTexto(doc.Numero), dataOuVazio(doc.Data),
                     textoOuVazio(doc.Participante),
                     doc.Valores[vDoc] ? TValorCelula(*doc.Valores[vDoc]) : TValorCelula(),
                     textoOuVazio(doc.CodigoSituacao), aConteudo.Sped.Arquivos[doc.Origem.Arquivo], doc.Origem.Linha});
    }
    folha.terminar();
}

void folhaProblemas(TEscritorXlsx& aEscritor, const TConteudoPlanilha& aConteudo)
{
    TFolha folha(aEscritor, "Problemas",
                 {{"PROBLEMA", ""}, {"LADO", ""}, {"CHAVE", ""}, {"ARQUIVO", ""}, {"LINHA", ""}, {"DETALHE", ""}},
                 aConteudo.Problemas.size());
    for (const TProblema& p : aConteudo.Problemas)
        folha.linha({p.Tipo, p.Lado, textoOuVazio(p.Chave), p.Arquivo,
                     p.Linha > 0 ? TValorCelula(p.Linha) : TValorCelula(), textoOuVazio(p.Detalhe)});
    folha.terminar();
}

} // namespace

std::string nomePlanilha(const TLadoSped& aSped)
{
    const std::string cnpj = somenteNumeros(aSped.Cnpj);
    const std::string inicio = periodo(aSped.Inicio);
    const std::string fim = periodo(aSped.Fim);
    std::string nome = "Cruzamento_" + (cnpj.empty() ? std::string("sem-cnpj") : cnpj);
    // Without CNPJ digits the name uses "sem-cnpj". Periods 20240101 to 20240331 end the name in
    // "_012024-032024.xlsx", and a single month gives just "_012024".
    if (!inicio.empty())
        nome += "_" + inicio + (fim.empty() || fim == inicio ? std::string() : "-" + fim);
    return nome + ".xlsx";
}

std::filesystem::path montarPlanilha(const TConteudoPlanilha& aConteudo, const std::filesystem::path& aPastaTemporaria)
{
    TEscritorXlsx escritor(aPastaTemporaria);
    // Sheets are added in this order; fechar returns the written file inside aPastaTemporaria.
    folhaResumo(escritor, aConteudo);
    folhaDivergencias(escritor, aConteudo);
    folhaSomenteXml(escritor, aConteudo);
    folhaSomenteSped(escritor, aConteudo);
    folhaProblemas(escritor, aConteudo);
    return escritor.fechar();
}

} // namespace corvane::cruzamento
