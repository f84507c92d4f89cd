// The .xlsx reader: the package's relationships give the workbook, its sheets in order, the
// shared strings and the styles; each sheet's rows are parsed as they are inflated.
#include "Planilha.Comum.h"
#include "Planilha.Leitor.h"
#include "Planilha.Xml.h"

#include "Comum.Erros.h"

#include <charconv>
#include <cmath>
#include <deque>
#include <map>
#include <vector>

namespace corvane::planilha {
namespace {

const std::string TipoDocumento = "/officeDocument";

bool terminaCom(std::string_view aTexto, std::string_view aFim)
{
    return aTexto.size() >= aFim.size() && aTexto.substr(aTexto.size() - aFim.size()) == aFim;
}

std::string pastaDaParte(const std::string& aParte)
{
    const size_t barra = aParte.rfind('/');
    return barra == std::string::npos ? std::string() : aParte.substr(0, barra + 1);
}

std::string relacoesDaParte(const std::string& aParte)
{
    const size_t barra = aParte.rfind('/');
    const std::string nome = barra == std::string::npos ? aParte : aParte.substr(barra + 1);
    return pastaDaParte(aParte) + "_rels/" + nome + ".rels";
}

// A relationship target, relative to its source's folder or absolute within the package.
std::string resolverAlvo(const std::string& aPastaOrigem, const std::string& aAlvo)
{
    const std::string caminho = !aAlvo.empty() && aAlvo[0] == '/' ? aAlvo.substr(1) : aPastaOrigem + aAlvo;
    std::vector<std::string> partes;
    size_t inicio = 0;
    while (inicio <= caminho.size()) {
        size_t barra = caminho.find('/', inicio);
        if (barra == std::string::npos)
            barra = caminho.size();
        const std::string parte = caminho.substr(inicio, barra - inicio);
        if (parte == "..") {
            if (!partes.empty())
                partes.pop_back();
        } else if (!parte.empty() && parte != ".") {
            partes.push_back(parte);
        }
        inicio = barra + 1;
    }
    std::string resultado;
    for (const auto& parte : partes)
        resultado += (resultado.empty() ? "" : "/") + parte;
    return resultado;
}

struct TRelacao {
    std::string Id;
    std::string Tipo;
    std::string Alvo;
};

class TAnalisadorRelacoes final : public TAnalisadorParte {
public:
    using TAnalisadorParte::TAnalisadorParte;
    std::vector<TRelacao> Relacoes;

protected:
    void inicio(std::string_view aNome, const char** aAtributos) override
    {
        if (aNome != "Relationship")
            return;
        const char* modo = atributo(aAtributos, "TargetMode");
        if (modo && std::string_view(modo) == "External")
            return;
        const char* id = atributo(aAtributos, "Id");
        const char* tipo = atributo(aAtributos, "Type");
        const char* alvo = atributo(aAtributos, "Target");
        if (id && tipo && alvo)
            Relacoes.push_back({id, tipo, alvo});
    }
    void fim(std::string_view) override {}
};

std::vector<TRelacao> lerRelacoes(const std::shared_ptr<TPacoteZip>& aPacote, const std::string& aParte)
{
    const std::string rels = relacoesDaParte(aParte);
    if (!aPacote->existe(rels))
        return {};
    TAnalisadorRelacoes analisador(aPacote, rels);
    analisador.analisarTudo();
    for (auto& relacao : analisador.Relacoes)
        relacao.Alvo = resolverAlvo(pastaDaParte(aParte), relacao.Alvo);
    return std::move(analisador.Relacoes);
}

bool verdadeiro(const char* aValor)
{
    return aValor && (std::string_view(aValor) == "1" || std::string_view(aValor) == "true");
}

struct TFolhaDeclarada {
    std::string Nome;
    std::string IdRelacao;
};

class TAnalisadorLivro final : public TAnalisadorParte {
public:
    using TAnalisadorParte::TAnalisadorParte;
    std::vector<TFolhaDeclarada> Folhas;
    bool Sistema1904 = false;

protected:
    void inicio(std::string_view aNome, const char** aAtributos) override
    {
        if (aNome == "workbookPr") {
            Sistema1904 = verdadeiro(atributo(aAtributos, "date1904"));
        } else if (aNome == "sheet") {
            const char* nome = atributo(aAtributos, "name");
            const char* id = atributo(aAtributos, "id");
            Folhas.push_back({nome ? nome : "", id ? id : ""});
        }
    }
    void fim(std::string_view aNome) override
    {
        if (aNome == "sheets")
            parar();
    }
};

int lerInteiro(const char* aTexto, int aPadrao)
{
    if (!aTexto)
        return aPadrao;
    int valor = aPadrao;
    const auto fim = aTexto + std::char_traits<char>::length(aTexto);
    if (std::from_chars(aTexto, fim, valor).ec != std::errc())
        return aPadrao;
    return valor;
}

// Which cell styles show dates: cellXfs entries by their number format.
class TAnalisadorEstilos final : public TAnalisadorParte {
public:
    using TAnalisadorParte::TAnalisadorParte;

