// Round trips with the real pieces: SPED text → workbook (TEfdTXT) → SPED text (TEfdExcel), on the
// sample files and on synthetic files of the current layout of each kind.
#include "../../bench/GeradorSped.h"

#include "PastaTemporaria.h"
#include "TestEfdIdaEVoltaApoio.h"
#include "TestEfdTxtApoio.h"
#include "app/Comum.Codificacao.h"
#include "app/Comum.Regional.h"
#include "config/SPED.Config.h"
#include "sped/SPED.Efd.Excel.h"
#include "sped/SPED.Efd.Txt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

namespace corvane::teste {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> dividir(const std::string& aLinha)
{
    std::vector<std::string> itens;
    std::size_t inicio = 0;
    for (std::size_t fim; (fim = aLinha.find('|', inicio)) != std::string::npos; inicio = fim + 1)
        itens.push_back(aLinha.substr(inicio, fim - inicio));
    itens.push_back(aLinha.substr(inicio));
    return itens;
}

// A SPED file as records, in file order, up to the closing record (a signature may follow it). A
// multi-line rich-text record is one record, its physical lines joined by LF.
class TArquivoSped {
public:
    TArquivoSped(const std::string& aBytes, const TEfdConfiguracoes& aLayout) : FLayout(aLayout)
    {
        for (const auto& bloco : aLayout.BLOCOS)
            FPorNome.emplace(bloco->NOME, bloco.get());
        const std::string texto = decodificarTexto(aBytes);
        std::vector<std::string> fisicas;
        std::size_t inicio = 0;
        while (inicio < texto.size()) {
            std::size_t fim = texto.find_first_of("\r\n", inicio);
            if (fim == std::string::npos)
                fim = texto.size();
            fisicas.push_back(texto.substr(inicio, fim - inicio));
            inicio = fim + (texto.compare(fim, 2, "\r\n") == 0 ? 2 : 1);
        }
        for (std::size_t i = 0; i < fisicas.size(); ++i) {
            std::string registro = fisicas[i];
            const TBLOCOS* layout = porNome(tipoDe(registro));
            if (layout && !layout->INDFIMRTF.empty())
                while (registro.find(layout->INDFIMRTF) == std::string::npos && i + 1 < fisicas.size())
                    registro += "\n" + fisicas[++i];
            Registros.push_back(registro);
            if (tipoDe(registro) == "9999")
                break;
        }
    }

    static std::string tipoDe(const std::string& aLinha)
    {
        const auto itens = dividir(aLinha);
        return itens.size() > 1 ? itens[1] : std::string();
    }

    const TBLOCOS* porNome(const std::string& aTipo) const
    {
        const auto achado = FPorNome.find(aTipo);
        return achado == FPorNome.end() ? nullptr : achado->second;
    }

    // Records the way back regenerates: block closings, the totals block and the closing record.
    bool regenerado(const std::string& aTipo) const
    {
        const TBLOCOS* layout = porNome(aTipo);
        return aTipo == "9900" || (aTipo == "9001" && FLayout.NOME != "ECF") ||
               (layout && layout->BlocoFechamentoChave);
    }

    // The record as the way back writes it: padded with empty fields to its layout's field count
    // (files of earlier layout versions have fewer), numbers with the decimals of their column
    // ("50117,4" comes back "50117,40"), an empty amount that totals into its parent as zero.
    std::string normalizado(const std::string& aRegistro) const
    {
        auto campos = dividir(aRegistro);
        const TBLOCOS* layout = campos.size() > 1 ? porNome(campos[1]) : nullptr;
        if (!layout || campos.size() < 2)
            return aRegistro;
        campos.erase(campos.begin());
        campos.pop_back();
        while (campos.size() < layout->COLUNAS.size())
            campos.emplace_back();
        for (std::size_t i = 0; i < layout->COLUNAS.size(); ++i) {
            const TCOLUNAS& coluna = *layout->COLUNAS[i];
            if (coluna.Tipo != "FLOAT")
                continue;
            double valor = 0;
            if (campos[i].empty() && coluna.TotalizaPai)
                campos[i] = formatarNumeroBR(0, coluna.Tamanho);
            else if (lerNumeroBR(campos[i], valor))
                campos[i] = formatarNumeroBR(valor, coluna.Tamanho);
        }
        std::string linha = "|";
        for (const auto& campo : campos)
            linha += campo + "|";
        return linha;
    }

