/*
 * Opens a ZIP package with libzip, streams one part out of it under size and ratio limits, and
 * feeds the inflated bytes to an expat parser one 64 KiB stretch at a time. TFluxoParte counts the
 * inflated bytes and refuses the part once it passes the limits. TAnalisadorParte owns both the
 * stream and the parser, and its static handlers forward each event to the subclass's virtual
 * methods by local name. An exception raised in a handler is stored and the parser stopped, so it
 * never unwinds through expat's C frames; avancar re-raises it. decodificarEscapes turns _xHHHH_
 * escapes, surrogate pairs included, into UTF-8.
 */
#include "spreadsheet/Planilha.Xml.h"

#include "app/Comum.Codificacao.h"
#include "app/Comum.Erros.h"

#include <expat.h>
#include <zip.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace corvane::planilha {
namespace {

// Size of the buffer asked from expat and filled from the inflated stream on each call of avancar.
constexpr size_t TamanhoTrecho = 64 * 1024;

// _xHHHH_ at aTexto[i]: its code, or -1.
long escapeEm(std::string_view aTexto, size_t i)
{
    // Seven bytes are needed: '_', 'x' or 'X', four hex digits and '_'. A tail of the text shorter
    // than that is never an escape.
    if (i + 6 >= aTexto.size() || aTexto[i] != '_' || (aTexto[i + 1] != 'x' && aTexto[i + 1] != 'X') ||
        aTexto[i + 6] != '_')
        return -1;
    // Example: "_x00e9_" reads the digits 0, 0, 14 and 9, giving 0xE9. Four digits cap the code at
    // 0xFFFF.
    long codigo = 0;
    for (size_t k = i + 2; k < i + 6; ++k) {
        const int digito = valorDigitoHexadecimal(aTexto[k]);
        if (digito < 0)
            return -1;
        codigo = codigo * 16 + digito;
    }
    return codigo;
}

} // namespace

TPacoteZip::TPacoteZip(const std::string& aCaminho) : FCaminho(aCaminho)
{
    int erro = 0;
    FZip = zip_open(aCaminho.c_str(), ZIP_RDONLY, &erro);
    if (!FZip) {
        zip_error_t detalhe;
        zip_error_init_with_code(&detalhe, erro);
        // The message is copied into a std::string before zip_error_fini releases the error.
        const std::string mensagem = zip_error_strerror(&detalhe);
        zip_error_fini(&detalhe);
        throw EDadosEntrada("Não foi possível abrir a planilha " + aCaminho + ": arquivo corrompido ou não é .xlsx (" +
                            mensagem + ").");
    }
}

TPacoteZip::~TPacoteZip()
{
    // zip_discard closes the archive without writing anything back, which fits the read-only open.
    if (FZip)
        zip_discard(FZip);
}

bool TPacoteZip::existe(const std::string& aParte) const
{
    return zip_name_locate(FZip, aParte.c_str(), ZIP_FL_NOCASE) >= 0;
}

std::string_view nomeLocal(const char* aNome)
{
    // Takes what follows the last colon, so "x:c" gives "c"; a name without a colon is returned
    // whole.
    const char* doisPontos = std::strrchr(aNome, ':');
    return doisPontos ? std::string_view(doisPontos + 1) : std::string_view(aNome);
}

const char* atributo(const char** aAtributos, std::string_view aNome)
{
    // expat's array alternates names and values and ends with a null name. The first match wins,
    // so two attributes with the same local name under different prefixes yield the earlier one.
    for (size_t i = 0; aAtributos[i]; i += 2)
        if (nomeLocal(aAtributos[i]) == aNome)
            return aAtributos[i + 1];
    return nullptr;
}

std::string descricaoParte(const std::string& aParte, const std::string& aDescricao)
{
    return aDescricao.empty() ? "parte " + aParte : aDescricao + " (parte " + aParte + ")";
}