    std::vector<bool> estilosData() const
    {
        std::vector<bool> resultado;
        for (int id : FFormatosDosEstilos) {
            const auto proprio = FCodigos.find(id);
            resultado.push_back(proprio != FCodigos.end() ? formatoEhData(proprio->second) : formatoInternoEhData(id));
        }
        return resultado;
    }

protected:
    void inicio(std::string_view aNome, const char** aAtributos) override
    {
        if (aNome == "numFmt") {
            const char* codigo = atributo(aAtributos, "formatCode");
            FCodigos[lerInteiro(atributo(aAtributos, "numFmtId"), -1)] = codigo ? codigo : "";
        } else if (aNome == "cellXfs") {
            FNosEstilosDeCelula = true;
        } else if (aNome == "xf" && FNosEstilosDeCelula) {
            FFormatosDosEstilos.push_back(lerInteiro(atributo(aAtributos, "numFmtId"), 0));
        }
    }
    void fim(std::string_view aNome) override
    {
        if (aNome == "cellXfs")
            parar();
    }

private:
    std::map<int, std::string> FCodigos;
    std::vector<int> FFormatosDosEstilos;
    bool FNosEstilosDeCelula = false;
};

// More shared strings than any workbook of real data holds: a table of millions of empty items
// takes a few hundred kilobytes compressed.
constexpr size_t MaximoTextosCompartilhados = size_t(32) << 20;

// The shared strings one after the other in one buffer: an item costs its text and one offset,
// never a string object of its own.
class TTextosCompartilhados {
public:
    size_t size() const { return FFins.size(); }
    std::string_view operator[](size_t aIndice) const
    {
        const size_t inicio = aIndice == 0 ? 0 : FFins[aIndice - 1];
        return std::string_view(FDados).substr(inicio, FFins[aIndice] - inicio);
    }
    void adicionar(std::string_view aTexto)
    {
        FDados.append(aTexto);
        FFins.push_back(FDados.size());
    }

private:
    std::string FDados;
    std::vector<size_t> FFins;
};

[[noreturn]] void erroTamanhoTexto(const std::string& aOnde)
{
    throw ECorvane("O texto da " + aOnde + " passa de 32.767 caracteres, o limite de uma célula.");
}

// The cell limit of the format, in characters; raises ECorvane naming where the text is.
void verificarTamanhoTexto(std::string_view aTexto, const std::string& aOnde)
{
    size_t caracteres = 0;
    for (const char c : aTexto)
        caracteres += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    if (caracteres > MaximoCaracteresCelula)
        erroTamanhoTexto(aOnde);
}

// The shared string table: rich runs joined, phonetic hints left out.
class TAnalisadorTextos final : public TAnalisadorParte {
public:
    using TAnalisadorParte::TAnalisadorParte;
    TTextosCompartilhados Textos;

protected:
    void inicio(std::string_view aNome, const char**) override
    {
        if (aNome == "si") {
            FNoItem = true;
            FTexto.clear();
        } else if (aNome == "rPh") {
            ++FFonetica;
        } else if (aNome == "t" && FNoItem && FFonetica == 0) {
            FNoTexto = true;
        }
    }
    void fim(std::string_view aNome) override
    {
        if (aNome == "si") {
            if (Textos.size() >= MaximoTextosCompartilhados)
                throw ECorvane("O arquivo " + arquivo() + " foi recusado: a tabela de textos compartilhados passa de " +
                               std::to_string(MaximoTextosCompartilhados) + " itens.");
            const std::string texto = decodificarEscapes(std::move(FTexto));
            verificarTamanhoTexto(texto, "tabela de textos compartilhados (item " + std::to_string(Textos.size()) +
                                             ") do arquivo " + arquivo());
            Textos.adicionar(texto);
            FTexto.clear();
            FNoItem = false;
        } else if (aNome == "rPh") {
            --FFonetica;
        } else if (aNome == "t") {
            FNoTexto = false;
        }
    }
    void texto(std::string_view aTexto) override
    {
        if (!FNoTexto)
            return;
        // Checked while collecting: a bomb cell would otherwise be held whole first.
        if (FTexto.size() + aTexto.size() > MaximoBytesCelula)
            erroTamanhoTexto("tabela de textos compartilhados (item " + std::to_string(Textos.size()) +
                             ") do arquivo " + arquivo());
        FTexto.append(aTexto);
    }

private:
    std::string FTexto;
    bool FNoItem = false;
    bool FNoTexto = false;
    int FFonetica = 0;
};

// What the readers of one workbook share.
struct TPastaXlsx {
    std::shared_ptr<TPacoteZip> Pacote;
    bool Sistema1904 = false;
    std::vector<bool> EstiloData;
    std::string ParteTextos;
    bool TextosCarregados = false;
    TTextosCompartilhados Textos;

