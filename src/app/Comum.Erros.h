#pragma once
// Failures carry the Portuguese message the user sees, what kind of failure it is and, as fields,
// where in the input it happened. The core throws; the window, the command line and the background
// runner catch and show.
#include <cstdint>
#include <stdexcept>
#include <string>

namespace corvane {

enum class TCategoriaErro {
    // The content of an input file (SPED text, workbook, XML) is wrong or holds nothing to convert.
    DadosEntrada,
    // The layout configuration is missing, unreadable or does not fit.
    Layout,
    // The program was asked for something it cannot do as asked (options, settings, folders named).
    Uso,
    // A file or folder could not be read, written, created or moved.
    EntradaSaida,
    // The vendor's service did not answer as expected.
    Servico,
    // A fault of the program itself.
    Interno,
    // The user stopped the work.
    Cancelado,
};

// Where in the input a failure was found; every field is optional (empty or 0: not known).
struct TLocalErro {
    std::string Arquivo;
    // Line of a text file, from 1.
    int64_t Linha = 0;
    std::string Registro;
    std::string Campo;
    std::string Planilha;
    // Row of a sheet, from 1.
    int64_t LinhaPlanilha = 0;
    // Column of a sheet, from 1.
    int Coluna = 0;
};

class ECorvane : public std::runtime_error {
public:
    // aMensagem is the whole text shown, location included where the user needs it; aLocal holds the
    // same location as fields, for the code that handles the failure.
    ECorvane(TCategoriaErro aCategoria, const std::string& aMensagem, TLocalErro aLocal = {});

    TCategoriaErro categoria() const noexcept { return FCategoria; }
    const TLocalErro& local() const noexcept { return FLocal; }
    // The same failure with aIntroducao before its whole text ("Erro na leitura do Excel: ...").
    ECorvane comIntroducao(const std::string& aIntroducao) const;

private:
    TCategoriaErro FCategoria;
    TLocalErro FLocal;
};

// One-line forms of the categories, for the throw sites.
class EDadosEntrada : public ECorvane {
public:
    explicit EDadosEntrada(const std::string& aMensagem, TLocalErro aLocal = {})
        : ECorvane(TCategoriaErro::DadosEntrada, aMensagem, std::move(aLocal))
    {
    }
};

class ELayout : public ECorvane {
public:
    explicit ELayout(const std::string& aMensagem, TLocalErro aLocal = {})
        : ECorvane(TCategoriaErro::Layout, aMensagem, std::move(aLocal))
    {
    }
};

class EUso : public ECorvane {
public:
    explicit EUso(const std::string& aMensagem) : ECorvane(TCategoriaErro::Uso, aMensagem) {}
};

class EEntradaSaida : public ECorvane {
public:
    explicit EEntradaSaida(const std::string& aMensagem, TLocalErro aLocal = {})
        : ECorvane(TCategoriaErro::EntradaSaida, aMensagem, std::move(aLocal))
    {
    }
};

class EServico : public ECorvane {
public:
    explicit EServico(const std::string& aMensagem) : ECorvane(TCategoriaErro::Servico, aMensagem) {}
};

class EInterno : public ECorvane {
public:
    explicit EInterno(const std::string& aMensagem) : ECorvane(TCategoriaErro::Interno, aMensagem) {}
};

class ECancelado : public ECorvane {
public:
    ECancelado() : ECorvane(TCategoriaErro::Cancelado, "Operação cancelada pelo usuário.") {}
};

// The category of any exception: an ECorvane's own, Interno for anything else.
TCategoriaErro categoriaErro(const std::exception& aErro) noexcept;

} // namespace corvane
