/*
 * Reads SPED text files into one list of rows per record type, and those lists become the sheets
 * of a workbook. importarTxt asks for the files and the output folder; converter loads the layout
 * (prepararImportacao), makes a temporary folder for the lists, then lerArquivos picks each file's
 * version, builds the unions and passes each file through lerLinhas, and gerarExcel writes the
 * workbook before the warnings are gathered. Each row of a known record carries the identification
 * fields, the flattened lines of its ancestors, its own fields, an optional field count and its
 * line number. FTxtlinha, FNumeroLinha and FArquivoAtual describe the current line and feed
 * erroLinha; FListaBlocosPai holds the latest line of each possible parent.
 */
#include "sped/SPED.Efd.Txt.h"

#include "app/Comum.Codificacao.h"
#include "app/Comum.Erros.h"
#include "app/Comum.FileUtils.h"
#include "app/Comum.Mensagens.h"
#include "app/Comum.Regional.h"
#include "app/uFuncoesUteis.h"
#include "sped/SPED.Efd.Tipo.h"
#include "sped/SPED.Efd.Txt.Versao.h"
#include "spreadsheet/Planilha.Arquivo.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace corvane {
namespace {

// Trims every byte at or below the space from both ends, control characters included; the cast
// keeps bytes above 0x7F, so UTF-8 text is never cut.
std::string_view aparar(std::string_view aTexto)
{
    while (!aTexto.empty() && static_cast<unsigned char>(aTexto.front()) <= ' ')
        aTexto.remove_prefix(1);
    while (!aTexto.empty() && static_cast<unsigned char>(aTexto.back()) <= ' ')
        aTexto.remove_suffix(1);
    return aTexto;
}

// A flattened line or header as the prefix of its children's: blanks trimmed, final "|" dropped.
std::string comoPrefixo(std::string_view aLinha)
{
    aLinha = aparar(aLinha);
    // The last character is dropped without a check: registered lines and headers always end with
    // the delimiter, so "|0000|X|" becomes "|0000|X" and a child's "|C001|1|" can follow it
    // directly.
    if (!aLinha.empty())
        aLinha.remove_suffix(1);
    return std::string(aLinha);
}

// The fields of a multi-line text record before its text column, repeated by the rows of its
// further lines: up to the delimiter that opens the layout's last "RTF" column, or, in a layout
// without one, up to the first field that opens a rich text ("{").
std::string cabecaTextoRico(std::string_view aLinha, const TBLOCOS& aLayout)
{
    // The 1-based position of the last RTF column, with REG as column 1; zero when the layout has
    // none.
    std::size_t campoTexto = 0;
    for (std::size_t i = 0; i < aLayout.COLUNAS.size(); ++i) {
        std::string tipo = aLayout.COLUNAS[i]->Tipo;
        std::transform(tipo.begin(), tipo.end(), tipo.begin(), [](unsigned char c) { return std::toupper(c); });
        if (tipo == "RTF")
            campoTexto = i + 1;
    }
    std::size_t fim = std::string_view::npos;
    if (campoTexto > 0) {
        fim = 0;
        // Walks to the campoTexto-th delimiter: with columns REG, COD and TXT(RTF), the line
        // "|X|1|{..." has delimiters at 0, 2 and 4, so fim is 4 and the head is "|X|1".
        for (std::size_t n = 0; n < campoTexto && fim != std::string_view::npos; ++n)
            fim = aLinha.find(delimitadorSped, n == 0 ? 0 : fim + 1);
    } else {
        fim = aLinha.find("|{");
    }
    // When the delimiter or "|{" is missing, the head is empty, and further lines then repeat no
    // leading fields.
    return fim == std::string_view::npos ? std::string() : std::string(aLinha.substr(0, fim));
}

bool vazioOuBrancos(std::string_view aCampo)
{
    // True for an empty field as well, so an empty surplus field counts as blank.
    return std::all_of(aCampo.begin(), aCampo.end(), [](char c) { return c == ' ' || c == '\t'; });
}

} // namespace

// The state of one file's reading: a run is a sequence of consecutive lines with the same record
// type, which share a layout, a target list, a form map, a header and an ancestor prefix.
struct TEfdTXT::TEstadoLeitura {
    // False only before the first line, so the first line always opens a run.
    bool FEmRun = false;
    std::string FTipoAtual;
    const TBLOCOS* FLayout = nullptr;
    TDadosBloco* FAlvo = nullptr;
    // The parent type that removerLinhaPai last handled, so it runs once per parent and not for
    // every child run.
    std::string FUltimoPai;
    // The last opening-key parent whose row was removed; another of its children does not remove a
    // second row.
    std::string FUltimoPaiChave;
    std::string FCabecalhoRun;
    // The flattened ancestor fields that come before each row of the run.
    std::string FPrefixoRun;
    std::string FCabecaTexto;
    const TMapaForma* FMapa = nullptr;
};

