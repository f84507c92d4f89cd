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
template <TCategoriaErro Categoria>
class EDaCategoria : public ECorvane {
public:
    explicit EDaCategoria(const std::string& aMensagem, TLocalErro aLocal = {})
        : ECorvane(Categoria, aMensagem, std::move(aLocal))
    {
    }
};

using EDadosEntrada = EDaCategoria<TCategoriaErro::DadosEntrada>;
using ELayout = EDaCategoria<TCategoriaErro::Layout>;
using EUso = EDaCategoria<TCategoriaErro::Uso>;
using EEntradaSaida = EDaCategoria<TCategoriaErro::EntradaSaida>;
using EServico = EDaCategoria<TCategoriaErro::Servico>;
using EInterno = EDaCategoria<TCategoriaErro::Interno>;

class ECancelado : public ECorvane {
public:
    ECancelado() : ECorvane(TCategoriaErro::Cancelado, "Operação cancelada pelo usuário.") {}
};

// The category of any exception: an ECorvane's own, Interno for anything else.
TCategoriaErro categoriaErro(const std::exception& aErro) noexcept;

} // namespace corvane