    // Whether the file's own counts hold: every X990, every 9900, 9990 and 9999.
    bool contagensCorretas() const
    {
        std::map<std::string, int64_t> porTipo, declarados;
        int64_t inicioBloco = 0;
        bool certo = true;
        for (std::size_t i = 0; i < Registros.size(); ++i) {
            const auto campos = dividir(Registros[i]);
            const std::string tipo = campos.size() > 1 ? campos[1] : "";
            ++porTipo[tipo];
            if (i == 0 || tipo.substr(0, 1) != dividir(Registros[i - 1]).at(1).substr(0, 1))
                inicioBloco = static_cast<int64_t>(i);
            const int64_t valor = campos.size() > 2 ? std::atoll(campos[2].c_str()) : -1;
            if (tipo == "9900" && campos.size() > 3)
                declarados[campos[2]] = std::atoll(campos[3].c_str());
            else if (tipo == "9999")
                certo &= valor == static_cast<int64_t>(i) + 1;
            else if (tipo == "9990")
                certo &= valor == static_cast<int64_t>(i) - inicioBloco + 1 + (FLayout.NOME == "ECF" ? 0 : 1);
            else if (regenerado(tipo) && tipo != "9001")
                certo &= valor == static_cast<int64_t>(i) - inicioBloco + 1;
        }
        return certo && declarados == porTipo;
    }

    std::vector<std::string> Registros;

private:
    const TEfdConfiguracoes& FLayout;
    std::map<std::string, const TBLOCOS*> FPorNome;
};

std::string diferencas(const std::multiset<std::string>& aEsperado, const std::multiset<std::string>& aObtido)
{
    std::vector<std::string> faltam, sobram;
    std::set_difference(aEsperado.begin(), aEsperado.end(), aObtido.begin(), aObtido.end(), std::back_inserter(faltam));
    std::set_difference(aObtido.begin(), aObtido.end(), aEsperado.begin(), aEsperado.end(), std::back_inserter(sobram));
    std::string texto = std::to_string(faltam.size()) + " registro(s) da entrada faltam, " +
                        std::to_string(sobram.size()) + " sobram na saída\n";
    for (std::size_t i = 0; i < std::min<std::size_t>(faltam.size(), 8); ++i)
        texto += "  falta: " + faltam[i] + "\n";
    for (std::size_t i = 0; i < std::min<std::size_t>(sobram.size(), 8); ++i)
        texto += "  sobra: " + sobram[i] + "\n";
    return texto;
}

// Compares one input with the way back's output: the same records, in the same order (the text's
// order whenever records of each type follow the layout's order under their parent, as the guides
// ask), and count lines equal to the input's when the input's own counts were right.
void compararIdaEVolta(const std::string& aEntrada, const std::string& aSaida, const TEfdConfiguracoes& aLayout)
{
    const TArquivoSped entrada(aEntrada, aLayout), saida(aSaida, aLayout);
    std::multiset<std::string> registrosEntrada, registrosSaida, contagensEntrada, contagensSaida;
    std::vector<std::string> ordemEntrada, ordemSaida;
    for (const auto& registro : entrada.Registros) {
        const bool regenerado = entrada.regenerado(TArquivoSped::tipoDe(registro));
        (regenerado ? contagensEntrada : registrosEntrada).insert(entrada.normalizado(registro));
        if (!regenerado)
            ordemEntrada.push_back(entrada.normalizado(registro));
    }
    for (const auto& registro : saida.Registros) {
        const bool regenerado = saida.regenerado(TArquivoSped::tipoDe(registro));
        (regenerado ? contagensSaida : registrosSaida).insert(saida.normalizado(registro));
        if (!regenerado)
            ordemSaida.push_back(saida.normalizado(registro));
    }
    EXPECT_EQ(ordemSaida, ordemEntrada);
    EXPECT_TRUE(registrosEntrada == registrosSaida) << diferencas(registrosEntrada, registrosSaida);
    EXPECT_TRUE(saida.contagensCorretas());
    if (entrada.contagensCorretas()) {
        EXPECT_TRUE(contagensEntrada == contagensSaida) << diferencas(contagensEntrada, contagensSaida);
    }
    // The text ends with the closing record and CR LF.
    EXPECT_EQ(aSaida.substr(aSaida.size() - 2), "\r\n");
    EXPECT_EQ(saida.Registros.back().substr(0, 6), "|9999|");
}

std::unique_ptr<TEfdConfiguracoes> layoutDe(const TTipoSped& aTipo)
{
    return TSpedConfig::NewDeTexto(aTipo.Config, documentoLayouts())->GetConfig();
}

fs::path fixtureFidelidade(const char* aNome)
{
    return fs::path(CORVANE_TEST_DATA) / "sped/fixtures/fidelidade" / aNome;
}

class EfdExcelIdaEVolta : public ::testing::Test {
protected:
    TPastaTemporaria FPasta;
    // The workbook of the last idaEVolta.
    fs::path FPlanilha;

