#pragma once
// Synthetic SPED text files of any size, built from a layout: every record type of the layout
// appears, children follow their parents, fields carry values of their column type (dates
// "ddmmyyyy", numbers with a decimal comma and the column's decimals), a parent's totalled columns
// hold the sums of its children's, and the block counts, the 9900 lines, 9990 and 9999 are right.
// Header-only: the benchmark programs and the round-trip tests both include it.
#include "app/Comum.Codificacao.h"
#include "config/SPED.Config.Model.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <ostream>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

namespace corvane::gerador {

struct TOpcoesGerador {
    // Instances of each record type directly below a block's opening record; the file grows
    // about linearly with it.
    int64_t Escala = 1;
    std::string Cnpj = "11222333000181";
    std::string Nome = "EMPRESA SINTÉTICA AÇÃO LTDA";
};

class TGeradorSped {
public:
    TGeradorSped(const TEfdConfiguracoes& aLayout, TOpcoesGerador aOpcoes)
        : FLayout(aLayout), FOpcoes(std::move(aOpcoes)), FECF(aLayout.NOME == "ECF")
    {
        // A file of the newest layout version, which it states in its version field.
        if (!FLayout.VERSOES.empty())
            FVersao = FLayout.VERSOES.back().CODIGO;
        for (const auto& bloco : FLayout.BLOCOS) {
            if (!FVersao.empty() && !bloco->validoNaVersao(FVersao))
                continue;
            FBlocos.push_back(bloco.get());
            if (bloco->BLOCOPAI.empty())
                FRaizes.push_back(bloco.get());
            else
                FFilhos[bloco->BLOCOPAI].push_back(bloco.get());
            if (bloco->BLOCOABERTURA)
                FAbertura = bloco->NOME;
            if (bloco->BLOCOFECHAMENTO)
                FFechamento = bloco->NOME;
        }
    }

    // Writes the file: Windows-1252, CR LF after every line.
    void gerar(std::ostream& aSaida)
    {
        FSaida = &aSaida;
        FContTotal = FContBloco = FSerial = 0;
        FContagem.clear();
        for (const TBLOCOS* raiz : FRaizes) {
            if (raiz->NOME == FFechamento) {
                emitir("|" + raiz->NOME + "|" + std::to_string(FContTotal + 1) + "|", raiz->NOME);
            } else if (raiz->NOME == "9001") {
                gerarBlocoTotais(*raiz);
            } else if (raiz->BlocoFechamentoChave) {
                if (FContBloco == 0)
                    continue;
                // The EFDs' 9990 also counts the 9999 line after it; the ECF's does not.
                const int64_t extra = raiz->NOME == "9990" && !FECF ? 1 : 0;
                emitir("|" + raiz->NOME + "|" + std::to_string(FContBloco + 1 + extra) + "|", raiz->NOME);
                FContBloco = 0;
            } else {
                emitirNo(*raiz);
            }
        }
        FSaida = nullptr;
    }

    // Lines of the last file written, per record type.
    const std::map<std::string, int64_t>& contagem() const { return FContagem; }
    // The record types of the version written.
    std::size_t tiposRegistro() const { return FBlocos.size(); }

private:
    struct TNo {
        const TBLOCOS* Layout = nullptr;
        std::vector<std::string> Campos;
        // Numeric fields in units of the column's last decimal place, for the parents' sums.
        std::vector<int64_t> Unidades;
        std::vector<TNo> Filhos;
    };

    static int64_t potencia10(int aExpoente)
    {
        int64_t valor = 1;
        for (int i = 0; i < aExpoente; ++i)
            valor *= 10;
        return valor;
    }

    static std::string formatarUnidades(int64_t aUnidades, int aDecimais)
    {
        if (aDecimais <= 0)
            return std::to_string(aUnidades);
        const int64_t escala = potencia10(aDecimais);
        std::string fracao = std::to_string(aUnidades % escala);
        fracao.insert(0, static_cast<std::size_t>(aDecimais) - fracao.size(), '0');
        return std::to_string(aUnidades / escala) + "," + fracao;
    }

    static std::string data(int64_t aSerial)
    {
        const int dia = 1 + static_cast<int>(aSerial % 28);
        const int mes = 1 + static_cast<int>((aSerial / 28) % 12);
        const int ano = 2000 + static_cast<int>((aSerial / 336) % 50);
        char texto[16];
        std::snprintf(texto, sizeof texto, "%02d%02d%04d", dia, mes, ano);
        return texto;
    }

    static bool maiusculas(const std::string& aTexto, const char* aOutro)
    {
        std::string texto = aTexto;
        std::transform(texto.begin(), texto.end(), texto.begin(), [](unsigned char c) { return std::toupper(c); });
        return texto == aOutro;
    }

