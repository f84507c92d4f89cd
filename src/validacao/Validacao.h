#pragma once
// The validator of SPED text files: every structural fault of a file, line by line, in one pass
// that holds only what the rules need (counts per record type, the open records, the codes the
// file defines, the running totals of the open parents), never the file.
#include "config/SPED.Config.h"
#include "validacao/Validacao.Achado.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace corvane::validacao {

struct TOpcoesValidacao {
    // The kind of every file; none: each file's own, read from its opening record.
    std::optional<TTipoConfig> Tipo;
    // A version code every file is checked against, in place of the one each file states.
    std::string VersaoLayout;
    std::function<std::shared_ptr<ISpedConfig>(TTipoConfig)> CarregarLayout = &TSpedConfig::New;
};

// Receives the findings in the order they are found: a file's findings before the next file's.
class IReceptorAchados {
public:
    virtual ~IReceptorAchados() = default;
    virtual void achado(const TAchado& aAchado) = 0;
};

// Progress of a run, and the way to stop it: false from continuar ends the run before the next line.
class IAcompanhamentoValidacao {
public:
    virtual ~IAcompanhamentoValidacao() = default;
    // aIndice from 0, before the file is read.
    virtual void inicioArquivo(const std::string& aArquivo, std::size_t aIndice, std::size_t aTotal) = 0;
    // Every few thousand lines, and once at the end of the file.
    virtual bool continuar(int64_t aLinhasLidas) = 0;
};

struct TResultadoValidacao {
    int64_t Arquivos = 0;
    int64_t Linhas = 0;
    int64_t Erros = 0;
    int64_t Avisos = 0;
    bool Interrompida = false;
    // Notes that are no finding of a file: the layout version chosen by the period, and why.
    std::vector<std::string> Observacoes;
};

// Checks aArquivos one after the other. Raises ECorvane when a file cannot be read, when a kind's
// layout cannot be loaded, or when VersaoLayout names no version of the kind.
TResultadoValidacao validarArquivos(const std::vector<std::string>& aArquivos, const TOpcoesValidacao& aOpcoes,
                                    IReceptorAchados& aReceptor, IAcompanhamentoValidacao* aAcompanhamento = nullptr);

// "2 arquivos, 12.345 linhas: 1.024 erros, 3 avisos.": the counts grouped in thousands, pt-BR style.
std::string resumoValidacao(const TResultadoValidacao& aResultado);

} // namespace corvane::validacao