std::shared_ptr<IEfdTXT> TEfdTXT::New(TTipoImportacaoEfdTXT aTipoImportacao, TFontesImportacao aFontes,
                                      int64_t aCapacidadePlanilha)
{
    return std::make_shared<TEfdTXT>(aTipoImportacao, std::move(aFontes), aCapacidadePlanilha);
}

// The sheet capacity is clamped to at least 1: a zero or negative value gives 1, which keeps the
// later split into sheets possible.
TEfdTXT::TEfdTXT(TTipoImportacaoEfdTXT aTipoImportacao, TFontesImportacao aFontes, int64_t aCapacidadePlanilha)
    : FTipoImportacao(aTipoImportacao), FFontes(std::move(aFontes)),
      FCapacidadePlanilha(std::max<int64_t>(aCapacidadePlanilha, 1)),
      FExtensaoArquivoImportacao("Arquivos de Texto|*.txt"), FListaBlocos(std::make_unique<TListaBlocos>()),
      FIdArquivo(std::make_unique<TIdArquivo>())
{
}

TEfdTXT::~TEfdTXT()
{
    // Releases the lists and removes their temporary folder, even when a conversion was never
    // finished.
    descartarListas();
}

// The lists and the files that hold their lines go once the workbook is written (or not).
void TEfdTXT::descartarListas()
{
    // The lists are replaced before the folder is removed, so no list still refers to its file
    // when that file is deleted.
    FListaBlocos = std::make_unique<TListaBlocos>();
    planilha::removerPastaTemporaria(FPastaListas);
}

std::vector<std::string> TEfdTXT::escolherArquivos()
{
    auto arquivos = TFileUtils::New();
    arquivos->SelecionarArquivos({TOpcaoArquivo::ofAllowMultiSelect, TOpcaoArquivo::ofFileMustExist},
                                 FExtensaoArquivoImportacao);
    const auto caminhos = arquivos->ToStringList(TAtributoArquivo::aCaminho);
    // A cancelled file dialog or a declined output folder both give an empty list, which
    // importarTxt treats as nothing to do.
    if (caminhos.empty() || !escolherPastaSaida(caminhos))
        return {};
    return caminhos;
}

bool TEfdTXT::escolherPastaSaida(const std::vector<std::string>& aArquivos)
{
    // Asked before the files are read, not after minutes of work.
    const std::string pasta = selecionarPastaSalvarExcel(pastaSaida(FFontes.PastaSaida, aArquivos.front()), "");
    if (pasta.empty())
        return false;
    FFontes.PastaSaida = pasta;
    return true;
}

bool TEfdTXT::importarTxt(IBarraProgresso* aProgressStatus, ITextoStatus* atxtStatusImportacao)
{
    FArquivoGerado.clear();
    const auto caminhos = escolherArquivos();
    if (caminhos.empty())
        return false;
    const TAndamento andamento(aProgressStatus, atxtStatusImportacao);
    const auto resultado = converter(caminhos, andamento);
    for (const auto& aviso : resultado.Avisos)
        mensagemAlerta(aviso);
    // Success means that a workbook was recorded; the warnings have already been shown in either
    // case.
    return !resultado.Gravados.empty();
}

TResultadoConversao TEfdTXT::converter(const std::vector<std::string>& aArquivos, const TAndamento& aAndamento)
{
    // These pointers stay in use until the conversion ends, so aAndamento must outlive the call.
    FAndamento = &aAndamento;
    FProgressoImportacao = &aAndamento.barra();
    FtxtStatusImportacao = &aAndamento.status();
    FArquivoGerado.clear();
    FAvisos.clear();
    if (aArquivos.empty())
        throw EUso("Nenhum arquivo SPED informado.");
    const std::string pasta = pastaSaida(FFontes.PastaSaida, aArquivos.front());
    // The output folder is checked before any file is read, so a folder that cannot be written to
    // fails at once.
    if (!temPermissaoPasta(pasta))
        throw EEntradaSaida("Não é possível gravar a planilha na pasta \"" + pasta + "\".");
    prepararImportacao();
    // This guard releases the lists on every exit, including the EDadosEntrada that erroLinha
    // throws in the middle of a file.
    struct TDescartar {
        TEfdTXT& FImportacao;
        ~TDescartar() { FImportacao.descartarListas(); }
    } descartar{*this};
    // Clears any lists left by an earlier conversion before a new temporary folder takes their
    // place.
    descartarListas();
    FPastaListas = planilha::criarPastaTemporaria();
    lerArquivos(aArquivos);
    TResultadoConversao resultado;
    // Warnings about versions, values and split sheets are added only when the workbook was
    // written; FAvisos is returned in both cases.
    if (gerarExcel()) {
        avisarVersoes();
        avisarValoresComoTexto();
        avisarPlanilhasDivididas();
        resultado.Gravados.push_back(FExcelFileName);
        resultado.PlanilhasDivididas = std::move(FPlanilhasDivididas);
    }
    aAndamento.verificar(resultado.Gravados);
    resultado.Avisos = std::move(FAvisos);
    return resultado;
}

