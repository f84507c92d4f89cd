/*
 * Checks, record by record, that the file starts with its opening record, that each record sits
 * inside the block its 001 and 990 records delimit, that blocks open and close once each in layout
 * order, that each record sits under its layout parent within the allowed count, and that the
 * closing record ends the file. registro sends each record to the right check. Opening and closing
 * records reset the state. 001 and 990 records go to abrirBloco and fecharBloco. Every record
 * except opening and closing then goes through verificarPai, which keeps the stack of open lines
 * FAbertos, and contarOcorrencia counts children on the line at the top. fim reports what is left
 * open when no closing record came.
 */
#include "validacao/Validacao.Hierarquia.h"

#include <algorithm>

namespace corvane::validacao {
namespace {

// True for a four-character type whose last three characters equal aFim. So "C001" and "0001"
// match "001", but "C0010" does not. The first character is the block.
bool terminaEm(std::string_view aTipo, std::string_view aFim)
{
    return aTipo.size() == 4 && aTipo.substr(1) == aFim;
}

// Block name used in messages, e.g. 'C' gives "bloco C".
std::string nomeBloco(char aBloco)
{
    return std::string("bloco ") + aBloco;
}

} // namespace

void TRegrasHierarquia::registro(const TRegistroLido& aRegistro, TContextoArquivo& aContexto)
{
    // With no layout there is no level or parent, so the record cannot be placed. It leaves the
    // state untouched; the reading already reported its unknown type.
    if (!aRegistro.Layout)
        return;
    const TBLOCOS& layout = *aRegistro.Layout;
    const std::string tipo(aRegistro.Tipo);
    // The opening record restarts the stack with itself as its only line, so the records after it
    // are checked under it.
    if (layout.BLOCOABERTURA) {
        if (FAbertura)
            aContexto.achado(aRegistro.Linha, tipo, "", "", TRegra::Ocorrencia, TSeveridade::Erro,
                             "o registro " + tipo + " deve ocorrer uma só vez, na primeira linha do arquivo");
        FAbertura = true;
        FAbertos.assign(1, {tipo, layout.NIVEL, {}});
        return;
    }
    // The closing record reports a block left open, then clears the block and the stack. It
    // returns here, so it never goes through the parent check.
    if (layout.BLOCOFECHAMENTO) {
        if (FFechamento)
            aContexto.achado(aRegistro.Linha, tipo, "", "", TRegra::Ocorrencia, TSeveridade::Erro,
                             "o registro " + tipo + " deve ocorrer uma só vez, na última linha do arquivo");
        if (FBlocoAberto != '\0')
            aContexto.achado(aRegistro.Linha, tipo, "", "", TRegra::Bloco, TSeveridade::Erro,
                             "o " + nomeBloco(FBlocoAberto) + " não foi fechado: falta o registro " +
                                 std::string(1, FBlocoAberto) + "990 antes do " + tipo);
        FFechamento = true;
        FBlocoAberto = '\0';
        FAbertos.clear();
        return;
    }
    // Reported once: FAbertura is set, so later records before any opening record do not repeat
    // the finding.
    if (!FAbertura) {
        aContexto.achado(aRegistro.Linha, tipo, "", "", TRegra::Hierarquia, TSeveridade::Erro,
                         "nenhum registro pode vir antes do registro de abertura do arquivo");
        FAbertura = true;
    }
    // The block is the type's first character. 001 and 990 records open and close it. Any other
    // record must belong to the block currently open, e.g. a C170 while bloco D is open gives a
    // finding.
    const char bloco = tipo.front();
    if (terminaEm(tipo, "001"))
        abrirBloco(aRegistro, bloco, aContexto);
    else if (terminaEm(tipo, "990"))
        fecharBloco(aRegistro, bloco, aContexto);
    else if (bloco != FBlocoAberto)
        aContexto.achado(aRegistro.Linha, tipo, "", "", TRegra::Hierarquia, TSeveridade::Erro,
                         "o registro " + tipo + " está fora do seu bloco: deve vir entre " + std::string(1, bloco) +
                             "001 e " + std::string(1, bloco) + "990");
    // Block openings and closings go through the parent check too, so they take their place in the
    // stack of open lines.
    verificarPai(aRegistro, aContexto);
}

void TRegrasHierarquia::abrirBloco(const TRegistroLido& aRegistro, char aBloco, TContextoArquivo& aContexto)
{
    const std::string tipo(aRegistro.Tipo);
    // At most one finding per 001 record, checked in this order: already opened, another block
    // still open, then layout order. The block becomes the open one in every case, so the records
    // that follow are not all reported as outside their block.
    if (!FAbertos001.insert(aBloco).second) {
        aContexto.achado(aRegistro.Linha, tipo, "", "", TRegra::Ocorrencia, TSeveridade::Erro,
                         "o " + nomeBloco(aBloco) + " já foi aberto; o registro " + tipo + " ocorre uma só vez");
    } else if (FBlocoAberto != '\0') {
        aContexto.achado(aRegistro.Linha, tipo, "", "", TRegra::Bloco, TSeveridade::Erro,
                         "o " + nomeBloco(aBloco) + " abre antes do fechamento do " + nomeBloco(FBlocoAberto) +
                             " (registro " + std::string(1, FBlocoAberto) + "990)");
    } else if (aRegistro.Ordem < FOrdemUltimoBloco) {
        // Ordem is the record's position in the layout. With a block of ordem 40 already opened, a
        // 001 record of ordem 10 is reported as belonging before it.
        aContexto.achado(aRegistro.Linha, tipo, "", "", TRegra::Bloco, TSeveridade::Erro,
                         "blocos fora de ordem: o " + nomeBloco(aBloco) + " deve vir antes do " + FUltimoBloco);
    }
    FBlocoAberto = aBloco;
    // Only a later block moves the mark. After an out-of-order block, the comparison still uses
    // the furthest block reached, and FUltimoBloco names it in the message.
    if (aRegistro.Ordem > FOrdemUltimoBloco) {
        FOrdemUltimoBloco = aRegistro.Ordem;
        FUltimoBloco = nomeBloco(aBloco);
    }
}

void TRegrasHierarquia::fecharBloco(const TRegistroLido& aRegistro, char aBloco, TContextoArquivo& aContexto)
{
    const std::string tipo(aRegistro.Tipo);
    // As with openings, at most one finding per 990 record. The block is closed in any case, so
    // the records that follow are judged as outside any block.
    if (!FFechados990.insert(aBloco).second)
        aContexto.achado(aRegistro.Linha, tipo, "", "", TRegra::Ocorrencia, TSeveridade::Erro,
                         "o " + nomeBloco(aBloco) + " já foi fechado; o registro " + tipo + " ocorre uma só vez");
    else if (FBlocoAberto != aBloco)
        aContexto.achado(aRegistro.Linha, tipo, "", "", TRegra::Bloco, TSeveridade::Erro,
                         "o " + nomeBloco(aBloco) + " é fechado sem ter sido aberto: falta o registro " +
                             std::string(1, aBloco) + "001");
    FBlocoAberto = '\0';
}

// The open records form a path from the top: a record of level n closes those of level n and
// deeper, and the one left on top must be its parent.
void TRegrasHierarquia::verificarPai(const TRegistroLido& aRegistro, TContextoArquivo& aContexto)
{
    const TBLOCOS& layout = *aRegistro.Layout;
    // Level-0 lines are never popped, so the opening record stays at the bottom until the closing
    // record clears the stack. Example with levels 0, 1, 2, 3 open (0000, C001, C100, C170): a new
    // C100 of level 2 pops C170 and the previous C100, leaving C001 on top.
    while (!FAbertos.empty() && FAbertos.back().Nivel >= layout.NIVEL && FAbertos.back().Nivel > 0)
        FAbertos.pop_back();
    // An empty BLOCOPAI means the layout names no parent. Only a record under the right parent has
    // its occurrences counted.
    if (!layout.BLOCOPAI.empty() && (FAbertos.empty() || FAbertos.back().Tipo != layout.BLOCOPAI))
        aContexto.achado(aRegistro.Linha, std::string(aRegistro.Tipo), "", "", TRegra::Hierarquia, TSeveridade::Erro,
                         "o registro " + std::string(aRegistro.Tipo) + " deve vir sob um registro " + layout.BLOCOPAI +
                             (FAbertos.empty() ? std::string(", e não há registro aberto acima dele")
                                               : ", mas está sob o " + FAbertos.back().Tipo));
    else
        contarOcorrencia(aRegistro, aContexto);
    // The record is pushed even when misplaced, so its own children are still checked against it.
    FAbertos.push_back({std::string(aRegistro.Tipo), layout.NIVEL, {}});
}

// Block openings and closings are counted by the block rules.
void TRegrasHierarquia::contarOcorrencia(const TRegistroLido& aRegistro, TContextoArquivo& aContexto)
{
    // A maximum of zero or less means no limit.
    const int maximo = aRegistro.Layout->OcorrenciaMaxima;
    if (maximo <= 0 || FAbertos.empty() || terminaEm(aRegistro.Tipo, "001") || terminaEm(aRegistro.Tipo, "990"))
        return;
    // The counts belong to the parent line on top, and each pushed line starts with none, so
    // counting restarts under every new parent line. With a maximum of 1, the second child of one
    // type under the same parent line is reported, and each further one too.
    auto& filhos = FAbertos.back().Filhos;
    auto filho = std::find_if(filhos.begin(), filhos.end(), [&](const auto& f) { return f.first == aRegistro.Tipo; });
    if (filho == filhos.end())
        filho = filhos.insert(filhos.end(), {std::string(aRegistro.Tipo), 0});
    if (++filho->second <= maximo)
        return;
    const std::string tipo(aRegistro.Tipo);
    aContexto.achado(aRegistro.Linha, tipo, "", "", TRegra::Ocorrencia, TSeveridade::Erro,
                     "o registro " + tipo + " ocorre no máximo " +
                         (maximo == 1 ? std::string("uma vez") : std::to_string(maximo) + " vezes") + " por registro " +
                         FAbertos.back().Tipo);
}

void TRegrasHierarquia::fim(int64_t aLinha, TContextoArquivo& aContexto)
{
    // A closing record was read and already reported any block left open, so nothing is left to
    // check.
    if (FFechamento)
        return;
    if (FBlocoAberto != '\0')
        aContexto.achado(aLinha, "", "", "", TRegra::Bloco, TSeveridade::Erro,
                         "o arquivo termina com o " + nomeBloco(FBlocoAberto) + " aberto: falta o registro " +
                             std::string(1, FBlocoAberto) + "990");
    // Reported at aLinha, the last line read, with no record type.
    aContexto.achado(aLinha, "", "", "", TRegra::Bloco, TSeveridade::Erro,
                     "o arquivo termina sem o registro de encerramento 9999");
}

} // namespace corvane::validacao