    const TTextosCompartilhados& textos()
    {
        if (!TextosCarregados) {
            if (!ParteTextos.empty() && Pacote->existe(ParteTextos)) {
                TAnalisadorTextos analisador(Pacote, ParteTextos);
                analisador.analisarTudo();
                Textos = std::move(analisador.Textos);
            }
            TextosCarregados = true;
        }
        return Textos;
    }
    bool estiloEhData(int aEstilo) const
    {
        return aEstilo >= 0 && static_cast<size_t>(aEstilo) < EstiloData.size() && EstiloData[aEstilo];
    }
};

struct TFolhaXlsx {
    std::string Nome;
    std::string Parte;
    bool Medida = false;
    int64_t Linhas = 1;
    int Colunas = 1;
};

struct TLinhaLida {
    int64_t Linha = 0;
    std::vector<std::pair<int, TValorCelula>> Celulas;
};

enum class TTipoXlsx { tNumero, tCompartilhado, tEmLinha, tFormula, tLogico, tErro, tData };

TTipoXlsx tipoXlsx(const char* aTipo)
{
    if (!aTipo)
        return TTipoXlsx::tNumero;
    const std::string_view tipo(aTipo);
    if (tipo == "s")
        return TTipoXlsx::tCompartilhado;
    if (tipo == "inlineStr")
        return TTipoXlsx::tEmLinha;
    if (tipo == "str")
        return TTipoXlsx::tFormula;
    if (tipo == "b")
        return TTipoXlsx::tLogico;
    if (tipo == "e")
        return TTipoXlsx::tErro;
    if (tipo == "d")
        return TTipoXlsx::tData;
    return TTipoXlsx::tNumero;
}

std::string_view aparar(std::string_view aTexto)
{
    while (!aTexto.empty() && (aTexto.front() == ' ' || aTexto.front() == '\t' || aTexto.front() == '\n' ||
                               aTexto.front() == '\r'))
        aTexto.remove_prefix(1);
    while (!aTexto.empty() && (aTexto.back() == ' ' || aTexto.back() == '\t' || aTexto.back() == '\n' ||
                               aTexto.back() == '\r'))
        aTexto.remove_suffix(1);
    return aTexto;
}

// One sheet part, either measured (its used range) or read row by row.
class TAnalisadorFolha final : public TAnalisadorParte {
public:
    enum class TModo { mMedir, mLer, mListar };

    TAnalisadorFolha(std::shared_ptr<TPastaXlsx> aPasta, const TFolhaXlsx& aFolha, TModo aModo,
                     TVisitarCelula aVisitar = {})
        : TAnalisadorParte(aPasta->Pacote, aFolha.Parte, "planilha \"" + aFolha.Nome + "\""), FPasta(std::move(aPasta)),
          FFolha(aFolha), FModo(aModo), FVisitar(std::move(aVisitar))
    {
        if (FModo != TModo::mMedir)
            FTextos = &FPasta->textos();
    }

