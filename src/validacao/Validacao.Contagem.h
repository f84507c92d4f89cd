#pragma once
// CONTAGEM: the lines each block's closing record (X990) declares, the records per type of the
// 9900 lines (and the types they leave out), the lines of block 9 (9990) and of the file (9999).
#include "validacao/Validacao.Contexto.h"

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace corvane::validacao {

class TRegrasContagem final : public IRegras {
public:
    void registro(const TRegistroLido& aRegistro, TContextoArquivo& aContexto) override;
    void fim(int64_t aLinha, TContextoArquivo& aContexto) override;

private:
    void comparar(const TRegistroLido& aRegistro, std::size_t aColuna, int64_t aCerto, const std::string& aDoQue,
                  TContextoArquivo& aContexto);
    void conferir9900(int64_t aLinha, TContextoArquivo& aContexto);

    std::unordered_map<std::string, int64_t> FPorTipo;
    std::unordered_map<char, int64_t> FPorBloco;
    struct TDeclarado {
        std::string Tipo;
        std::string Quantidade;
        int64_t Linha = 0;
        std::string Campo;
    };
    std::vector<TDeclarado> FDeclarados;
    std::unordered_map<std::string, std::size_t> FIndiceDeclarado;
    int64_t FLinhaTotais = 0;
    bool FConferido = false;
};

} // namespace corvane::validacao
