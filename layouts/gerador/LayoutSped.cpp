#include "LayoutSped.h"

#include "Fontes.h"
#include "ModeloSped.h"
#include "VersoesSped.h"

#include "app/Comum.Erros.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <sstream>

namespace corvane::layouts {
namespace {

// Where a directive came from, for the error messages.
struct TOrigem {
    std::filesystem::path Arquivo;
    int Linha = 0;
    [[noreturn]] void falhar(const std::string& aMensagem) const { throw erroFonte(Arquivo, Linha, aMensagem); }
};

// The records of one kind while the decisions are applied to them.
class TMontagem {
public:
    TMontagem(std::string aNome, std::vector<TRegistroFonte> aRegistros)
        : FNome(std::move(aNome)), FRegistros(std::move(aRegistros))
    {
    }

    const std::string& nome() const { return FNome; }

    TRegistroFonte& registro(const std::string& aNome, const TOrigem& aOrigem)
    {
        const auto achado = localizar(aNome);
        if (achado == FRegistros.end())
            aOrigem.falhar("o layout " + FNome + " não tem o registro " + aNome + ".");
        return *achado;
    }

    TCampoFonte& campo(const std::string& aRegistro, const std::string& aCampo, const TOrigem& aOrigem)
    {
        auto& registro = this->registro(aRegistro, aOrigem);
        for (auto& campo : registro.Campos)
            if (campo.Nome == aCampo)
                return campo;
        aOrigem.falhar("o registro " + aRegistro + " não tem o campo " + aCampo + ".");
    }

    void inserirDepois(const std::string& aAnterior, TRegistroFonte aRegistro, const TOrigem& aOrigem)
    {
        if (localizar(aRegistro.Nome) != FRegistros.end())
            aOrigem.falhar("o layout " + FNome + " já tem o registro " + aRegistro.Nome + ".");
        auto anterior = localizar(aAnterior);
        if (anterior == FRegistros.end())
            aOrigem.falhar("o layout " + FNome + " não tem o registro " + aAnterior + ".");
        FRegistros.insert(anterior + 1, std::move(aRegistro));
    }

    std::vector<TRegistroFonte>& registros() { return FRegistros; }

private:
    std::vector<TRegistroFonte>::iterator localizar(const std::string& aNome)
    {
        return std::find_if(FRegistros.begin(), FRegistros.end(),
                            [&](const TRegistroFonte& r) { return r.Nome == aNome; });
    }

