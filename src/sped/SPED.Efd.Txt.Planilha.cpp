// The collected lists of the SPED text reader → one workbook, one sheet (or more) per record type.
#include "sped/SPED.Efd.Txt.h"

#include "app/Comum.Erros.h"
#include "app/Comum.Regional.h"
#include "app/uFuncoesUteis.h"

#include <algorithm>
#include <filesystem>

namespace corvane {
namespace {

// Two imports of one kind in the same second would get the same name: the later one never
// replaces the earlier workbook.
std::string caminhoLivre(const std::string& aCaminho)
{
    std::error_code erro;
    const std::filesystem::path caminho(aCaminho);
    if (!std::filesystem::exists(caminho, erro))
        return aCaminho;
    for (int n = 2;; ++n) {
        auto outro = caminho;
        outro.replace_filename(caminho.stem().string() + "_" + std::to_string(n) + caminho.extension().string());
        if (!std::filesystem::exists(outro, erro))
            return outro.string();
    }
}

// The cell keeps its text's memory when it held text before.
void atribuirTexto(TValorCelula& aCelula, std::string_view aValor)
{
    if (auto* texto = std::get_if<std::string>(&aCelula))
        texto->assign(aValor.data(), aValor.size());
    else
        aCelula.emplace<std::string>(aValor);
}

// A SPED field into a cell by its column's type; false when a date or number did not convert and
// the cell holds the field's text instead.
bool atribuirCelulaSped(TValorCelula& aCelula, std::string_view aValor, TTipoCampo aTipo)
{
    if (aTipo == TTipoCampo::tData) {
        // The workbook holds no date before 1900.
        TDataCelula data;
        if (lerDataDDMMAAAA(aValor, data) && data.Ano >= 1900) {
            aCelula = data;
            return true;
        }
    } else if (aTipo == TTipoCampo::tNumero) {
        double numero = 0;
        if (lerNumeroBR(aValor, numero)) {
            aCelula = numero;
            return true;
        }
    } else {
        atribuirTexto(aCelula, aValor);
        return true;
    }
    // The value stays as the file wrote it, as text: nothing is lost.
    atribuirTexto(aCelula, aValor);
    return false;
}

} // namespace

TValorCelula valorCelulaSped(std::string_view aValor, TTipoCampo aTipo, bool* aConvertido)
{
    TValorCelula celula;
    const bool convertido = atribuirCelulaSped(celula, aValor, aTipo);
    if (aConvertido)
        *aConvertido = convertido;
    return celula;
}

bool TEfdTXT::gerarExcel()
{
    FProgressoImportacao->setMaximo(static_cast<int64_t>(FListaBlocos->FBloco.size()));
    FProgressoImportacao->setValor(0);
    try {
        FExcel = FFontes.CriarExcel();
    } catch (...) {
        FExcel.reset();
    }
    if (!FExcel)
        throw EInterno("Erro. É necessário ter o excel instalado.");
    // The workbook lives only while it is being generated; unsaved, it is discarded with the component.
    struct TLiberarExcel {
        std::shared_ptr<IExcelUtils>& FExcel;
        ~TLiberarExcel() { FExcel.reset(); }
    } liberar{FExcel};
    FExcel->AddWorkBook();

    int64_t contador = 1;
    FPlanilhasAdicionadas = 0;
    FPlanilhasDivididas.clear();
    const auto gerar = [&](TDadosBloco& aBloco) {
        aBloco.FGerouExcel = true;
        gerarPlanilha(aBloco);
        FProgressoImportacao->setValor(contador++);
    };
    for (const auto& layout : FConfig->BLOCOS) {
        TDadosBloco* bloco = FListaBlocos->localizar(layout->NOME);
        if (bloco && !bloco->FGerouExcel)
            gerar(*bloco);
    }
    for (const auto& bloco : FListaBlocos->FBloco)
        if (!bloco->FGerouExcel)
            gerar(*bloco);
    if (FPlanilhasAdicionadas == 0) {
        FAvisos.push_back("Nenhum registro dos arquivos selecionados foi exportado; a planilha não foi gerada.");
        return false;
    }
    FExcelFileName = caminhoLivre(FExcelFileName);

    FtxtStatusImportacao->setTexto("Salvando Excel...");
    FAndamento->verificar();
    std::error_code erro;
    const bool existia = std::filesystem::exists(FExcelFileName, erro);
    bool salvo = false;
    try {
        salvo = FExcel->Save(FExcelFileName, xlOpenXMLWorkbook);
    } catch (...) {
        // No half-written workbook is left behind (a file that was there before is not ours).
        if (!existia)
            std::filesystem::remove(FExcelFileName, erro);
        throw;
    }
    if (salvo)
        FArquivoGerado = FExcelFileName;
    return salvo;
}

void TEfdTXT::gerarPlanilha(TDadosBloco& aBloco)
{
    const auto total = static_cast<int64_t>(aBloco.FLista.size());
    const TBLOCOS* layout = localizarLayoutBloco(aBloco.FNomeBloco);
    const bool temLayout = layout != nullptr;
    if (temLayout && total <= 1)
        return;
    if (aBloco.FNomeBloco == FBlocoTotais && FTipoImportacao != TTipoImportacaoEfdTXT::ECF)
        return;
    if (total == 0)
        return;

    // A list without header repeats no line at the top of its further sheets.
    const bool cabecalho = aBloco.FTemCabecalho;
    const int64_t planilhas = (total + FCapacidadePlanilha - 1) / FCapacidadePlanilha;
    if (planilhas > 1)
        FPlanilhasDivididas.emplace_back();
    // Lines of a record type without layout may differ in length: none loses a field.
    int colunas = cabecalho ? contarCampos(aBloco.FLista.front()) : aBloco.FMaiorCampos;
    colunas = std::max(colunas, 1);

    std::vector<TTipoCampo> tipos(static_cast<std::size_t>(colunas), TTipoCampo::tTexto);
    for (std::size_t c = 0; c < tipos.size() && c < aBloco.FColunas.size(); ++c)
        tipos[c] = tipoCampo(aBloco.FColunas[c]->Tipo);

    std::vector<std::string_view> partes;
    auto leitura = aBloco.FLista.ler();
    const std::string_view cabecalhoLista = cabecalho ? std::string_view(aBloco.FLista.front()) : std::string_view();
    TMatrizValores bloco;
    bloco.reserve(tamanhoBlocoPlanilha);
    std::size_t usadas = 0;
    int64_t consumidas = 0;
    for (int64_t s = 1; s <= planilhas; ++s) {
        const int64_t restantes = total - FCapacidadePlanilha * (s - 1);
        const int64_t linhas = !cabecalho ? std::min(FCapacidadePlanilha, restantes)
                               : s == 1   ? std::min(total, FCapacidadePlanilha)
                                          : 1 + std::min(FCapacidadePlanilha, restantes);
        const std::string nome = s == 1 ? aBloco.FNomeBloco : aBloco.FNomeBloco + "_" + std::to_string(s);
        FExcel->AddSheet(nome);
        if (planilhas > 1)
            FPlanilhasDivididas.back().push_back(nome);
        ++FPlanilhasAdicionadas;
        if (temLayout)
            formatarColunas(aBloco, linhas);

        int64_t primeiraDoBloco = 1;
        for (int64_t j = 1; j <= linhas; ++j) {
            const bool copiaCabecalho = cabecalho && s > 1 && j == 1;
            std::string_view linha = cabecalhoLista;
            if (!copiaCabecalho) {
                if (!leitura.proxima(linha))
                    throw EInterno("A lista do registro \"" + aBloco.FNomeBloco + "\" terminou antes do esperado.");
                ++consumidas;
            }
            separarPartes(linha, partes);
            const bool converter = temLayout && j > 1;
            // The block's rows and texts are reused from block to block: no allocation per cell.
            if (usadas == bloco.size())
                bloco.emplace_back();
            auto& valores = bloco[usadas++];
            valores.resize(static_cast<std::size_t>(colunas));
            for (int c = 0; c < colunas; ++c) {
                const auto indice = static_cast<std::size_t>(c) + 1;
                auto& celula = valores[static_cast<std::size_t>(c)];
                if (indice >= partes.size() || partes[indice].empty())
                    celula = std::monostate{};
                else
                    atribuirCelulaSped(celula, partes[indice],
                                       converter ? tipos[static_cast<std::size_t>(c)] : TTipoCampo::tTexto);
            }
            if (static_cast<int>(usadas) == tamanhoBlocoPlanilha || j == linhas) {
                bloco.resize(usadas);
                FExcel->setSheetRange(bloco, primeiraDoBloco, j, colunas);
                usadas = 0;
                primeiraDoBloco = j + 1;
            }
            if (j == 1 || j % tamanhoBlocoPlanilha == 0)
                atualizarStatusPlanilha(aBloco, std::min(consumidas, total - 1), total - 1);
        }
        atualizarStatusPlanilha(aBloco, std::min(consumidas, total - 1), total - 1);
        FExcel->setSheetAutoFit();
    }
}

void TEfdTXT::formatarColunas(const TDadosBloco& aBloco, int64_t aLinhas)
{
    const int colunas = static_cast<int>(aBloco.FColunas.size());
    if (colunas == 0)
        return;
    for (int i = 1; i <= colunas; ++i) {
        const TCOLUNAS& coluna = *aBloco.FColunas[static_cast<std::size_t>(i - 1)];
        const std::string letra = letraColuna(i);
        FExcel->setColumnBold(letra + "1:" + letra + "1", true);
        if (aLinhas < 2)
            continue;
        const std::string dados = letra + "2:" + letra + std::to_string(aLinhas);
        FExcel->setColumnNumberFormatbyType(dados, coluna.Tipo, coluna.Tamanho);
        FExcel->setColumnFontSize(dados, 10);
        FExcel->setColumnHorizontalAlignment(dados, alinhamentoPorTipo(coluna.Tipo));
    }
    const std::string cabecalho = "A1:" + letraColuna(colunas) + "1";
    FExcel->setColumnsAutoFilter(cabecalho);
    FExcel->setColumnFontSize(cabecalho, 10);
    FExcel->setColumnHorizontalAlignment(cabecalho, xlCenter);
}

void TEfdTXT::atualizarStatusPlanilha(const TDadosBloco& aBloco, int64_t aMovidas, int64_t aTotal)
{
    FtxtStatusImportacao->setTexto("Movendo para planilha do Excel [" + aBloco.FNomeBloco + " : " +
                                   std::to_string(aMovidas) + " de " + std::to_string(aTotal) + "]...");
    FtxtStatusImportacao->setAndamento(aBloco.FNomeBloco, aMovidas, aTotal);
    FAndamento->verificar();
}

} // namespace corvane