void TEfdTXT::prepararImportacao()
{
    // Every counter and cache is reset, because one object can convert several batches of files.
    FValoresComoTexto = 0;
    FPrimeirosComoTexto.clear();
    FTiposPorLayout.clear();
    FBlocoAberturaArquivo = "0000";
    FBlocoTotais = "9900";
    // Default names for the opening, totals and closing records; the loop below replaces the
    // opening and closing names with the layout's flagged records, and the last flagged record
    // wins.
    FBlocoFechamentoArquivo = "9999";
    FDelimitadorLinha = delimitadorSped;
    FColunasDifLinha = colunasDifLinha;

    const TTipoConfig tipo = tipoConfig(FTipoImportacao);
    const auto carregador = FFontes.CarregarLayout(tipo);
    FConfig = carregador ? carregador->GetConfig() : nullptr;
    if (!FConfig)
        throw ELayout("Nenhum layout do tipo \"" + nomeTipoConfig(tipo) + "\" foi encontrado nas configurações.");
    FNomeArquivoExcel = parteNomeArquivo(FConfig->NOME) + "_" + dataHoraArquivo() + ".xlsx";

    FLayoutPorNome.clear();
    FFormas.clear();
    FAvisosVersao.clear();
    FVersoes = std::make_unique<TVersoesLayout>(*FConfig);
    // A forced version that the layout does not know is refused here, before the output path is
    // built or any file is read.
    if (!FFontes.VersaoLayout.empty() && !FVersoes->porCodigo(FFontes.VersaoLayout)) {
        throw EUso(mensagemVersaoDesconhecida(*FConfig, FFontes.VersaoLayout));
    }
    for (const auto& bloco : FConfig->BLOCOS) {
        if (bloco->BLOCOABERTURA)
            FBlocoAberturaArquivo = bloco->NOME;
        if (bloco->BLOCOFECHAMENTO)
            FBlocoFechamentoArquivo = bloco->NOME;
    }
}

void TEfdTXT::lerArquivos(const std::vector<std::string>& aArquivos)
{
    // The workbook's path is derived from the first file, whatever number of files is read.
    FExcelFileName = caminhoSaida(FFontes.PastaSaida, aArquivos.front(), FNomeArquivoExcel);

    const auto total = static_cast<int64_t>(aArquivos.size());
    FProgressoImportacao->setMaximo(total);
    FtxtStatusImportacao->setTexto("Iniciando a Importação...");
    FProgressoImportacao->setValor(0);
    FtxtStatusImportacao->setVisivel(true);
    FProgressoImportacao->setVisivel(true);
    FListaBlocosPai = std::make_unique<TListaBlocosPai>();
    // The versions come first: montarUnioes builds each union over the versions present and fills
    // FLayoutPorNome, which every later call to localizarLayoutBloco uses.
    escolherVersoes(aArquivos);
    montarUnioes();

    for (int64_t k = 1; k <= total; ++k) {
        FtxtStatusImportacao->setTexto("Importando " + std::to_string(k) + " de " + std::to_string(total) +
                                       " arquivos...");
        FAndamento->verificar();
        FVersaoAtual = FVersaoPorArquivo[static_cast<std::size_t>(k - 1)];
        // The form maps depend on FVersaoAtual, so each file starts with an empty cache.
        FMapas.clear();
        lerArquivo(aArquivos[static_cast<std::size_t>(k - 1)]);
        // Parent lines are not carried from one file to the next: the first records of the next
        // file hang from nothing.
        FListaBlocosPai = std::make_unique<TListaBlocosPai>();
        FProgressoImportacao->setValor(k);
    }
}

void TEfdTXT::lerArquivo(const std::string& aArquivo)
{
    FArquivoAtual = aArquivo;
    FNumeroLinha = 0;
    TArquivoTextoSped arquivo(aArquivo, FBlocoFechamentoArquivo);
    lerLinhas(arquivo);
}

bool TEfdTXT::proximaLinha(TArquivoTextoSped& aArquivo, std::string_view& aLinha)
{
    if (!aArquivo.proxima(aLinha))
        return false;
    // The mask makes the check run on every 4096th line.
    FNumeroLinha = aArquivo.numero();
    // A large file takes seconds: a stop request is seen within a few thousand lines.
    if ((FNumeroLinha & 0xFFF) == 0)
        FAndamento->verificar();
    // Only a UTF-8 byte-order mark leaves bytes unchecked: a Windows-1252 file that carries one
    // would fail much later, in a sheet cell, instead of at the line that holds the byte.
    if (const auto invalido = aArquivo.invalidoUtf8(); invalido != std::string::npos) {
        char byte[8];
        // The byte is written as two hex digits, "0xE9" for instance, which fits the eight-byte
        // buffer together with its null; erroLinha throws, so the line is never returned.
        std::snprintf(byte, sizeof byte, "0x%02X", static_cast<unsigned char>(aLinha[invalido]));
        erroLinha(std::string("o arquivo começa com a marca de UTF-8 (BOM), mas o byte ") + byte +
                  " não é UTF-8; o arquivo parece estar em Windows-1252 com a marca indevida");
    }
    return true;
}