    // Returns the text written back; each way's warnings go to aIda / aVolta when given.
    std::string idaEVolta(const TTipoSped& aTipo, const fs::path& aEntrada, const std::string& aNome,
                          std::vector<std::string>* aIda = nullptr, std::vector<std::string>* aVolta = nullptr)
    {
        const fs::path pasta = FPasta / aNome;
        fs::create_directories(pasta / "volta");
        const fs::path copia = pasta / aEntrada.filename();
        fs::copy_file(aEntrada, copia);
        const fs::path planilha = paraPlanilha(aTipo, {copia}, aIda);
        FPlanilha = planilha;
        const auto textos = paraTextos(aTipo, planilha, pasta / "volta", aVolta);
        EXPECT_EQ(textos.size(), 1u);
        return textos.empty() ? std::string() : lerBytes(textos.front());
    }
};

TEST_F(EfdExcelIdaEVolta, AmostrasCompletasVoltamComOsMesmosRegistros)
{
    int amostras = 0;
    for (const auto& tipo : kTipos) {
        const fs::path pasta = fs::path(CORVANE_TEST_DATA) / "fixtures" / "sped" / tipo.Pasta;
        if (!fs::is_directory(pasta))
            continue;
        for (const auto& item : fs::directory_iterator(pasta)) {
            const std::string nome = item.path().filename().string();
            if (nome.find("_TRUNCATED") != std::string::npos || nome.find("_FRAGMENT") != std::string::npos)
                continue;
            SCOPED_TRACE(nome);
            ++amostras;
            const auto layout = layoutDe(tipo);
            const std::string volta = idaEVolta(tipo, item.path(), nome);
            compararIdaEVolta(lerBytes(item.path()), volta, *layout);
        }
    }
    EXPECT_GE(amostras, 5);
}

TEST_F(EfdExcelIdaEVolta, ArquivosSinteticosDoLayoutAtualVoltamIguais)
{
    for (const auto& tipo : kTipos) {
        SCOPED_TRACE(tipo.Pasta);
        const auto layout = layoutDe(tipo);
        gerador::TGeradorSped gerador(*layout, {});
        const fs::path entrada = FPasta / (std::string(tipo.Pasta) + "_sintetico.txt");
        {
            std::ofstream arquivo(entrada, std::ios::binary);
            gerador.gerar(arquivo);
        }
        // Every record type of the layout is in the file.
        EXPECT_EQ(gerador.contagem().size(), gerador.tiposRegistro());
        const std::string texto = lerBytes(entrada);
        const TArquivoSped sintetico(texto, *layout);
        ASSERT_TRUE(sintetico.contagensCorretas());
        const std::string volta = idaEVolta(tipo, entrada, tipo.Pasta);
        compararIdaEVolta(texto, volta, *layout);
    }
}

// Small files of what real files do, each converted and brought back byte for byte.
TEST_F(EfdExcelIdaEVolta, ArquivosComRegistrosReaisVoltamLinhaPorLinha)
{
    struct TCaso {
        const char* Arquivo;
        const TTipoSped& Tipo;
    };
    const TCaso casos[]{
        // A parent record absent: 0010 without 0001, C050 without C040.
        {"ecf-0010-sem-0001.txt", kTipos[2]},
        {"ecd-c050-sem-c040.txt", kTipos[3]},
        // Documents with and without items, interleaved: they come back in the text's order.
        {"efd-icms-ordem.txt", kTipos[0]},
        // Texts over several physical lines outside ECD: Y800 over three, W300 over two.
        {"ecf-y800-tres-linhas.txt", kTipos[2]},
        // Functional-currency fields declared by I020 after the last field of I155 and I355.
        {"ecd-moeda-funcional.txt", kTipos[3]},
        // No ancestor at all: C050 without C001 (and C040), C100 with its items without C001.
        {"ecd-c050-sem-c001.txt", kTipos[3]},
        {"efd-icms-sem-c001.txt", kTipos[0]},
        // Three equal C100 lines, each with its own items (one equal C190 under each): none merges.
        {"efd-icms-c100-iguais.txt", kTipos[0]},
    };
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.Arquivo);
        const fs::path entrada = fixtureFidelidade(caso.Arquivo);
        EXPECT_EQ(idaEVolta(caso.Tipo, entrada, caso.Arquivo), lerBytes(entrada));
    }
}

