// Workbook → record trees: the reading half of TEfdExcel.
#include "sped/SPED.Efd.Excel.h"

#include "app/Comum.Erros.h"
#include "app/Comum.FileUtils.h"
#include "app/Comum.Mensagens.h"
#include "app/uFuncoesUteis.h"
#include "sped/SPED.Efd.Excel.Nome.h"
#include "sped/SPED.Efd.Tipo.h"
#include "sped/SPED.Linha.h"
#include "sped/SPED.Totais.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>

namespace corvane {

using namespace efdexcel;

namespace {

const std::string kFimLinha = "\r\n";

// A text cell with no characters counts as empty, like a cell with no value at all.
bool celulaVazia(const TCelulaVista& aValor)
{
    return aValor.Tipo == TCelulaVista::TTipo::vVazia ||
           (aValor.Tipo == TCelulaVista::TTipo::vTexto && aValor.Texto.empty());
}

// Only spaces, tabs, CR and LF count as blank; an empty text is blank.
bool emBranco(std::string_view aTexto)
{
    return std::all_of(aTexto.begin(), aTexto.end(),
                       [](unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
}

// Whether the cell's text is blank, without building it for text cells.
bool celulaEmBranco(const TCelulaVista& aValor)
{
    if (aValor.Tipo == TCelulaVista::TTipo::vTexto || aValor.Tipo == TCelulaVista::TTipo::vVazia)
        return emBranco(aValor.Texto);
    return emBranco(textoCelula(aValor));
}

// ASCII-only case-insensitive match: aTexto is upper-cased letter by letter against aOutro, which
// must already be upper case. "rtf" matches "RTF", while "RTFX" or "RT" do not, since both strings
// must end together.
bool maiusculasIguais(const std::string& aTexto, const char* aOutro)
{
    std::size_t i = 0;
    for (; i < aTexto.size() && aOutro[i]; ++i) {
        const auto c = static_cast<unsigned char>(aTexto[i]);
        if ((c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c) != static_cast<unsigned char>(aOutro[i]))
            return false;
    }
    return i == aTexto.size() && !aOutro[i];
}

} // namespace

std::shared_ptr<IEfdExcel> TEfdExcel::New(TTipoImportacaoEfdExcel aTipoImportacao, TFontesImportacao aFontes)
{
    return std::make_shared<TEfdExcel>(aTipoImportacao, std::move(aFontes));
}

TEfdExcel::TEfdExcel(TTipoImportacaoEfdExcel aTipoImportacao, TFontesImportacao aFontes)
    : FTipoImportacao(aTipoImportacao), FFontes(std::move(aFontes)),
      FExtensaoArquivoImportacao("Arquivos de Excel|*.xls;*.xlsx")
{
}

std::string TEfdExcel::escolherArquivo()
{
    auto arquivos = TFileUtils::New();
    arquivos->SelecionarArquivos({TOpcaoArquivo::ofFileMustExist}, FExtensaoArquivoImportacao);
    return arquivos->ToString(TAtributoArquivo::aCaminho);
}

// Returns false only when no workbook was chosen; otherwise each conversion warning is shown as
// its own alert, and conversion errors propagate as exceptions.
bool TEfdExcel::importarExcel(IBarraProgresso* aProgressStatus, ITextoStatus* atxtStatusImportacao)
{
    FArquivosGerados.clear();
    const std::string arquivo = escolherArquivo();
    if (arquivo.empty())
        return false;
    const TAndamento andamento(aProgressStatus, atxtStatusImportacao);
    for (const auto& aviso : converter(arquivo, andamento).Avisos)
        mensagemAlerta(aviso);
    return true;
}

// Resets every per-run field first, so the same object can convert one workbook after another.
// Then the order is fixed: layout, all sheets into the tree, closing the tree, and only then
// writing, since a file's records can come from any sheet.
TResultadoConversao TEfdExcel::converter(const std::string& aPlanilha, const TAndamento& aAndamento)
{
    FAndamento = &aAndamento;
    FProgressoImportacao = &aAndamento.barra();
    FtxtStatusImportacao = &aAndamento.status();
    FAvisos.clear();
    FArquivosGerados.clear();
    FListaArquivos = TListaArquivos();
    FArvore.reset();
    FIdArquivo.FColunasID.clear();
    FCabecalhoLido = false;
    FPlanilhaAntesAbertura.clear();
    FArquivoLinha = nullptr;
    FFilePath = pastaSaida(FFontes.PastaSaida, aPlanilha);
    FArquivoPlanilha = aPlanilha;
    // Checked before any reading, so an unwritable folder fails at once rather than after the
    // whole workbook.
    if (!temPermissaoPasta(FFilePath))
        throw EEntradaSaida("Não é possível gravar os arquivos SPED na pasta \"" + FFilePath + "\".");
    FJuncoes = FTextosMantidos = 0;
    FPrimeirasJuncoes.clear();
    FPrimeirosTextosMantidos.clear();

    carregarConfiguracao();
    try {
        FArvore = std::make_unique<TArvoreRegistros>();
        lerPlanilhas(aPlanilha);
        FArvore->concluir();
        // No file exists unless an opening record was read from a row with a non-empty
        // identification.
        if (FListaArquivos.empty())
            throw EDadosEntrada("Nenhum arquivo SPED encontrado em \"" + aPlanilha + "\": a planilha \"" +
                                FBlocoAberturaArquivo +
                                "\" com as colunas de identificação (ID_) e ao menos uma linha de dados é necessária.");
        gerarArquivos();
        FAndamento->verificar();
    } catch (const ECorvane& erro) {
        // Stopped by the user: the files already written go too, so that nothing of the run stays.
        if (erro.categoria() == TCategoriaErro::Cancelado) {
            // The error_code overload keeps a file that cannot be removed from throwing over the
            // cancellation.
            std::error_code falha;
            for (const auto& gravado : FArquivosGerados)
                std::filesystem::remove(gravado, falha);
            FArquivosGerados.clear();
        }
        throw;
    }
    TResultadoConversao resultado;
    resultado.Gravados = FArquivosGerados;
    resultado.Avisos = std::move(FAvisos);
    return resultado;
}

// Starts from the default record names, and the layout's flagged blocks override the opening and
// closing ones (the last flagged block wins). Each block gets a TLayoutLido with its field kinds,
// its rich-text column and the columns that total its children.
void TEfdExcel::carregarConfiguracao()
{
    FBlocoAberturaArquivo = "0000";
    FBlocoAberturaTotais = "9001";
    FBlocoTotais = "9900";
    FBlocoFechamentoTotais = "9990";
    FBlocoFechamentoArquivo = "9999";
    FDelimitadorLinha = '|';
    FLayoutPorNome.clear();
    FLayoutPorForma.clear();
    FLayouts.clear();

    const auto layouts = FFontes.CarregarLayout(tipoConfig(FTipoImportacao));
    FConfig = layouts ? layouts->GetConfig() : nullptr;
    if (!FConfig)
        throw ELayout("Nenhum layout do tipo \"" + nomeTipoConfig(tipoConfig(FTipoImportacao)) +
                      "\" foi encontrado nas configurações.");
    // Indice below is a uint16_t, so more blocks could not be numbered.
    if (FConfig->BLOCOS.size() > UINT16_MAX)
        throw ELayout("O layout " + FConfig->NOME + " tem tipos de registro demais.");
    // Reserved whole: the name index points into it.
    FLayouts.reserve(FConfig->BLOCOS.size());
    for (const auto& bloco : FConfig->BLOCOS) {
        if (bloco->BLOCOABERTURA)
            FBlocoAberturaArquivo = bloco->NOME;
        if (bloco->BLOCOFECHAMENTO)
            FBlocoFechamentoArquivo = bloco->NOME;
        TLayoutLido layout;
        layout.Bloco = bloco.get();
        layout.Indice = static_cast<uint16_t>(FLayouts.size());
        for (std::size_t i = 0; i < bloco->COLUNAS.size(); ++i) {
            layout.Tipos.push_back(tipoCampo(bloco->COLUNAS[i]->Tipo));
            if (maiusculasIguais(bloco->COLUNAS[i]->Tipo, "RTF"))
                layout.ColunaRTF = static_cast<int>(i);
            if (bloco->COLUNAS[i]->TotalizaNoFilho)
                layout.ColunasTotal.push_back(bloco->COLUNAS[i].get());
        }
        FLayouts.push_back(std::move(layout));
        FLayoutPorForma.emplace(bloco.get(), &FLayouts.back());
    }
    // Names are indexed only once FVersoes exists: each name points to the first form FVersoes
    // lists for it, and layoutDaVersao picks the row's version form from there.
    FVersoes = std::make_unique<TVersoesLayout>(*FConfig);
    for (const auto& bloco : FConfig->BLOCOS)
        FLayoutPorNome.emplace(bloco->NOME, FLayoutPorForma.at(FVersoes->formas(bloco->NOME).front()));
}

void TEfdExcel::atualizarStatus(const std::string& aTexto)
{
    FtxtStatusImportacao->setTexto(aTexto);
}

// Any exception while creating the Excel access is swallowed and reported as Excel not being
// installed.
void TEfdExcel::lerPlanilhas(const std::string& aArquivo)
{
    std::shared_ptr<IExcelUtils> excel;
    try {
        excel = FFontes.CriarExcel();
    } catch (const std::exception&) {
    }
    if (!excel)
        throw EInterno("Erro. É necessário ter o excel instalado.");

    FtxtStatusImportacao->setTexto("Iniciando a Importação...");
    FtxtStatusImportacao->setVisivel(true);
    FAndamento->verificar();
    excel->Open(aArquivo);
    const int planilhas = excel->getCountSheets();
    FProgressoImportacao->setMaximo(planilhas);
    FProgressoImportacao->setValor(0);
    FProgressoImportacao->setVisivel(true);

    FUltimoStatus.clear();
    // Cleared so the first data row of the workbook rebuilds its identification.
    FIdValido = false;
    try {
        for (int i = 1; i <= planilhas; ++i)
            lerPlanilha(*excel, i, planilhas);
    } catch (const ECorvane& erro) {
        if (erro.categoria() == TCategoriaErro::Cancelado)
            throw;
        atualizarStatus(FUltimoStatus);
        throw erro.comIntroducao("Erro na leitura do Excel: " + kFimLinha);
    } catch (const std::exception& erro) {
        atualizarStatus(FUltimoStatus);
        throw EInterno("Erro na leitura do Excel: " + kFimLinha + erro.what());
    }
}

// Per sheet the order matters: the record chain from the sheet's name, then default segments until
// row 1 gives a header, then one cache slot per chain level. Only then come the rows, which the
// reader hands to this object.
void TEfdExcel::lerPlanilha(IExcelUtils& aExcel, int aIndice, int aTotal)
{
    FPlanilhaAtual = aExcel.getWorkSheetName(aIndice);
    montarCadeiaPlanilha();
    montarSegmentos(nullptr);
    // One slot per chain level plus one; lerRegistro grows it if a row goes deeper.
    FRegistrosLidos.assign(FCadeiaPlanilha.size() + 1, TRegistroLido{});

    FStatusPlanilha =
        "Importando planilha [" + FPlanilhaAtual + "] " + std::to_string(aIndice) + " de " + std::to_string(aTotal);
    FtxtStatusImportacao->setTexto(FStatusPlanilha);
    FProgressoImportacao->setValor(aIndice);
    FAndamento->verificar();

    // Rows of a sheet read before the identification header would be skipped without a word.
    FPlanilhaAbertura = FPlanilhaAtual == FBlocoAberturaArquivo;
    // Only the first sheet with data read before any identification header is remembered; meeting
    // the opening sheet after it stops the import.
    if (FPlanilhaAbertura && !FPlanilhaAntesAbertura.empty())
        throw EDadosEntrada("A planilha \"" + FBlocoAberturaArquivo + "\" deve vir antes da planilha \"" +
                            FPlanilhaAntesAbertura + "\".");
    FCabecalhoPlanilha = false;
    FDadosPlanilha = false;
    FLinhaAtual = 1;
    FTotalLinhas = 0;
    FProximoBloco = 1;
    aExcel.lerLinhas(aIndice, *this);
    // A sheet whose first row holds nothing still has its (empty) header.
    if (FPlanilhaAbertura && !FCabecalhoPlanilha)
        lerCabecalho(std::string(2, FDelimitadorLinha));
    atualizarStatus(FUltimoStatus.empty() ? FStatusPlanilha : FUltimoStatus);
}

void TEfdExcel::totalLinhas(int64_t aLinhas)
{
    FTotalLinhas = aLinhas;
    FProximoBloco = 1;
    mostrarAndamento(1);
}

// Progress moves in steps of 100 rows. Row 1 shows step 1 and sets the next step to 101. Row 250,
// the first past 101, shows 201 and sets 301. Rows within a step return at once.
void TEfdExcel::mostrarAndamento(int64_t aLinha)
{
    if (aLinha < FProximoBloco)
        return;
    const int64_t inicio = (aLinha - 1) / 100 * 100 + 1;
    FProximoBloco = inicio + 100;
    // The total is never below the step shown, so with no count (0) the step's first row is shown
    // as the total.
    const int64_t total = std::max(FTotalLinhas, inicio);
    FUltimoStatus = FStatusPlanilha + " [ " + std::to_string(inicio) + " de " + std::to_string(total) + " ]";
    FtxtStatusImportacao->setTexto(FUltimoStatus);
    FtxtStatusImportacao->setAndamento(FPlanilhaAtual, inicio - 1, total);
    FAndamento->verificar();
}

// Row 1 is always the header: on the opening sheet its texts, joined as "|a|b|c|", give the ID
// columns, and on every sheet it lays out the record segments.
void TEfdExcel::linha(int64_t aLinha, const TCelulaVista* aCelulas, std::size_t aQuantidade)
{
    mostrarAndamento(aLinha);
    const TLinhaVista linha{aCelulas, aQuantidade};
    if (aLinha == 1) {
        FLinhaAtual = 1;
        if (FPlanilhaAbertura) {
            std::string cabecalho(1, FDelimitadorLinha);
            for (std::size_t c = 0; c < aQuantidade; ++c)
                cabecalho += textoCelula(aCelulas[c]) + FDelimitadorLinha;
            lerCabecalho(cabecalho);
            FCabecalhoPlanilha = true;
        }
        montarSegmentos(&linha);
        return;
    }
    // No row 1 came before this one, so the empty header is taken now. It leaves no ID columns, so
    // every row of this sheet is then skipped where FIdValores is checked.
    if (FPlanilhaAbertura && !FCabecalhoPlanilha) {
        lerCabecalho(std::string(2, FDelimitadorLinha));
        FCabecalhoPlanilha = true;
    }
    // Only the first data row of each sheet gets here. It records the first sheet with data read
    // before any header, which lerPlanilha rejects once the opening sheet follows.
    if (!FDadosPlanilha) {
        FDadosPlanilha = true;
        if (!FPlanilhaAbertura && !FCabecalhoLido && FPlanilhaAntesAbertura.empty())
            FPlanilhaAntesAbertura = FPlanilhaAtual;
    }
    FLinhaAtual = aLinha;
    lerLinhaDados(linha);
}

// Keeps, in header order, each header name that starts with ID_ and that the layout's IDS list;
// other names are ignored. Data rows read their identification from cells 0 up, one per kept
// column, so the ID columns must lead the header.
void TEfdExcel::lerCabecalho(const std::string& aLinha)
{
    std::vector<std::string_view> itens;
    separarPartes(aLinha, itens);
    FIdArquivo.FColunasID.clear();
    // The first and last parts lie outside the delimiters and hold no name.
    for (std::size_t i = 1; i + 1 < itens.size(); ++i) {
        if (itens[i].substr(0, 3) != "ID_")
            continue;
        for (const auto& id : FConfig->IDS)
            if (id->NomeColuna == itens[i])
                FIdArquivo.FColunasID.push_back(id->Clone());
    }
    FCabecalhoLido = true;
    // Forces the next data row to rebuild its identification under the new columns.
    FIdValido = false;
}

TLocalErro TEfdExcel::localErro(std::size_t aColuna, const std::string& aCampo) const
{
    TLocalErro local;
    local.Arquivo = FArquivoPlanilha;
    local.Planilha = FPlanilhaAtual;
    local.LinhaPlanilha = FLinhaAtual;
    local.Coluna = static_cast<int>(aColuna) + 1;
    local.Campo = aCampo;
    return local;
}

void TEfdExcel::erroCelula(std::size_t aColuna, const std::string& aDetalhe) const
{
    throw EDadosEntrada(local(aColuna) + aDetalhe, localErro(aColuna));
}

std::string TEfdExcel::local(std::size_t aColuna) const
{
    return "Planilha: " + FPlanilhaAtual + ", Linha: " + std::to_string(FLinhaAtual) +
           ", Coluna: " + letraColuna(static_cast<int>(aColuna) + 1) + kFimLinha + "Erro:";
}

// Reads one data row: the identification from the ID cells, the row's version and text position,
// then each record the row holds, left to right, each hung under the one before it. Runs of cells
// equal to the last row's are matched against kept copies instead of being converted again.
void TEfdExcel::lerLinhaDados(const TLinhaVista& aLinha)
{
    const auto& ids = FIdArquivo.FColunasID;
    // The identification is rebuilt only when the ID cells differ from the last row's.
    if (!FIdValido || !FCelulasId.iguais(aLinha, 0, ids.size())) {
        FIdValido = false;
        // FIdLinha becomes "|v1|v2|"; FIdValores gets the same values without delimiters, only to
        // test whether all are empty.
        FIdLinha.assign(1, FDelimitadorLinha);
        FIdValores.clear();
        for (std::size_t k = 0; k < ids.size(); ++k) {
            const std::size_t inicio = FIdLinha.size();
            try {
                anexarValorCelula(aLinha[k], tipoCampo(ids[k]->Tipo), ids[k]->Tamanho, FIdLinha);
                const std::string_view valor = std::string_view(FIdLinha).substr(inicio);
                verificarCaracteres(valor, FDelimitadorLinha);
                verificarCodificacao(valor);
            } catch (const std::exception& erro) {
                throw EDadosEntrada("[01] - Planilha: " + FPlanilhaAtual + ", Coluna " + ids[k]->NomeColuna +
                                        kFimLinha + "Erro:Linha " + std::to_string(FLinhaAtual) + ": " + erro.what(),
                                    localErro(k, ids[k]->NomeColuna));
            }
            FIdValores.append(FIdLinha, inicio, std::string::npos);
            FIdLinha += FDelimitadorLinha;
        }
        FCelulasId.guardar(aLinha, 0, ids.size());
        FIdValido = true;
        // A new identification may belong to another file, found again in versaoDaLinha.
        FArquivoLinha = nullptr;
    }
    // A row whose identification is all empty, or any row of a sheet with no ID columns, belongs
    // to no file and is skipped.
    if (FIdValores.empty())
        return;
    FVersaoLinha = versaoDaLinha(aLinha);
    lerPosicao(aLinha);
    // The position and field-count columns come after the records and are cut off so they are not
    // read as record cells; absent ones are SIZE_MAX and cut nothing.
    const TLinhaVista registros{aLinha.Celulas, std::min({aLinha.Quantidade, FColunaPosicao, FColunaCampos})};

    std::size_t coluna = ids.size();
    std::size_t nivel = 0;
    pularAncestraisAusentes(registros, coluna, nivel);
    std::string tipo = textoCelula(registros[coluna]);
    uint32_t pai = SemRegistro;
    const TLayoutLido* layoutPai = nullptr;
    for (std::size_t profundidade = 0;; ++profundidade) {
        const TLayoutLido* layout = nullptr;
        // The header's segment is used only where it starts at this column and the chain expects
        // this type; otherwise the record is read by its layout's width.
        TSegmento* segmento = nivel < FSegmentos.size() && FSegmentos[nivel].Inicio == coluna &&
                                      FCadeiaPlanilha[nivel]->Bloco->NOME == tipo
                                  ? &FSegmentos[nivel]
                                  : nullptr;
        const uint32_t atual =
            lerRegistro(tipo, FIdLinha, registros, coluna, pai, layoutPai, profundidade, segmento, layout);
        ++nivel;
        pularAncestraisAusentes(registros, coluna, nivel);
        // The walk ends at the row's end or at the first blank type cell after a record.
        if (coluna >= registros.Quantidade)
            break;
        std::string proximo = textoCelula(registros[coluna]);
        if (emBranco(proximo))
            break;
        pai = atual;
        layoutPai = layout;
        tipo = std::move(proximo);
    }
}

// An ancestor absent from the text has all its cells empty: no record is read for it, and the
// records after it hang from the nearest ancestor present. The sheet's own record is never skipped.
void TEfdExcel::pularAncestraisAusentes(const TLinhaVista& aLinha, std::size_t& aColuna, std::size_t& aNivel) const
{
    // Stops before the chain's last level, so the sheet's own record is never skipped. On a
    // two-level chain, a row whose parent cells are all blank moves the column past the parent's
    // width and reads its own record with no parent, at the file's top.
    while (aNivel + 1 < FCadeiaPlanilha.size()) {
        const std::size_t largura = FSegmentos[aNivel].Largura;
        for (std::size_t c = aColuna; c < aColuna + largura; ++c)
            if (!celulaEmBranco(aLinha[c]))
                return;
        aColuna += largura;
        ++aNivel;
    }
}

// The record types of a sheet's rows, from the top ancestor down to the sheet's own record type
// ("C170" for the sheets "C170" and "C170_2"); empty when the sheet's name is no record type.
void TEfdExcel::montarCadeiaPlanilha()
{
    FCadeiaPlanilha.clear();
    std::string nome = FPlanilhaAtual;
    // A suffix of "_" and digits only is dropped: "C170_2" gives "C170", while "C170_A" and
    // "C170_" stay as they are.
    const std::size_t sufixo = nome.rfind('_');
    if (sufixo != std::string::npos && sufixo + 1 < nome.size() &&
        std::all_of(nome.begin() + static_cast<std::ptrdiff_t>(sufixo) + 1, nome.end(),
                    [](unsigned char c) { return c >= '0' && c <= '9'; }))
        nome.resize(sufixo);
    auto achado = FLayoutPorNome.find(nome);
    // The length bound ends the walk if BLOCOPAI links form a cycle.
    while (achado != FLayoutPorNome.end() && FCadeiaPlanilha.size() <= FLayoutPorNome.size()) {
        FCadeiaPlanilha.push_back(achado->second);
        const std::string& pai = achado->second->Bloco->BLOCOPAI;
        achado = pai.empty() ? FLayoutPorNome.end() : FLayoutPorNome.find(pai);
    }
    // Top ancestor first, matching the left-to-right order of the row's cells.
    std::reverse(FCadeiaPlanilha.begin(), FCadeiaPlanilha.end());
}

// Throws for an empty or unknown type; the layout returned is the name's first form, before any
// version is chosen.
const TEfdExcel::TLayoutLido& TEfdExcel::localizarBloco(const std::string& aTipo, std::size_t aColuna) const
{
    const auto achado = FLayoutPorNome.find(aTipo);
    if (achado == FLayoutPorNome.end())
        erroCelula(aColuna, (aTipo.empty() ? std::string("Tipo de registro vazio")
                                           : "Registro \"" + aTipo + "\" não encontrado") +
                                " no layout " + FConfig->NOME + ".");
    return *achado->second;
}

// True when a non-blank cell starts at aColuna, that is, when another record follows in the row.
bool TEfdExcel::temRegistroDepois(const TLinhaVista& aLinha, std::size_t aColuna) const
{
    return aColuna < aLinha.Quantidade && !celulaEmBranco(aLinha[aColuna]);
}

// Reads the record starting at aColuna, in the form of the row's version, and advances aColuna
// past it. Each chain level keeps its last record read. When this row's cells match it under the
// same parent and file, that record is returned without converting anything.
uint32_t TEfdExcel::lerRegistro(const std::string& aTipo, const std::string& aIdLinha, const TLinhaVista& aLinha,
                                std::size_t& aColuna, uint32_t aPai, const TLayoutLido* aLayoutPai, std::size_t aNivel,
                                TSegmento* aSegmento, const TLayoutLido*& aLayout)
{
    const TLayoutLido& layout = layoutDaVersao(localizarBloco(aTipo, aColuna));
    aLayout = &layout;
    const uint32_t aBlocoPai = aPai;
    const TBLOCOS& bloco = *layout.Bloco;
    const TSegmento::TMapa* mapa = aSegmento ? &mapaSegmento(*aSegmento, layout) : nullptr;
    // An identity map means the sheet's columns already match the form, so cells are read by
    // position.
    if (mapa && mapa->Identidade)
        mapa = nullptr;
    const std::size_t largura = aSegmento ? aSegmento->Largura : bloco.COLUNAS.size();
    TBusca busca;
    busca.Propria = !temRegistroDepois(aLinha, aColuna + largura);
    // A record found by its line, under the same parent, from the same cells, is found again; the
    // row's own record is always a record of its own.
    const bool procura = !busca.Propria && (aBlocoPai == SemRegistro || bloco.BlocoComAtualizacao);
    if (aNivel >= FRegistrosLidos.size())
        FRegistrosLidos.resize(aNivel + 1);
    TRegistroLido& lido = FRegistrosLidos[aNivel];
    // Rows without a position reuse only a record kept from such rows. Rows with one reuse it only
    // if the kept range covers the position: Desde 10, Ate 25 fits position 18 but not 30.
    const bool mesmaFaixa =
        FOrigemLinha == 0 ? !lido.PorPosicao : lido.PorPosicao && lido.Desde < FOrigemLinha && FOrigemLinha <= lido.Ate;
    // Top-level records all have SemRegistro as parent, so for them the identification must also
    // match, or a record of one file would be reused for another.
    if (procura && lido.Valido && mesmaFaixa && lido.Layout == &layout && lido.Coluna == aColuna &&
        lido.Pai == aBlocoPai && (aBlocoPai != SemRegistro || lido.IdLinha == aIdLinha) &&
        lido.Celulas.iguais(aLinha, aColuna, largura)) {
        aColuna += largura;
        return lido.Registro;
    }
    const std::size_t inicio = aColuna;
    const uint32_t registro =
        gravarRegistro(layout, mapa, largura, aTipo, aIdLinha, aLinha, aColuna, aPai, aLayoutPai, busca);
    // Trailing empty fields counted by the field-count column are stored on the record.
    if (busca.VaziosFinais > 0 && registro != SemRegistro)
        FArvore->definirVaziosFinais(registro, static_cast<uint32_t>(busca.VaziosFinais));
    // Only records that went through the indexed search are kept for reuse; otherwise the level's
    // slot is invalidated.
    lido.Valido = busca.Procurado && registro != SemRegistro;
    if (lido.Valido) {
        lido.PorPosicao = FOrigemLinha != 0;
        lido.Desde = busca.Desde;
        lido.Ate = busca.Ate;
        lido.Layout = &layout;
        lido.Coluna = inicio;
        lido.Pai = aBlocoPai;
        lido.IdLinha = aIdLinha;
        lido.Celulas.guardar(aLinha, inicio, largura);
        lido.Registro = registro;
    }
    return registro;
}

// Converts the record's cells into its text line "|f1|f2|...|", checks them, and places the
// record. An equal indexed record is reused where one applies; otherwise the record is added under
// its parent or, at the top, to its file.
uint32_t TEfdExcel::gravarRegistro(const TLayoutLido& aLayout, const TSegmento::TMapa* aMapa, std::size_t aLargura,
                                   const std::string& aTipo, const std::string& aIdLinha, const TLinhaVista& aLinha,
                                   std::size_t& aColuna, uint32_t aPai, const TLayoutLido* aLayoutPai, TBusca& aBusca)
{
    const std::size_t inicio = aColuna;
    // A version record other than the opening one: its version field may switch the file's
    // version.
    const bool registroVersao = aTipo == FConfig->VERSAOREGISTRO && aTipo != FBlocoAberturaArquivo;
    std::string versaoLida;
    const TBLOCOS& layout = *aLayout.Bloco;
    std::string linha(1, FDelimitadorLinha);
    std::size_t pendentes = 0;
    bool todas = false;
    bool incluirTotais = true;
    std::vector<std::string> totalPlanilha;
    // Contributions to the parent's totals, added only if this row adds a record (a row that
    // repeats an existing record must not count it twice).
    std::vector<std::pair<const TCOLUNAS*, double>> somasPai;
    // Texts of date or amount columns written as they stand: told once per record added.
    std::vector<std::pair<const TCOLUNAS*, std::string>> textosMantidos;

    for (std::size_t i = 0; i < layout.COLUNAS.size(); ++i) {
        const TCOLUNAS& coluna = *layout.COLUNAS[i];
        const TTipoCampo tipo = aLayout.Tipos[i];
        // A field without a column in the sheet (a version the workbook was not made from) is empty.
        const std::size_t posicao = !aMapa                 ? inicio + i
                                    : aMapa->Coluna[i] < 0 ? SIZE_MAX
                                                           : inicio + static_cast<std::size_t>(aMapa->Coluna[i]);
        const TCelulaVista& valor = aLinha[posicao];
        FCampo.clear();
        try {
            // From a COD_SIT that semTotaisDosFilhos accepts onward, totalling columns are read as
            // ordinary fields; those before it stay totals.
            if (coluna.NomeColuna == "COD_SIT" && semTotaisDosFilhos(aTipo, textoCelula(valor)))
                incluirTotais = false;
            if (coluna.TotalizaNoFilho && incluirTotais) {
                // The line holds this number_name marker where the value would be, so the field is
                // never dropped as an empty optional one; the workbook's own value is kept apart
                // in totalPlanilha.
                FCampo = std::to_string(coluna.Numero) + "_" + coluna.NomeColuna;
                // The workbook's value, only to tell the user when the sum replaces it.
                std::string planilha;
                try {
                    anexarValorCelula(valor, tipo, coluna.Tamanho, planilha);
                } catch (const std::exception&) {
                    planilha = textoCelula(valor);
                }
                totalPlanilha.push_back(std::move(planilha));
            } else {
                TCelulaVista numero = valor;
                // An empty cell of a column that adds to the parent is read as a number cell, so
                // it converts and adds as a number instead of as empty text.
                if (coluna.TotalizaPai && celulaVazia(valor)) {
                    numero = TCelulaVista{};
                    numero.Tipo = TCelulaVista::TTipo::vNumero;
                }
                if (!anexarCampoCelula(numero, tipo, coluna.Tamanho, FCampo))
                    textosMantidos.emplace_back(&coluna, FCampo);
                // A text that is no amount ("C" in a malformed record) adds nothing to the parent's total.
                if (coluna.TotalizaPai)
                    try {
                        somasPai.emplace_back(&coluna, numeroCelula(numero));
                    } catch (const ECorvane&) {
                    }
                verificarCaracteres(FCampo, FDelimitadorLinha);
                verificarCodificacao(FCampo);
            }
        } catch (const std::exception& erro) {
            // A field with no sheet column is reported at the segment's first cell.
            TLocalErro onde = localErro(posicao == SIZE_MAX ? inicio : posicao, coluna.NomeColuna);
            onde.Registro = aTipo;
            throw EDadosEntrada("[02] - Planilha: " + FPlanilhaAtual + ", Coluna: " + coluna.NomeColuna + kFimLinha +
                                    "Erro:Linha " + std::to_string(FLinhaAtual) + ": " + erro.what(),
                                std::move(onde));
        }
        // Empty optional columns at the end of the record are left out of the line; once one
        // of them is followed by a written column, every column is written.
        if (!todas) {
            if (coluna.Opcional && FCampo.empty()) {
                ++pendentes;
                continue;
            }
            // Example: optional A and B are empty, then C is "x". A and B wait as two pending
            // fields; C writes "||x|" and sets todas, so later empty optional fields are written
            // too.
            if (pendentes > 0) {
                linha.append(pendentes, FDelimitadorLinha);
                todas = true;
            }
        }
        if (registroVersao && coluna.NomeColuna == FConfig->VERSAOCAMPO)
            versaoLida = FCampo;
        linha += FCampo;
        linha += FDelimitadorLinha;
    }
    // Sheet columns that the version's form lacks must be blank.
    if (aMapa)
        for (const auto& [c, campo] : aMapa->Sobra)
            if (!celulaEmBranco(aLinha[inicio + c])) {
                TLocalErro onde = localErro(inicio + c, campo);
                onde.Registro = aTipo;
                throw EDadosEntrada("[02] - Planilha: " + FPlanilhaAtual + ", Coluna: " + campo + kFimLinha +
                                        "Erro:Linha " + std::to_string(FLinhaAtual) + ": o registro \"" + aTipo +
                                        "\" da versão " + FVersaoLinha + " do layout não tem o campo " + campo +
                                        "; o valor não caberia no arquivo.",
                                    std::move(onde));
            }
    // The column advances by the segment's width, which can differ from the form's field count.
    aColuna = inicio + aLargura;
    // Empty optional fields the line had in its text: left out above, written back at the end.
    const std::size_t escritos = layout.COLUNAS.size() - (todas ? 0 : pendentes);
    // Example: 8 fields in the text, a 10-field form and 6 fields written give 2 empty fields
    // restored at the end. Only the row's own record gets this.
    if (aBusca.Propria && FCamposLinha > escritos)
        aBusca.VaziosFinais = std::min<std::size_t>(FCamposLinha, layout.COLUNAS.size()) - escritos;
    // The file's own version, where it is written after the opening record: the records after it follow it.
    if (registroVersao && FArquivoLinha)
        if (const TVersaoLayout* versao = FVersoes->porCodigo(versaoLida))
            FArquivoLinha->FVersao = FVersaoLinha = versao->CODIGO;

    // Runs before the file lookup below, so the opening record finds the file it creates; a
    // repeated identification creates no second file.
    if (aTipo == FBlocoAberturaArquivo)
        criarArquivo(aIdLinha, linha);

    // A record none of whose ancestors the file has stands at the top, as the block openings do.
    TArquivo* arquivo = nullptr;
    uint32_t pai = aPai;
    // A block opening at the top of the file; only one per file is allowed.
    const bool abertura = aPai == SemRegistro && (layout.BLOCOABERTURACHAVE || layout.BLOCOABERTURA);
    if (aPai == SemRegistro) {
        arquivo = FListaArquivos.localizarArquivo(aIdLinha);
        if (!arquivo)
            erroCelula(inicio, "Nenhum registro \"" + FBlocoAberturaArquivo + "\" com a identificação " + aIdLinha +
                                   " foi lido antes desta linha.");
        pai = arquivo->FRaiz;
    }
    // Only indexed records are looked up for an equal one; a ValidaSomenteComFilho record is
    // indexed only when a child follows in the row.
    const bool indexado = abertura || (layout.BlocoComAtualizacao &&
                                       (!layout.ValidaSomenteComFilho || temRegistroDepois(aLinha, aColuna)));
    uint32_t igual = SemRegistro;
    if (indexado) {
        aBusca.Procurado = true;
        igual = FArvore->localizarFilho(pai, linha);
        // A file has one record of each block opening, however many rows repeat it.
        if (igual != SemRegistro && abertura)
            return igual;
        if (igual != SemRegistro)
            if (const uint32_t achado = registroIgual(igual, aBusca); achado != SemRegistro)
                return achado;
        // Only one record of each block opening is written per file: a second, different one
        // would take its descendants with it out of the file.
        if (abertura && arquivo->primeiroDoTipo(aTipo))
            erroCelula(inicio, "O registro \"" + aTipo + "\" desta linha difere do registro \"" + aTipo +
                                   "\" de outras linhas do mesmo arquivo (identificação " + aIdLinha +
                                   "); um arquivo SPED tem um só registro \"" + aTipo + "\".");
    }

    // The workbook's totals go with the record, and one sum slot is made per totalling column.
    const uint32_t atual = FArvore->adicionar(aLayout.Indice, linha, totalPlanilha);
    FArvore->criarSomas(atual, totalPlanilha.size());
    if (aBusca.Propria) {
        FArvore->marcarPropria(atual);
        FArvore->definirOrigem(atual, FOrigemLinha);
    }
    // An equal record that was not reused is linked to the new one; otherwise the new record is
    // indexed so later rows can find it.
    if (igual != SemRegistro)
        FArvore->adicionarIgual(igual, atual);
    else if (indexado || layout.BlocoComAtualizacao)
        FArvore->indexarFilho(pai, atual, linha);
    for (const auto& [coluna, texto] : textosMantidos) {
        if (FPrimeirosTextosMantidos.size() < maximoLocaisAviso)
            FPrimeirosTextosMantidos.push_back("planilha " + FPlanilhaAtual + ", linha " + std::to_string(FLinhaAtual) +
                                               ", registro " + aTipo + ", campo " + coluna->NomeColuna + ": \"" +
                                               texto + "\"");
        ++FTextosMantidos;
    }
    // Top-level records join the file's own list with their type and line, not the tree's
    // children, and add to no parent's totals.
    if (arquivo) {
        arquivo->FBlocos.push_back({atual, aTipo, linha});
        return atual;
    }
    FArvore->adicionarFilho(aPai, atual);
    if (aLayoutPai)
        FArvore->somarNoPai(aPai, aLayoutPai->ColunasTotal, somasPai);
    return atual;
}

uint32_t TEfdExcel::registroIgual(uint32_t aIgual, TBusca& aBusca)
{
    if (FOrigemLinha == 0) {
        // A row that does not say where it stood merges into the equal record, as workbooks made
        // before the line numbers always did; when both are rows of their own sheet, that joins two
        // records of the text, and the user is told.
        if (aBusca.Propria && FArvore->propria(aIgual)) {
            if (FPrimeirasJuncoes.size() < maximoLocaisAviso)
                FPrimeirasJuncoes.push_back("planilha " + FPlanilhaAtual + ", linha " + std::to_string(FLinhaAtual));
            ++FJuncoes;
        }
        if (aBusca.Propria)
            FArvore->marcarPropria(aIgual);
        return aIgual;
    }
    // A record that is not the row's own, on a row with a position, is matched by anteriorIgual
    // against that position.
    if (!aBusca.Propria)
        return FArvore->anteriorIgual(aIgual, FOrigemLinha, aBusca.Desde, aBusca.Ate);
    // The row's own record merges only with an equal record from the same text line; otherwise
    // none is returned and a new record is added.
    const uint32_t mesmo = FArvore->igualNaOrigem(aIgual, FOrigemLinha);
    if (mesmo != SemRegistro)
        FArvore->marcarPropria(mesmo);
    return mesmo;
}

void TEfdExcel::lerPosicao(const TLinhaVista& aLinha)
{
    // Built once: every row passes here.
    static const std::string explicacaoLinha =
        " não é um número de linha; a coluna " + std::string(colunaLinhaArquivo) +
        " diz em que linha do arquivo de texto estava o registro (vazia numa linha acrescentada).";
    static const std::string explicacaoCampos =
        " não é uma quantidade de campos; a coluna " + std::string(colunaCamposArquivo) +
        " diz quantos campos tinha o registro no arquivo de texto (vazia: até o último campo preenchido).";
    FOrigemLinha = lerContagem(aLinha, FColunaPosicao, explicacaoLinha);
    FCamposLinha = lerContagem(aLinha, FColunaCampos, explicacaoCampos);
}

// Accepts only whole numbers from 1 to UINT32_MAX - 1: "12" gives 12, while "0", "2.5", "-3" or a
// text that is no number stop the import. A missing or blank cell gives 0.
uint32_t TEfdExcel::lerContagem(const TLinhaVista& aLinha, std::size_t aColuna, const std::string& aExplicacao) const
{
    if (aColuna >= aLinha.Quantidade || celulaEmBranco(aLinha[aColuna]))
        return 0;
    double numero = -1;
    try {
        numero = numeroCelula(aLinha[aColuna]);
    } catch (const std::exception&) {
    }
    // The range is tested before the cast, which would be undefined for values uint32_t cannot
    // hold; the cast back then rejects fractions.
    if (numero < 1 || numero >= static_cast<double>(UINT32_MAX) ||
        numero != static_cast<double>(static_cast<uint32_t>(numero)))
        erroCelula(aColuna, "\"" + textoCelula(aLinha[aColuna]) + "\"" + aExplicacao);
    return static_cast<uint32_t>(numero);
}

namespace {

// Empty when the count is 0. With 7 cases and 5 places kept: "7" plus the plural text, then the 5
// places on their own lines, then "(e mais 2)".
std::string aviso(int64_t aQuantidade, const std::string& aUm, const std::string& aVarios,
                  const std::vector<std::string>& aLocais)
{
    if (aQuantidade == 0)
        return {};
    std::string texto = std::to_string(aQuantidade) + (aQuantidade == 1 ? aUm : aVarios);
    for (const auto& local : aLocais)
        texto += "\n" + local;
    if (aQuantidade > static_cast<int64_t>(aLocais.size()))
        texto += "\n(e mais " + std::to_string(aQuantidade - static_cast<int64_t>(aLocais.size())) + ")";
    return texto;
}

} // namespace

std::string TEfdExcel::avisoTextosMantidos() const
{
    return aviso(FTextosMantidos,
                 " valor não é data ou número válido e foi gravado no arquivo como texto, como estava na planilha:",
                 " valores não são datas ou números válidos e foram gravados no arquivo como texto, como estavam "
                 "na planilha:",
                 FPrimeirosTextosMantidos);
}

std::string TEfdExcel::avisoJuncoes() const
{
    const std::string causa = std::string(" sem número na coluna ") + colunaLinhaArquivo +
                              " (planilha feita por versão anterior do programa, ou linha acrescentada)";
    return aviso(FJuncoes,
                 " linha repete um registro igual do mesmo registro pai e foi gravada com ele como um só registro;"
                 " está" +
                     causa + ":",
                 " linhas repetem um registro igual do mesmo registro pai e foram gravadas com ele como um só"
                 " registro; estão" +
                     causa + ":",
                 FPrimeirasJuncoes);
}

void TEfdExcel::criarArquivo(const std::string& aIdLinha, const std::string& aLinha)
{
    // The opening record stands at the start of every row of its block: one file per new ID line.
    if (FListaArquivos.localizarArquivo(aIdLinha))
        return;
    auto arquivo = std::make_unique<TArquivo>();
    arquivo->FId = aIdLinha;
    // Roots count down from SemRegistro - 1, one per file: the first file gets SemRegistro - 1,
    // the second SemRegistro - 2. No root equals SemRegistro, and each file's top records have
    // their own parent.
    arquivo->FRaiz = SemRegistro - 1 - static_cast<uint32_t>(FListaArquivos.size());
    arquivo->FVersao = FVersaoLinha;
    arquivo->FNomeArquivo =
        nomeArquivoSped(FTipoImportacao, *layoutDaVersao(*FLayoutPorNome.at(FBlocoAberturaArquivo)).Bloco, aLinha,
                        gerarIdentificador());
    FListaArquivos.adicionar(std::move(arquivo));
}

} // namespace corvane