void TEfdTXT::adicionarLinha(TDadosBloco& aBloco, std::string aLinha)
{
    // The widest count is kept only for lists without a header (types missing from the layout),
    // whose column count is taken from their rows.
    if (!aBloco.FTemCabecalho)
        aBloco.FMaiorCampos = std::max(aBloco.FMaiorCampos, contarCampos(aLinha));
    aBloco.FLista.push_back(std::move(aLinha));
}

void TEfdTXT::lerLinhas(TArquivoTextoSped& aArquivo)
{
    TEstadoLeitura estado;
    std::string_view fisica;
    // The check comes before the next read, so the loop stops right after the first line of the
    // closing record, and any text that follows it is never read.
    while (!(estado.FEmRun && estado.FTipoAtual == FBlocoFechamentoArquivo) && proximaLinha(aArquivo, fisica)) {
        separarPartes(fisica, FTxtlinha);
        // A line whose text has no first delimiter or an empty type stops the file with an error
        // that gives its number.
        if (FTxtlinha.size() < 2 || FTxtlinha[1].empty())
            erroLinha("a linha não tem tipo de registro");
        const std::string_view tipo = FTxtlinha[1];
        const bool novoRun = !estado.FEmRun || tipo != estado.FTipoAtual;
        const TBLOCOS* layout = estado.FLayout;
        if (novoRun) {
            estado.FEmRun = true;
            estado.FTipoAtual = std::string(tipo);
            estado.FCabecalhoRun.clear();
            layout = estado.FLayout = localizarLayoutBloco(tipo);
            // Lines of a type missing from the layout have no layout and no map; they are copied
            // as they are.
            estado.FMapa = layout ? &mapaForma(*layout) : nullptr;
        }
        // Counted before the line is rewritten in the union's order.
        std::size_t campos = 0;
        if (estado.FMapa && estado.FMapa->ContaCampos)
            campos = std::min(FTxtlinha.size() - (fisica.back() == FDelimitadorLinha ? 2 : 1), estado.FMapa->Campos);
        if (estado.FMapa && !estado.FMapa->Identidade)
            ordenarNaUniao(fisica, *estado.FMapa, *layout);
        if (novoRun && tipo == FBlocoAberturaArquivo)
            montarIdArquivo();
        // Closing-key records are regenerated on the way back; they are not collected.
        if (layout && layout->BlocoFechamentoChave)
            continue;
        // The leading fields of a rich-text record, repeated by the rows of its further lines.
        const bool textoRico = layout && !layout->INDFIMRTF.empty();
        if (textoRico)
            estado.FCabecaTexto = cabecaTextoRico(fisica, *layout);

        if (layout)
            verificarValores(*layout);
        std::string linha;
        if (novoRun) {
            iniciarRun(estado, layout, tipo, fisica, linha);
        } else if (layout) {
            // A further line of the run reuses the prefix found when the run began; the ancestors
            // are not searched again.
            linha = estado.FPrefixoRun + completarColunas(fisica, *layout);
            if (layout->BlocoComAtualizacao) {
                if (!layout->BLOCOPAI.empty())
                    if (const auto* pai = localizarBlocoPai(layout->BLOCOPAI))
                        estado.FPrefixoRun = comoPrefixo(pai->FLinha);
                registrarBlocoPai(tipo, linha, estado.FCabecalhoRun, layout->BLOCOABERTURACHAVE);
            }
        } else {
            linha = std::string(fisica);
        }
        if (layout)
            anexarPosicao(linha, campos);
        adicionarLinha(*estado.FAlvo, std::move(linha));

        if (textoRico)
            lerTextoRico(estado, aArquivo, fisica);
    }
    // The parts view the file's lines; clearing them keeps a later erroLinha from naming a record
    // of this file.
    FTxtlinha.clear();
}