// An impossible date, a zero date, a date before 1900, an amount with a decimal point and an
// indicator in an amount column of a malformed record stay in the workbook as the text the file
// had, come back unchanged, and each way says where they are.
TEST_F(EfdExcelIdaEVolta, ValoresQueNaoConvertemFicamComoTextoEVoltamIguais)
{
    const fs::path entrada = fixtureFidelidade("efd-icms-valores-texto.txt");
    std::vector<std::string> ida, volta;
    EXPECT_EQ(idaEVolta(kTipos[0], entrada, "valores", &ida, &volta), lerBytes(entrada));

    const auto& avisosIda = ida;
    const auto& avisosVolta = volta;
    ASSERT_EQ(avisosIda.size(), 1u);
    ASSERT_EQ(avisosVolta.size(), 1u);
    EXPECT_EQ(avisosIda[0].rfind("6 valores não são datas ou números válidos e ficaram como texto na planilha", 0), 0u)
        << avisosIda[0];
    EXPECT_EQ(
        avisosVolta[0].rfind("6 valores não são datas ou números válidos e foram gravados no arquivo como texto", 0),
        0u)
        << avisosVolta[0];
    const std::pair<const char*, const char*> locais[]{
        {"linha 5, registro C100, campo DT_DOC: \"31022023\"", "linha 2, registro C100, campo DT_DOC: \"31022023\""},
        {"linha 5, registro C100, campo DT_E_S: \"00000000\"", "linha 2, registro C100, campo DT_E_S: \"00000000\""},
        {"linha 5, registro C100, campo VL_DOC: \"50000.00\"", "linha 2, registro C100, campo VL_DOC: \"50000.00\""},
        {"linha 5, registro C100, campo VL_MERC: \"50000.00\"", "linha 2, registro C100, campo VL_MERC: \"50000.00\""},
        {"linha 6, registro C100, campo DT_DOC: \"01011850\"", "linha 3, registro C100, campo DT_DOC: \"01011850\""},
        {"linha 7, registro C100, campo VL_DESC: \"C\"", "linha 4, registro C100, campo VL_DESC: \"C\""}};
    for (const auto& [ida, volta] : locais) {
        EXPECT_NE(avisosIda[0].find(ida), std::string::npos) << ida << "\n" << avisosIda[0];
        EXPECT_NE(avisosVolta[0].find(std::string("planilha C100, ") + volta), std::string::npos) << volta << "\n"
                                                                                                  << avisosVolta[0];
    }

    // Text cells, as the file wrote them.
    for (const auto& planilha : lerComNossoLeitor(FPlanilha)) {
        if (planilha.Nome != "C100")
            continue;
        const auto& linha = planilha.Linhas.at(1);
        const auto& cabecalho = planilha.Linhas.at(0);
        for (std::size_t c = 0; c < cabecalho.size(); ++c) {
            const std::string nome = std::get<std::string>(cabecalho[c]);
            if (nome == "DT_DOC") {
                EXPECT_EQ(linha.at(c), TValorCelula(std::string("31022023")));
            } else if (nome == "VL_DOC") {
                EXPECT_EQ(linha.at(c), TValorCelula(std::string("50000.00")));
            }
        }
    }
}