    // Measuring: the last used row and column seen.
    int64_t MaiorLinha = 0;
    int MaiorColuna = 0;
    // Reading: completed rows holding values, in order.
    std::deque<TLinhaLida> Prontas;

protected:
    void inicio(std::string_view aNome, const char** aAtributos) override
    {
        // A cell's text is counted over all its runs, measuring as well as reading.
        if (aNome == "v" || aNome == "t")
            FContando = FNaLinha;
        if (aNome == "c") {
            FContados = 0;
            iniciarCelula(aAtributos);
        } else if (aNome == "v") {
            FColetando = FNaCelula;
        } else if (aNome == "row") {
            iniciarLinha(aAtributos);
        } else if (aNome == "is") {
            FNoTextoEmLinha = FNaCelula;
        } else if (aNome == "rPh") {
            ++FFonetica;
        } else if (aNome == "t") {
            FColetando = FNoTextoEmLinha && FFonetica == 0;
        } else if (aNome == "sheetData") {
            // A declared <dimension> is not believed: A1:XFD1048576 over a few cells would have
            // every empty cell read. The used range is what the rows really hold.
            FNosDados = true;
        }
    }

    void fim(std::string_view aNome) override
    {
        if (aNome == "c") {
            terminarCelula();
        } else if (aNome == "v" || aNome == "t") {
            FColetando = false;
            FContando = false;
        } else if (aNome == "row") {
            const size_t celulas = FLinha.Celulas.size();
            if (celulas > 0)
                Prontas.push_back(std::move(FLinha));
            FLinha = TLinhaLida{};
            FLinha.Celulas.reserve(celulas);
            FUltimaLinha = FLinhaAtual;
            FNaLinha = false;
        } else if (aNome == "is") {
            FNoTextoEmLinha = false;
        } else if (aNome == "rPh") {
            --FFonetica;
        } else if (aNome == "sheetData") {
            FNosDados = false;
            parar();
        }
    }

    void texto(std::string_view aTexto) override
    {
        // Checked as the text arrives, when measuring too: a bomb cell is refused at its first
        // few hundred kilobytes, never inflated whole or held.
        if (FContando && (FContados += aTexto.size()) > MaximoBytesCelula)
            erroTamanhoTexto(onde(FLinhaAtual, FColunaAtual));
        if (FColetando)
            FTexto.append(aTexto);
    }

private:
    std::string onde(int64_t aLinha, int aColuna) const
    {
        return "planilha \"" + FFolha.Nome + "\" do arquivo " + arquivo() + ", célula " +
               referenciaCelula(aLinha, aColuna);
    }

    void iniciarLinha(const char** aAtributos)
    {
        if (!FNosDados)
            return;
        const char* numero = atributo(aAtributos, "r");
        int64_t linha = FUltimaLinha + 1;
        if (numero) {
            linha = 0;
            const auto fim = numero + std::char_traits<char>::length(numero);
            if (std::from_chars(numero, fim, linha).ec != std::errc() || linha < 1 || linha > MaximoLinhas)
                throw ECorvane("Número de linha inválido (\"" + std::string(numero) + "\") na planilha \"" +
                               FFolha.Nome + "\" do arquivo " + arquivo() + ".");
        }
        if (linha <= FUltimaLinha)
            throw ECorvane("Linhas fora de ordem na planilha \"" + FFolha.Nome + "\" do arquivo " + arquivo() +
                           ": a linha " + std::to_string(linha) + " vem depois da linha " +
                           std::to_string(FUltimaLinha) + ".");
        FLinhaAtual = linha;
        FLinha.Linha = linha;
        FColunaAtual = 0;
        FNaLinha = true;
    }