void TEfdTXT::iniciarRun(TEstadoLeitura& aEstado, const TBLOCOS* aLayout, std::string_view aTipo,
                         std::string_view aLinha, std::string& aSaida)
{
    const TBLOCOS* layout = aLayout;
    // An unknown type gets a list without a header, and its rows are the raw lines, with no prefix
    // or line number.
    if (!layout) {
        aEstado.FPrefixoRun.clear();
        aSaida = std::string(aLinha);
        aEstado.FAlvo = &obterIndiceBloco(aTipo, std::string());
        return;
    }

    // Every row of a record type has one shape: identification, the columns of each ancestor from
    // the top down, its own. An ancestor absent from the text leaves its columns empty, and the
    // record hangs from the nearest ancestor present.
    const TForma& forma = formaLinha(*layout);
    const auto& ancestrais = forma.Ancestrais;
    // The run's header: identification columns, then the columns of each ancestor, then the
    // record's own.
    aEstado.FCabecalhoRun = FIdArquivo->FIdCabecalho + forma.Cabecalho;

    std::size_t presente = ancestrais.size();
    const TDadosBlocoPai* pai = nullptr;
    // Searches the ancestors from the nearest one up: for ancestors [C001, C100] where only C001
    // was seen, presente is 1 and the prefix starts from C001's line.
    while (presente > 0 && !(pai = localizarBlocoPai(ancestrais[presente - 1]->NOME)))
        --presente;
    aEstado.FPrefixoRun = pai ? comoPrefixo(pai->FLinha) : FIdArquivo->FIdTxt;
    for (std::size_t i = presente; i < ancestrais.size(); ++i)
        aEstado.FPrefixoRun.append(ancestrais[i]->COLUNAS.size(), FDelimitadorLinha);
    aSaida = aEstado.FPrefixoRun + completarColunas(aLinha, *layout);
    if (layout->BLOCOPAI.empty())
        aEstado.FUltimoPai.clear();
    else if (pai && presente == ancestrais.size())
        removerLinhaPai(aEstado, *layout, *pai);
    // The line is registered before its position is added, so the children's prefix holds no line
    // number of its parent.
    registrarBlocoPai(aTipo, aSaida, aEstado.FCabecalhoRun, layout->BLOCOABERTURACHAVE);
    std::string finais = colunaLinhaArquivo + std::string(1, FDelimitadorLinha);
    // The field-count column comes before the line-number column, in the order anexarPosicao
    // writes them.
    if (aEstado.FMapa->ContaCampos)
        finais.insert(0, colunaCamposArquivo + std::string(1, FDelimitadorLinha));
    // The header is used only when this call creates the list; a list that already exists keeps
    // its first header.
    aEstado.FAlvo = &obterIndiceBloco(aTipo, aEstado.FCabecalhoRun + finais);
}

// Every row of a record ends with the record's line number in its text: the way back tells equal
// records apart by it (two equal "C100", each with its own items) and finds each one's parent.
// Before it, where the record's version accepts two field counts, the count the line had.
void TEfdTXT::anexarPosicao(std::string& aLinha, std::size_t aCampos) const
{
    if (aCampos > 0) {
        aLinha += std::to_string(aCampos);
        aLinha += FDelimitadorLinha;
    }
    aLinha += std::to_string(FNumeroLinha);
    aLinha += FDelimitadorLinha;
}

const TEfdTXT::TForma& TEfdTXT::formaLinha(const TBLOCOS& aLayout)
{
    // Cached by layout address, which holds because the unions stay alive for the whole
    // conversion.
    auto achada = FFormas.find(&aLayout);
    if (achada == FFormas.end()) {
        TForma forma;
        forma.Ancestrais = cadeiaAncestrais(aLayout);
        for (const TBLOCOS* ancestral : forma.Ancestrais)
            forma.Cabecalho += comoPrefixo(montarCabecalho(*ancestral));
        forma.Cabecalho += montarCabecalho(aLayout);
        achada = FFormas.emplace(&aLayout, std::move(forma)).first;
    }
    return achada->second;
}

std::vector<const TBLOCOS*> TEfdTXT::cadeiaAncestrais(const TBLOCOS& aLayout) const
{
    std::vector<const TBLOCOS*> ancestrais;
    // A layout whose parents form a cycle would never end the walk.
    for (const TBLOCOS* pai = aLayout.BLOCOPAI.empty() ? nullptr : localizarLayoutBloco(aLayout.BLOCOPAI);
         pai && ancestrais.size() < FConfig->BLOCOS.size() && pai != &aLayout;
         pai = pai->BLOCOPAI.empty() ? nullptr : localizarLayoutBloco(pai->BLOCOPAI))
        ancestrais.push_back(pai);
    // The walk goes from the parent upward, so it is reversed: C170 under C100 under C001 gives
    // [C001, C100].
    std::reverse(ancestrais.begin(), ancestrais.end());
    return ancestrais;
}