    // How many instances of aFilho a parent gets: the records right below a block's opening (or
    // below "0001") scale with the file; deeper ones come once or twice.
    int64_t quantidade(const TBLOCOS& aPai)
    {
        if (aPai.NOME == FAbertura)
            return 1;
        if (aPai.BLOCOABERTURACHAVE || aPai.BLOCOPAI == FAbertura)
            return FOpcoes.Escala;
        return 1 + (FSerial % 2);
    }

    bool temTotais(const TBLOCOS& aLayout) const
    {
        return std::any_of(aLayout.COLUNAS.begin(), aLayout.COLUNAS.end(),
                           [](const auto& c) { return c->TotalizaNoFilho; });
    }

    TNo novoNo(const TBLOCOS& aLayout)
    {
        const int64_t serial = ++FSerial;
        TNo no;
        no.Layout = &aLayout;
        const auto& colunas = aLayout.COLUNAS;
        // Trailing optional columns: a few filled, the rest left out of the line.
        std::size_t fim = colunas.size();
        while (fim > 1 && colunas[fim - 1]->Opcional)
            --fim;
        const std::size_t preenchidas = std::min(colunas.size(), fim + static_cast<std::size_t>(serial % 3));
        no.Unidades.assign(preenchidas, 0);
        for (std::size_t i = 0; i < preenchidas; ++i)
            no.Campos.push_back(valor(aLayout, *colunas[i], i, serial, no.Unidades[i]));
        return no;
    }

    std::string valor(const TBLOCOS& aLayout, const TCOLUNAS& aColuna, std::size_t aIndice, int64_t aSerial,
                      int64_t& aUnidades)
    {
        const std::string& nome = aColuna.NomeColuna;
        if (aIndice == 0)
            return aLayout.NOME;
        if (aLayout.NOME == FLayout.VERSAOREGISTRO && nome == FLayout.VERSAOCAMPO && !FVersao.empty())
            return FVersao;
        if (aLayout.NOME == FAbertura) {
            if (nome == "CNPJ")
                return FOpcoes.Cnpj;
            if (nome == "CPF")
                return "";
            if (nome == "NOME")
                return FOpcoes.Nome;
            if (nome == "DT_INI")
                return "01012024";
            if (nome == "DT_FIN")
                return "31012024";
            if (nome == "IE")
                return "123456789";
            if (nome == "COD_FIN" || nome == "IND_FIN_ESC")
                return "0";
        }
        if (nome == "IND_MOV" || nome == "IND_DAD")
            return "0";
        if (aLayout.NOME == "C100" && nome == "COD_SIT")
            return aSerial % 7 == 3 ? "02" : "00";
        // The end marker is the last field of a multi-line text record (IND_FIM_RTF, FIM_OBSERVACAO).
        if (!aLayout.INDFIMRTF.empty() && aIndice + 1 == aLayout.COLUNAS.size())
            return aLayout.INDFIMRTF;
        if (maiusculas(aColuna.Tipo, "DATE"))
            return data(aSerial + static_cast<int64_t>(aIndice));
        if (maiusculas(aColuna.Tipo, "FLOAT")) {
            aUnidades = (aSerial * 7919 + static_cast<int64_t>(aIndice) * 131) % 10000000;
            return formatarUnidades(aUnidades, aColuna.Tamanho);
        }
        if (maiusculas(aColuna.Tipo, "RTF")) {
            // Every other text spans several physical lines.
            if (aSerial % 2 == 0)
                return "{\\rtf1\\ansi texto " + std::to_string(aSerial) + "\r\nsegunda linha do texto\r\nfim}";
            return "{\\rtf1\\ansi texto " + std::to_string(aSerial) + " fim}";
        }
        return "T" + std::to_string(aSerial) + (aIndice % 5 == 2 ? " AÇÃO" : "");
    }

    TNo construir(const TBLOCOS& aLayout)
    {
        TNo no = novoNo(aLayout);
        const auto filhos = FFilhos.find(aLayout.NOME);
        if (filhos != FFilhos.end())
            for (const TBLOCOS* filho : filhos->second)
                for (int64_t n = quantidade(aLayout); n > 0; --n)
                    no.Filhos.push_back(construir(*filho));
        totalizar(no);
        return no;
    }

