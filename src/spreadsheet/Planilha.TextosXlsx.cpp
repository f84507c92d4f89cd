#include "spreadsheet/Planilha.TextosXlsx.h"

#include "app/Comum.Erros.h"
#include "spreadsheet/Planilha.Comum.h"
#include "spreadsheet/Planilha.LinhasXlsx.h"

namespace corvane::planilha {
void TAnalisadorTextos::inicio(std::string_view aNome, const char**)
{
    if (aNome == "si") {
        FNoItem = true;
        FTexto.clear();
    } else if (aNome == "rPh") {
        ++FFonetica;
    } else if (aNome == "t" && FNoItem && FFonetica == 0) {
        FNoTexto = true;
    }
}

void TAnalisadorTextos::fim(std::string_view aNome)
{
    if (aNome == "si") {
        if (Textos.size() >= MaximoTextosCompartilhados)
            throw EDadosEntrada("O arquivo " + arquivo() +
                                " foi recusado: a tabela de textos compartilhados passa de " +
                                std::to_string(MaximoTextosCompartilhados) + " itens.");
        const std::string texto = decodificarEscapes(std::move(FTexto));
        verificarTamanhoTexto(texto, "tabela de textos compartilhados (item " + std::to_string(Textos.size()) +
                                         ") do arquivo " + arquivo());
        Textos.adicionar(texto);
        FTexto.clear();
        FNoItem = false;
    } else if (aNome == "rPh") {
        --FFonetica;
    } else if (aNome == "t") {
        FNoTexto = false;
    }
}

void TAnalisadorTextos::texto(std::string_view aTexto)
{
    if (!FNoTexto)
        return;
    // Checked while collecting: a bomb cell would otherwise be held whole first.
    if (FTexto.size() + aTexto.size() > MaximoBytesCelula)
        erroTamanhoTexto("tabela de textos compartilhados (item " + std::to_string(Textos.size()) + ") do arquivo " +
                         arquivo());
    FTexto.append(aTexto);
}

} // namespace corvane::planilha