// A parent line whose children follow is carried in every child row. When the way back can merge
// the two (the parent type is updated line by line), the parent keeps its own row, so that the
// records of its type come back in the order of the text; otherwise it leaves its own list.
void TEfdTXT::removerLinhaPai(TEstadoLeitura& aEstado, const TBLOCOS& aLayout, const TDadosBlocoPai& aPai)
{
    // A run of another child of the same parent type adds nothing: the parent was already handled.
    if (aLayout.BLOCOPAI == aEstado.FUltimoPai)
        return;
    aEstado.FUltimoPai = aLayout.BLOCOPAI;
    const TBLOCOS* layoutPai = localizarLayoutBloco(aLayout.BLOCOPAI);
    // Parents that are unknown, at level zero or below, or updated line by line keep their own
    // rows.
    if (!layoutPai || layoutPai->NIVEL <= 0 || layoutPai->BlocoComAtualizacao)
        return;
    // An opening-key parent loses at most one row until a different opening-key parent is handled.
    if (layoutPai->BLOCOABERTURACHAVE && layoutPai->NOME == aEstado.FUltimoPaiChave)
        return;
    if (layoutPai->BLOCOABERTURACHAVE)
        aEstado.FUltimoPaiChave = layoutPai->NOME;
    TDadosBloco& listaPai = obterIndiceBloco(aLayout.BLOCOPAI, std::string());
    // With a header, at least one data row is needed, so the header row is never removed.
    const std::size_t minimo = listaPai.FTemCabecalho ? 2 : 1;
    // The list's line is the registered one followed by its final fields (the line number).
    if (listaPai.FLista.size() >= minimo) {
        const std::string& ultima = listaPai.FLista.back();
        // The last row is removed only when it starts with the registered parent line and the rest
        // holds exactly FCamposFinais delimiters, such as "3|120|" when it is 2.
        if (ultima.size() > aPai.FLinha.size() && ultima.compare(0, aPai.FLinha.size(), aPai.FLinha) == 0 &&
            std::count(ultima.begin() + static_cast<std::ptrdiff_t>(aPai.FLinha.size()), ultima.end(),
                       FDelimitadorLinha) == listaPai.FCamposFinais)
            listaPai.FLista.pop_back();
    }
}

// Every further physical line of a rich text becomes a row of its own that repeats the record's
// leading fields.
void TEfdTXT::lerTextoRico(TEstadoLeitura& aEstado, TArquivoTextoSped& aArquivo, std::string_view aPrimeiraLinha)
{
    const TBLOCOS& layout = *aEstado.FLayout;
    const std::string& marcador = layout.INDFIMRTF;
    // Kept so that an unfinished text reports the line where the record began, not the end of the
    // file.
    const int64_t linhaRegistro = FNumeroLinha;
    std::string_view fisica = aPrimeiraLinha;
    // The first line is checked before any read: a text that ends on the record's own line adds no
    // further rows.
    while (fisica.find(marcador) == std::string_view::npos) {
        if (!proximaLinha(aArquivo, fisica)) {
            FNumeroLinha = linhaRegistro;
            erroLinha("o texto do registro \"" + layout.NOME + "\" não termina: o indicador \"" + marcador +
                      "\" não aparece até o fim do arquivo");
        }
        std::string linha = aEstado.FCabecaTexto + "|" + std::string(fisica);
        // A line that does not hold the marker ends with two delimiters, the one that holds it
        // with one; completarColunas then pads or cuts the row to the layout.
        if (fisica.find(marcador) == std::string_view::npos)
            linha += '|';
        linha += '|';
        linha = aEstado.FPrefixoRun + completarColunas(linha, layout);
        // The row gets the number of its own physical line, since proximaLinha has already
        // advanced FNumeroLinha.
        anexarPosicao(linha, 0);
        adicionarLinha(*aEstado.FAlvo, std::move(linha));
    }
}

void TEfdTXT::montarIdArquivo()
{
    // Built again from each file's opening record, so the identification never carries values from
    // a previous file.
    FIdArquivo = std::make_unique<TIdArquivo>();
    const TBLOCOS* abertura = localizarLayoutBloco(FBlocoAberturaArquivo);
    for (const auto& coluna : FConfig->IDS) {
        // The field is found by name: its position may differ between layout versions.
        int numero = coluna->Numero;
        // For a column named "ID_X", the last field of the opening record whose key is X gives the
        // number; with no match the configured number stays.
        if (abertura && coluna->NomeColuna.rfind("ID_", 0) == 0)
            for (const auto& campo : abertura->COLUNAS)
                if (campo->chave() == coluna->NomeColuna.substr(3))
                    numero = campo->Numero;
        // A number outside the current line's parts stops the file with an error naming the
        // identification column.
        if (numero < 0 || static_cast<std::size_t>(numero) >= FTxtlinha.size())
            erroLinha("a coluna de identificação \"" + coluna->NomeColuna + "\" pede o campo " +
                      std::to_string(numero) + ", que o registro \"" + std::string(FTxtlinha[1]) + "\" não tem");
        // An empty value stays an empty cell: every file keeps the same identification columns.
        FIdArquivo->FColunasID.push_back(coluna->Clone());
        FIdArquivo->FIdCabecalho += "|" + coluna->NomeColuna;
        FIdArquivo->FIdTxt += "|" + std::string(FTxtlinha[static_cast<std::size_t>(numero)]);
    }
}

std::string TEfdTXT::montarCabecalho(const TBLOCOS& aLayout) const
{
    std::string cabecalho = "|";
    for (const auto& coluna : aLayout.COLUNAS)
        cabecalho += coluna->NomeColuna + "|";
    return cabecalho;
}

