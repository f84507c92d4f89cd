#include "cruzamento/Cruzamento.LeitorSped.h"

#include "app/Comum.Json.h"
#include "config/SPED.Config.Versoes.h"
#include "cruzamento/Cruzamento.Chave.h"
#include "cruzamento/Cruzamento.h"
#include "sped/SPED.Efd.Tipo.h"
#include "sped/SPED.Efd.Txt.Arquivo.h"
#include "sped/SPED.Linha.h"

#include <algorithm>
#include <map>

namespace corvane::cruzamento {
namespace {

// Where each field of one record stands in a line split at "|" (REG at 1), in one version.
class TPosicoes {
public:
    TPosicoes() = default;
    // A null form leaves the map empty, so every field reads as empty and tem is false.
    explicit TPosicoes(const TBLOCOS* aForma)
    {
        if (aForma)
            for (const auto& coluna : aForma->COLUNAS)
                FPosicao.emplace(coluna->chave(), coluna->Numero);
    }
    // The field's text without blanks around it; empty when the version or the line lacks it.
    std::string operator()(const std::vector<std::string_view>& aPartes, const std::string& aCampo) const
    {
        const auto achado = FPosicao.find(aCampo);
        // Position 0 (the text before the first "|") and positions past the end of a short line
        // read as empty.
        if (achado == FPosicao.end() || achado->second <= 0 ||
            static_cast<std::size_t>(achado->second) >= aPartes.size())
            return {};
        return apararTexto(std::string(aPartes[static_cast<std::size_t>(achado->second)]));
    }
    // True when the version defines the field, even if a given line is too short to hold it.
    bool tem(const std::string& aCampo) const { return FPosicao.count(aCampo) != 0; }

private:
    std::map<std::string, int, std::less<>> FPosicao;
};

// "ddmmyyyy" → "yyyymmdd", which orders as dates do.
std::string dataOrdenavel(std::string_view aData)
{
    // An unreadable date gives an empty text. Otherwise the digits are reordered as year, month,
    // day.
    TDataCelula data;
    if (!lerDataDDMMAAAA(aData, data))
        return {};
    return std::string(aData.substr(4, 4)) + std::string(aData.substr(2, 2)) + std::string(aData.substr(0, 2));
}

} // namespace

struct TLeitorSped::TLayoutCarregado {
    TTipoConfig Tipo;
    std::unique_ptr<TEfdConfiguracoes> Config;
    std::unique_ptr<TVersoesLayout> Versoes;
};

// One file being read: its version's field positions, its participants, the C100 its C170 follow.
class TLeitorSped::TArquivo {
public:
    // The field positions of the three records are resolved once per file, for that file's version
    // code.
    TArquivo(const TVersoesLayout& aVersoes, const std::string& aCodigoVersao, TLadoSped& aLado, uint32_t aIndice)
        : FLado(aLado), FIndice(aIndice), F0150(aVersoes.registro("0150", aCodigoVersao)),
          FC100(aVersoes.registro("C100", aCodigoVersao)), FD100(aVersoes.registro("D100", aCodigoVersao))
    {
    }