    void iniciarCelula(const char** aAtributos)
    {
        if (!FNaLinha)
            return;
        const char* referencia = atributo(aAtributos, "r");
        int coluna = FColunaAtual + 1;
        if (referencia) {
            int64_t linha = 0;
            if (!lerReferencia(referencia, linha, coluna))
                throw ECorvane("Referência de célula inválida (\"" + std::string(referencia) + "\") na planilha \"" +
                               FFolha.Nome + "\" do arquivo " + arquivo() + ".");
        } else if (coluna > MaximoColunas) {
            throw ECorvane("Coluna além do limite na linha " + std::to_string(FLinhaAtual) + " da planilha \"" +
                           FFolha.Nome + "\" do arquivo " + arquivo() + ".");
        }
        FColunaAtual = coluna;
        if (FModo == TModo::mMedir) {
            MaiorLinha = std::max(MaiorLinha, FLinhaAtual);
            MaiorColuna = std::max(MaiorColuna, coluna);
            return;
        }
        FNaCelula = true;
        FTipo = tipoXlsx(atributo(aAtributos, "t"));
        FEstilo = lerInteiro(atributo(aAtributos, "s"), 0);
        FTexto.clear();
    }

    void terminarCelula()
    {
        if (!FNaCelula)
            return;
        FNaCelula = false;
        FColetando = false;
        if (FModo == TModo::mListar) {
            if (celulaLida())
                FVisitar(FCelula);
            return;
        }
        TValorCelula valor = valorCelula();
        if (std::holds_alternative<std::monostate>(valor))
            return;
        FLinha.Celulas.emplace_back(FColunaAtual, std::move(valor));
    }

    std::string_view textoCompartilhado()
    {
        const std::string_view indice = aparar(FTexto);
        size_t posicao = 0;
        const auto [fim, erro] = std::from_chars(indice.data(), indice.data() + indice.size(), posicao);
        if (erro != std::errc() || fim != indice.data() + indice.size() || posicao >= FTextos->size())
            throw ECorvane("Texto compartilhado inexistente (\"" + std::string(indice) + "\") na " +
                           onde(FLinhaAtual, FColunaAtual) + ".");
        return (*FTextos)[posicao];
    }

    double numeroDaCelula()
    {
        const auto texto = aparar(FTexto);
        double numero = 0;
        const auto [fim, erro] = std::from_chars(texto.data(), texto.data() + texto.size(), numero);
        if (erro != std::errc() || fim != texto.data() + texto.size() || !std::isfinite(numero))
            throw ECorvane("Valor numérico inválido (\"" + std::string(texto) + "\") na " +
                           onde(FLinhaAtual, FColunaAtual) + ".");
        return numero;
    }

    // The current cell as stored, into FCelula; false when it holds nothing.
    bool celulaLida()
    {
        auto& celula = FCelula;
        celula.Linha = FLinhaAtual;
        celula.Coluna = FColunaAtual;
        celula.Tipo = TTipoCelulaLida::tTexto;
        celula.Texto.clear();
        celula.Numero = 0;
        celula.SegundosDoDia = 0;
        switch (FTipo) {
        case TTipoXlsx::tCompartilhado:
            if (aparar(FTexto).empty())
                return false;
            celula.Texto = textoCompartilhado();
            return !celula.Texto.empty();
        case TTipoXlsx::tEmLinha:
        case TTipoXlsx::tFormula:
        case TTipoXlsx::tErro:
            celula.Texto = decodificarEscapes(std::move(FTexto));
            verificarTamanhoTexto(celula.Texto, onde(FLinhaAtual, FColunaAtual));
            return !celula.Texto.empty();
        case TTipoXlsx::tLogico: {
            const auto texto = aparar(FTexto);
            celula.Tipo = TTipoCelulaLida::tLogico;
            celula.Numero = texto == "1" || texto == "true" ? 1 : 0;
            return !texto.empty();
        }
        case TTipoXlsx::tData: {
            const auto texto = aparar(FTexto);
            int ano = 0, mes = 0, dia = 0, hora = 0, minuto = 0, segundo = 0;
            if (texto.size() >= 10 && texto[4] == '-' && texto[7] == '-') {
                std::from_chars(texto.data(), texto.data() + 4, ano);
                std::from_chars(texto.data() + 5, texto.data() + 7, mes);
                std::from_chars(texto.data() + 8, texto.data() + 10, dia);
                if (texto.size() >= 19 && texto[10] == 'T' && texto[13] == ':' && texto[16] == ':') {
                    std::from_chars(texto.data() + 11, texto.data() + 13, hora);
                    std::from_chars(texto.data() + 14, texto.data() + 16, minuto);
                    std::from_chars(texto.data() + 17, texto.data() + 19, segundo);
                }
            }
            if (!dataValida(ano, mes, dia)) {
                celula.Texto = std::string(texto);
                return !texto.empty();
            }
            celula.Tipo = TTipoCelulaLida::tData;
            celula.Data = TDataCelula{ano, mes, dia};
            celula.SegundosDoDia = hora * 3600 + minuto * 60 + segundo;
            return true;
        }
        case TTipoXlsx::tNumero:
            break;
        }
        if (aparar(FTexto).empty())
            return false;
        celula.Numero = numeroDaCelula();
        celula.Tipo = TTipoCelulaLida::tNumero;
        if (FPasta->estiloEhData(FEstilo) &&
            dataHoraDeSerial(celula.Numero, FPasta->Sistema1904, celula.Data, celula.SegundosDoDia))
            celula.Tipo = TTipoCelulaLida::tData;
        return true;
    }

