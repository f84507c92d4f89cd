#include "spreadsheet/Planilha.Varredor.h"

#include "app/Comum.Codificacao.h"
#include "app/Comum.Erros.h"

#include <algorithm>
#include <cstring>

namespace corvane::planilha {
namespace {

constexpr size_t TamanhoTrecho = 256 * 1024;
// A start tag of a sheet holds a few short attributes; a longer one is no workbook's.
constexpr size_t MaximoMarca = size_t(1) << 20;
// Text with no markup is handed out in pieces of about this size.
constexpr size_t PedacoTexto = size_t(1) << 20;

bool espaco(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string_view local(std::string_view aNome)
{
    const size_t doisPontos = aNome.rfind(':');
    return doisPontos == std::string_view::npos ? aNome : aNome.substr(doisPontos + 1);
}

bool caractereXml(uint32_t aCodigo)
{
    return aCodigo == 0x9 || aCodigo == 0xA || aCodigo == 0xD || (aCodigo >= 0x20 && aCodigo <= 0xD7FF) ||
           (aCodigo >= 0xE000 && aCodigo <= 0xFFFD) || (aCodigo >= 0x10000 && aCodigo <= 0x10FFFF);
}

// Length of the UTF-8 sequence at p (p < fim, *p >= 0x80), or 0 when it is not a valid one of a
// character XML allows.
size_t sequenciaUtf8(const unsigned char* p, const unsigned char* fim)
{
    const unsigned char c = *p;
    size_t tamanho = 0;
    uint32_t codigo = 0;
    if (c >= 0xC2 && c <= 0xDF) {
        tamanho = 2;
        codigo = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        tamanho = 3;
        codigo = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        tamanho = 4;
        codigo = c & 0x07;
    } else {
        return 0;
    }
    if (static_cast<size_t>(fim - p) < tamanho)
        return 0;
    for (size_t i = 1; i < tamanho; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        codigo = (codigo << 6) | (p[i] & 0x3F);
    }
    const uint32_t minimo = tamanho == 2 ? 0x80 : tamanho == 3 ? 0x800 : 0x10000;
    if (codigo < minimo || (codigo >= 0xD800 && codigo <= 0xDFFF) || !caractereXml(codigo))
        return 0;
    return tamanho;
}

// Where a piece of text may be cut: not inside an entity reference, a UTF-8 sequence or a CR LF.
size_t corteSeguro(const char* aInicio, size_t aTamanho)
{
    size_t corte = aTamanho;
    const size_t janela = std::min<size_t>(corte, 40);
    for (size_t i = corte - janela; i < corte; ++i)
        if (aInicio[i] == '&' && !std::memchr(aInicio + i, ';', corte - i))
            corte = i;
    while (corte > 0 && (static_cast<unsigned char>(aInicio[corte - 1]) >= 0x80 || aInicio[corte - 1] == '\r'))
        --corte;
    return corte;
}

} // namespace

TVarredorXml::TVarredorXml(std::shared_ptr<TPacoteZip> aPacote, const std::string& aParte,
                           const std::string& aDescricao, bool aAdiantado)
    : FFluxo(std::move(aPacote), aParte, descricaoParte(aParte, aDescricao), aAdiantado), FBuffer(TamanhoTrecho * 2)
{
}

void TVarredorXml::contarLinhas(const char* aInicio, const char* aFim)
{
    while (const void* quebra = std::memchr(aInicio, '\n', static_cast<size_t>(aFim - aInicio))) {
        ++FLinha;
        aInicio = static_cast<const char*>(quebra) + 1;
    }
}

void TVarredorXml::falhar(const std::string& aDetalhe) const
{
    int64_t linha = FLinha;
    for (size_t i = 0; i < FPosicao && i < FFim; ++i)
        linha += FBuffer[i] == '\n';
    throw EDadosEntrada("XML inválido na " + FFluxo.descricao() + " do arquivo " + FFluxo.arquivo() + " (linha " +
                        std::to_string(linha) + "): " + aDetalhe + ".");
}

bool TVarredorXml::encher()
{
    if (FAcabou)
        return false;
    if (FPosicao > 0) {
        contarLinhas(FBuffer.data(), FBuffer.data() + FPosicao);
        std::memmove(FBuffer.data(), FBuffer.data() + FPosicao, FFim - FPosicao);
        FFim -= FPosicao;
        FPosicao = 0;
    }
    if (FBuffer.size() - FFim < TamanhoTrecho)
        FBuffer.resize(FFim + TamanhoTrecho);
    const size_t lidos = FFluxo.ler(FBuffer.data() + FFim, FBuffer.size() - FFim);
    if (lidos == 0) {
        FAcabou = true;
        return false;
    }
    FFim += lidos;
    return true;
}

bool TVarredorXml::garantir(size_t aBytes)
{
    while (FFim - FPosicao < aBytes)
        if (!encher())
            return false;
    return true;
}

TVarredorXml::TToken TVarredorXml::proximo()
{
    if (FVazioPendente) {
        FVazioPendente = false;
        return TToken::tFim;
    }
    if (FDentroCData)
        return secaoCData();
    if (!FRaizVista && FPosicao == 0 && garantir(3) && std::memcmp(FBuffer.data(), "\xEF\xBB\xBF", 3) == 0)
        FPosicao = 3;
    for (;;) {
        if (FPosicao == FFim && !encher()) {
            if (!FInicios.empty())
                falhar("o documento termina sem fechar o elemento <" + FPilha.substr(FInicios.back()) + ">");
            if (!FRaizVista)
                falhar("o documento não tem elemento");
            return TToken::tFimParte;
        }
        if (FBuffer[FPosicao] != '<') {
            const TToken token = textoCru();
            if (!FInicios.empty())
                return token;
            if (!std::all_of(FTexto.begin(), FTexto.end(), espaco))
                falhar("texto fora do elemento raiz");
            continue;
        }
        // Most marks are tags: the rarer kinds are told by their second character.
        garantir(2);
        const char segundo = FFim - FPosicao > 1 ? FBuffer[FPosicao + 1] : '\0';
        if (segundo != '!' && segundo != '?')
            return marca();
        garantir(9);
        const std::string_view inicio(FBuffer.data() + FPosicao, std::min<size_t>(9, FFim - FPosicao));
        if (inicio.substr(0, 4) == "<!--") {
            FPosicao += 4;
            pular("-->");
        } else if (inicio == "<![CDATA[") {
            if (FInicios.empty())
                falhar("seção CDATA fora do elemento raiz");
            FPosicao += 9;
            FDentroCData = true;
            return secaoCData();
        } else if (segundo == '!') {
            falhar("declarações (<!DOCTYPE ...>) não são aceitas numa parte da planilha");
        } else {
            FPosicao += 2;
            pular("?>");
        }
    }
}

void TVarredorXml::pular(std::string_view aFim)
{
    for (;;) {
        const std::string_view resto(FBuffer.data() + FPosicao, FFim - FPosicao);
        const size_t achado = resto.find(aFim);
        if (achado != std::string_view::npos) {
            FPosicao += achado + aFim.size();
            return;
        }
        if (resto.size() >= aFim.size())
            FPosicao = FFim - (aFim.size() - 1);
        if (!encher())
            falhar("o documento termina antes de \"" + std::string(aFim) + "\"");
    }
}

TVarredorXml::TToken TVarredorXml::marca()
{
    size_t i = FPosicao + 1;
    char aspas = 0;
    for (;;) {
        const char* p = FBuffer.data() + i;
        const char* fimBuffer = FBuffer.data() + FFim;
        while (p < fimBuffer) {
            const char c = *p;
            if (aspas) {
                if (c == aspas)
                    aspas = 0;
                else if (c == '<')
                    falhar("\"<\" dentro do valor de um atributo");
            } else if (c == '>') {
                break;
            } else if (c == '"' || c == '\'') {
                aspas = c;
            }
            ++p;
        }
        i = static_cast<size_t>(p - FBuffer.data());
        if (i < FFim)
            break;
        if (FFim - FPosicao > MaximoMarca)
            falhar("marca longa demais");
        const size_t andado = i - FPosicao;
        if (!encher())
            falhar("o documento termina dentro de uma marca");
        i = FPosicao + andado;
    }
    const char* inicio = FBuffer.data() + FPosicao + 1;
    const char* fim = FBuffer.data() + i;
    FPosicao = i + 1;
    if (*inicio == '/') {
        ++inicio;
        while (fim > inicio && espaco(fim[-1]))
            --fim;
        const std::string_view nome(inicio, static_cast<size_t>(fim - inicio));
        const std::string_view aberto =
            FInicios.empty() ? std::string_view() : std::string_view(FPilha).substr(FInicios.back());
        if (FInicios.empty() || aberto != nome)
            falhar("a marca de fechamento </" + std::string(nome) + "> não corresponde à marca aberta" +
                   (FInicios.empty() ? std::string() : " <" + std::string(aberto) + ">"));
        FPilha.resize(FInicios.back());
        FInicios.pop_back();
        FNome = local(nome);
        return TToken::tFim;
    }
    const bool vazio = fim > inicio && fim[-1] == '/';
    if (vazio)
        --fim;
    const char* fimNome = inicio;
    while (fimNome < fim && !espaco(*fimNome))
        ++fimNome;
    const std::string_view nome(inicio, static_cast<size_t>(fimNome - inicio));
    if (nome.empty())
        falhar("marca sem nome");
    if (FInicios.empty() && FRaizVista)
        falhar("mais de um elemento raiz");
    FRaizVista = true;
    FNome = local(nome);
    FAtributos = std::string_view(fimNome, static_cast<size_t>(fim - fimNome));
    if (vazio) {
        FVazioPendente = true;
    } else {
        FInicios.push_back(static_cast<uint32_t>(FPilha.size()));
        FPilha.append(nome);
    }
    return TToken::tInicio;
}

bool TVarredorXml::celulaSimples(TCelulaSimples& aCelula)
{
    if (FVazioPendente || FDentroCData || FFim - FPosicao < 4 || FInicios.empty())
        return false;
    const char* inicio = FBuffer.data() + FPosicao;
    const char* fim = FBuffer.data() + FFim;
    if (inicio[0] != '<' || inicio[1] != 'c' || (inicio[2] != ' ' && inicio[2] != '>' && inicio[2] != '/'))
        return false;
    aCelula = TCelulaSimples{};
    const char* p = inicio + 2;
    // name="value" pairs up to the end of the start tag.
    for (;;) {
        while (p < fim && *p == ' ')
            ++p;
        if (p == fim)
            return false;
        if (*p == '>' || *p == '/')
            break;
        const char* nome = p;
        while (p < fim && ((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z')))
            ++p;
        if (p + 1 >= fim || p == nome || p[0] != '=' || p[1] != '"')
            return false;
        const std::string_view atributo(nome, static_cast<size_t>(p - nome));
        p += 2;
        const char* valor = p;
        for (; p < fim && *p != '"'; ++p)
            if (*p == '&' || *p == '<' || static_cast<unsigned char>(*p) < 0x20)
                return false;
        if (p == fim)
            return false;
        const std::string_view texto(valor, static_cast<size_t>(p - valor));
        ++p;
        // The first of each name counts, as a lookup by name would find it.
        const char letra = atributo.size() == 1 ? atributo[0] : '\0';
        if (letra == 'r' && !aCelula.TemReferencia) {
            aCelula.Referencia = texto;
            aCelula.TemReferencia = true;
        } else if (letra == 's' && !aCelula.TemEstilo) {
            aCelula.Estilo = texto;
            aCelula.TemEstilo = true;
        } else if (letra == 't' && !aCelula.TemTipo) {
            aCelula.Tipo = texto;
            aCelula.TemTipo = true;
        }
    }
    const bool vazio = *p == '/';
    if (vazio) {
        if (p + 1 == fim || p[1] != '>')
            return false;
        ++p;
    }
    ++p;
    const auto comeca = [&](const auto& aPrefixo) {
        constexpr size_t tamanho = sizeof aPrefixo - 1;
        return static_cast<size_t>(fim - p) >= tamanho && std::memcmp(p, aPrefixo, tamanho) == 0;
    };
    if (!vazio) {
        int forma = 0;
        if (comeca("<v>")) {
            p += 3;
            forma = 1;
        } else if (comeca("<is><t>")) {
            p += 7;
            forma = 2;
        } else if (!comeca("</c>")) {
            return false;
        }
        if (forma != 0) {
            const char* texto = p;
            // Plain characters and valid UTF-8 only: entities, line ends and the rest take the long way.
            while (p < fim && *p != '<') {
                const auto c = static_cast<unsigned char>(*p);
                if (c >= 0x80) {
                    const size_t tamanho = sequenciaUtf8(reinterpret_cast<const unsigned char*>(p),
                                                         reinterpret_cast<const unsigned char*>(fim));
                    if (tamanho == 0)
                        return false;
                    p += tamanho;
                    continue;
                }
                if (c == '&' || c < 0x20)
                    return false;
                ++p;
            }
            aCelula.Texto = std::string_view(texto, static_cast<size_t>(p - texto));
            aCelula.TemTexto = true;
        }
        if (forma == 1 ? !comeca("</v></c>") : forma == 2 ? !comeca("</t></is></c>") : false)
            return false;
        p += forma == 1 ? 8 : forma == 2 ? 13 : 4;
    }
    FNome = "c";
    FAtributos = {};
    FPosicao = static_cast<size_t>(p - FBuffer.data());
    return true;
}

bool TVarredorXml::proximoAtributo(size_t& aPosicao, std::string_view& aNome, std::string_view& aValor)
{
    size_t i = aPosicao;
    const std::string_view texto = FAtributos;
    while (i < texto.size() && espaco(texto[i]))
        ++i;
    if (i == texto.size())
        return false;
    const size_t inicioNome = i;
    while (i < texto.size() && texto[i] != '=' && !espaco(texto[i]))
        ++i;
    const std::string_view nome = texto.substr(inicioNome, i - inicioNome);
    while (i < texto.size() && espaco(texto[i]))
        ++i;
    if (i + 1 >= texto.size() || texto[i] != '=')
        falhar("atributo malformado em <" + std::string(FNome) + ">");
    ++i;
    while (i < texto.size() && espaco(texto[i]))
        ++i;
    if (i == texto.size() || (texto[i] != '"' && texto[i] != '\''))
        falhar("atributo sem aspas em <" + std::string(FNome) + ">");
    const char aspas = texto[i++];
    const size_t fimValor = texto.find(aspas, i);
    if (fimValor == std::string_view::npos)
        falhar("atributo malformado em <" + std::string(FNome) + ">");
    const std::string_view valor = texto.substr(i, fimValor - i);
    aPosicao = fimValor + 1;
    aNome = nome.substr(0, 5) == "xmlns" ? nome : local(nome);
    if (std::all_of(valor.begin(), valor.end(),
                    [](char c) { return c != '&' && static_cast<unsigned char>(c) >= 0x20; })) {
        aValor = valor;
    } else {
        FValor.clear();
        decodificar(valor.data(), valor.data() + valor.size(), FValor, true);
        aValor = FValor;
    }
    return true;
}

bool TVarredorXml::atributo(std::string_view aNome, std::string_view& aValor)
{
    size_t posicao = 0;
    std::string_view nome;
    while (proximoAtributo(posicao, nome, aValor))
        if (nome == aNome)
            return true;
    return false;
}

TVarredorXml::TToken TVarredorXml::textoCru()
{
    size_t andado = 0;
    const char* menor = nullptr;
    for (;;) {
        menor =
            static_cast<const char*>(std::memchr(FBuffer.data() + FPosicao + andado, '<', FFim - FPosicao - andado));
        if (menor || FFim - FPosicao >= PedacoTexto)
            break;
        andado = FFim - FPosicao;
        if (!encher())
            break;
    }
    const char* inicio = FBuffer.data() + FPosicao;
    size_t tamanho = menor ? static_cast<size_t>(menor - inicio) : FFim - FPosicao;
    if (!menor && !FAcabou) {
        tamanho = corteSeguro(inicio, tamanho);
        if (tamanho == 0)
            falhar("texto malformado");
    }
    FPosicao += tamanho;
    const char* fim = inicio + tamanho;
    const char* p = inicio;
    while (p < fim) {
        const auto c = static_cast<unsigned char>(*p);
        if (c == '&' || c == '\r' || c >= 0x80 || (c < 0x20 && c != '\t' && c != '\n'))
            break;
        ++p;
    }
    if (p == fim) {
        FTexto = std::string_view(inicio, tamanho);
    } else {
        FDecodificado.assign(inicio, p);
        decodificar(p, fim, FDecodificado, false);
        FTexto = FDecodificado;
    }
    return TToken::tTexto;
}

TVarredorXml::TToken TVarredorXml::secaoCData()
{
    for (;;) {
        const std::string_view resto(FBuffer.data() + FPosicao, FFim - FPosicao);
        const size_t achado = resto.find("]]>");
        if (achado != std::string_view::npos) {
            FDecodificado.clear();
            // Kept as they are, but for line ends and the characters XML forbids.
            decodificar(resto.data(), resto.data() + achado, FDecodificado, false, false);
            FPosicao += achado + 3;
            FDentroCData = false;
            FTexto = FDecodificado;
            return TToken::tTexto;
        }
        if (resto.size() > MaximoMarca * 8)
            falhar("seção CDATA longa demais");
        if (!encher())
            falhar("o documento termina dentro de uma seção CDATA");
    }
}

void TVarredorXml::decodificar(const char* aInicio, const char* aFim, std::string& aSaida, bool aAtributo,
                               bool aEntidades)
{
    for (const char* p = aInicio; p < aFim;) {
        const auto c = static_cast<unsigned char>(*p);
        if (c == '&' && aEntidades) {
            const char* pontoVirgula = static_cast<const char*>(std::memchr(p, ';', static_cast<size_t>(aFim - p)));
            if (!pontoVirgula || pontoVirgula - p > 40)
                falhar("referência de entidade malformada");
            const std::string_view nome(p + 1, static_cast<size_t>(pontoVirgula - p - 1));
            if (nome == "lt")
                aSaida += '<';
            else if (nome == "gt")
                aSaida += '>';
            else if (nome == "amp")
                aSaida += '&';
            else if (nome == "quot")
                aSaida += '"';
            else if (nome == "apos")
                aSaida += '\'';
            else if (nome.size() >= 2 && nome[0] == '#') {
                const bool hexa = nome[1] == 'x';
                uint64_t codigo = 0;
                const std::string_view digitos = nome.substr(hexa ? 2 : 1);
                for (const char d : digitos) {
                    const int valor = hexa ? valorDigitoHexadecimal(d) : (d >= '0' && d <= '9' ? d - '0' : -1);
                    if (valor < 0 || codigo > 0x10FFFF)
                        falhar("referência a caractere malformada (&" + std::string(nome) + ";)");
                    codigo = codigo * (hexa ? 16 : 10) + static_cast<uint64_t>(valor);
                }
                if (digitos.empty() || !caractereXml(static_cast<uint32_t>(std::min<uint64_t>(codigo, 0x110000))))
                    falhar("referência a caractere inválido (&" + std::string(nome) + ";)");
                anexarUtf8(aSaida, static_cast<char32_t>(codigo));
            } else {
                falhar("entidade desconhecida (&" + std::string(nome) + ";)");
            }
            p = pontoVirgula + 1;
        } else if (c == '\r') {
            aSaida += aAtributo ? ' ' : '\n';
            p += p + 1 < aFim && p[1] == '\n' ? 2 : 1;
        } else if (c >= 0x80) {
            const size_t tamanho =
                sequenciaUtf8(reinterpret_cast<const unsigned char*>(p), reinterpret_cast<const unsigned char*>(aFim));
            if (tamanho == 0)
                falhar("o texto não é UTF-8 válido");
            aSaida.append(p, tamanho);
            p += tamanho;
        } else {
            if (c < 0x20 && c != '\t' && c != '\n')
                falhar("caractere de controle no texto");
            aSaida += aAtributo && (c == '\t' || c == '\n') ? ' ' : static_cast<char>(c);
            ++p;
        }
    }
}

} // namespace corvane::planilha