    std::string FNome;
    std::vector<TRegistroFonte> FRegistros;
};

struct TDecisaoRtf {
    std::string Registro, Campo, Marca;
    TOrigem Origem;
};
struct TDecisaoOpcionais {
    std::string Registro, Campo;
    int Ate = 0;
    TOrigem Origem;
    // New columns CAMPO_01 .. CAMPO_ATE after the last field, rather than more of the last field.
    bool Adicionais = false;
};
struct TDecisaoTotal {
    std::string Pai, CampoPai, Filho, CampoFilho;
    TOrigem Origem;
};
struct TDecisaoId {
    std::string Campo;
    TOrigem Origem;
};

// Decisions that act on the finished columns, kept until the records are complete.
struct TDecisoesColunas {
    std::vector<TDecisaoId> Ids;
    std::vector<TDecisaoRtf> Rtfs;
    std::vector<TDecisaoOpcionais> Opcionais;
    std::vector<TDecisaoTotal> Totais;
};

bool ehAberturaDeBloco(const std::string& aNome)
{
    return aNome.size() == 4 && aNome.compare(1, 3, "001") == 0;
}
bool ehFechamentoDeBloco(const std::string& aNome)
{
    return aNome.size() == 4 && aNome.compare(1, 3, "990") == 0;
}

std::string vazioSeTraco(const std::string& aTexto)
{
    return aTexto == "-" ? std::string() : aTexto;
}

void exigirPalavras(const TLinhaFonte& aLinha, const TOrigem& aOrigem, std::size_t aQuantidade, const char* aForma)
{
    if (aLinha.Palavras.size() != aQuantidade)
        aOrigem.falhar(std::string("forma esperada: ") + aForma + ".");
}

void exigirMotivo(const TLinhaFonte& aLinha, const TOrigem& aOrigem)
{
    if (aLinha.Motivo.empty())
        aOrigem.falhar("diga depois de \" -- \" por que a tabela oficial é alterada.");
}

int numeroDecisao(const std::string& aTexto, const TOrigem& aOrigem)
{
    try {
        std::size_t lidos = 0;
        const int valor = std::stoi(aTexto, &lidos);
        if (lidos == aTexto.size() && valor >= 0)
            return valor;
    } catch (const std::exception&) {
    }
    aOrigem.falhar("\"" + aTexto + "\" não é um número.");
}

void corrigirCelula(TMontagem& aMontagem, const TLinhaFonte& aLinha, const TOrigem& aOrigem)
{
    exigirPalavras(aLinha, aOrigem, 6, "corrigir REG NUM COLUNA ANTIGO NOVO");
    exigirMotivo(aLinha, aOrigem);
    auto& registro = aMontagem.registro(aLinha.Palavras[1], aOrigem);
    const int numero = numeroDecisao(aLinha.Palavras[2], aOrigem);
    if (numero < 1 || numero > static_cast<int>(registro.Campos.size()))
        aOrigem.falhar("o registro " + registro.Nome + " não tem o campo " + aLinha.Palavras[2] + ".");
    auto& campo = registro.Campos[numero - 1];
    const std::string& nomeColuna = aLinha.Palavras[3];
    const std::string antigo = vazioSeTraco(aLinha.Palavras[4]);
    const std::string novo = vazioSeTraco(aLinha.Palavras[5]);
    std::string dataTexto = campo.Data ? "1" : "0";
    std::string* celula = nomeColuna == "field_name" ? &campo.Nome
                          : nomeColuna == "type"     ? &campo.Tipo
                          : nomeColuna == "size"     ? &campo.Tamanho
                          : nomeColuna == "decimals" ? &campo.Decimais
                          : nomeColuna == "is_date"  ? &dataTexto
                                                     : nullptr;
    if (!celula)
        aOrigem.falhar("coluna desconhecida \"" + nomeColuna + "\".");
    if (*celula != antigo)
        aOrigem.falhar("a tabela diz \"" + *celula + "\" em " + registro.Nome + " campo " + aLinha.Palavras[2] + " " +
                       nomeColuna + ", não \"" + antigo + "\".");
    *celula = novo;
    campo.Data = dataTexto == "1";
}

void corrigirHierarquia(TMontagem& aMontagem, const TLinhaFonte& aLinha, const TOrigem& aOrigem)
{
    exigirPalavras(aLinha, aOrigem, 6, "hierarquia REG NIVEL PAI NIVEL PAI");
    exigirMotivo(aLinha, aOrigem);
    auto& registro = aMontagem.registro(aLinha.Palavras[1], aOrigem);
    const int nivelAntigo = numeroDecisao(aLinha.Palavras[2], aOrigem);
    const std::string paiAntigo = vazioSeTraco(aLinha.Palavras[3]);
    if (registro.Nivel != nivelAntigo || registro.Pai != paiAntigo)
        aOrigem.falhar("a tabela dá ao registro " + registro.Nome + " o nível " + std::to_string(registro.Nivel) +
                       " e o pai \"" + registro.Pai + "\".");
    registro.Nivel = numeroDecisao(aLinha.Palavras[4], aOrigem);
    registro.Pai = vazioSeTraco(aLinha.Palavras[5]);
}

// Every parent exists, comes earlier, and sits one level up: the reader relies on it.
void validarHierarquia(TMontagem& aMontagem, const TOrigem& aOrigem)
{
    std::map<std::string, int> nivelAnterior;
    for (const auto& registro : aMontagem.registros()) {
        if (registro.Campos.empty() || registro.Campos.front().Nome != "REG")
            aOrigem.falhar("no layout " + aMontagem.nome() + ", o registro " + registro.Nome +
                           " não começa pelo campo REG.");
        if (!registro.Pai.empty()) {
            const auto pai = nivelAnterior.find(registro.Pai);
            if (pai == nivelAnterior.end())
                aOrigem.falhar("no layout " + aMontagem.nome() + ", o pai " + registro.Pai + " do registro " +
                               registro.Nome + " não vem antes dele.");
            if (pai->second != registro.Nivel - 1)
                aOrigem.falhar("no layout " + aMontagem.nome() + ", o registro " + registro.Nome + " (nível " +
                               std::to_string(registro.Nivel) + ") não fica um nível abaixo de " + registro.Pai + ".");
        }
        nivelAnterior[registro.Nome] = registro.Nivel;
    }
}

TColuna* localizarColuna(TBloco& aBloco, const std::string& aNome)
{
    for (auto& coluna : aBloco.Colunas)
        if (coluna.Nome == aNome)
            return &coluna;
    return nullptr;
}

TBloco& localizarBloco(TTipoSped& aTipo, const std::string& aNome, const TOrigem& aOrigem)
{
    for (auto& bloco : aTipo.Blocos)
        if (bloco.Nome == aNome)
            return bloco;
    aOrigem.falhar("o layout " + aTipo.Nome + " não tem o registro " + aNome + ".");
}

TColuna& colunaExigida(TBloco& aBloco, const std::string& aNome, const TOrigem& aOrigem)
{
    if (auto* coluna = localizarColuna(aBloco, aNome))
        return *coluna;
    aOrigem.falhar("o registro " + aBloco.Nome + " não tem o campo " + aNome + ".");
}

// The guides' occurrence per parent line: "1", "1:1", "0:1" one, "0:12" twelve; "1:N", "0:N" and
// "V" any number (0).
int ocorrenciaMaxima(const std::string& aOcorrencia)
{
    const auto doisPontos = aOcorrencia.find(':');
    const std::string maximo = doisPontos == std::string::npos ? aOcorrencia : aOcorrencia.substr(doisPontos + 1);
    if (maximo.empty() || !std::all_of(maximo.begin(), maximo.end(), ::isdigit))
        return 0;
    return std::stoi(maximo);
}

TTipoSped montarTipo(TMontagem& aMontagem, const TDecisoesColunas& aDecisoes, const TOrigem& aOrigemTipo)
{
    validarHierarquia(aMontagem, aOrigemTipo);
    const auto& registros = aMontagem.registros();
    if (registros.empty() || registros.front().Nome != "0000")
        aOrigemTipo.falhar("o layout " + aMontagem.nome() + " não começa pelo registro 0000.");

    std::set<std::string> pais;
    for (const auto& registro : registros)
        if (!registro.Pai.empty())
            pais.insert(registro.Pai);

    TTipoSped tipo;
    tipo.Nome = aMontagem.nome();
    for (const auto& registro : registros) {
        TBloco bloco;
        bloco.Nome = registro.Nome;
        bloco.Nivel = registro.Nivel;
        bloco.Pai = registro.Pai;
        if (registro.Nome == "0000") {
            bloco.Abertura = true;
            bloco.Nivel = 0;
            bloco.Pai.clear();
        } else if (ehAberturaDeBloco(registro.Nome) && registro.Nome != "0001") {
            bloco.AberturaChave = true;
            bloco.Nivel = 1;
            bloco.Pai.clear();
        } else if (ehFechamentoDeBloco(registro.Nome) || registro.Nome == "9999") {
            bloco.FechamentoChave = true;
            bloco.Fechamento = registro.Nome == "9999";
            bloco.Pai.clear();
        }
        bloco.ComAtualizacao = pais.count(registro.Nome) > 0;
        bloco.OcorrenciaMaxima = ocorrenciaMaxima(registro.Ocorrencia);
        for (const auto& campo : registro.Campos)
            bloco.Colunas.push_back(colunaDoCampo(campo));
        tipo.Blocos.push_back(std::move(bloco));
    }

    for (const auto& rtf : aDecisoes.Rtfs) {
        auto& bloco = localizarBloco(tipo, rtf.Registro, rtf.Origem);
        colunaExigida(bloco, rtf.Campo, rtf.Origem).Tipo = "RTF";
        bloco.IndFimRtf = rtf.Marca;
    }

    for (const auto& opcionais : aDecisoes.Opcionais) {
        auto& bloco = localizarBloco(tipo, opcionais.Registro, opcionais.Origem);
        if (!opcionais.Adicionais && bloco.Colunas.back().Nome != opcionais.Campo)
            opcionais.Origem.falhar("o último campo do registro " + bloco.Nome + " não é " + opcionais.Campo + ".");
        for (int n = opcionais.Adicionais ? 1 : 2; n <= opcionais.Ate; ++n) {
            TColuna coluna;
            coluna.Nome = opcionais.Campo + "_" + (n < 10 ? "0" : "") + std::to_string(n);
            coluna.Numero = static_cast<int>(bloco.Colunas.size()) + 1;
            coluna.Tipo = "STRING";
            coluna.Opcional = true;
            bloco.Colunas.push_back(std::move(coluna));
        }
    }

    for (const auto& total : aDecisoes.Totais) {
        auto& pai = localizarBloco(tipo, total.Pai, total.Origem);
        auto& filho = localizarBloco(tipo, total.Filho, total.Origem);
        if (filho.Pai != pai.Nome)
            total.Origem.falhar("o pai do registro " + filho.Nome + " é \"" + filho.Pai + "\", não " + pai.Nome + ".");
        if (pai.AberturaChave || pai.Abertura)
            total.Origem.falhar("o registro " + pai.Nome + " abre um bloco: só registros filhos recebem totais.");
        auto& colunaPai = colunaExigida(pai, total.CampoPai, total.Origem);
        auto& colunaFilho = colunaExigida(filho, total.CampoFilho, total.Origem);
        if (colunaPai.Tipo != "FLOAT" || colunaFilho.Tipo != "FLOAT")
            total.Origem.falhar("só campos numéricos com decimais se somam.");
        colunaPai.TotalizaNoFilho = true;
        colunaFilho.TotalizaPai = true;
        colunaFilho.NomeColunaTotaliza = colunaPai.Nome;
    }

    auto& abertura = tipo.Blocos.front();
    for (const auto& id : aDecisoes.Ids) {
        TColuna coluna = colunaExigida(abertura, id.Campo, id.Origem);
        coluna.Nome = "ID_" + coluna.Nome;
        tipo.Ids.push_back(std::move(coluna));
    }
    return tipo;
}

std::string textoBool(bool aValor)
{
    return aValor ? "true" : "false";
}

void escreverColuna(std::ostringstream& aSaida, const TColuna& aColuna)
{
    aSaida << "{\"NOME_COLUNA\": " << textoJson(aColuna.Nome) << ", \"Numero\": " << aColuna.Numero
           << ", \"Tamanho\": " << aColuna.Tamanho << ", \"Tipo\": " << textoJson(aColuna.Tipo);
    if (aColuna.Maximo > 0)
        aSaida << ", \"TAMANHO_MAXIMO\": " << aColuna.Maximo;
    if (aColuna.TotalizaNoFilho)
        aSaida << ", \"TOTALIZA_NO_FILHO\": true";
    if (aColuna.TotalizaPai)
        aSaida << ", \"TOTALIZA_PAI\": true, \"NOME_COLUNA_TOTALIZA\": " << textoJson(aColuna.NomeColunaTotaliza);
    if (aColuna.Opcional)
        aSaida << ", \"OPCIONAL\": true";
    if (!aColuna.NomeAtual.empty())
        aSaida << ", \"NOME_ATUAL\": " << textoJson(aColuna.NomeAtual);
    aSaida << "}";
}

void escreverColunas(std::ostringstream& aSaida, const std::vector<TColuna>& aColunas, const std::string& aRecuo)
{
    aSaida << "[";
    for (std::size_t i = 0; i < aColunas.size(); ++i) {
        aSaida << (i ? ",\n" : "\n") << aRecuo << "  ";
        escreverColuna(aSaida, aColunas[i]);
    }
    aSaida << "\n" << aRecuo << "]";
}

// One column per line: the document stays reviewable in a diff.
std::string escreverDocumento(const std::vector<TTipoSped>& aTipos)
{
    std::ostringstream saida;
    saida << "{\n  \"EfdConfiguracoes\": [";
    for (std::size_t t = 0; t < aTipos.size(); ++t) {
        const auto& tipo = aTipos[t];
        saida << (t ? ",\n" : "\n") << "    {\n";
        saida << "      \"NOME\": " << textoJson(tipo.Nome) << ",\n";
        if (!tipo.Versoes.empty()) {
            saida << "      \"VERSAO_REGISTRO\": " << textoJson(tipo.RegistroVersao)
                  << ", \"VERSAO_CAMPO\": " << textoJson(tipo.CampoVersao) << ",\n      \"VERSOES\": [";
            for (std::size_t v = 0; v < tipo.Versoes.size(); ++v)
                saida << (v ? ",\n" : "\n") << "        {\"CODIGO\": " << textoJson(tipo.Versoes[v].Codigo)
                      << ", \"DT_INI\": " << textoJson(tipo.Versoes[v].Inicio)
                      << ", \"DT_FIN\": " << textoJson(tipo.Versoes[v].Fim) << "}";
            saida << "\n      ],\n";
        }
        saida << "      \"IDS\": ";
        escreverColunas(saida, tipo.Ids, "      ");
        saida << ",\n      \"BLOCOS\": [";
        for (std::size_t b = 0; b < tipo.Blocos.size(); ++b) {
            const auto& bloco = tipo.Blocos[b];
            saida << (b ? ",\n" : "\n") << "        {\n";
            saida << "          \"NOME\": " << textoJson(bloco.Nome) << ", \"BLOCO_PAI\": " << textoJson(bloco.Pai)
                  << ", \"NIVEL\": " << bloco.Nivel << ",\n";
            if (!bloco.Versoes.empty()) {
                saida << "          \"VERSOES\": [";
                for (std::size_t v = 0; v < bloco.Versoes.size(); ++v)
                    saida << (v ? ", " : "") << textoJson(bloco.Versoes[v]);
                saida << "],\n";
            }
            saida << "          \"BLOCO_ABERTURA\": " << textoBool(bloco.Abertura)
                  << ", \"BLOCO_ABERTURA_CHAVE\": " << textoBool(bloco.AberturaChave)
                  << ", \"BLOCO_FECHAMENTO\": " << textoBool(bloco.Fechamento)
                  << ", \"BLOCO_FECHAMENTO_CHAVE\": " << textoBool(bloco.FechamentoChave) << ",\n";
            saida << "          \"BLOCO_COM_ATUALIZACAO\": " << textoBool(bloco.ComAtualizacao)
                  << ", \"VALIDA_SOMENTE_COM_FILHO\": false, \"IND_FIM_RTF\": " << textoJson(bloco.IndFimRtf);
            if (bloco.OcorrenciaMaxima > 0)
                saida << ", \"OCORRENCIA_MAXIMA\": " << bloco.OcorrenciaMaxima;
            saida << ",\n";
            saida << "          \"COLUNAS\": ";
            escreverColunas(saida, bloco.Colunas, "          ");
            saida << "\n        }";
        }
        saida << "\n      ]\n    }";
    }
    saida << "\n  ]\n}\n";
    return saida.str();
}

} // namespace

TColuna colunaDoCampo(const TCampoFonte& aCampo)
{
    TColuna coluna;
    coluna.Nome = aCampo.Nome;
    coluna.Numero = aCampo.Numero;
    if (aCampo.Data) {
        coluna.Tipo = "DATE";
    } else if ((aCampo.Tipo == "N" || aCampo.Tipo == "NS") && !aCampo.Decimais.empty()) {
        coluna.Tipo = "FLOAT";
        coluna.Tamanho = std::stoi(aCampo.Decimais);
    } else {
        coluna.Tipo = "STRING";
    }
    if (!aCampo.Tamanho.empty() && std::all_of(aCampo.Tamanho.begin(), aCampo.Tamanho.end(), ::isdigit))
        coluna.Maximo = std::stoi(aCampo.Tamanho);
    return coluna;
}

std::string gerarLayoutsSped(const std::filesystem::path& aPasta, std::vector<std::string>& aNaoAplicadas)
{
    const auto arquivo = aPasta / "decisoes.txt";
    const auto pastaTabelas = aPasta / "tabelas";

    std::vector<TTipoSped> tipos;
    std::unique_ptr<TMontagem> montagem;
    TDecisoesColunas decisoes;
    TDecisoesVersoes decisoesVersoes;
    TOrigem origemTipo;
    std::set<std::string> registrosNovos;

    const auto concluirTipo = [&] {
        if (montagem) {
            tipos.push_back(montarTipo(*montagem, decisoes, origemTipo));
            try {
                montarVersoes(tipos.back(), decisoesVersoes, aNaoAplicadas);
            } catch (const std::exception& erro) {
                origemTipo.falhar(erro.what());
            }
        }
        montagem.reset();
        decisoes = {};
        decisoesVersoes = {};
        registrosNovos.clear();
    };

    for (const auto& linha : lerLinhas(arquivo)) {
        const TOrigem origem{arquivo, linha.Numero};
        const auto& p = linha.Palavras;
        const std::string& diretiva = p[0];
        if (diretiva == "tipo") {
            exigirPalavras(linha, origem, 3, "tipo NOME tabela.tsv");
            concluirTipo();
            for (const auto& tipo : tipos)
                if (tipo.Nome == p[1])
                    origem.falhar("o layout " + p[1] + " já foi definido.");
            montagem = std::make_unique<TMontagem>(p[1], lerTabela(pastaTabelas / p[2]));
            origemTipo = origem;
            continue;
        }
        if (!montagem)
            origem.falhar("a diretiva \"" + diretiva + "\" vem antes de \"tipo\".");

        if (diretiva == "incluir") {
            exigirPalavras(linha, origem, 5, "incluir tabela.tsv REG depois REG");
            exigirMotivo(linha, origem);
            if (p[3] != "depois")
                origem.falhar("forma esperada: incluir tabela.tsv REG depois REG.");
            const auto outros = lerTabela(pastaTabelas / p[1]);
            const auto achado =
                std::find_if(outros.begin(), outros.end(), [&](const TRegistroFonte& r) { return r.Nome == p[2]; });
            if (achado == outros.end())
                origem.falhar("a tabela " + p[1] + " não tem o registro " + p[2] + ".");
            montagem->inserirDepois(p[4], *achado, origem);
        } else if (diretiva == "registro") {
            exigirPalavras(linha, origem, 6, "registro REG NIVEL PAI depois REG");
            exigirMotivo(linha, origem);
            if (p[4] != "depois")
                origem.falhar("forma esperada: registro REG NIVEL PAI depois REG.");
            TRegistroFonte novo;
            novo.Nome = p[1];
            novo.Nivel = numeroDecisao(p[2], origem);
            novo.Pai = vazioSeTraco(p[3]);
            montagem->inserirDepois(p[5], std::move(novo), origem);
            registrosNovos.insert(p[1]);
        } else if (diretiva == "campo") {
            exigirPalavras(linha, origem, 7, "campo REG NUM NOME TIPO TAMANHO DECIMAIS");
            if (!registrosNovos.count(p[1]))
                origem.falhar(
                    "\"campo\" só descreve registros acrescentados com \"registro\"; use \"corrigir\" nos da tabela.");
            auto& registro = montagem->registro(p[1], origem);
            TCampoFonte campo;
            campo.Numero = numeroDecisao(p[2], origem);
            if (campo.Numero != static_cast<int>(registro.Campos.size()) + 1)
                origem.falhar("o campo " + p[2] + " do registro " + p[1] + " está fora de ordem.");
            campo.Nome = p[3];
            campo.Tipo = p[4];
            campo.Tamanho = vazioSeTraco(p[5]);
            campo.Decimais = vazioSeTraco(p[6]);
            registro.Campos.push_back(std::move(campo));
        } else if (diretiva == "corrigir") {
            corrigirCelula(*montagem, linha, origem);
        } else if (diretiva == "hierarquia") {
            corrigirHierarquia(*montagem, linha, origem);
        } else if (diretiva == "id") {
            exigirPalavras(linha, origem, 2, "id CAMPO");
            decisoes.Ids.push_back({p[1], origem});
        } else if (diretiva == "rtf") {
            exigirPalavras(linha, origem, 4, "rtf REG CAMPO MARCA");
            decisoes.Rtfs.push_back({p[1], p[2], p[3], origem});
        } else if (diretiva == "colunas-opcionais") {
            exigirPalavras(linha, origem, 4, "colunas-opcionais REG CAMPO ATE");
            decisoes.Opcionais.push_back({p[1], p[2], numeroDecisao(p[3], origem), origem});
        } else if (diretiva == "campos-adicionais") {
            exigirPalavras(linha, origem, 4, "campos-adicionais REG NOME ATE");
            decisoes.Opcionais.push_back({p[1], p[2], numeroDecisao(p[3], origem), origem, true});
        } else if (diretiva == "versoes") {
            exigirPalavras(linha, origem, 5, "versoes VERSOES.tsv MUDANCAS.tsv REG CAMPO");
            decisoesVersoes.Definidas = true;
            decisoesVersoes.TabelaVersoes = pastaTabelas / p[1];
            decisoesVersoes.TabelaMudancas = pastaTabelas / p[2];
            decisoesVersoes.RegistroVersao = p[3];
            decisoesVersoes.CampoVersao = p[4];
            montagem->campo(p[3], p[4], origem);
        } else if (diretiva == "antes") {
            exigirPalavras(linha, origem, 4, "antes VERSAO REG tabela.tsv");
            exigirMotivo(linha, origem);
            const auto outros = lerTabela(pastaTabelas / p[3]);
            const auto achado =
                std::find_if(outros.begin(), outros.end(), [&](const TRegistroFonte& r) { return r.Nome == p[2]; });
            if (achado == outros.end())
                origem.falhar("a tabela " + p[3] + " não tem o registro " + p[2] + ".");
            decisoesVersoes.Antes.push_back({p[1], *achado});
        } else if (diretiva == "opcional-em") {
            exigirPalavras(linha, origem, 4, "opcional-em VERSAO REG CAMPO");
            exigirMotivo(linha, origem);
            decisoesVersoes.Opcionais.push_back({p[1], p[2], p[3]});
        } else if (diretiva == "pai-antigo") {
            exigirPalavras(linha, origem, 3, "pai-antigo REG PAI");
            exigirMotivo(linha, origem);
            decisoesVersoes.PaisAntigos[p[1]] = p[2];
        } else if (diretiva == "valores-antigos") {
            if (p.size() < 3)
                origem.falhar("forma esperada: valores-antigos REG CAMPO:DECIMAIS ...");
            exigirMotivo(linha, origem);
            for (std::size_t i = 2; i < p.size(); ++i) {
                const auto separador = p[i].find(':');
                if (separador == std::string::npos)
                    origem.falhar("forma esperada: CAMPO:DECIMAIS, não \"" + p[i] + "\".");
                decisoesVersoes.TiposAntigos.push_back(
                    {p[1], p[i].substr(0, separador), numeroDecisao(p[i].substr(separador + 1), origem)});
            }
        } else if (diretiva == "total") {
            exigirPalavras(linha, origem, 5, "total PAI CAMPO FILHO CAMPO");
            decisoes.Totais.push_back({p[1], p[2], p[3], p[4], origem});
        } else {
            origem.falhar("diretiva desconhecida \"" + diretiva + "\".");
        }
    }
    concluirTipo();
    if (tipos.empty())
        throw ELayout("Arquivo \"" + arquivo.string() + "\": nenhum layout definido.");
    return escreverDocumento(tipos);
}

} // namespace corvane::layouts