    TValorCelula valorCelula()
    {
        switch (FTipo) {
        case TTipoXlsx::tCompartilhado: {
            if (aparar(FTexto).empty())
                return {};
            const std::string_view texto = textoCompartilhado();
            if (texto.empty())
                return {};
            return std::string(texto);
        }
        case TTipoXlsx::tEmLinha:
        case TTipoXlsx::tFormula:
        case TTipoXlsx::tErro: {
            if (FTexto.empty())
                return {};
            std::string texto = decodificarEscapes(std::move(FTexto));
            verificarTamanhoTexto(texto, onde(FLinhaAtual, FColunaAtual));
            return texto;
        }
        case TTipoXlsx::tLogico: {
            const auto texto = aparar(FTexto);
            if (texto.empty())
                return {};
            return std::string(texto == "1" || texto == "true" ? "TRUE" : "FALSE");
        }
        case TTipoXlsx::tData: {
            const auto texto = aparar(FTexto);
            if (texto.empty())
                return {};
            if (texto.size() >= 10 && texto[4] == '-' && texto[7] == '-') {
                int ano = 0, mes = 0, dia = 0;
                std::from_chars(texto.data(), texto.data() + 4, ano);
                std::from_chars(texto.data() + 5, texto.data() + 7, mes);
                std::from_chars(texto.data() + 8, texto.data() + 10, dia);
                if (dataValida(ano, mes, dia))
                    return TDataCelula{ano, mes, dia};
            }
            return std::string(texto);
        }
        case TTipoXlsx::tNumero:
            break;
        }
        if (aparar(FTexto).empty())
            return {};
        const double numero = numeroDaCelula();
        TDataCelula data;
        if (FPasta->estiloEhData(FEstilo) && dataDeSerial(numero, FPasta->Sistema1904, data))
            return data;
        return numero;
    }

    std::shared_ptr<TPastaXlsx> FPasta;
    const TFolhaXlsx& FFolha;
    TModo FModo;
    TVisitarCelula FVisitar;
    TCelulaLida FCelula;
    const TTextosCompartilhados* FTextos = nullptr;

    bool FNosDados = false;
    bool FNaLinha = false;
    bool FNaCelula = false;
    bool FColetando = false;
    bool FNoTextoEmLinha = false;
    bool FContando = false;
    size_t FContados = 0;
    int FFonetica = 0;
    int64_t FLinhaAtual = 0;
    int64_t FUltimaLinha = 0;
    int FColunaAtual = 0;
    TTipoXlsx FTipo = TTipoXlsx::tNumero;
    int FEstilo = 0;
    std::string FTexto;
    TLinhaLida FLinha;
};

class TFaixaXlsx final : public IFaixaPlanilha, public IContagemLeituras {
public:
    TFaixaXlsx(std::shared_ptr<TPastaXlsx> aPasta, const TFolhaXlsx& aFolha)
        : FPasta(std::move(aPasta)), FFolha(aFolha)
    {
        FPasta->textos();
    }

    int64_t getCountRows() const override { return FFolha.Linhas; }
    int getCountColumns() const override { return FFolha.Colunas; }
    int leiturasDoInicio() const override { return FLeiturasDoInicio; }

