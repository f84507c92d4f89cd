/*
 * Turns one sheet part of an .xlsx package into rows of cells, reading XML tokens from a
 * TVarredorXml as they arrive. proxima() runs a state machine of flags (inside sheetData, a row, a
 * cell, and v, t, is or rPh) that appends each cell's raw text to one row buffer and records the
 * cell's column, type, style and slice of that buffer in FCelulas. Once proxima() returns true,
 * valor(), lida() and vistas() turn those slices into typed values using the shared strings, date
 * styles and date system of TContextoCelulas. Slices and views belong to the current row, because
 * the next row clears the buffer and the cell list.
 */
#include "spreadsheet/Planilha.LinhasXlsx.h"

#include "app/Comum.Erros.h"
#include "spreadsheet/Planilha.Comum.h"

#include <charconv>
#include <cmath>

namespace corvane::planilha {
namespace {

// Maps the cell's t attribute to a kind; "n" and any unknown value fall through to a number.
TTipoXlsx tipoXlsx(std::string_view aTipo)
{
    if (aTipo == "s")
        return TTipoXlsx::tCompartilhado;
    if (aTipo == "inlineStr")
        return TTipoXlsx::tEmLinha;
    if (aTipo == "str")
        return TTipoXlsx::tFormula;
    if (aTipo == "b")
        return TTipoXlsx::tLogico;
    if (aTipo == "e")
        return TTipoXlsx::tErro;
    if (aTipo == "d")
        return TTipoXlsx::tData;
    return TTipoXlsx::tNumero;
}

// Trims only space, tab, LF and CR at both ends, returning a narrower view of the same text.
std::string_view aparar(std::string_view aTexto)
{
    while (!aTexto.empty() &&
           (aTexto.front() == ' ' || aTexto.front() == '\t' || aTexto.front() == '\n' || aTexto.front() == '\r'))
        aTexto.remove_prefix(1);
    while (!aTexto.empty() &&
           (aTexto.back() == ' ' || aTexto.back() == '\t' || aTexto.back() == '\n' || aTexto.back() == '\r'))
        aTexto.remove_suffix(1);
    return aTexto;
}

// "2024-03-01" or "2024-03-01T10:20:30" of a cell of type d; false when it is no valid date.
bool lerDataIso(std::string_view aTexto, TDataCelula& aData, int& aSegundosDoDia)
{
    // Fields not read stay 0, so a text without "-" at offsets 4 and 7 fails dataValida with
    // 0-0-0. A date without a time gives 0 seconds; "2024-03-01T10:20:30" gives 10*3600 + 20*60 +
    // 30 = 37230.
    int ano = 0, mes = 0, dia = 0, hora = 0, minuto = 0, segundo = 0;
    if (aTexto.size() >= 10 && aTexto[4] == '-' && aTexto[7] == '-') {
        std::from_chars(aTexto.data(), aTexto.data() + 4, ano);
        std::from_chars(aTexto.data() + 5, aTexto.data() + 7, mes);
        std::from_chars(aTexto.data() + 8, aTexto.data() + 10, dia);
        if (aTexto.size() >= 19 && aTexto[10] == 'T' && aTexto[13] == ':' && aTexto[16] == ':') {
            std::from_chars(aTexto.data() + 11, aTexto.data() + 13, hora);
            std::from_chars(aTexto.data() + 14, aTexto.data() + 16, minuto);
            std::from_chars(aTexto.data() + 17, aTexto.data() + 19, segundo);
        }
    }
    if (!dataValida(ano, mes, dia))
        return false;
    aData = TDataCelula{ano, mes, dia};
    aSegundosDoDia = hora * 3600 + minuto * 60 + segundo;
    return true;
}

// "AB12" in upper case, the form writers use: its column; 0 for any other form (left to
// lerReferencia, which also takes "$", lower case and gives the errors).
int colunaSimples(std::string_view aReferencia)
{
    // Example: "AB12" gives A=1, then 1*26 + 2 = 28, row 12, result 28. At most three letters are
    // read, and a row with a leading zero or more than 7 digits gives 0.
    size_t i = 0;
    int coluna = 0;
    while (i < aReferencia.size() && i < 3 && aReferencia[i] >= 'A' && aReferencia[i] <= 'Z')
        coluna = coluna * 26 + (aReferencia[i++] - 'A' + 1);
    const size_t digitos = aReferencia.size() - i;
    if (i == 0 || digitos == 0 || digitos > 7 || coluna > MaximoColunas || aReferencia[i] == '0')
        return 0;
    int64_t linha = 0;
    for (; i < aReferencia.size(); ++i) {
        if (aReferencia[i] < '0' || aReferencia[i] > '9')
            return 0;
        linha = linha * 10 + (aReferencia[i] - '0');
    }
    // Both limits are checked here, so a nonzero result is a column inside the sheet bounds.
    return linha <= MaximoLinhas ? coluna : 0;
}

int inteiroOu(std::string_view aTexto, int aPadrao)
{
    int valor = aPadrao;
    // A parse error keeps the default. A partial parse such as "12x" still yields 12, because the
    // end pointer is not checked.
    if (std::from_chars(aTexto.data(), aTexto.data() + aTexto.size(), valor).ec != std::errc())
        return aPadrao;
    return valor;
}

} // namespace

void erroTamanhoTexto(const std::string& aOnde)
{
    throw EDadosEntrada("O texto da " + aOnde + " passa de 32.767 caracteres, o limite de uma célula.");
}

void verificarTamanhoTexto(std::string_view aTexto, const std::string& aOnde)
{
    // A character takes at least one byte, so a text within the limit in bytes is within it in
    // characters and needs no count.
    if (aTexto.size() <= MaximoCaracteresCelula)
        return;
    size_t caracteres = 0;
    // Counts UTF-8 code points by skipping continuation bytes (10xxxxxx). For example "é" is two
    // bytes but counts once.
    for (const char c : aTexto)
        caracteres += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    if (caracteres > MaximoCaracteresCelula)
        erroTamanhoTexto(aOnde);
}

TLinhasXlsx::TLinhasXlsx(std::shared_ptr<TPacoteZip> aPacote, const std::string& aParte, const std::string& aNomeFolha,
                         TContextoCelulas aContexto, bool aUmaPassada)
    : FVarredor(std::move(aPacote), aParte, "planilha \"" + aNomeFolha + "\"", aUmaPassada), FNomeFolha(aNomeFolha),
      FContexto(aContexto)
{
}

std::string TLinhasXlsx::onde(int aColuna) const
{
    return "planilha \"" + FNomeFolha + "\" do arquivo " + FVarredor.arquivo() + ", célula " +
           referenciaCelula(FLinha, aColuna);
}

// Returns only rows that hold at least one cell, and skips rows with no cells. It returns false at
// the end of sheetData or of the part.
bool TLinhasXlsx::proxima()
{
    using TToken = TVarredorXml::TToken;
    for (;;) {
        // Fast path: when the scanner takes a whole cell at once into FSimples, the cell is
        // opened, filled and closed here without walking its tokens. The byte limit is still
        // applied.
        if (FNaLinha && !FNaCelula && FVarredor.celulaSimples(FSimples)) {
            iniciarCelula(FSimples);
            if (FSimples.TemTexto) {
                if (FSimples.Texto.size() > MaximoBytesCelula)
                    erroTamanhoTexto(onde(FCelula.Coluna));
                FTextoLinha.append(FSimples.Texto);
            }
            FNaCelula = false;
            // The slice length is the bytes appended since iniciarCelula recorded Inicio.
            FCelula.Tamanho = static_cast<uint32_t>(FTextoLinha.size() - FCelula.Inicio);
            FCelulas.push_back(FCelula);
            continue;
        }
        const TToken token = FVarredor.proximo();
        if (token == TToken::tTexto) {
            // Checked as the text arrives: a bomb cell is refused at its first few hundred
            // kilobytes, never inflated whole or held.
            if (!FContando)
                continue;
            const std::string_view texto = FVarredor.texto();
            if ((FContados += texto.size()) > MaximoBytesCelula)
                erroTamanhoTexto(onde(FCelula.Coluna));
            if (FColetando)
                FTextoLinha.append(texto);
            continue;
        }
        if (token == TToken::tFimParte)
            return false;
        const std::string_view nome = FVarredor.nome();
        if (token == TToken::tInicio) {
            if (FNaCelula) {
                if (nome == "v") {
                    // A v element is both counted against the limit and kept as the cell's raw
                    // text.
                    FContando = FColetando = true;
                } else if (nome == "t") {
                    // A t element always counts toward the limit, but is kept only inside is and
                    // outside any rPh phonetic run. Phonetic text therefore can still make a cell
                    // too large.
                    FContando = true;
                    FColetando = FNoTextoEmLinha && FFonetica == 0;
                } else if (nome == "is") {
                    FNoTextoEmLinha = true;
                } else if (nome == "rPh") {
                    // rPh is a counter rather than a flag so that nesting balances with the
                    // decrement at its end tag.
                    ++FFonetica;
                }
            } else if (FNaLinha) {
                if (nome == "c")
                    iniciarCelula(atributosCelula());
            } else if (FNosDados) {
                if (nome == "row")
                    iniciarLinha();
            } else if (nome == "sheetData") {
                // A declared <dimension> is not believed: A1:XFD1048576 over a few cells would
                // have every empty cell read. The used range is what the rows really hold.
                FNosDados = true;
            } else if (nome == "dimension") {
                // Takes the part after ':' as the last cell, so "A1:C20" gives row 20. A single
                // "A1" is read whole and gives 1.
                std::string_view area;
                int64_t linha = 0;
                int coluna = 0;
                if (FVarredor.atributo("ref", area) &&
                    lerReferencia(area.substr(area.find(':') == std::string_view::npos ? 0 : area.find(':') + 1), linha,
                                  coluna))
                    FLinhasDeclaradas = linha;
            }
            continue;
        }
        // tFim
        if (FNaCelula) {
            if (nome == "c") {
                FNaCelula = false;
                FCelula.Tamanho = static_cast<uint32_t>(FTextoLinha.size() - FCelula.Inicio);
                FCelulas.push_back(FCelula);
            } else if (nome == "v" || nome == "t") {
                FContando = FColetando = false;
            } else if (nome == "is") {
                FNoTextoEmLinha = false;
            } else if (nome == "rPh") {
                --FFonetica;
            }
        } else if (FNaLinha) {
            if (nome == "row") {
                FNaLinha = false;
                // FUltimaLinha advances even for an empty row, so rows without r continue
                // numbering from it.
                FUltimaLinha = FLinha;
                if (!FCelulas.empty())
                    return true;
            }
        } else if (FNosDados && nome == "sheetData") {
            FNosDados = false;
            return false;
        }
    }
}

void TLinhasXlsx::iniciarLinha()
{
    std::string_view numero;
    // A row without r is taken as the one after the previous row.
    int64_t linha = FUltimaLinha + 1;
    if (FVarredor.atributo("r", numero)) {
        linha = 0;
        const auto fim = numero.data() + numero.size();
        const auto lido = std::from_chars(numero.data(), fim, linha);
        if (lido.ec != std::errc() || lido.ptr != fim || linha < 1 || linha > MaximoLinhas)
            throw EDadosEntrada("Número de linha inválido (\"" + std::string(numero) + "\") na planilha \"" +
                                FNomeFolha + "\" do arquivo " + FVarredor.arquivo() + ".");
    }
    // Rows must strictly increase. A repeated row number is refused like one going backwards.
    if (linha <= FUltimaLinha)
        throw EDadosEntrada("Linhas fora de ordem na planilha \"" + FNomeFolha + "\" do arquivo " +
                            FVarredor.arquivo() + ": a linha " + std::to_string(linha) + " vem depois da linha " +
                            std::to_string(FUltimaLinha) + ".");
    FLinha = linha;
    FNaLinha = true;
    FCelulas.clear();
    FTextoLinha.clear();
    // Resets the column so that a first cell without r lands in column 1.
    FCelula.Coluna = 0;
}

const TVarredorXml::TCelulaSimples& TLinhasXlsx::atributosCelula()
{
    FSimples = TVarredorXml::TCelulaSimples{};
    size_t posicao = 0;
    std::string_view nome, valor;
    // The first of each name counts, as a lookup by name would find it. A decoded value lives in
    // the scanner's one buffer: copied before the next is read.
    while (FVarredor.proximoAtributo(posicao, nome, valor)) {
        if (nome == "r" && !FSimples.TemReferencia) {
            FSimples.TemReferencia = true;
            // Each value is copied into a member string, and FSimples then views those copies. The
            // returned attributes stay valid until the next call.
            FReferencia.assign(valor);
        } else if (nome == "t" && !FSimples.TemTipo) {
            FSimples.TemTipo = true;
            FTipo.assign(valor);
        } else if (nome == "s" && !FSimples.TemEstilo) {
            FSimples.TemEstilo = true;
            FEstilo.assign(valor);
        }
    }
    FSimples.Referencia = FReferencia;
    FSimples.Tipo = FTipo;
    FSimples.Estilo = FEstilo;
    return FSimples;
}

void TLinhasXlsx::iniciarCelula(const TVarredorXml::TCelulaSimples& aAtributos)
{
    // A cell without r follows the previous cell of the row. Only the column of a reference is
    // used; its row part is not compared with FLinha.
    int coluna = FCelula.Coluna + 1;
    if (aAtributos.TemReferencia) {
        int64_t linha = 0;
        const int simples = colunaSimples(aAtributos.Referencia);
        if (simples > 0)
            coluna = simples;
        else if (!lerReferencia(aAtributos.Referencia, linha, coluna))
            throw EDadosEntrada("Referência de célula inválida (\"" + std::string(aAtributos.Referencia) +
                                "\") na planilha \"" + FNomeFolha + "\" do arquivo " + FVarredor.arquivo() + ".");
    } else if (coluna > MaximoColunas) {
        throw EDadosEntrada("Coluna além do limite na linha " + std::to_string(FLinha) + " da planilha \"" +
                            FNomeFolha + "\" do arquivo " + FVarredor.arquivo() + ".");
    }
    FCelula.Coluna = coluna;
    FCelula.Tipo = aAtributos.TemTipo ? tipoXlsx(aAtributos.Tipo) : TTipoXlsx::tNumero;
    // A style that does not parse as an integer falls back to style 0.
    FCelula.Estilo = aAtributos.TemEstilo ? inteiroOu(aAtributos.Estilo, 0) : 0;
    FCelula.Inicio = static_cast<uint32_t>(FTextoLinha.size());
    FNaCelula = true;
    // Clears the per-cell flags so that state from the previous cell cannot leak into this one.
    FContando = FColetando = FNoTextoEmLinha = false;
    FFonetica = 0;
    FContados = 0;
}

std::string_view TLinhasXlsx::textoCompartilhado(const TCelulaXlsx& aCelula) const
{
    const std::string_view indice = aparar(bruto(aCelula));
    size_t posicao = 0;
    // The index is trimmed, then must parse completely. For example " 3 " selects entry 3, which
    // needs at least four shared strings loaded.
    const auto [fim, erro] = std::from_chars(indice.data(), indice.data() + indice.size(), posicao);
    if (erro != std::errc() || fim != indice.data() + indice.size() || !FContexto.Textos ||
        posicao >= FContexto.Textos->size())
        throw EDadosEntrada("Texto compartilhado inexistente (\"" + std::string(indice) + "\") na " +
                            onde(aCelula.Coluna) + ".");
    return (*FContexto.Textos)[posicao];
}

double TLinhasXlsx::numero(const TCelulaXlsx& aCelula) const
{
    const auto texto = aparar(bruto(aCelula));
    double numero = 0;
    const auto [fim, erro] = std::from_chars(texto.data(), texto.data() + texto.size(), numero);
    // The whole trimmed text must be a number. Trailing characters, overflow, infinity and NaN are
    // all refused.
    if (erro != std::errc() || fim != texto.data() + texto.size() || !std::isfinite(numero))
        throw EDadosEntrada("Valor numérico inválido (\"" + std::string(texto) + "\") na " + onde(aCelula.Coluna) +
                            ".");
    return numero;
}

TValorCelula TLinhasXlsx::valor(const TCelulaXlsx& aCelula) const
{
    const std::string_view texto = bruto(aCelula);
    switch (aCelula.Tipo) {
    // An empty index or an empty shared string both count as no value.
    case TTipoXlsx::tCompartilhado: {
        if (aparar(texto).empty())
            return {};
        const std::string_view compartilhado = textoCompartilhado(aCelula);
        if (compartilhado.empty())
            return {};
        return std::string(compartilhado);
    }
    case TTipoXlsx::tEmLinha:
    case TTipoXlsx::tFormula:
    case TTipoXlsx::tErro: {
        if (texto.empty())
            return {};
        // Decoded text is checked in characters, because decoding can change the byte length.
        std::string decodificado = decodificarEscapes(std::string(texto));
        verificarTamanhoTexto(decodificado, onde(aCelula.Coluna));
        return decodificado;
    }
    case TTipoXlsx::tLogico: {
        const auto logico = aparar(texto);
        if (logico.empty())
            return {};
        // Only "1" and "true" are true; any other nonempty text reads as FALSE.
        return std::string(logico == "1" || logico == "true" ? "TRUE" : "FALSE");
    }
    case TTipoXlsx::tData: {
        const auto iso = aparar(texto);
        if (iso.empty())
            return {};
        TDataCelula data;
        int segundos = 0;
        if (lerDataIso(iso, data, segundos))
            return data;
        // A d cell that is no valid date is kept as its trimmed text rather than refused.
        return std::string(iso);
    }
    case TTipoXlsx::tNumero:
        break;
    }
    if (aparar(texto).empty())
        return {};
    const double valor = numero(aCelula);
    TDataCelula data;
    // A number becomes a date only when its style index is inside the table, the table marks it as
    // a date style, and the serial converts. Otherwise the plain number is returned.
    if (FContexto.EstiloData && aCelula.Estilo >= 0 &&
        static_cast<size_t>(aCelula.Estilo) < FContexto.EstiloData->size() && (*FContexto.EstiloData)[aCelula.Estilo] &&
        dataDeSerial(valor, FContexto.Sistema1904, data))
        return data;
    return valor;
}

bool TLinhasXlsx::lida(const TCelulaXlsx& aCelula, TCelulaLida& aLida) const
{
    // Every field is reset first so that nothing from the previous cell stays in aLida.
    aLida.Linha = FLinha;
    aLida.Coluna = aCelula.Coluna;
    aLida.Tipo = TTipoCelulaLida::tTexto;
    aLida.Texto.clear();
    aLida.Numero = 0;
    aLida.SegundosDoDia = 0;
    const std::string_view texto = bruto(aCelula);
    switch (aCelula.Tipo) {
    case TTipoXlsx::tCompartilhado:
        if (aparar(texto).empty())
            return false;
        aLida.Texto = textoCompartilhado(aCelula);
        return !aLida.Texto.empty();
    case TTipoXlsx::tEmLinha:
    case TTipoXlsx::tFormula:
    case TTipoXlsx::tErro:
        // Unlike valor, this decodes even empty text, and reports the cell as empty when the
        // result is.
        aLida.Texto = decodificarEscapes(std::string(texto));
        verificarTamanhoTexto(aLida.Texto, onde(aCelula.Coluna));
        return !aLida.Texto.empty();
    case TTipoXlsx::tLogico: {
        const auto logico = aparar(texto);
        aLida.Tipo = TTipoCelulaLida::tLogico;
        aLida.Numero = logico == "1" || logico == "true" ? 1 : 0;
        return !logico.empty();
    }
    case TTipoXlsx::tData: {
        const auto iso = aparar(texto);
        // Keeps the time of day as well, unlike valor, which returns only the date.
        if (!lerDataIso(iso, aLida.Data, aLida.SegundosDoDia)) {
            aLida.Texto = std::string(iso);
            return !iso.empty();
        }
        aLida.Tipo = TTipoCelulaLida::tData;
        return true;
    }
    case TTipoXlsx::tNumero:
        break;
    }
    if (aparar(texto).empty())
        return false;
    aLida.Numero = numero(aCelula);
    aLida.Tipo = TTipoCelulaLida::tNumero;
    if (FContexto.EstiloData && aCelula.Estilo >= 0 &&
        static_cast<size_t>(aCelula.Estilo) < FContexto.EstiloData->size() && (*FContexto.EstiloData)[aCelula.Estilo] &&
        dataHoraDeSerial(aLida.Numero, FContexto.Sistema1904, aLida.Data, aLida.SegundosDoDia))
        aLida.Tipo = TTipoCelulaLida::tData;
    return true;
}

void TLinhasXlsx::vistas(std::vector<TCelulaVista>& aVistas)
{
    using TTipo = TCelulaVista::TTipo;
    int ultima = 0;
    for (const auto& celula : FCelulas)
        ultima = std::max(ultima, celula.Coluna);
    // One view per column up to the last used one. Cells in columns 2 and 5 give five views, with
    // columns 1, 3 and 4 left empty.
    aVistas.assign(static_cast<size_t>(ultima), TCelulaVista{});
    // Decoded text is never longer than the raw text: the views into it stay put.
    FDecodificados.clear();
    FDecodificados.reserve(FTextoLinha.size());
    for (const auto& celula : FCelulas) {
        TCelulaVista& vista = aVistas[static_cast<size_t>(celula.Coluna - 1)];
        vista = TCelulaVista{};
        const std::string_view texto = bruto(celula);
        switch (celula.Tipo) {
        case TTipoXlsx::tCompartilhado:
            if (!aparar(texto).empty())
                vista.Texto = textoCompartilhado(celula);
            break;
        case TTipoXlsx::tEmLinha:
        case TTipoXlsx::tFormula:
        case TTipoXlsx::tErro:
            // Text without '_' is used raw, pointing into FTextoLinha with no copy.
            if (texto.find('_') == std::string_view::npos) {
                vista.Texto = texto;
            } else {
                const size_t inicio = FDecodificados.size();
                decodificarEscapes(texto, FDecodificados);
                vista.Texto = std::string_view(FDecodificados).substr(inicio);
            }
            // The character count runs only when the byte size passes the limit.
            if (vista.Texto.size() > MaximoCaracteresCelula)
                verificarTamanhoTexto(vista.Texto, onde(celula.Coluna));
            break;
        case TTipoXlsx::tLogico: {
            const auto logico = aparar(texto);
            if (!logico.empty())
                vista.Texto = logico == "1" || logico == "true" ? "TRUE" : "FALSE";
            break;
        }
        case TTipoXlsx::tData: {
            const auto iso = aparar(texto);
            int segundos = 0;
            if (!iso.empty() && lerDataIso(iso, vista.Data, segundos))
                vista.Tipo = TTipo::vData;
            else
                vista.Texto = iso;
            break;
        }
        case TTipoXlsx::tNumero:
            if (aparar(texto).empty())
                break;
            vista.Numero = numero(celula);
            vista.Tipo = TTipo::vNumero;
            if (FContexto.EstiloData && celula.Estilo >= 0 &&
                static_cast<size_t>(celula.Estilo) < FContexto.EstiloData->size() &&
                (*FContexto.EstiloData)[celula.Estilo] && dataDeSerial(vista.Numero, FContexto.Sistema1904, vista.Data))
                vista.Tipo = TTipo::vData;
            break;
        }
        // Any view that got text but no other type becomes a text view.
        if (vista.Tipo == TTipo::vVazia && !vista.Texto.empty())
            vista.Tipo = TTipo::vTexto;
    }
}

} // namespace corvane::planilha