// H005's total comes back as the sum of its H010 items, and the warning tells the old and new value.
TEST_F(EfdExcelIdaEVolta, TotalRecalculadoDiferenteEhAvisado)
{
    const fs::path entrada = fixtureFidelidade("efd-icms-inventario-centavo.txt");
    std::vector<std::string> volta;
    std::string esperado = lerBytes(entrada);
    const std::string antes = "|H005|31122022|100,00|01|";
    esperado.replace(esperado.find(antes), antes.size(), "|H005|31122022|100,01|01|");
    EXPECT_EQ(idaEVolta(kTipos[0], entrada, "inventario", nullptr, &volta), esperado);
    EXPECT_EQ(volta,
              (std::vector<std::string>{"1 total foi recalculado pela soma dos registros filhos e difere do valor da "
                                        "planilha:\nregistro H005, campo VL_INV, arquivo "
                                        "11222333000181|01012023|31012023|123456789: 100,00 → 100,01"}));
}

// A workbook opened and saved again by LibreOffice (its own shared strings, styles and date formats)
// converts back to the very same text.
TEST_F(EfdExcelIdaEVolta, PlanilhaSalvaPeloLibreOfficeVoltaAoMesmoTexto)
{
    const auto& ecf = kTipos[2];
    const auto& ecd = kTipos[3];
    const auto layoutEcd = layoutDe(ecd);
    const fs::path sinteticoEcd = FPasta / "ecd_sintetico.txt";
    {
        std::ofstream arquivo(sinteticoEcd, std::ios::binary);
        gerador::TGeradorSped(*layoutEcd, {}).gerar(arquivo);
    }
    const std::vector<std::pair<const TTipoSped*, fs::path>> casos{
        {&ecf, fs::path(CORVANE_TEST_DATA) / "fixtures/sped/ecf/tecnofisc__ecf-layout-8_TRANSCRIBED.txt"},
        {&ecd, sinteticoEcd}};
    // One LibreOffice run for all workbooks: starting it is the slow part.
    std::vector<fs::path> planilhas;
    std::string comando = "soffice --headless -env:UserInstallation=file://" + (FPasta / "perfil-lo").string() +
                          " --convert-to xlsx --outdir '" + (FPasta / "libreoffice").string() + "'";
    for (const auto& [tipo, entrada] : casos) {
        const fs::path pasta = FPasta / ("lo_" + std::string(tipo->Pasta));
        fs::create_directories(pasta);
        fs::copy_file(entrada, pasta / entrada.filename());
        planilhas.push_back(paraPlanilha(*tipo, {pasta / entrada.filename()}));
        comando += " '" + planilhas.back().string() + "'";
    }
    ASSERT_EQ(std::system((comando + " >/dev/null 2>&1").c_str()), 0) << comando;
    for (std::size_t i = 0; i < casos.size(); ++i) {
        const TTipoSped& tipo = *casos[i].first;
        SCOPED_TRACE(planilhas[i].filename().string());
        const fs::path salva = FPasta / "libreoffice" / planilhas[i].filename();
        ASSERT_TRUE(fs::exists(salva));
        const fs::path pasta = planilhas[i].parent_path();
        fs::create_directories(pasta / "direto");
        fs::create_directories(pasta / "relida");
        const auto direto = paraTextos(tipo, planilhas[i], pasta / "direto");
        const auto relida = paraTextos(tipo, salva, pasta / "relida");
        ASSERT_EQ(direto.size(), 1u);
        ASSERT_EQ(relida.size(), 1u);
        EXPECT_EQ(lerBytes(relida[0]), lerBytes(direto[0]));
    }
}

} // namespace
} // namespace corvane::teste