    void linha(std::string_view aTipo, const std::vector<std::string_view>& aPartes, int64_t aLinha)
    {
        if (aTipo == "0150") {
            const std::string cnpj = F0150(aPartes, "CNPJ");
            // CNPJ is preferred and CPF used otherwise. A repeated COD_PART keeps the last one.
            // The map lives per file, so codes from other files are not seen.
            FParticipantes[F0150(aPartes, "COD_PART")] = cnpj.empty() ? F0150(aPartes, "CPF") : cnpj;
        } else if (aTipo == "C100") {
            documento(FC100, false, "CHV_NFE", aPartes, aLinha);
        } else if (aTipo == "D100") {
            documento(FD100, true, "CHV_CTE", aPartes, aLinha);
        } else if (aTipo == "C170" && FUltimo) {
            auto& itens = FLado.Documentos[*FUltimo].Itens;
            // The first item turns -1 into 1.
            itens = itens < 0 ? 1 : itens + 1;
        }
    }

private:
    void documento(const TPosicoes& aCampos, bool aCte, const std::string& aCampoChave,
                   const std::vector<std::string_view>& aPartes, int64_t aLinha)
    {
        // Cleared before any early return so later C170 lines attach to nothing.
        FUltimo.reset();
        const std::string chave(aCampos(aPartes, aCampoChave));
        // Paper documents and unused numbers carry no key: nothing to cross-check.
        if (chave.empty())
            return;
        const TEstadoChave estado = verificarChave(chave);
        // A key of the wrong format is reported and dropped.
        if (estado == TEstadoChave::FormatoInvalido) {
            problema("Chave inválida", chave, aLinha, aCampoChave + " não tem 44 dígitos");
            return;
        }
        // A wrong check digit is reported, but the document is still stored and compared.
        if (estado == TEstadoChave::DigitoInvalido)
            problema("Dígito verificador da chave inválido", chave, aLinha,
                     "o dígito calculado é " + std::to_string(digitoChave(chave)));
        // Maps the key to the index the document is about to take; a key already present keeps its
        // first document.
        const auto [posicao, nova] = FLado.PorChave.emplace(chave, FLado.Documentos.size());
        if (!nova) {
            const TOrigem& primeira = FLado.Documentos[posicao->second].Origem;
            problema("Chave repetida no SPED", chave, aLinha,
                     "já informada na linha " + std::to_string(primeira.Linha) + " de \"" +
                         FLado.Arquivos[primeira.Arquivo] + "\"; esta ocorrência não foi conferida");
            return;
        }
        TDocumentoSped doc;
        doc.Chave = chave;
        doc.Cte = aCte;
        doc.Modelo = aCampos(aPartes, "COD_MOD");
        doc.Serie = aCampos(aPartes, "SER");
        doc.Numero = aCampos(aPartes, "NUM_DOC");
        TDataCelula data;
        // An unreadable date leaves Data unset.
        if (lerDataDDMMAAAA(aCampos(aPartes, "DT_DOC"), data))
            doc.Data = data;
        doc.CodigoSituacao = aCampos(aPartes, "COD_SIT");
        doc.EmissaoPropria = aCampos(aPartes, "IND_EMIT") == "0";
        doc.CodigoParticipante = aCampos(aPartes, "COD_PART");
        // Only 0150 lines that come before this record in the same file can resolve the
        // participant.
        if (const auto participante = FParticipantes.find(doc.CodigoParticipante); participante != FParticipantes.end())
            doc.Participante = participante->second;
        const auto lerValores = [&](const auto& aPares) {
            for (const TParValor& par : aPares) {
                // A field missing from the version leaves the amount unset.
                if (!aCampos.tem(par.CampoSped))
                    continue;
                const std::string texto = aCampos(aPartes, par.CampoSped);
                double valor = 0;
                // An empty field is stored as 0. Text that lerNumeroBR rejects leaves the amount
                // unset.
                if (texto.empty() || lerNumeroBR(texto, valor))
                    doc.Valores[par.Valor] = valor;
            }
        };
        if (aCte)
            lerValores(paresCte);
        else
            lerValores(paresNfe);
        doc.Origem = {FIndice, aLinha};
        FLado.Documentos.push_back(std::move(doc));
        FUltimo = FLado.Documentos.size() - 1;
    }

    void problema(const std::string& aTipo, const std::string& aChave, int64_t aLinha, const std::string& aDetalhe)
    {
        // The file is named through this reader's index into the side's list.
        FLado.Problemas.push_back({aTipo, "SPED", aChave, FLado.Arquivos[FIndice], aLinha, aDetalhe});
    }

