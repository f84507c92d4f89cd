// Workbook → text in each file's own layout version: the columns of a sheet as its header names
// them, and the form of each record in the version of the row's file.
#include "sped/SPED.Efd.Excel.h"

#include <algorithm>

namespace corvane {

using namespace efdexcel;

// Without a header that splits into the sheet's records (each beginning at its REG column), every
// record has the columns of its newest form, as a workbook made without versions has.
void TEfdExcel::montarSegmentos(const TLinhaVista* aCabecalho)
{
    FSegmentos.clear();
    FColunaPosicao = FColunaCampos = SIZE_MAX;
    const std::size_t ids = FIdArquivo.FColunasID.size();
    if (aCabecalho && !FCadeiaPlanilha.empty()) {
        std::size_t fim = aCabecalho->Quantidade;
        while (fim > ids && textoCelula((*aCabecalho)[fim - 1]).empty())
            --fim;
        if (fim > ids && textoCelula((*aCabecalho)[fim - 1]) == colunaLinhaArquivo)
            FColunaPosicao = --fim;
        if (fim > ids && textoCelula((*aCabecalho)[fim - 1]) == colunaCamposArquivo)
            FColunaCampos = --fim;
        for (std::size_t c = ids; c < fim; ++c) {
            std::string nome = textoCelula((*aCabecalho)[c]);
            if (nome == "REG" || FSegmentos.empty()) {
                if (FSegmentos.size() == FCadeiaPlanilha.size() || nome != "REG")
                    break;
                FSegmentos.emplace_back().Inicio = c;
            }
            // The name a column has in any form of its record gives its field.
            const std::string& registro = FCadeiaPlanilha[FSegmentos.size() - 1]->Bloco->NOME;
            std::string chave = nome;
            for (const TBLOCOS* forma : FVersoes->formas(registro))
                for (const auto& coluna : forma->COLUNAS)
                    if (coluna->NomeColuna == nome)
                        chave = coluna->chave();
            FSegmentos.back().Chaves.push_back(std::move(chave));
            ++FSegmentos.back().Largura;
        }
        const bool completo =
            FSegmentos.size() == FCadeiaPlanilha.size() && FSegmentos.back().Inicio + FSegmentos.back().Largura == fim;
        if (completo)
            return;
        FSegmentos.clear();
    }
    std::size_t inicio = ids;
    for (const TLayoutLido* layout : FCadeiaPlanilha) {
        TSegmento& segmento = FSegmentos.emplace_back();
        segmento.Inicio = inicio;
        segmento.Largura = layout->Bloco->COLUNAS.size();
        for (const auto& coluna : layout->Bloco->COLUNAS)
            segmento.Chaves.push_back(coluna->chave());
        inicio += segmento.Largura;
    }
}

const TEfdExcel::TSegmento::TMapa& TEfdExcel::mapaSegmento(TSegmento& aSegmento, const TLayoutLido& aLayout)
{
    for (const auto& mapa : aSegmento.Mapas)
        if (mapa.Layout == &aLayout)
            return mapa;
    TSegmento::TMapa mapa;
    mapa.Layout = &aLayout;
    const auto& colunas = aLayout.Bloco->COLUNAS;
    std::vector<bool> usada(aSegmento.Chaves.size(), false);
    mapa.Identidade = colunas.size() == aSegmento.Chaves.size();
    for (std::size_t i = 0; i < colunas.size(); ++i) {
        const auto achada = std::find(aSegmento.Chaves.begin(), aSegmento.Chaves.end(), colunas[i]->chave());
        const int coluna = achada == aSegmento.Chaves.end() ? -1 : static_cast<int>(achada - aSegmento.Chaves.begin());
        mapa.Coluna.push_back(coluna);
        if (coluna >= 0)
            usada[static_cast<std::size_t>(coluna)] = true;
        mapa.Identidade = mapa.Identidade && coluna == static_cast<int>(i);
    }
    for (std::size_t c = 0; c < usada.size(); ++c)
        if (!usada[c])
            mapa.Sobra.emplace_back(c, aSegmento.Chaves[c]);
    aSegmento.Mapas.push_back(std::move(mapa));
    return aSegmento.Mapas.back();
}

const TEfdExcel::TLayoutLido& TEfdExcel::layoutDaVersao(const TLayoutLido& aMaisRecente) const
{
    if (FVersoes->semVersoes() || FVersaoLinha.empty())
        return aMaisRecente;
    const TBLOCOS* forma = FVersoes->registro(aMaisRecente.Bloco->NOME, FVersaoLinha);
    return forma ? *FLayoutPorForma.at(forma) : aMaisRecente;
}

// The version of the file the row belongs to; for the row that opens a file, the code in its own
// version column, or else the version of its period, or else the newest.
std::string TEfdExcel::versaoDaLinha(const TLinhaVista& aLinha)
{
    if (FVersoes->semVersoes())
        return {};
    if (!FArquivoLinha)
        FArquivoLinha = FListaArquivos.localizarArquivo(FIdLinha);
    if (FArquivoLinha)
        return FArquivoLinha->FVersao;
    if (!FSegmentos.empty() && FCadeiaPlanilha.front()->Bloco->NOME == FConfig->VERSAOREGISTRO) {
        const TSegmento& segmento = FSegmentos.front();
        for (std::size_t c = 0; c < segmento.Chaves.size(); ++c)
            if (segmento.Chaves[c] == FConfig->VERSAOCAMPO)
                if (const TVersaoLayout* versao = FVersoes->porCodigo(textoCelula(aLinha[segmento.Inicio + c])))
                    return versao->CODIGO;
    }
    const auto& ids = FIdArquivo.FColunasID;
    for (std::size_t k = 0; k < ids.size(); ++k) {
        if (ids[k]->NomeColuna != "ID_DT_INI")
            continue;
        std::string data;
        try {
            anexarValorCelula(aLinha[k], TTipoCampo::tData, 0, data);
        } catch (const std::exception&) {
        }
        if (const TVersaoLayout* versao = FVersoes->porPeriodo(data))
            return versao->CODIGO;
    }
    return FVersoes->maisRecente()->CODIGO;
}

} // namespace corvane
