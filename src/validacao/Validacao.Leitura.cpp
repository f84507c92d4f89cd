/*
 * Reads a file one physical line at a time and rejects lines that cannot be records. It joins
 * multi-line text records and checks each record's field count against its layout version. Each
 * record then goes to six rule families, in the order the constructor adds them, and after the
 * last line each family gets fim. Reading ends at the closing record, after which only blank lines
 * or the start of the signature may follow. The record handed on holds views into FPartes, which
 * the next line overwrites, and the opening record's dates and CNPJ are stored on the context
 * before the families see it.
 */
#include "validacao/Validacao.Leitura.h"

#include "sped/SPED.Efd.Txt.Arquivo.h"
#include "sped/SPED.Linha.h"
#include "validacao/Validacao.Contagem.h"
#include "validacao/Validacao.Documentos.h"
#include "validacao/Validacao.Formatos.h"
#include "validacao/Validacao.Hierarquia.h"
#include "validacao/Validacao.Referencias.h"
#include "validacao/Validacao.Totais.h"
#include "validacao/Validacao.h"

#include <algorithm>
#include <cstdio>

namespace corvane::validacao {
namespace {

// How often the run reports its progress and may be stopped.
constexpr int64_t linhasPorAviso = 8192;
// The digital signature the official program appends after the closing record begins so.
constexpr std::string_view inicioAssinatura = "SBRCAAEPDR";

// True for an empty line too, since all_of holds on an empty range.
bool emBranco(std::string_view aLinha)
{
    return std::all_of(aLinha.begin(), aLinha.end(), [](char c) { return c == ' ' || c == '\t'; });
}

// Formats a byte as in 0x1B. Eight characters hold the four printed ones and the terminator.
std::string hexa(unsigned char aByte)
{
    char texto[8];
    std::snprintf(texto, sizeof texto, "0x%02X", aByte);
    return texto;
}

// The first control character of a UTF-8 line (C0, DEL, or C1 — what the undefined Windows-1252
// bytes become), as its code; npos when none.
std::size_t controle(std::string_view aLinha, unsigned& aCodigo)
{
    for (std::size_t i = 0; i < aLinha.size(); ++i) {
        const auto byte = static_cast<unsigned char>(aLinha[i]);
        // A tab counts as a control character here, though emBranco treats it as blank.
        if (byte < 0x20 || byte == 0x7F) {
            aCodigo = byte;
            return i;
        }
        // U+0080 to U+009F are encoded as 0xC2 followed by 0x80 to 0x9F, so the second byte is the
        // code point. E.g. the bytes 'A', 0xC2, 0x81 give index 1 and code 0x81.
        if (byte == 0xC2 && i + 1 < aLinha.size()) {
            const auto seguinte = static_cast<unsigned char>(aLinha[i + 1]);
            if (seguinte >= 0x80 && seguinte <= 0x9F) {
                aCodigo = seguinte;
                return i;
            }
        }
    }
    return std::string_view::npos;
}

} // namespace

TLeituraValidacao::TLeituraValidacao(TContextoArquivo& aContexto) : FContexto(aContexto)
{
    // Each family receives every record in this order, and fim in the same order.
    FRegras.push_back(std::make_unique<TRegrasHierarquia>());
    FRegras.push_back(std::make_unique<TRegrasContagem>());
    FRegras.push_back(std::make_unique<TRegrasFormatos>());
    FRegras.push_back(std::make_unique<TRegrasDocumentos>());
    FRegras.push_back(std::make_unique<TRegrasReferencias>());
    FRegras.push_back(std::make_unique<TRegrasTotais>());
}

TLeituraValidacao::~TLeituraValidacao() = default;

bool TLeituraValidacao::ler(IAcompanhamentoValidacao* aAcompanhamento, int64_t& aLinhas)
{
    // The closing record's name comes from the configured layout, with 9999 when no block is
    // marked as closing. With several such blocks, the last one listed is used.
    std::string fechamento = "9999";
    for (const auto& bloco : FContexto.config().BLOCOS)
        if (bloco->BLOCOFECHAMENTO)
            fechamento = bloco->NOME;
    TArquivoTextoSped arquivo(FContexto.arquivo(), fechamento);
    std::string_view linha;
    // A multi-line text record is kept whole until its last line is read.
    std::string textoRico;
    bool encerrado = false;
    aLinhas = 0;
    while (arquivo.proxima(linha)) {
        const int64_t numero = arquivo.numero();
        aLinhas = numero;
        // Every 8192nd line (8192, 16384, ...) the caller may stop the run. ler then returns false
        // without calling fim.
        if (aAcompanhamento && numero % linhasPorAviso == 0 && !aAcompanhamento->continuar(numero))
            return false;
        // After the closing record, only the signature start ends reading without a finding. The
        // first other non-blank line is reported once and reading stops.
        if (encerrado) {
            if (linha.substr(0, inicioAssinatura.size()) == inicioAssinatura)
                break;
            // Blank lines at the end are an editor's, not part of the text.
            if (emBranco(linha))
                continue;
            FContexto.achado(numero, "", "", linha.substr(0, 40), TRegra::Estrutura, TSeveridade::Erro,
                             "texto após o registro " + fechamento + ", que deve ser a última linha do arquivo");
            break;
        }
        // A bad byte is reported, but the line is still parsed. Only verificarInicio decides
        // whether the line is skipped.
        verificarBytes(linha, numero, arquivo.invalidoUtf8());
        if (!verificarInicio(linha, numero))
            continue;
        separarPartes(linha, FPartes);
        TRegistroLido registro;
        registro.Linha = numero;
        registro.Tipo = FPartes[1];
        // Ordem and Layout are filled before any family sees the record. Layout is null for a type
        // this version lacks, and such a record still goes to the families.
        registro.Ordem = FContexto.ordem(registro.Tipo);
        registro.Layout = layoutDoTipo(registro.Tipo, numero);
        // A view into FPartes, valid only until the next line is split.
        registro.Partes = &FPartes;
        // A record whose layout has an end-of-text marker, and whose line lacks it, takes the
        // following lines until one contains the marker. The lines are joined with "\n", Fisicas
        // counts the lines added, and Linha stays at the first one.
        if (registro.Layout && !registro.Layout->INDFIMRTF.empty() &&
            linha.find(registro.Layout->INDFIMRTF) == std::string_view::npos) {
            textoRico.assign(linha);
            bool terminado = false;
            while (!terminado && arquivo.proxima(linha)) {
                ++registro.Fisicas;
                aLinhas = arquivo.numero();
                textoRico.append("\n").append(linha);
                terminado = linha.find(registro.Layout->INDFIMRTF) != std::string_view::npos;
            }
            // The views into the reader's buffer are gone: the record is read again from its copy.
            linha = textoRico;
            separarPartes(linha, FPartes);
            registro.Tipo = FPartes[1];
            // The file ended before the marker. This is reported at the record's first line, and
            // the joined text still goes on as the record.
            if (!terminado)
                FContexto.achado(numero, registro.Tipo, "", "", TRegra::Estrutura, TSeveridade::Erro,
                                 "o texto do registro " + std::string(registro.Tipo) + " não termina: o indicador \"" +
                                     registro.Layout->INDFIMRTF + "\" não aparece até o fim do arquivo");
        }
        // linha is not empty here, since verificarInicio rejects blank lines. The finding shows
        // its last 40 characters, or the whole line when it is shorter.
        if (linha.back() != delimitadorSped)
            FContexto.achado(registro.Linha, registro.Tipo, "",
                             linha.substr(linha.size() - std::min<std::size_t>(linha.size(), 40)), TRegra::Estrutura,
                             TSeveridade::Erro, "a linha deve terminar com \"|\"");
        if (registro.Layout) {
            verificarCampos(registro, linha);
            // Stored before the families run, so they already see the period and CNPJ on the
            // opening record itself.
            if (registro.Layout->BLOCOABERTURA)
                lerAbertura(registro);
        }
        for (auto& regras : FRegras)
            regras->registro(registro, FContexto);
        // Set after the families run, so the closing record itself is still checked.
        encerrado = registro.Layout && registro.Layout->BLOCOFECHAMENTO;
    }
    // aLinhas is the last line read, including the lines of a joined record.
    for (auto& regras : FRegras)
        regras->fim(aLinhas, FContexto);
    // Asked once more with the total, so a stop requested at the very end also makes ler return
    // false.
    return !aAcompanhamento || aAcompanhamento->continuar(aLinhas);
}

bool TLeituraValidacao::verificarBytes(std::string_view aLinha, int64_t aNumero, std::size_t aInvalido)
{
    // An invalid UTF-8 byte is reported alone; the control character check is then not made for
    // that line.
    if (aInvalido != std::string::npos) {
        FContexto.achado(
            aNumero, "", "", hexa(static_cast<unsigned char>(aLinha[aInvalido])), TRegra::Estrutura, TSeveridade::Erro,
            "byte que não é UTF-8 num arquivo marcado como UTF-8 (BOM): o texto deve estar todo numa só codificação");
        return false;
    }
    unsigned codigo = 0;
    if (controle(aLinha, codigo) == std::string_view::npos)
        return true;
    FContexto.achado(aNumero, "", "", hexa(static_cast<unsigned char>(codigo)), TRegra::Estrutura, TSeveridade::Erro,
                     "caractere de controle no texto: uma linha só pode ter caracteres imprimíveis");
    return false;
}

// False when the line cannot be read as a record at all.
bool TLeituraValidacao::verificarInicio(std::string_view aLinha, int64_t aNumero)
{
    if (emBranco(aLinha)) {
        FContexto.achado(aNumero, "", "", "", TRegra::Estrutura, TSeveridade::Erro,
                         "linha vazia: cada linha deve ser um registro na forma |REG|campo|...|");
        return false;
    }
    std::string_view tipo;
    // The line must start with the delimiter, and the type that tipoRegistro finds must be
    // non-empty and free of spaces and tabs.
    if (aLinha.front() == delimitadorSped && tipoRegistro(aLinha, tipo) && !tipo.empty() &&
        std::none_of(tipo.begin(), tipo.end(), [](char c) { return c == ' ' || c == '\t'; }))
        return true;
    FContexto.achado(aNumero, "", "", aLinha.substr(0, 40), TRegra::Estrutura, TSeveridade::Erro,
                     "a linha não tem a forma |REG|campo|...|: deve começar com \"|\" seguido do tipo de registro");
    return false;
}

void TLeituraValidacao::verificarCampos(const TRegistroLido& aRegistro, std::string_view aLinha)
{
    const auto& colunas = aRegistro.Layout->COLUNAS;
    const int campos = contarCampos(aLinha);
    const int previstos = static_cast<int>(colunas.size());
    int minimo = previstos;
    // Trailing optional columns lower the minimum, but never below 1. E.g. 10 columns whose last 2
    // are optional accept 8 to 10 fields, reported as "de 8 a 10". An optional column followed by
    // a required one does not lower it.
    while (minimo > 1 && colunas[static_cast<std::size_t>(minimo - 1)]->Opcional)
        --minimo;
    if (campos >= minimo && campos <= previstos)
        return;
    // The version appears in the message only when the context has one.
    const std::string versao = FContexto.versao().empty() ? std::string() : " da versão " + FContexto.versao();
    FContexto.achado(aRegistro.Linha, aRegistro.Tipo, "", std::to_string(campos), TRegra::Campos, TSeveridade::Erro,
                     "o registro " + std::string(aRegistro.Tipo) + " tem " + std::to_string(campos) +
                         " campos; o layout" + versao + " prevê " +
                         (minimo == previstos ? std::to_string(previstos)
                                              : "de " + std::to_string(minimo) + " a " + std::to_string(previstos)));
}

void TLeituraValidacao::lerAbertura(const TRegistroLido& aRegistro)
{
    FContexto.DtIni = aRegistro.valor("DT_INI");
    FContexto.DtFin = aRegistro.valor("DT_FIN");
    FContexto.CnpjEmpresa = aRegistro.valor("CNPJ");
}

const TBLOCOS* TLeituraValidacao::layoutDoTipo(std::string_view aTipo, int64_t aNumero)
{
    // First the type's form in the file's version. Failing that, whether any version knows the
    // type decides which message is given.
    if (const TBLOCOS* forma = FContexto.versoes().registro(aTipo, FContexto.versao()))
        return forma;
    const bool conhecido = !FContexto.versoes().formas(aTipo).empty();
    FContexto.achado(aNumero, aTipo, "", "", TRegra::Registro, TSeveridade::Erro,
                     conhecido ? "o registro " + std::string(aTipo) + " não existe na versão " + FContexto.versao() +
                                     " do layout"
                               : "tipo de registro desconhecido no layout " + FContexto.config().NOME);
    return nullptr;
}

} // namespace corvane::validacao