    TMatrizValores getValue(int64_t aLinhaInicial, int64_t aLinhaFinal) override
    {
        if (aLinhaInicial < 1 || aLinhaFinal < aLinhaInicial)
            throw ECorvane("Linhas inválidas (" + std::to_string(aLinhaInicial) + " a " +
                           std::to_string(aLinhaFinal) + ") na leitura da planilha \"" + FFolha.Nome + "\".");
        if (!FUltimoBloco.empty() && aLinhaInicial >= FUltimoDe && aLinhaFinal <= FUltimoAte)
            return TMatrizValores(FUltimoBloco.begin() + (aLinhaInicial - FUltimoDe),
                                  FUltimoBloco.begin() + (aLinhaFinal - FUltimoDe + 1));

        // Going back means parsing again from the top; going forward continues where it stopped.
        if (!FFluxo || aLinhaInicial <= FConsumidoAte) {
            FFluxo.reset();
            FConsumidoAte = 0;
            if (!FFolha.Parte.empty()) {
                FFluxo = std::make_unique<TAnalisadorFolha>(FPasta, FFolha, TAnalisadorFolha::TModo::mLer);
                ++FLeiturasDoInicio;
            }
        }
        TMatrizValores bloco(static_cast<size_t>(aLinhaFinal - aLinhaInicial + 1),
                             std::vector<TValorCelula>(static_cast<size_t>(FFolha.Colunas)));
        if (FFluxo) {
            auto& prontas = FFluxo->Prontas;
            bool haMais = true;
            while (true) {
                while (!prontas.empty() && prontas.front().Linha <= aLinhaFinal) {
                    auto& linha = prontas.front();
                    if (linha.Linha >= aLinhaInicial) {
                        auto& destino = bloco[static_cast<size_t>(linha.Linha - aLinhaInicial)];
                        for (auto& [coluna, valor] : linha.Celulas)
                            destino[static_cast<size_t>(coluna - 1)] = std::move(valor);
                    }
                    prontas.pop_front();
                }
                if (!prontas.empty() || !haMais)
                    break;
                haMais = FFluxo->avancar();
            }
            // At the end of the used range, the rest of the sheet must hold nothing more.
            if (aLinhaFinal >= FFolha.Linhas) {
                while (FFluxo->avancar())
                    prontas.clear();
                prontas.clear();
            }
        }
        FConsumidoAte = aLinhaFinal;
        FUltimoBloco = bloco;
        FUltimoDe = aLinhaInicial;
        FUltimoAte = aLinhaFinal;
        return bloco;
    }

private:
    std::shared_ptr<TPastaXlsx> FPasta;
    TFolhaXlsx FFolha;
    std::unique_ptr<TAnalisadorFolha> FFluxo;
    int64_t FConsumidoAte = 0;
    int FLeiturasDoInicio = 0;
    TMatrizValores FUltimoBloco;
    int64_t FUltimoDe = 0;
    int64_t FUltimoAte = 0;
};

class TLeitorXlsx final : public ILeitorPasta {
public:
    explicit TLeitorXlsx(const std::string& aCaminho)
    {
        FPasta = std::make_shared<TPastaXlsx>();
        FPasta->Pacote = std::make_shared<TPacoteZip>(aCaminho);
        const auto& pacote = FPasta->Pacote;

        std::string parteLivro;
        for (const auto& relacao : lerRelacoes(pacote, ""))
            if (terminaCom(relacao.Tipo, TipoDocumento))
                parteLivro = relacao.Alvo;
        if (parteLivro.empty() && pacote->existe("xl/workbook.xml"))
            parteLivro = "xl/workbook.xml";
        if (parteLivro.empty() || !pacote->existe(parteLivro))
            throw ECorvane("O arquivo " + aCaminho + " não é uma pasta de trabalho .xlsx (falta o livro).");

        TAnalisadorLivro livro(pacote, parteLivro);
        livro.analisarTudo();
        FPasta->Sistema1904 = livro.Sistema1904;

        // Without it every sheet would read as empty, and the caller would blame the contents.
        const std::string relacoesLivro = relacoesDaParte(parteLivro);
        if (!livro.Folhas.empty() && !pacote->existe(relacoesLivro))
            throw ECorvane("O arquivo " + aCaminho + " está corrompido: falta a parte " + relacoesLivro +
                           ", que liga o livro às suas planilhas.");
        std::map<std::string, std::string> alvos;
        std::string parteEstilos;
        for (const auto& relacao : lerRelacoes(pacote, parteLivro)) {
            alvos[relacao.Id] = relacao.Alvo;
            if (terminaCom(relacao.Tipo, "/styles"))
                parteEstilos = relacao.Alvo;
            else if (terminaCom(relacao.Tipo, "/sharedStrings"))
                FPasta->ParteTextos = relacao.Alvo;
        }
        for (const auto& declarada : livro.Folhas) {
            TFolhaXlsx folha;
            folha.Nome = declarada.Nome;
            const auto alvo = alvos.find(declarada.IdRelacao);
            if (alvo == alvos.end())
                throw ECorvane("O arquivo " + aCaminho + " está corrompido: a planilha \"" + declarada.Nome +
                               "\" não tem a relação \"" + declarada.IdRelacao + "\" na parte " + relacoesLivro + ".");
            folha.Parte = alvo->second;
            FFolhas.push_back(folha);
        }
        if (!parteEstilos.empty() && pacote->existe(parteEstilos)) {
            TAnalisadorEstilos estilos(pacote, parteEstilos);
            estilos.analisarTudo();
            FPasta->EstiloData = estilos.estilosData();
        }
    }

