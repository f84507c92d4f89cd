/*
 * Writes a workbook through libxlsxwriter, which in its own mode keeps only the structure: sheets,
 * formats, filters and widths. Cell rows go to a `TDadosFolha` per sheet, and texts go to one
 * shared-strings table. With EscritaPlanilha=libxlsxwriter, cells go to libxlsxwriter instead.
 * Calls follow a fixed order: add a sheet, set its formats, write its rows in increasing order,
 * and call `fechar` once. `fechar` ends every sheet, has libxlsxwriter write partes.xlsx, then
 * `montarPasta` copies its entries into pasta.xlsx. Along the way it splices each sheet's rows and
 * the shared strings in and patches a few parts. Each libxlsxwriter call runs under `TLocaleC`.
 */
#include "spreadsheet/Planilha.Escritor.h"

#include "app/Comum.Ambiente.h"
#include "app/Comum.Erros.h"
#include "spreadsheet/Planilha.DadosFolha.h"
#include "spreadsheet/Planilha.Emenda.h"
#include "spreadsheet/Planilha.Larguras.h"
#include "spreadsheet/Planilha.NomesDefinidos.h"
#include "spreadsheet/Planilha.TabelaTextos.h"
#include "spreadsheet/Planilha.Zip.h"

#include <xlsxwriter.h>
#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <locale.h>

namespace corvane::planilha {
namespace {

// Column width cap used by the automatic fit.
constexpr double LarguraMaxima = 255;
// The small head and tail of a sheet part: zlib level 1.
constexpr int NivelCompressao = 1;
// The rows (nearly all of the bytes): ISA-L's level 2 deflates sheet XML about four times faster
// than zlib's level 1, into a slightly smaller stream.
constexpr int NivelCompressaoLinhas = 2;

// libxlsxwriter prints numbers, widths and sizes with the C library's printf: under a locale
// with a decimal comma the file would hold "1234,56" and no reader would open it. Its calls run
// under the "C" locale of this thread.
class TLocaleC {
public:
    TLocaleC()
    {
        // One "C" locale object is made on first use and kept for the process. uselocale changes
        // only the calling thread and returns the locale to restore.
        static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
        FAnterior = uselocale(c);
    }
    ~TLocaleC() { uselocale(FAnterior); }
    TLocaleC(const TLocaleC&) = delete;
    TLocaleC& operator=(const TLocaleC&) = delete;

private:
    locale_t FAnterior;
};

// Portuguese messages for the errors a caller can cause; any other code uses libxlsxwriter's own
// text.
std::string mensagemLxw(lxw_error aErro)
{
    switch (aErro) {
    case LXW_ERROR_MEMORY_MALLOC_FAILED:
        return "memória insuficiente";
    case LXW_ERROR_CREATING_XLSX_FILE:
        return "não foi possível criar o arquivo";
    case LXW_ERROR_CREATING_TMPFILE:
        return "não foi possível criar um arquivo temporário";
    case LXW_ERROR_READING_TMPFILE:
        return "não foi possível ler um arquivo temporário";
    case LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE:
        return "linha ou coluna além do limite da planilha";
    case LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED:
        return "texto com mais de 32767 caracteres";
    default:
        return lxw_strerror(aErro);
    }
}

bool ehHexa(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// The file format writes some characters as _xHHHH_; a text that holds such a sequence itself
// keeps it by escaping its underscore, or readers would show another character.
std::string protegerEscapes(const std::string& aTexto)
{
    // Texts without "_x" are returned as they are. Otherwise "_x0041_" becomes "_x005F_x0041_", so
    // readers show the original characters. The test needs seven characters from the underscore:
    // `_`, x or X, four hex digits and `_`.
    if (aTexto.find("_x") == std::string::npos)
        return aTexto;
    std::string resultado;
    resultado.reserve(aTexto.size() + 14);
    for (size_t i = 0; i < aTexto.size(); ++i) {
        if (aTexto[i] == '_' && i + 6 < aTexto.size() && (aTexto[i + 1] == 'x' || aTexto[i + 1] == 'X') &&
            ehHexa(aTexto[i + 2]) && ehHexa(aTexto[i + 3]) && ehHexa(aTexto[i + 4]) && ehHexa(aTexto[i + 5]) &&
            aTexto[i + 6] == '_')
            resultado += "_x005F";
        resultado += aTexto[i];
    }
    return resultado;
}

} // namespace

// One sheet's state. `Dados` is null when libxlsxwriter writes the cells. `Pedaco` receives the
// body's deflate summary once `Dados` ends. `UltimaLinha` is the last row passed to
// `escreverLinhas`, and `UltimaColuna` the highest column actually written.
struct TEscritorXlsx::TPlanilha {
    std::string Nome;
    lxw_worksheet* Folha = nullptr;
    std::unique_ptr<TDadosFolha> Dados;
    TPedacoDeflate Pedaco;
    TRegrasFormato Regras;
    int64_t UltimaLinha = 0;
    int UltimaColuna = 0;
    // Widths seen in row 1 apart: a filter button may sit there.
    std::vector<double> LargurasLinha1;
    std::vector<double> Larguras;
    bool AutoAjuste = false;
    std::optional<TFaixa> AutoFiltro;

