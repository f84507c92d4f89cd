#pragma once
// A part inflated a few pieces ahead of its reader by a thread of its own, so that scanning and
// inflating share two cores. Only for a part read on its own, from start to end: libzip does not
// share a package between threads, and no other part of the package may be read while it is open.
#include "spreadsheet/Planilha.Xml.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace corvane::planilha {

class TInfladorAdiantado {
public:
    // Without aAdiantado, reading inflates in the caller's thread.
    TInfladorAdiantado(std::shared_ptr<TPacoteZip> aPacote, const std::string& aParte, const std::string& aDescricao,
                       bool aAdiantado);
    ~TInfladorAdiantado();
    TInfladorAdiantado(const TInfladorAdiantado&) = delete;
    TInfladorAdiantado& operator=(const TInfladorAdiantado&) = delete;

    // Up to aTamanho inflated bytes into aDestino; 0 at the end of the part. A failure of the
    // inflating thread (a compression bomb, a damaged package) is raised here, where the reading
    // reached it.
    size_t ler(char* aDestino, size_t aTamanho);
    const std::string& descricao() const { return FFluxo.descricao(); }
    const std::string& arquivo() const { return FFluxo.arquivo(); }

private:
    void produzir();

    TFluxoParte FFluxo;
    bool FAdiantado;
    std::mutex FTrava;
    std::condition_variable FMudou;
    std::deque<std::vector<char>> FProntos;
    std::vector<std::vector<char>> FLivres;
    std::vector<char> FAtual;
    size_t FLidoAtual = 0;
    bool FAcabou = false;
    bool FParar = false;
    std::exception_ptr FErro;
    std::thread FProdutor;
};

} // namespace corvane::planilha