    int quantidadePlanilhas() override { return static_cast<int>(FFolhas.size()); }
    std::string nomePlanilha(int aPlanilha) override { return folha(aPlanilha).Nome; }
    int64_t quantidadeLinhas(int aPlanilha) override { return medida(aPlanilha).Linhas; }
    int quantidadeColunas(int aPlanilha) override { return medida(aPlanilha).Colunas; }
    std::shared_ptr<IFaixaPlanilha> faixaUsada(int aPlanilha) override
    {
        return std::make_shared<TFaixaXlsx>(FPasta, medida(aPlanilha));
    }
    void listarCelulas(int aPlanilha, const TVisitarCelula& aVisitar) override
    {
        const auto& atual = folha(aPlanilha);
        if (atual.Parte.empty())
            return;
        if (!FPasta->Pacote->existe(atual.Parte))
            throw ECorvane("A planilha \"" + atual.Nome + "\" do arquivo " + FPasta->Pacote->caminho() +
                           " está corrompida (falta a parte " + atual.Parte + ").");
        TAnalisadorFolha(FPasta, atual, TAnalisadorFolha::TModo::mListar, aVisitar).analisarTudo();
    }

private:
    TFolhaXlsx& folha(int aPlanilha)
    {
        if (aPlanilha < 1 || aPlanilha > quantidadePlanilhas())
            throw ECorvane("A planilha " + std::to_string(aPlanilha) + " não existe no arquivo " +
                           FPasta->Pacote->caminho() + " (que tem " + std::to_string(quantidadePlanilhas()) + ").");
        return FFolhas[aPlanilha - 1];
    }

    // The used range from A1, from a scan of the cells. An empty sheet, as in the spreadsheet, uses A1.
    const TFolhaXlsx& medida(int aPlanilha)
    {
        auto& atual = folha(aPlanilha);
        if (atual.Medida)
            return atual;
        if (!atual.Parte.empty()) {
            if (!FPasta->Pacote->existe(atual.Parte))
                throw ECorvane("A planilha \"" + atual.Nome + "\" do arquivo " + FPasta->Pacote->caminho() +
                               " está corrompida (falta a parte " + atual.Parte + ").");
            TAnalisadorFolha medidor(FPasta, atual, TAnalisadorFolha::TModo::mMedir);
            medidor.analisarTudo();
            atual.Linhas = std::max<int64_t>(1, medidor.MaiorLinha);
            atual.Colunas = std::max(1, medidor.MaiorColuna);
        }
        atual.Medida = true;
        return atual;
    }

    std::shared_ptr<TPastaXlsx> FPasta;
    std::vector<TFolhaXlsx> FFolhas;
};

} // namespace

std::unique_ptr<ILeitorPasta> abrirPastaXlsx(const std::string& aCaminho)
{
    return std::make_unique<TLeitorXlsx>(aCaminho);
}

} // namespace corvane::planilha