TFluxoParte::TFluxoParte(std::shared_ptr<TPacoteZip> aPacote, const std::string& aParte, const std::string& aDescricao)
    : FPacote(std::move(aPacote)), FDescricao(aDescricao)
{
    // A missing part leaves indice negative, FArquivo stays null and the error below is raised; a
    // failed stat or open ends the same way.
    const zip_int64_t indice = zip_name_locate(FPacote->handle(), aParte.c_str(), ZIP_FL_NOCASE);
    zip_stat_t estado;
    zip_stat_init(&estado);
    if (indice >= 0 && zip_stat_index(FPacote->handle(), static_cast<zip_uint64_t>(indice), 0, &estado) == 0) {
        // The declared size is checked before anything is inflated; the real one while inflating.
        if ((estado.valid & ZIP_STAT_SIZE) && estado.size > MaximoParteInflada)
            throw EDadosEntrada("O arquivo " + FPacote->caminho() + " foi recusado: a " + FDescricao + " declara " +
                                std::to_string(estado.size >> 20) + " MB descompactada, mais que o limite de " +
                                std::to_string(MaximoParteInflada >> 20) + " MB.");
        // Without a known compressed size, FComprimido stays 0 and ler uses 1 in its place. Any
        // such part is then refused once it passes 32 MiB.
        if (estado.valid & ZIP_STAT_COMP_SIZE)
            FComprimido = estado.comp_size;
        FArquivo = zip_fopen_index(FPacote->handle(), static_cast<zip_uint64_t>(indice), 0);
    }
    if (!FArquivo)
        throw EDadosEntrada("Não foi possível ler a " + FDescricao + " do arquivo " + FPacote->caminho() + ".");
}

TFluxoParte::~TFluxoParte()
{
    if (FArquivo)
        zip_fclose(FArquivo);
}

size_t TFluxoParte::ler(char* aDestino, size_t aTamanho)
{
    const zip_int64_t lidos = zip_fread(FArquivo, aDestino, aTamanho);
    if (lidos < 0)
        throw EDadosEntrada("Erro ao descompactar a " + FDescricao + " do arquivo " + FPacote->caminho() + ": " +
                            zip_file_strerror(FArquivo) + ".");
    FInflado += static_cast<uint64_t>(lidos);
    // The ratio counts only past 32 MiB. A part compressed to 100 KiB is refused as soon as it
    // passes 32 MiB, since 250 × 100 KiB is about 24 MiB. One compressed to 1 MiB may reach 250
    // MiB, and no part may pass 4 GiB.
    if (FInflado > MaximoParteInflada ||
        (FInflado > MinimoParaRazao && FInflado > MaximoRazaoCompressao * std::max<uint64_t>(FComprimido, 1)))
        throw EDadosEntrada("O arquivo " + FPacote->caminho() + " foi recusado: a " + FDescricao +
                            " se expande demais ao descompactar (mais de " + std::to_string(FInflado >> 20) + " MB, " +
                            std::to_string(FInflado / std::max<uint64_t>(FComprimido, 1)) +
                            " vezes o tamanho compactado), como numa bomba de compressão.");
    return static_cast<size_t>(lidos);
}

TAnalisadorParte::TAnalisadorParte(std::shared_ptr<TPacoteZip> aPacote, const std::string& aParte,
                                   const std::string& aDescricao)
    : FPacote(aPacote), FParte(aParte), FFluxo(std::move(aPacote), aParte, descricaoParte(aParte, aDescricao))
{
    // Created without namespace processing, so names arrive with their prefixes and nomeLocal
    // strips them.
    FParser = XML_ParserCreate(nullptr);
    if (!FParser)
        throw EInterno("Memória insuficiente para ler a planilha " + FPacote->caminho() + ".");
    XML_SetUserData(FParser, this);
    XML_SetElementHandler(FParser, &TAnalisadorParte::aoIniciar, &TAnalisadorParte::aoTerminar);
    XML_SetCharacterDataHandler(FParser, &TAnalisadorParte::aoTexto);
}

TAnalisadorParte::~TAnalisadorParte()
{
    if (FParser)
        XML_ParserFree(FParser);
}

void TAnalisadorParte::aoIniciar(void* aDados, const char* aNome, const char** aAtributos)
{
    auto* eu = static_cast<TAnalisadorParte*>(aDados);
    // An exception may not leave a C callback, so it is stored and the parser stopped.
    try {
        eu->inicio(nomeLocal(aNome), aAtributos);
    } catch (...) {
        eu->falhar(std::current_exception());
    }
}

void TAnalisadorParte::aoTerminar(void* aDados, const char* aNome)
{
    auto* eu = static_cast<TAnalisadorParte*>(aDados);
    try {
        eu->fim(nomeLocal(aNome));
    } catch (...) {
        eu->falhar(std::current_exception());
    }
}