    // A parent's totalled column is the sum of its children's columns that total into it;
    // cancelled and denied documents (C100 COD_SIT 02 to 05) keep their own amounts.
    void totalizar(TNo& aNo)
    {
        const auto& colunas = aNo.Layout->COLUNAS;
        for (std::size_t i = 0; i < aNo.Campos.size(); ++i) {
            if (!colunas[i]->TotalizaNoFilho)
                continue;
            if (aNo.Layout->NOME == "C100") {
                const auto sit = std::find_if(colunas.begin(), colunas.end(),
                                              [](const auto& c) { return c->NomeColuna == "COD_SIT"; });
                const auto indice = static_cast<std::size_t>(sit - colunas.begin());
                if (indice < i && aNo.Campos[indice] >= "02" && aNo.Campos[indice] <= "05")
                    continue;
            }
            int64_t soma = 0;
            for (const TNo& filho : aNo.Filhos)
                for (std::size_t j = 0; j < filho.Campos.size(); ++j) {
                    const TCOLUNAS& c = *filho.Layout->COLUNAS[j];
                    if (c.TotalizaPai && c.NomeColunaTotaliza == colunas[i]->NomeColuna)
                        soma += filho.Unidades[j] * potencia10(std::max(0, colunas[i]->Tamanho - c.Tamanho));
                }
            aNo.Unidades[i] = soma;
            aNo.Campos[i] = formatarUnidades(soma, colunas[i]->Tamanho);
        }
    }

    void emitirConstruido(const TNo& aNo)
    {
        emitir(linha(aNo.Campos), aNo.Layout->NOME);
        for (const TNo& filho : aNo.Filhos)
            emitirConstruido(filho);
    }

    // Streams a record and its descendants; only a record with totalled columns is built whole
    // first (its subtree is small), so that files of any size need little memory.
    void emitirNo(const TBLOCOS& aLayout)
    {
        if (temTotais(aLayout)) {
            emitirConstruido(construir(aLayout));
            return;
        }
        TNo no = novoNo(aLayout);
        emitir(linha(no.Campos), aLayout.NOME);
        const auto filhos = FFilhos.find(aLayout.NOME);
        if (filhos == FFilhos.end())
            return;
        for (const TBLOCOS* filho : filhos->second)
            for (int64_t n = quantidade(aLayout); n > 0; --n)
                emitirNo(*filho);
    }

    void gerarBlocoTotais(const TBLOCOS& a9001)
    {
        FContBloco = 0;
        emitir("|9001|0|", a9001.NOME);
        const auto filhos = FFilhos.find(a9001.NOME);
        if (filhos != FFilhos.end())
            for (const TBLOCOS* filho : filhos->second)
                if (filho->NOME != "9900")
                    emitirNo(*filho);
        std::vector<std::pair<std::string, int64_t>> linhas;
        for (const TBLOCOS* bloco : FBlocos) {
            const auto achado = FContagem.find(bloco->NOME);
            if (achado != FContagem.end())
                linhas.emplace_back(bloco->NOME, achado->second);
        }
        linhas.emplace_back("9990", 1);
        linhas.emplace_back(FFechamento, 1);
        linhas.emplace_back("9900", static_cast<int64_t>(linhas.size()) + 1);
        int64_t k = 0;
        for (const auto& [tipo, quantidade] : linhas) {
            std::string texto = "|9900|" + tipo + "|" + std::to_string(quantidade) + "|";
            // ECF: some record types carry a version and a dynamic-table id.
            if (FECF)
                texto += ++k % 5 == 2 && k + 3 <= static_cast<int64_t>(linhas.size()) ? "0012|TAB_" + tipo + "|" : "||";
            emitir(texto, "9900");
        }
    }

    static std::string linha(const std::vector<std::string>& aCampos)
    {
        std::string texto = "|";
        for (const auto& campo : aCampos)
            texto += campo + "|";
        return texto;
    }

    void emitir(const std::string& aLinha, const std::string& aTipo)
    {
        std::string bytes;
        std::size_t posicao = 0;
        if (!utf8ParaWindows1252(aLinha, bytes, posicao))
            throw std::runtime_error("texto fora do Windows-1252: " + aLinha);
        bytes += "\r\n";
        FSaida->write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        ++FContTotal;
        ++FContBloco;
        ++FContagem[aTipo];
    }

    const TEfdConfiguracoes& FLayout;
    TOpcoesGerador FOpcoes;
    bool FECF;
    std::string FAbertura = "0000";
    std::string FFechamento = "9999";
    std::string FVersao;
    // The records of that version, in layout order.
    std::vector<const TBLOCOS*> FBlocos;
    std::vector<const TBLOCOS*> FRaizes;
    std::unordered_map<std::string, std::vector<const TBLOCOS*>> FFilhos;
    std::ostream* FSaida = nullptr;
    int64_t FContTotal = 0;
    int64_t FContBloco = 0;
    int64_t FSerial = 0;
    std::map<std::string, int64_t> FContagem;
};

} // namespace corvane::gerador