std::string TEfdTXT::completarColunas(std::string_view aLinha, const TBLOCOS& aLayout) const
{
    std::string linha(aLinha);
    // Text after the last "|" is a last field whose closing "|" is missing.
    const std::size_t ultimo = linha.rfind(FDelimitadorLinha);
    // A line with no delimiter, or with text after its last one, gets one added so that the part
    // count below includes that last field.
    if (ultimo == std::string::npos || ultimo + 1 < linha.size())
        linha += FDelimitadorLinha;

    // The part count less FColunasDifLinha is taken as the number of fields and compared with the
    // layout's column count.
    const auto campos = static_cast<int64_t>(contarPartes(linha)) - FColunasDifLinha;
    const auto colunas = static_cast<int64_t>(aLayout.COLUNAS.size());
    if (campos < colunas) {
        // Missing trailing fields become empty cells, one delimiter each.
        linha.append(static_cast<std::size_t>(colunas - campos), FDelimitadorLinha);
    } else if (campos > colunas) {
        // A surplus field holding data means another layout: kept, it would shift every later
        // column of this row and of its descendants' rows.
        std::size_t fim = linha.find(FDelimitadorLinha);
        for (int64_t c = 0; c < colunas; ++c)
            fim = linha.find(FDelimitadorLinha, fim + 1);
        const std::string_view sobra = std::string_view(linha).substr(fim + 1);
        for (std::size_t inicio = 0; inicio < sobra.size();) {
            std::size_t proximo = sobra.find(FDelimitadorLinha, inicio);
            if (proximo == std::string_view::npos)
                proximo = sobra.size();
            // Any surplus part holding more than spaces or tabs stops the file; blank surplus
            // parts are dropped below.
            if (!vazioOuBrancos(sobra.substr(inicio, proximo - inicio)))
                erroCamposAMais(aLayout, campos, static_cast<std::size_t>(colunas));
            inicio = proximo + 1;
        }
        // Cuts the line right after that delimiter, so the row keeps exactly the layout's columns.
        linha.resize(fim + 1);
    }
    return linha;
}

void TEfdTXT::erroCamposAMais(const TBLOCOS& aLayout, int64_t aCampos, std::size_t aColunas) const
{
    erroLinha("o registro \"" + aLayout.NOME + "\" tem " + std::to_string(aCampos) + " campos, mas o layout" +
              (FVersaoAtual.empty() ? std::string() : " da versão " + FVersaoAtual) + " prevê " +
              std::to_string(aColunas) + ", e os campos a mais não estão vazios (arquivo de outra versão do layout?)");
}

TDadosBloco& TEfdTXT::obterIndiceBloco(std::string_view aTipo, const std::string& aCabecalho)
{
    // The header matters only when the list is created: a type's first call decides whether its
    // list has one.
    if (TDadosBloco* bloco = FListaBlocos->localizar(aTipo))
        return *bloco;
    return adicionarBloco(aTipo, aCabecalho);
}

TDadosBloco& TEfdTXT::adicionarBloco(std::string_view aTipo, const std::string& aCabecalho)
{
    auto novo =
        std::make_unique<TDadosBloco>(FPastaListas / ("lista" + std::to_string(FListaBlocos->FBloco.size() + 1)));
    novo->FNomeBloco = std::string(aTipo);
    if (!aCabecalho.empty()) {
        novo->FLista.push_back(aCabecalho);
        novo->FTemCabecalho = true;
    }
    TDadosBloco& bloco = FListaBlocos->adicionar(std::move(novo));
    // Column types are known only for layout records: identification, ancestors, own fields,
    // optional count and line number, in the same order as the rows built by iniciarRun.
    if (const TBLOCOS* layout = localizarLayoutBloco(aTipo)) {
        TListaColunas colunas = copiarColunas(FIdArquivo->FColunasID);
        for (const TBLOCOS* ancestral : cadeiaAncestrais(*layout))
            for (const auto& coluna : ancestral->COLUNAS)
                colunas.push_back(coluna->Clone());
        for (const auto& coluna : layout->COLUNAS)
            colunas.push_back(coluna->Clone());
        if (contaCampos(*layout)) {
            auto campos = std::make_unique<TCOLUNAS>();
            campos->NomeColuna = colunaCamposArquivo;
            campos->Tipo = "FLOAT";
            colunas.push_back(std::move(campos));
            // Two final fields, the count and the line number, which removerLinhaPai uses to
            // recognize a parent's row.
            bloco.FCamposFinais = 2;
        }
        // A number cell, so that sorting by it gives back the order of the text.
        auto posicao = std::make_unique<TCOLUNAS>();
        posicao->NomeColuna = colunaLinhaArquivo;
        posicao->Tipo = "FLOAT";
        colunas.push_back(std::move(posicao));
        bloco.FColunas = std::move(colunas);
    }
    return bloco;
}

const TBLOCOS* TEfdTXT::localizarLayoutBloco(std::string_view aTipo) const
{
    // FLayoutPorNome is filled by montarUnioes; before that every type is unknown and this returns
    // nullptr.
    const auto achado = FLayoutPorNome.find(std::string(aTipo));
    return achado == FLayoutPorNome.end() ? nullptr : achado->second;
}

