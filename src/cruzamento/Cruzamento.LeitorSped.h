#pragma once
// The EFD side: the C100 and D100 records that carry an access key, with their C170 count and the
// participant's CNPJ/CPF from 0150, each file read line by line in its own layout version.
#include "config/SPED.Config.h"
#include "cruzamento/Cruzamento.Documentos.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace corvane::cruzamento {

struct TLadoSped {
    std::vector<std::string> Arquivos;
    // A deque: growing never copies what was read.
    std::deque<TDocumentoSped> Documentos;
    // Position of each key's first document in Documentos.
    std::unordered_map<std::string, std::size_t> PorChave;
    std::vector<TProblema> Problemas;
    // The kind and the company of the first file; the period over every file ("yyyymmdd").
    TTipoConfig Tipo = TTipoConfig::configEfdICMS;
    std::string Cnpj;
    std::string Inicio;
    std::string Fim;
};

class TLeitorSped {
public:
    using TCarregarLayout = std::function<std::shared_ptr<ISpedConfig>(TTipoConfig)>;
    explicit TLeitorSped(TCarregarLayout aCarregarLayout);
    ~TLeitorSped();

    // Adds the file's documents to aLado. Raises EDadosEntrada naming the file when it is no
    // EFD, is of another EFD kind than the files before it, or cannot be read.
    void ler(const std::string& aArquivo, TLadoSped& aLado);

private:
    class TArquivo;
    TCarregarLayout FCarregarLayout;
    struct TLayoutCarregado;
    std::unique_ptr<TLayoutCarregado> FLayout;
};

} // namespace corvane::cruzamento