    TLadoSped& FLado;
    uint32_t FIndice;
    TPosicoes F0150;
    TPosicoes FC100;
    TPosicoes FD100;
    std::map<std::string, std::string, std::less<>> FParticipantes;
    std::optional<std::size_t> FUltimo;
};

TLeitorSped::TLeitorSped(TCarregarLayout aCarregarLayout) : FCarregarLayout(std::move(aCarregarLayout))
{
}
TLeitorSped::~TLeitorSped() = default;

void TLeitorSped::ler(const std::string& aArquivo, TLadoSped& aLado)
{
    TArquivoTextoSped arquivo(aArquivo, "9999");
    std::string_view linha;
    std::vector<std::string_view> partes;
    // A file without even one line cannot hold a 0000 record.
    if (!arquivo.proxima(linha))
        throw EDadosEntrada("O arquivo \"" + aArquivo + "\" está vazio; não é uma EFD.");
    separarPartes(linha, partes);
    // Drops part 0, the text before the first "|", so the opening starts at REG. The min guards
    // against empty parts.
    const std::vector<std::string> abertura(partes.begin() + std::min<std::size_t>(1, partes.size()), partes.end());
    const auto tipo = tipoSpedDoRegistroAbertura(abertura);
    if (!tipo || (*tipo != TTipoConfig::configEfdICMS && *tipo != TTipoConfig::configEFDContribuicoes))
        throw EDadosEntrada("O arquivo \"" + aArquivo +
                            "\" não é uma EFD ICMS-IPI nem uma EFD Contribuições (registro 0000 da linha 1" +
                            (tipo ? ": " + nomeTipoSped(*tipo) : std::string()) + ").");
    // Only the first file loads the layout and sets the side's type.
    if (!FLayout) {
        FLayout = std::make_unique<TLayoutCarregado>();
        FLayout->Tipo = *tipo;
        const auto carregado = FCarregarLayout(*tipo);
        FLayout->Config = carregado ? carregado->GetConfig() : nullptr;
        if (!FLayout->Config)
            throw EDadosEntrada("Não há layout de " + nomeTipoSped(*tipo) + " para ler \"" + aArquivo + "\".");
        FLayout->Versoes = std::make_unique<TVersoesLayout>(*FLayout->Config);
        aLado.Tipo = *tipo;
    } else if (FLayout->Tipo != *tipo) {
        // Names the first file, whose type the side already holds.
        throw EDadosEntrada("O arquivo \"" + aArquivo + "\" é uma " + nomeTipoSped(*tipo) + ", e \"" +
                            aLado.Arquivos.front() + "\" uma " + nomeTipoSped(FLayout->Tipo) +
                            "; cruze um tipo de EFD por vez.");
    }
    const TVersoesLayout& versoes = *FLayout->Versoes;
    const auto& formas0000 = versoes.formas("0000");
    // The 0000 fields are read with the first form of that record, whatever the version.
    const TPosicoes abertura0000(formas0000.empty() ? nullptr : formas0000.front());
    const std::string inicio = abertura0000(partes, "DT_INI");
    std::string codigo;
    // The version is the one named in the 0000 field given by VERSAOCAMPO, else the one covering
    // DT_INI, else the most recent. A layout without versions leaves the code empty.
    if (!versoes.semVersoes()) {
        const TVersaoLayout* versao = versoes.porCodigo(abertura0000(partes, FLayout->Config->VERSAOCAMPO));
        if (!versao)
            versao = versoes.porPeriodo(inicio);
        codigo = (versao ? versao : versoes.maisRecente())->CODIGO;
    }
    // Only the first file sets the side's CNPJ or CPF.
    if (aLado.Arquivos.empty()) {
        const std::string cnpj = abertura0000(partes, "CNPJ");
        aLado.Cnpj = cnpj.empty() ? abertura0000(partes, "CPF") : cnpj;
    }
    const std::string dataInicial = dataOrdenavel(inicio);
    const std::string dataFinal = dataOrdenavel(abertura0000(partes, "DT_FIN"));
    // Keeps the earliest start and the latest end across files. An empty DT_FIN never moves Fim,
    // since it is never greater.
    if (!dataInicial.empty() && (aLado.Inicio.empty() || dataInicial < aLado.Inicio))
        aLado.Inicio = dataInicial;
    if (dataFinal > aLado.Fim)
        aLado.Fim = dataFinal;

    // Appended before the reader is built, so size − 1 is this file's index for origins and
    // problems.
    aLado.Arquivos.push_back(aArquivo);
    TArquivo leitor(versoes, codigo, aLado, static_cast<uint32_t>(aLado.Arquivos.size() - 1));
    std::string_view tipoLinha;
    while (arquivo.proxima(linha)) {
        if (!tipoRegistro(linha, tipoLinha))
            continue;
        // Other records are skipped before splitting.
        if (tipoLinha != "0150" && tipoLinha != "C100" && tipoLinha != "C170" && tipoLinha != "D100")
            continue;
        separarPartes(linha, partes);
        leitor.linha(tipoLinha, partes, arquivo.numero());
    }
}

} // namespace corvane::cruzamento