TDadosBlocoPai* TEfdTXT::localizarBlocoPai(std::string_view aTipo) const
{
    return FListaBlocosPai ? FListaBlocosPai->localizar(aTipo) : nullptr;
}

void TEfdTXT::registrarBlocoPai(std::string_view aTipo, const std::string& aLinha, const std::string& aCabecalho,
                                bool aReset)
{
    // An opening-key record drops every registered parent, so no record after it can hang from a
    // line before it.
    if (aReset || !FListaBlocosPai)
        FListaBlocosPai = std::make_unique<TListaBlocosPai>();
    TDadosBlocoPai& pai = FListaBlocosPai->obter(aTipo);
    pai.FCabecalho = aCabecalho;
    // A later line of the same type replaces the earlier one: children always take the latest
    // parent.
    pai.FLinha = aLinha;
}

void TEfdTXT::verificarValores(const TBLOCOS& aLayout)
{
    // Field types are worked out once per layout and then reused for every line of that record.
    auto tipos = FTiposPorLayout.find(&aLayout);
    if (tipos == FTiposPorLayout.end()) {
        std::vector<TTipoCampo> porColuna;
        for (const auto& coluna : aLayout.COLUNAS)
            porColuna.push_back(tipoCampo(coluna->Tipo));
        tipos = FTiposPorLayout.emplace(&aLayout, std::move(porColuna)).first;
    }
    // Column i is checked against part i + 1, because part 0 is the text before the first
    // delimiter; a short line checks only the fields it has.
    for (std::size_t i = 0; i < aLayout.COLUNAS.size() && i + 1 < FTxtlinha.size(); ++i) {
        const TTipoCampo tipo = tipos->second[i];
        const std::string_view valor = FTxtlinha[i + 1];
        if (valor.empty() || tipo == TTipoCampo::tTexto)
            continue;
        bool convertido = true;
        // The conversion serves only as a test; the value written to the sheet is not changed
        // here.
        valorCelulaSped(valor, tipo, &convertido);
        if (convertido)
            continue;
        // Only the first maximoLocaisAviso places are kept, but every failure is counted.
        if (FPrimeirosComoTexto.size() < maximoLocaisAviso)
            FPrimeirosComoTexto.push_back("arquivo \"" + FArquivoAtual + "\", linha " + std::to_string(FNumeroLinha) +
                                          ", registro " + aLayout.NOME + ", campo " + aLayout.COLUNAS[i]->NomeColuna +
                                          ": \"" + std::string(valor) + "\"");
        ++FValoresComoTexto;
    }
}

void TEfdTXT::avisarValoresComoTexto()
{
    if (FValoresComoTexto == 0)
        return;
    std::string texto = std::to_string(FValoresComoTexto) +
                        (FValoresComoTexto == 1 ? " valor não é data ou número válido e ficou"
                                                : " valores não são datas ou números válidos e ficaram") +
                        " como texto na planilha, como estavam no arquivo:";
    for (const auto& local : FPrimeirosComoTexto)
        texto += "\n" + local;
    // The remainder is given as a count: with 12 failures and five places kept, the text ends in
    // "(e mais 7)".
    if (FValoresComoTexto > static_cast<int64_t>(FPrimeirosComoTexto.size()))
        texto +=
            "\n(e mais " + std::to_string(FValoresComoTexto - static_cast<int64_t>(FPrimeirosComoTexto.size())) + ")";
    FAvisos.push_back(std::move(texto));
}

void TEfdTXT::avisarPlanilhasDivididas()
{
    if (FPlanilhasDivididas.empty())
        return;
    std::string texto = "Registros com mais linhas do que cabem em uma planilha (" +
                        formatarNumeroBR(static_cast<double>(FCapacidadePlanilha), 0, true) +
                        ") continuam nas planilhas seguintes:";
    for (const auto& planilhas : FPlanilhasDivididas) {
        texto += "\n" + planilhas.front() + ":";
        for (std::size_t i = 0; i < planilhas.size(); ++i)
            texto += std::string(i == 0 ? " \"" : i + 1 == planilhas.size() ? " e \"" : ", \"") + planilhas[i] + "\"";
    }
    FAvisos.push_back(std::move(texto));
}

void TEfdTXT::erroLinha(const std::string& aDetalhe) const
{
    // Always throws: file, line and, when the current line was split, its record type go both into
    // the message and into TLocalErro.
    TLocalErro local;
    local.Arquivo = FArquivoAtual;
    local.Linha = FNumeroLinha;
    if (FTxtlinha.size() > 1)
        local.Registro = std::string(FTxtlinha[1]);
    throw EDadosEntrada("Erro no arquivo \"" + FArquivoAtual + "\", linha " + std::to_string(FNumeroLinha) + ": " +
                            aDetalhe + ".",
                        std::move(local));
}

int16_t alinhamentoPorTipo(const std::string& aTipo)
{
    // Numeric field types are aligned right, and every other type is centered.
    return tipoCampo(aTipo) == TTipoCampo::tNumero ? xlRight : xlCenter;
}

} // namespace corvane