void TAnalisadorParte::aoTexto(void* aDados, const char* aTexto, int aTamanho)
{
    auto* eu = static_cast<TAnalisadorParte*>(aDados);
    try {
        eu->texto(std::string_view(aTexto, static_cast<size_t>(aTamanho)));
    } catch (...) {
        eu->falhar(std::current_exception());
    }
}

void TAnalisadorParte::falhar(std::exception_ptr aErro)
{
    // Only the first failure is kept; a later one does not overwrite it.
    if (!FErro)
        FErro = aErro;
    XML_StopParser(FParser, XML_FALSE);
}

void TAnalisadorParte::parar()
{
    FParado = true;
    XML_StopParser(FParser, XML_FALSE);
}

bool TAnalisadorParte::avancar()
{
    if (FTerminado)
        return false;
    // The inflated bytes are read straight into expat's own buffer, with no copy in between.
    void* trecho = XML_GetBuffer(FParser, TamanhoTrecho);
    if (!trecho)
        throw EInterno("Memória insuficiente para ler a planilha " + FPacote->caminho() + ".");
    size_t lidos = 0;
    try {
        lidos = FFluxo.ler(static_cast<char*>(trecho), TamanhoTrecho);
    } catch (...) {
        FTerminado = true;
        throw;
    }
    // A zero-byte read ends the part; passing it as final lets expat report elements left open.
    const bool ultimo = lidos == 0;
    const auto status = XML_ParseBuffer(FParser, static_cast<int>(lidos), ultimo);
    // FErro and FParado are checked before status because XML_StopParser makes XML_ParseBuffer
    // return an error status. In any other order, a handler's exception or a parar() call would be
    // reported as invalid XML.
    if (FErro) {
        FTerminado = true;
        std::rethrow_exception(FErro);
    }
    if (FParado) {
        FTerminado = true;
        return false;
    }
    if (status != XML_STATUS_OK) {
        FTerminado = true;
        throw EDadosEntrada("XML inválido na " + FFluxo.descricao() + " do arquivo " + FPacote->caminho() + " (linha " +
                            std::to_string(XML_GetCurrentLineNumber(FParser)) +
                            "): " + XML_ErrorString(XML_GetErrorCode(FParser)) + ".");
    }
    if (ultimo)
        FTerminado = true;
    return !FTerminado;
}

void TAnalisadorParte::analisarTudo()
{
    while (avancar()) {
    }
}

std::string decodificarEscapes(std::string aTexto)
{
    // Text without '_' cannot hold an escape and is returned unchanged.
    if (aTexto.find('_') == std::string::npos)
        return aTexto;
    std::string saida;
    saida.reserve(aTexto.size());
    decodificarEscapes(aTexto, saida);
    return saida;
}

void decodificarEscapes(std::string_view aTexto, std::string& aSaida)
{
    for (size_t i = 0; i < aTexto.size(); ++i) {
        long codigo = escapeEm(aTexto, i);
        if (codigo < 0) {
            aSaida += aTexto[i];
            continue;
        }
        size_t consumidos = 7;
        // A high surrogate counts only when a low-surrogate escape follows at once; the two then
        // make one character of 14 bytes. Example: _xD83D__xDE00_ gives 0x10000 + (0x3D << 10) +
        // 0x200 = 0x1F600.
        if (codigo >= 0xD800 && codigo <= 0xDBFF) {
            const long baixo = escapeEm(aTexto, i + 7);
            // A missing second escape gives -1, which also falls below 0xDC00. A lone surrogate
            // copies only its '_' and the scan moves on one byte, so the escape text passes
            // through literally.
            if (baixo < 0xDC00 || baixo > 0xDFFF) {
                aSaida += aTexto[i];
                continue;
            }
            codigo = 0x10000 + ((codigo - 0xD800) << 10) + (baixo - 0xDC00);
            consumidos = 14;
        } else if (codigo >= 0xDC00 && codigo <= 0xDFFF) {
            aSaida += aTexto[i];
            continue;
        }
        anexarUtf8(aSaida, static_cast<char32_t>(codigo));
        // One less than the bytes consumed, because the loop's ++i adds the last one.
        i += consumidos - 1;
    }
}

} // namespace corvane::planilha
