#pragma once
// XML parts of a ZIP package, parsed as they are inflated: nothing is held whole in memory.
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <string_view>

struct zip;
struct zip_file;
struct XML_ParserStruct;

namespace corvane::planilha {

// An opened ZIP package (read only).
class TPacoteZip {
public:
    // Raises ECorvane naming the file when it is not a readable ZIP package.
    explicit TPacoteZip(const std::string& aCaminho);
    ~TPacoteZip();
    TPacoteZip(const TPacoteZip&) = delete;
    TPacoteZip& operator=(const TPacoteZip&) = delete;

    const std::string& caminho() const { return FCaminho; }
    // Whether the package holds the part (names compared without letter case, as the format says).
    bool existe(const std::string& aParte) const;
    zip* handle() const { return FZip; }

private:
    std::string FCaminho;
    zip* FZip = nullptr;
};

// Attribute lookup in expat's name/value array, by local name (any prefix dropped).
const char* atributo(const char** aAtributos, std::string_view aNome);
// The local part of a possibly prefixed XML name.
std::string_view nomeLocal(const char* aNome);

// What one part may inflate to, and by how many times its compressed size (once past a few MB;
// deflate itself stops near 1,032): beyond either, the package is a compression bomb.
constexpr uint64_t MaximoParteInflada = uint64_t(4) << 30;
constexpr uint64_t MaximoRazaoCompressao = 250;
constexpr uint64_t MinimoParaRazao = uint64_t(32) << 20;
// The raw text of one cell, _xHHHH_ escapes (7 bytes a character) included, before it is decoded.
constexpr size_t MaximoBytesCelula = 7 * 32767;

// One part inflated piece by piece, refused as a compression bomb once it passes the limits above.
class TFluxoParte {
public:
    // aDescricao names the part in messages ("planilha \"C100\" (parte xl/worksheets/sheet1.xml)").
    TFluxoParte(std::shared_ptr<TPacoteZip> aPacote, const std::string& aParte, const std::string& aDescricao);
    ~TFluxoParte();
    TFluxoParte(const TFluxoParte&) = delete;
    TFluxoParte& operator=(const TFluxoParte&) = delete;

    // Up to aTamanho inflated bytes into aDestino; 0 at the end of the part.
    size_t ler(char* aDestino, size_t aTamanho);
    const std::string& descricao() const { return FDescricao; }
    const std::string& arquivo() const { return FPacote->caminho(); }

private:
    std::shared_ptr<TPacoteZip> FPacote;
    std::string FDescricao;
    zip_file* FArquivo = nullptr;
    uint64_t FComprimido = 0;
    uint64_t FInflado = 0;
};

// "planilha \"C100\" (parte xl/worksheets/sheet1.xml)", or "parte ..." alone without a description.
std::string descricaoParte(const std::string& aParte, const std::string& aDescricao);

// A SAX parse of one part. Subclasses get elements by local name; a handler may call parar()
// to end the parse early, or raise: the failure is carried out of the C parser and re-raised.
class TAnalisadorParte {
public:
    // aDescricao names the part in messages ("planilha \"C100\""); by default, the part's name.
    TAnalisadorParte(std::shared_ptr<TPacoteZip> aPacote, const std::string& aParte,
                     const std::string& aDescricao = "");
    virtual ~TAnalisadorParte();
    TAnalisadorParte(const TAnalisadorParte&) = delete;
    TAnalisadorParte& operator=(const TAnalisadorParte&) = delete;

    // Parses the next stretch of the part; false once the part is done (or parar() was called).
    bool avancar();
    // Parses the whole part.
    void analisarTudo();
    bool terminado() const { return FTerminado; }

protected:
    virtual void inicio(std::string_view aNome, const char** aAtributos) = 0;
    virtual void fim(std::string_view aNome) = 0;
    virtual void texto(std::string_view) {}
    void parar();
    const std::string& parte() const { return FParte; }
    const std::string& arquivo() const { return FPacote->caminho(); }

private:
    static void aoIniciar(void* aDados, const char* aNome, const char** aAtributos);
    static void aoTerminar(void* aDados, const char* aNome);
    static void aoTexto(void* aDados, const char* aTexto, int aTamanho);
    void falhar(std::exception_ptr aErro);

    std::shared_ptr<TPacoteZip> FPacote;
    std::string FParte;
    TFluxoParte FFluxo;
    XML_ParserStruct* FParser = nullptr;
    std::exception_ptr FErro;
    bool FTerminado = false;
    bool FParado = false;
};

// The text of an XML string item with the format's _xHHHH_ escapes decoded.
std::string decodificarEscapes(std::string aTexto);
// The same, appended to aSaida.
void decodificarEscapes(std::string_view aTexto, std::string& aSaida);

} // namespace corvane::planilha
