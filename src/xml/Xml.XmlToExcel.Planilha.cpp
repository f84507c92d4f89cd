#include "Xml.XmlToExcel.Planilha.h"

#include "Comum.Regional.h"

#include <algorithm>

namespace corvane {
namespace {

constexpr int64_t linhasPorBloco = 100;

std::string maiusculasAscii(std::string_view aTexto)
{
    std::string texto(aTexto);
    for (char& c : texto)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return texto;
}

std::string textoDoValor(const TValorXml& aValor)
{
    if (const auto* texto = std::get_if<std::string>(&aValor))
        return *texto;
    if (const auto* contador = std::get_if<int32_t>(&aValor))
        return std::to_string(*contador);
    return {};
}

int16_t alinhamentoColuna(std::string_view aTipo)
{
    return maiusculasAscii(aTipo) == "FLOAT" ? xlRight : xlCenter;
}

void formatarColunas(IExcelUtils& aExcel, const std::vector<TColunaXml>& aPrimeiraLinha, int64_t aTotalLinhas)
{
    for (size_t i = 0; i < aPrimeiraLinha.size(); ++i) {
        const std::string letra = letraColuna(static_cast<int>(i + 1));
        const std::string dados = letra + "2:" + letra + std::to_string(aTotalLinhas);
        const auto& coluna = aPrimeiraLinha[i];
        aExcel.setColumnBold(letra + "1:" + letra + "1", true)
            .setColumnNumberFormatbyType(dados, std::string(coluna.Tipo), coluna.Tamanho)
            .setColumnFontSize(dados, 10)
            .setColumnHorizontalAlignment(dados, alinhamentoColuna(coluna.Tipo));
    }
    const std::string cabecalho = "A1:" + letraColuna(static_cast<int>(aPrimeiraLinha.size())) + "1";
    aExcel.setColumnsAutoFilter(cabecalho).setColumnFontSize(cabecalho, 10).setColumnHorizontalAlignment(cabecalho,
                                                                                                        xlCenter);
}

// Sheet row j (from 1) of aTotalLinhas goes to block (j - 1) / 100; each block is sent whole, the
// last one holding only the rows left.
class TBlocosPlanilha {
public:
    TBlocosPlanilha(IExcelUtils& aExcel, size_t aLargura, int64_t aTotalLinhas)
        : FExcel(aExcel), FLargura(aLargura), FTotalLinhas(aTotalLinhas)
    {
    }

    // The buffer row of the next sheet row, started with a new block when needed.
    std::vector<TValorCelula>& proximaLinha()
    {
        if (FPosicao == 0) {
            const int64_t primeira = (FNumeroBloco - 1) * linhasPorBloco + 1;
            const int64_t tamanho = std::min(linhasPorBloco, FTotalLinhas - primeira + 1);
            FBloco.assign(static_cast<size_t>(tamanho), std::vector<TValorCelula>(FLargura));
        }
        return FBloco[static_cast<size_t>(FPosicao)];
    }

    // True when the row just filled closed a block, which is then written.
    bool avancar()
    {
        ++FPosicao;
        ++FLinhaPlanilha;
        if (FPosicao < linhasPorBloco && FLinhaPlanilha <= FTotalLinhas)
            return false;
        FExcel.setSheetRange(FBloco, (FNumeroBloco - 1) * linhasPorBloco + 1,
                             std::min(FNumeroBloco * linhasPorBloco, FTotalLinhas), static_cast<int>(FLargura));
        FBloco.clear();
        ++FNumeroBloco;
        FPosicao = 0;
        return true;
    }

private:
    IExcelUtils& FExcel;
    size_t FLargura;
    int64_t FTotalLinhas;
    TMatrizValores FBloco;
    int64_t FLinhaPlanilha = 1;
    int64_t FPosicao = 0;
    int64_t FNumeroBloco = 1;
};

} // namespace

TValorCelula converterCelula(const TColunaXml& aColuna)
{
    std::string texto = textoDoValor(aColuna.Valor);
    const std::string tipo = maiusculasAscii(aColuna.Tipo);
    if (tipo == "DATE") {
        TDataCelula data;
        if (lerDataBR(texto, data))
            return data;
    } else if (tipo == "FLOAT") {
        std::string numero = texto;
        std::replace(numero.begin(), numero.end(), '.', ',');
        double valor = 0;
        if (lerNumeroBR(numero, valor))
            return valor;
    }
    if (texto.empty())
        return std::monostate();
    return texto;
}

void escreverPlanilhaXml(IExcelUtils& aExcel, const TListaXml& aListaXml, IBarraProgresso& aProgresso,
                         ITextoStatus& aStatus)
{
    const auto& primeiraLinha = aListaXml.Xmls.front()->Linhas.front().Colunas;
    const size_t largura = primeiraLinha.size();
    const int64_t totalLinhas = aListaXml.ContLinhas + 1;
    formatarColunas(aExcel, primeiraLinha, totalLinhas);

    TBlocosPlanilha blocos(aExcel, largura, totalLinhas);
    // The header row is the first row's own headers.
    auto& cabecalho = blocos.proximaLinha();
    for (size_t i = 0; i < largura; ++i)
        cabecalho[i] = std::string(primeiraLinha[i].Cabecalho);
    blocos.avancar();

    const std::string documentos = std::to_string(aListaXml.Xmls.size());
    int64_t progresso = 0;
    for (const auto& xml : aListaXml.Xmls) {
        aProgresso.setValor(++progresso);
        for (const auto& linha : xml->Linhas) {
            auto& destino = blocos.proximaLinha();
            // Cells beyond the first row's width are dropped; missing ones stay empty.
            for (size_t i = 0; i < linha.Colunas.size() && i < largura; ++i)
                destino[i] = converterCelula(linha.Colunas[i]);
            if (blocos.avancar()) {
                aStatus.setTexto("Movendo para planilha do Excel [" + std::to_string(progresso) + " de " + documentos +
                                 "]...");
                interfaceUsuario().processarEventos();
            }
        }
    }
}

} // namespace corvane