    std::string local(int64_t aLinha, int aColuna) const
    {
        return "planilha \"" + Nome + "\", célula " + referenciaCelula(aLinha, aColuna);
    }
};

TEscritorXlsx::TEscritorXlsx(const std::filesystem::path& aPastaTemporaria)
    : FArquivo(aPastaTemporaria / "pasta.xlsx"), FPartes(aPastaTemporaria / "partes.xlsx"),
      FPastaTemporaria(aPastaTemporaria.string())
{
    // An empty setting means this code's own writing; anything other than the two names is
    // refused.
    const std::string escrita = configuracaoAmbiente("EscritaPlanilha");
    if (!escrita.empty() && escrita != "propria" && escrita != "libxlsxwriter")
        throw EUso("Valor inválido na configuração EscritaPlanilha: \"" + escrita +
                   "\" (use propria ou libxlsxwriter).");
    FSoLibxlsxwriter = escrita == "libxlsxwriter";
    TLocaleC localeC;
    lxw_workbook_options opcoes{};
    // libxlsxwriter holds a row of 16,384 cell slots per sheet in constant-memory mode (128 KB per
    // sheet, 33 MB for a workbook of 258 sheets); it needs that mode only when it writes the cells.
    opcoes.constant_memory = FSoLibxlsxwriter ? LXW_TRUE : LXW_FALSE;
    // The library keeps this pointer into `FPastaTemporaria`, a member that lives as long as the
    // workbook.
    opcoes.tmpdir = FPastaTemporaria.data();
    opcoes.use_zip64 = LXW_TRUE;
    FWorkbook = workbook_new_opt(FPartes.string().c_str(), &opcoes);
    if (!FWorkbook)
        throw EEntradaSaida("Não foi possível criar a pasta de trabalho em " + FPastaTemporaria + ".");
    FFormatos = std::make_unique<TFormatosXlsx>(FWorkbook);
    // Only in this code's own mode do texts go to a shared-strings table, deflated into
    // textos.deflate.
    if (!FSoLibxlsxwriter)
        FTextos = std::make_unique<TTabelaTextos>(aPastaTemporaria / "textos.deflate", NivelCompressaoLinhas);
}

TEscritorXlsx::~TEscritorXlsx()
{
    descartar();
}

// Safe to call more than once: a workbook already closed or freed leaves `FWorkbook` null.
void TEscritorXlsx::descartar()
{
    if (!FWorkbook)
        return;
    // The row spill files of constant-memory mode are left open by the library's free.
    for (auto& planilha : FPlanilhas) {
        // Both stream pointers are cleared so the free that follows does not reach the closed
        // stream.
        if (planilha->Folha && planilha->Folha->optimize_tmpfile) {
            std::fclose(planilha->Folha->optimize_tmpfile);
            planilha->Folha->optimize_tmpfile = nullptr;
            planilha->Folha->file = nullptr;
        }
    }
    lxw_workbook_free(FWorkbook);
    FWorkbook = nullptr;
}

void TEscritorXlsx::adicionarPlanilha(const std::string& aNome)
{
    if (!FWorkbook)
        throw EInterno("A pasta de trabalho já foi salva; não é possível adicionar a planilha \"" + aNome + "\".");
    if (aNome.empty())
        throw EDadosEntrada("Nome de planilha vazio.");
    // The name's checks are libxlsxwriter's; each refusal becomes a message that shows the name.
    switch (workbook_validate_sheet_name(FWorkbook, aNome.c_str())) {
    case LXW_NO_ERROR:
        break;
    case LXW_ERROR_SHEETNAME_LENGTH_EXCEEDED:
        throw EDadosEntrada("Nome de planilha com mais de 31 caracteres: \"" + aNome + "\".");
    case LXW_ERROR_INVALID_SHEETNAME_CHARACTER:
        throw EDadosEntrada("Nome de planilha com caractere não permitido ([ ] : * ? / \\): \"" + aNome + "\".");
    case LXW_ERROR_SHEETNAME_START_END_APOSTROPHE:
        throw EDadosEntrada("Nome de planilha não pode começar nem terminar com apóstrofo: \"" + aNome + "\".");
    case LXW_ERROR_SHEETNAME_ALREADY_USED:
        throw EDadosEntrada("Já existe uma planilha com o nome \"" + aNome + "\".");
    default:
        throw EDadosEntrada("Nome de planilha inválido: \"" + aNome + "\".");
    }
    TLocaleC localeC;
    // The sheet before is complete: its deflating thread and buffers go.
    if (!FPlanilhas.empty() && FPlanilhas.back()->Dados)
        FPlanilhas.back()->Pedaco = FPlanilhas.back()->Dados->terminar();
    auto planilha = std::make_unique<TPlanilha>();
    planilha->Nome = aNome;
    // Bodies are named folha1.deflate, folha2.deflate… by the sheet's 1-based position.
    if (!FSoLibxlsxwriter)
        planilha->Dados = std::make_unique<TDadosFolha>(
            std::filesystem::path(FPastaTemporaria) / ("folha" + std::to_string(FPlanilhas.size() + 1) + ".deflate"),
            NivelCompressaoLinhas, *FTextos);
    // The worksheet is added in both modes: its part gives the head and tail around the spliced
    // rows.
    planilha->Folha = workbook_add_worksheet(FWorkbook, aNome.c_str());
    if (!planilha->Folha)
        throw EInterno("Não foi possível adicionar a planilha \"" + aNome + "\".");
    FPlanilhas.push_back(std::move(planilha));
}

const std::string& TEscritorXlsx::nomePlanilha(int aIndice) const
{
    // Sheets are numbered from 1.
    if (aIndice < 1 || aIndice > quantidadePlanilhas())
        throw EInterno("A planilha " + std::to_string(aIndice) + " não existe (a pasta de trabalho tem " +
                       std::to_string(quantidadePlanilhas()) + ").");
    return FPlanilhas[aIndice - 1]->Nome;
}

// Every call that sets formats or writes rows works on the sheet added last.
TEscritorXlsx::TPlanilha& TEscritorXlsx::planilhaAtual()
{
    if (!FWorkbook)
        throw EInterno("A pasta de trabalho já foi salva.");
    if (FPlanilhas.empty())
        throw EInterno("Nenhuma planilha foi adicionada à pasta de trabalho.");
    return *FPlanilhas.back();
}

void TEscritorXlsx::definirFormato(const TRegraFormato& aRegra)
{
    auto& planilha = planilhaAtual();
    const auto& faixa = aRegra.Faixa;
    // Rows already written are on disk: a format set now could not reach them.
    if (faixa.LinhaInicial <= planilha.UltimaLinha)
        throw EInterno("Os formatos da faixa " + referenciaCelula(faixa.LinhaInicial, faixa.ColunaInicial) + ":" +
                       referenciaCelula(faixa.LinhaFinal, faixa.ColunaFinal) + " da planilha \"" + planilha.Nome +
                       "\" devem ser definidos antes de os valores dessas linhas serem gravados.");
    planilha.Regras.adicionar(aRegra);
}

void TEscritorXlsx::definirAutoFiltro(const std::string& aFaixa)
{
    planilhaAtual().AutoFiltro = lerFaixa(aFaixa);
}

void TEscritorXlsx::ajustarColunas()
{
    planilhaAtual().AutoAjuste = true;
}

void TEscritorXlsx::escreverCelula(TPlanilha& aPlanilha, int64_t aLinha, int aColuna, const TValorCelula& aValor)
{
    // Each cell's format is resolved from the sheet's rules. Rows and columns are 1-based here and
    // 0-based for libxlsxwriter.
    auto& resolvido = aPlanilha.Regras.resolver(aLinha, aColuna, *FFormatos);
    TDadosFolha* dados = aPlanilha.Dados.get();
    const auto linha = static_cast<lxw_row_t>(aLinha - 1);
    const auto coluna = static_cast<lxw_col_t>(aColuna - 1);
    lxw_error erro = LXW_NO_ERROR;
    double largura = 0;

    // An empty string fails this test and matches no other alternative, so it is written as an
    // empty cell.
    if (const auto* texto = std::get_if<std::string>(&aValor); texto && !texto->empty()) {
        size_t caracteres = 0;
        if (!contarCaracteresUtf8(*texto, caracteres))
            throw EDadosEntrada("Texto com codificação inválida (não é UTF-8) na " + aPlanilha.local(aLinha, aColuna) +
                                ".");
        if (caracteres > MaximoCaracteresCelula)
            throw EDadosEntrada("Texto com " + std::to_string(caracteres) + " caracteres na " +
                                aPlanilha.local(aLinha, aColuna) + ": uma célula guarda no máximo 32767.");
        std::string protegido;
        // The scan runs on every text; a copy is made only for texts holding "_x".
        if (texto->find("_x") != std::string::npos)
            protegido = protegerEscapes(*texto);
        const std::string& escrito = protegido.empty() ? *texto : protegido;
        if (dados)
            dados->texto(aLinha, aColuna, escrito, resolvido.IndiceXf);
        else
            erro = worksheet_write_string(aPlanilha.Folha, linha, coluna, escrito.c_str(), resolvido.Formato);
        // The width counts characters of the original text. Multi-line texts count their longest
        // line.
        largura =
            static_cast<double>(texto->find('\n') == std::string::npos ? caracteres : caracteresLinhaMaisLonga(*texto));
    } else if (std::holds_alternative<double>(aValor) || std::holds_alternative<int64_t>(aValor)) {
        const double numero = std::holds_alternative<double>(aValor) ? std::get<double>(aValor)
                                                                     : static_cast<double>(std::get<int64_t>(aValor));
        if (!std::isfinite(numero))
            throw EDadosEntrada("Número inválido (infinito ou indefinido) na " + aPlanilha.local(aLinha, aColuna) +
                                ".");
        if (dados)
            dados->numero(aLinha, aColuna, numero, resolvido.IndiceXf);
        else
            erro = worksheet_write_number(aPlanilha.Folha, linha, coluna, numero, resolvido.Formato);
        largura = larguraNumero(numero, resolvido.Medida);
    } else if (const auto* data = std::get_if<TDataCelula>(&aValor)) {
        // Dates run from year 1900 to 9999. The time of day, when present, is 0 to 86399 seconds.
        if (!dataValida(data->Ano, data->Mes, data->Dia) || data->Ano < 1900 || data->Ano > 9999 ||
            (data->SegundosDoDia && (*data->SegundosDoDia < 0 || *data->SegundosDoDia >= 86400)))
            throw EDadosEntrada("Data inválida (" + std::to_string(data->Dia) + "/" + std::to_string(data->Mes) + "/" +
                                std::to_string(data->Ano) + ") na " + aPlanilha.local(aLinha, aColuna) + ".");
        const bool comHora = data->SegundosDoDia.has_value();
        if (dados)
            dados->numero(aLinha, aColuna, serialDeData(*data), resolvido.indiceXfData(comHora, *FFormatos));
        else
            erro = worksheet_write_number(aPlanilha.Folha, linha, coluna, serialDeData(*data),
                                          resolvido.formatoData(comHora, *FFormatos));
        // Width in characters for a date with time or a date alone.
        largura = comHora ? 19 : 10;
    } else {
        // An empty cell keeps its range's format, as the spreadsheet does.
        if (!resolvido.Formato)
            return;
        if (dados)
            dados->vazia(aLinha, aColuna, resolvido.IndiceXf);
        else
            erro = worksheet_write_blank(aPlanilha.Folha, linha, coluna, resolvido.Formato);
    }
    // Only libxlsxwriter's calls set `erro`; this code's own path throws on its own.
    if (erro != LXW_NO_ERROR)
        throw EEntradaSaida("Erro ao gravar a " + aPlanilha.local(aLinha, aColuna) + ": " + mensagemLxw(erro) + ".");

    aPlanilha.UltimaColuna = std::max(aPlanilha.UltimaColuna, aColuna);
    if (largura > 0) {
        // Row 1 widths are kept apart so `finalizarPlanilha` can add room for a filter button
        // there.
        auto& larguras = aLinha == 1 ? aPlanilha.LargurasLinha1 : aPlanilha.Larguras;
        if (larguras.size() < static_cast<size_t>(aColuna))
            larguras.resize(aColuna);
        larguras[aColuna - 1] = std::max(larguras[aColuna - 1], largura * resolvido.FatorLargura);
    }
}

void TEscritorXlsx::escreverLinhas(const TMatrizValores& aValores, int64_t aLinhaInicial, int64_t aLinhaFinal,
                                   int aColunas)
{
    TLocaleC localeC;
    auto& planilha = planilhaAtual();
    // Rows run 1 to 1048576 and columns 0 to 16384. With 0 columns nothing is written, but
    // `UltimaLinha` still advances.
    if (aLinhaInicial < 1 || aLinhaFinal < aLinhaInicial || aLinhaFinal > MaximoLinhas)
        throw EInterno("Linhas inválidas (" + std::to_string(aLinhaInicial) + " a " + std::to_string(aLinhaFinal) +
                       ") para a planilha \"" + planilha.Nome + "\": a planilha vai da linha 1 à " +
                       std::to_string(MaximoLinhas) + ".");
    if (aColunas < 0 || aColunas > MaximoColunas)
        throw EInterno("Número de colunas inválido (" + std::to_string(aColunas) + ") para a planilha \"" +
                       planilha.Nome + "\".");
    // Earlier rows are already on disk; writing them again would be silently lost.
    if (aLinhaInicial <= planilha.UltimaLinha)
        throw EInterno("As linhas da planilha \"" + planilha.Nome +
                       "\" devem ser gravadas em ordem crescente: a linha " + std::to_string(aLinhaInicial) +
                       " vem depois da linha " + std::to_string(planilha.UltimaLinha) + ".");
    // Missing rows or cells in the block leave empty cells.
    static const TValorCelula vazio;
    for (int64_t linha = aLinhaInicial; linha <= aLinhaFinal; ++linha) {
        const size_t indice = static_cast<size_t>(linha - aLinhaInicial);
        for (int coluna = 1; coluna <= aColunas; ++coluna) {
            // A row or value missing from aValores counts as empty; a block of 3 rows given 2
            // vectors writes its last row empty.
            const bool existe = indice < aValores.size() && static_cast<size_t>(coluna) <= aValores[indice].size();
            escreverCelula(planilha, linha, coluna, existe ? aValores[indice][coluna - 1] : vazio);
        }
    }
    planilha.UltimaLinha = aLinhaFinal;
}

void TEscritorXlsx::finalizarPlanilha(TPlanilha& aPlanilha)
{
    if (aPlanilha.AutoFiltro) {
        // Like the spreadsheet, a filter set on the header row covers the rows below it.
        const auto& faixa = *aPlanilha.AutoFiltro;
        // A filter on A1:K1 with rows written through 5000 covers A1:K5000.
        const int64_t ultima = std::max(faixa.LinhaFinal, aPlanilha.UltimaLinha);
        worksheet_autofilter(aPlanilha.Folha, static_cast<lxw_row_t>(faixa.LinhaInicial - 1),
                             static_cast<lxw_col_t>(faixa.ColunaInicial - 1), static_cast<lxw_row_t>(ultima - 1),
                             static_cast<lxw_col_t>(faixa.ColunaFinal - 1));
        // A filter starting on row 1 also freezes that row.
        if (faixa.LinhaInicial == 1)
            worksheet_freeze_panes(aPlanilha.Folha, 1, 0);
    }
    // Codes, keys and CNPJs are text on purpose: no "number stored as text" marks on them.
    if (aPlanilha.UltimaLinha > 0 && aPlanilha.UltimaColuna > 0) {
        const std::string area = "A1:" + referenciaCelula(aPlanilha.UltimaLinha, aPlanilha.UltimaColuna);
        worksheet_ignore_errors(aPlanilha.Folha, LXW_IGNORE_NUMBER_STORED_AS_TEXT, area.c_str());
    }
    if (aPlanilha.AutoAjuste) {
        const size_t colunas = std::max(aPlanilha.Larguras.size(), aPlanilha.LargurasLinha1.size());
        for (size_t i = 0; i < colunas; ++i) {
            double largura = i < aPlanilha.Larguras.size() ? aPlanilha.Larguras[i] : 0;
            // The header's width gains 2 inside the filter, and the wider of header and body wins.
            if (i < aPlanilha.LargurasLinha1.size() && aPlanilha.LargurasLinha1[i] > 0) {
                double cabecalho = aPlanilha.LargurasLinha1[i];
                const auto& filtro = aPlanilha.AutoFiltro;
                if (filtro && filtro->contem(1, static_cast<int>(i) + 1))
                    cabecalho += 2;
                largura = std::max(largura, cabecalho);
            }
            if (largura <= 0)
                continue;
            // Each width gains 1.5 and is rounded up to hundredths, capped at 255. Example: 7.333
            // becomes ceil(883.3)/100 = 8.84.
            largura = std::min(LarguraMaxima, std::ceil((largura + 1.5) * 100) / 100);
            worksheet_set_column(aPlanilha.Folha, static_cast<lxw_col_t>(i), static_cast<lxw_col_t>(i), largura,
                                 nullptr);
        }
    }
}

std::filesystem::path TEscritorXlsx::fechar()
{
    if (!FWorkbook)
        throw EInterno("A pasta de trabalho já foi salva.");
    TLocaleC localeC;
    // Ending a body or the shared strings can throw. The workbook is then freed without being
    // written, and the error goes on.
    try {
        for (auto& planilha : FPlanilhas) {
            if (planilha->Dados)
                planilha->Pedaco = planilha->Dados->terminar();
            finalizarPlanilha(*planilha);
        }
        if (FTextos)
            FTextos->terminar();
    } catch (...) {
        descartar();
        throw;
    }
    // The first sheet is the one selected when the workbook opens.
    if (!FPlanilhas.empty())
        worksheet_activate(FPlanilhas.front()->Folha);
    // `FWorkbook` is cleared before `workbook_close`, which also frees the workbook, so
    // `descartar` never frees it a second time.
    lxw_workbook* workbook = FWorkbook;
    FWorkbook = nullptr;
    const lxw_error erro = workbook_close(workbook);
    if (erro != LXW_NO_ERROR) {
        std::error_code ignorado;
        // A failed close may leave a partial partes.xlsx; it is removed and the error names the
        // folder.
        std::filesystem::remove(FPartes, ignorado);
        throw EEntradaSaida("Não foi possível gerar o Excel em " + FPastaTemporaria + ": " + mensagemLxw(erro) + ".");
    }
    try {
        // On failure, the partial final file is removed.
        montarPasta(FPartes);
    } catch (...) {
        std::error_code ignorado;
        std::filesystem::remove(FArquivo, ignorado);
        throw;
    }
    return FArquivo;
}

// The workbook part names its sheets in the defined names; the package's list of parts and the
// workbook's relationships learn of the shared strings.
std::string TEscritorXlsx::corrigirParte(const std::string& aNome, std::string aXml) const
{
    // workbook.xml has its defined names corrected against the sheets' names in order.
    if (aNome == "xl/workbook.xml") {
        std::vector<std::string> nomes;
        for (const auto& planilha : FPlanilhas)
            nomes.push_back(planilha->Nome);
        return corrigirNomesDefinidos(aXml, nomes);
    }
    // Only [Content_Types].xml and xl/_rels/workbook.xml.rels reach this point, and only in this
    // code's own mode.
    return declararTextosCompartilhados(aNome, std::move(aXml));
}

void TEscritorXlsx::montarPasta(const std::filesystem::path& aPartes)
{
    // The map assumes libxlsxwriter names sheet parts sheet1.xml, sheet2.xml… in the order the
    // sheets were added.
    std::map<std::string, const TPlanilha*> folhas;
    for (size_t i = 0; i < FPlanilhas.size(); ++i)
        folhas["xl/worksheets/sheet" + std::to_string(i + 1) + ".xml"] = FPlanilhas[i].get();

    const TPartesPacote partes(aPartes);
    TGravadorZip gravador(FArquivo);
    // Streaming readers meet the workbook, the styles and the shared strings before the sheets that
    // use them: the other parts first, then the sheets.
    for (const bool vezDasFolhas : {false, true}) {
        // The second pass starts with the shared strings, so they come before every sheet.
        if (vezDasFolhas && FTextos)
            gravarPartePedacos(gravador, "xl/sharedStrings.xml", FTextos->cabeca(), FTextos->terminar(),
                               FTextos->caminho(), TTabelaTextos::cauda(), NivelCompressao);
        for (zip_int64_t indice = 0; indice < partes.quantidade(); ++indice) {
            const auto estado = partes.estado(indice);
            const std::string nome = estado.name;
            const auto folha = folhas.find(nome);
            // The first pass takes every part that is not a sheet, and the second pass takes only
            // sheets.
            if ((folha != folhas.end()) != vezDasFolhas)
                continue;
            // In this code's own mode, each sheet is spliced with its body; in libxlsxwriter mode,
            // sheets fall to the plain copy below.
            if (folha != folhas.end() && folha->second->Dados) {
                gravarFolha(gravador, nome, partes.ler(indice, false), *folha->second);
            } else if (nome == "xl/workbook.xml" ||
                       (FTextos && (nome == "[Content_Types].xml" || nome == "xl/_rels/workbook.xml.rels"))) {
                // Patched parts are inflated, corrected and deflated again as one final block,
                // with a fresh CRC.
                const std::string xml = corrigirParte(nome, partes.ler(indice, false));
                const std::string dados = deflatePedaco(xml, NivelCompressao, true);
                gravador.iniciarEntrada(nome, 8, crcDe(xml), xml.size(), dados.size());
                gravador.escrever(dados.data(), dados.size());
            } else {
                // Every other entry is copied as stored, with its original method, CRC and size:
                // nothing is inflated or recompressed.
                const std::string dados = partes.ler(indice, true);
                gravador.iniciarEntrada(nome, estado.comp_method, estado.crc, estado.size, dados.size());
                gravador.escrever(dados.data(), dados.size());
            }
        }
    }
    gravador.fechar();
    std::error_code ignorado;
    std::filesystem::remove(aPartes, ignorado);
}

// A sheet part of libxlsxwriter's package holds no rows: they come from the sheet's own deflated
// body, placed between the part's head and tail.
void TEscritorXlsx::gravarFolha(TGravadorZip& aGravador, const std::string& aNome, const std::string& aXml,
                                const TPlanilha& aPlanilha) const
{
    // An empty `<sheetData/>` is 12 characters, as is `</sheetData>`. Either way `fimDados` ends
    // up just past the element.
    size_t inicioDados = aXml.find("<sheetData/>");
    size_t fimDados = inicioDados == std::string::npos ? std::string::npos : inicioDados + 12;
    if (inicioDados == std::string::npos) {
        inicioDados = aXml.find("<sheetData>");
        fimDados = aXml.find("</sheetData>");
        if (inicioDados == std::string::npos || fimDados == std::string::npos)
            throw EInterno("Parte de planilha inesperada na pasta de trabalho gerada: " + aNome + ".");
        fimDados += 12;
    }
    // The head ends with an opening `<sheetData>` and the tail starts with its close, so the
    // deflated rows sit between them.
    std::string cabeca = aXml.substr(0, inicioDados) + "<sheetData>";
    const std::string cauda = "</sheetData>" + aXml.substr(fimDados);

    // The used area: the cells written, and the filter's range, which the workbook counts in.
    const TDadosFolha& dados = *aPlanilha.Dados;
    int64_t maiorLinha = dados.maiorLinha();
    int maiorColuna = dados.maiorColuna();
    // Example: cells in B2:D50, a filter on A1:K1 and `UltimaLinha` 50 give B2:K50.
    if (aPlanilha.AutoFiltro) {
        maiorLinha = std::max({maiorLinha, aPlanilha.AutoFiltro->LinhaFinal, aPlanilha.UltimaLinha});
        maiorColuna = std::max(maiorColuna, aPlanilha.AutoFiltro->ColunaFinal);
    }
    std::string area = "A1";
    // With no cells, a filter's far corner alone names the area; with neither, the area is A1.
    if (!dados.vazio())
        area =
            referenciaCelula(dados.menorLinha(), dados.menorColuna()) + ":" + referenciaCelula(maiorLinha, maiorColuna);
    else if (maiorLinha > 0)
        area = referenciaCelula(maiorLinha, maiorColuna);
    // 16 is the length of `<dimension ref="`. The text between it and the next quote is replaced
    // by the area.
    const size_t inicioArea = cabeca.find("<dimension ref=\"");
    const size_t fimArea = inicioArea == std::string::npos ? std::string::npos : cabeca.find('"', inicioArea + 16);
    if (fimArea == std::string::npos)
        throw EInterno("Parte de planilha inesperada na pasta de trabalho gerada: " + aNome + ".");
    cabeca.replace(inicioArea + 16, fimArea - inicioArea - 16, area);

    const TPedacoDeflate& corpo = aPlanilha.Pedaco;
    gravarPartePedacos(aGravador, aNome, cabeca, corpo, dados.caminho(), cauda, NivelCompressao);
}

} // namespace corvane::planilha
