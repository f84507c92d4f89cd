#pragma once
// HIERARQUIA, OCORRENCIA and BLOCO: each record under an open parent and inside its block, no more
// lines of a record under one parent line than the layout allows, the blocks opened and closed once
// each, in the layout's order, and the file closed by its last record.
#include "validacao/Validacao.Contexto.h"

#include <set>
#include <string>
#include <vector>

namespace corvane::validacao {

class TRegrasHierarquia final : public IRegras {
public:
    void registro(const TRegistroLido& aRegistro, TContextoArquivo& aContexto) override;
    void fim(int64_t aLinha, TContextoArquivo& aContexto) override;

private:
    void abrirBloco(const TRegistroLido& aRegistro, char aBloco, TContextoArquivo& aContexto);
    void fecharBloco(const TRegistroLido& aRegistro, char aBloco, TContextoArquivo& aContexto);
    void verificarPai(const TRegistroLido& aRegistro, TContextoArquivo& aContexto);

    void contarOcorrencia(const TRegistroLido& aRegistro, TContextoArquivo& aContexto);

    struct TAberto {
        std::string Tipo;
        int Nivel = 0;
        // Lines of each child record type seen under this line so far.
        std::vector<std::pair<std::string, int>> Filhos;
    };
    std::vector<TAberto> FAbertos;
    bool FAbertura = false;
    bool FFechamento = false;
    // The block between its opening and closing records ('\0': none), and the last block opened.
    char FBlocoAberto = '\0';
    int FOrdemUltimoBloco = -1;
    std::string FUltimoBloco;
    std::set<char> FAbertos001;
    std::set<char> FFechados990;
};

} // namespace corvane::validacao
