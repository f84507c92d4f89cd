/*
 * Builds what the layout tests compare against. It reads the committed sped-layouts.json through
 * the program's own TSpedConfig and parses the tab-separated official tables under
 * layouts/tabelas. montarEsperados then applies the project's corrections on top of those tables
 * to form each kind's expected records, and tiposEsperados caches the result in a static on first
 * use. layoutDoRepositorio keeps the document text in a static but parses a fresh layout on every
 * call. The lookup helpers return the first record or block with the given name, or nullptr.
 */
#include "LayoutsTeste.h"

#include "PastaTemporaria.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>

namespace corvane::teste {
namespace {

// Splits on every separator and keeps empty pieces, so the result is never empty: "a\tb" gives two
// parts, "a\t" gives "a" and "", and an empty line gives one empty part.
std::vector<std::string> dividir(const std::string& aLinha, char aSeparador)
{
    std::vector<std::string> partes(1);
    for (char c : aLinha) {
        if (c == aSeparador)
            partes.emplace_back();
        else
            partes.back() += c;
    }
    return partes;
}

// Inserts aNovo right after the first record named aAnterior, keeping table order; a missing
// anchor throws std::runtime_error instead of appending.
void inserirDepois(std::vector<TRegistroOficial>& aRegistros, const std::string& aAnterior, TRegistroOficial aNovo)
{
    auto anterior =
        std::find_if(aRegistros.begin(), aRegistros.end(), [&](const auto& r) { return r.Nome == aAnterior; });
    if (anterior == aRegistros.end())
        throw std::runtime_error("registro " + aAnterior + " ausente da tabela");
    aRegistros.insert(anterior + 1, std::move(aNovo));
}

// Mutable lookup for mending the expectations; a missing name throws, which stops montarEsperados
// instead of returning null.
TRegistroOficial& registro(std::vector<TRegistroOficial>& aRegistros, const std::string& aNome)
{
    for (auto& r : aRegistros)
        if (r.Nome == aNome)
            return r;
    throw std::runtime_error("registro " + aNome + " ausente da tabela");
}

std::vector<TTipoEsperado> montarEsperados()
{
    std::vector<TTipoEsperado> tipos;

    TTipoEsperado icms{TTipoConfig::configEfdICMS,         "EFD_ICMS", "efd_icms_ipi.tsv",
                       tabelaOficial("efd_icms_ipi.tsv"),  {},         {},
                       {"CNPJ", "DT_INI", "DT_FIN", "IE"}, {}};
    // The superseded table supplies records the current table no longer lists; copies of 0210 and
    // 1600 go in after 0206 and 1510.
    const auto antigos = tabelaOficial("efd_icms_ipi_superseded.tsv");
    inserirDepois(icms.Registros, "0206", *localizarRegistro(antigos, "0210"));
    inserirDepois(icms.Registros, "1510", *localizarRegistro(antigos, "1600"));
    // Campos is zero-based: index 28 is the record's 29th field, and index 34 is its 35th.
    registro(icms.Registros, "C170").Campos[28].Nome = "ALIQ_PIS_QUANT";
    registro(icms.Registros, "C170").Campos[34].Nome = "ALIQ_COFINS_QUANT";
    tipos.push_back(std::move(icms));

    TTipoEsperado contrib{TTipoConfig::configEFDContribuicoes,
                          "EFD_CONTRIB",
                          "efd_contribuicoes.tsv",
                          tabelaOficial("efd_contribuicoes.tsv"),
                          {},
                          {},
                          {"CNPJ", "DT_INI", "DT_FIN"},
                          {}};
    registro(contrib.Registros, "C199").Campos[2].Nome = "NUM_DOC_IMP";
    tipos.push_back(std::move(contrib));

    // ECD: I550 and I555 get 98 generic trailing columns and the other listed records get 8. J800
    // and J801 pair a rich-text field with its end marker, and the last list names the records
    // whose generic columns are numbered from CAMPO_ADICIONAL_01.
    TTipoEsperado ecd{
        TTipoConfig::configECD,
        "ECD",
        "ecd.tsv",
        tabelaOficial("ecd.tsv"),
        {{"I550", 98}, {"I555", 98}, {"I155", 8}, {"I157", 8}, {"I200", 8}, {"I250", 8}, {"I310", 8}, {"I355", 8}},
        {{"J800", {"ARQ_RTF", "J800FIM"}}, {"J801", {"ARQ_RTF", "J801FIM"}}},
        {"CNPJ", "DT_INI", "DT_FIN"},
        {"I155", "I157", "I200", "I250", "I310", "I355"}};
    registro(ecd.Registros, "K200").Nivel = 3;
    registro(ecd.Registros, "K200").Pai = "K030";
    registro(ecd.Registros, "K210").Nivel = 4;
    registro(ecd.Registros, "K300").Pai = "K030";
    tipos.push_back(std::move(ecd));

    TTipoEsperado ecf{
        TTipoConfig::configECF,       "ECF", "ecf.tsv",
        tabelaOficial("ecf.tsv"),     {},    {{"Y800", {"ARQ_RTF", "Y800FIM"}}, {"W300", {"OBSERVACAO", "W300FIM"}}},
        {"CNPJ", "DT_INI", "DT_FIN"}, {}};
    // Index 11 is the 12th field of each of these four records, which is retyped as numeric.
    for (const char* nome : {"L100", "P100", "S100", "U100"})
        registro(ecf.Registros, nome).Campos[11].Tipo = "N";
    // S990 is added by hand at level 1 with no parent, holding only REG and QTD_LIN.
    inserirDepois(ecf.Registros, "S700",
                  TRegistroOficial{"S990", 1, "", {{"REG", "C", "", false}, {"QTD_LIN", "N", "", false}}});
    ecf.CamposEmConflito.insert("0000.EVENTO_SCP");
    tipos.push_back(std::move(ecf));
    return tipos;
}

} // namespace

std::filesystem::path pastaLayouts()
{
    return std::filesystem::path(CORVANE_SOURCE_DIR) / "layouts";
}

std::unique_ptr<TEfdConfiguracoes> layoutDoRepositorio(TTipoConfig aTipo)
{
    // Read once per process; each call parses the text anew, so every caller owns its own layout
    // and may change it.
    static const std::string documento = lerBytes(pastaLayouts() / "sped-layouts.json");
    auto layout = TSpedConfig::NewDeTexto(aTipo, documento)->GetConfig();
    // Only blocks valid in the last entry of VERSOES are kept, as the official tables describe;
    // with no versions listed, every block stays.
    if (layout && !layout->VERSOES.empty()) {
        const std::string atual = layout->VERSOES.back().CODIGO;
        std::erase_if(layout->BLOCOS, [&](const auto& bloco) { return !bloco->validoNaVersao(atual); });
    }
    return layout;
}

std::vector<std::string> registrosDoDocumento(TTipoConfig aTipo)
{
    // No version filter here: a record found in several versions appears once, at its first
    // position.
    const auto layout = TSpedConfig::NewDeTexto(aTipo, lerBytes(pastaLayouts() / "sped-layouts.json"))->GetConfig();
    std::vector<std::string> nomes;
    for (const auto& bloco : layout->BLOCOS)
        if (std::find(nomes.begin(), nomes.end(), bloco->NOME) == nomes.end())
            nomes.push_back(bloco->NOME);
    return nomes;
}

std::vector<TRegistroOficial> tabelaOficial(const std::string& aArquivo)
{
    // The first line is the header. Each column name maps to its index, so the body is read by
    // name whatever the column order.
    std::istringstream texto(lerBytes(pastaLayouts() / "tabelas" / aArquivo));
    std::string linha;
    std::getline(texto, linha);
    std::map<std::string, std::size_t> coluna;
    const auto cabecalho = dividir(linha, '\t');
    for (std::size_t i = 0; i < cabecalho.size(); ++i)
        coluna[cabecalho[i]] = i;

    std::vector<TRegistroOficial> registros;
    while (std::getline(texto, linha)) {
        const auto celulas = dividir(linha, '\t');
        const auto celula = [&](const char* aNome) { return celulas.at(coluna.at(aNome)); };
        // Rows of one record are consecutive, and a new record starts whenever the name differs
        // from the previous row's. A short row or an absent column throws std::out_of_range from
        // at().
        if (registros.empty() || registros.back().Nome != celula("record"))
            registros.push_back({celula("record"), std::stoi(celula("level")), celula("parent"), {}});
        registros.back().Campos.push_back(
            {celula("field_name"), celula("type"), celula("decimals"), celula("is_date") == "1"});
    }
    return registros;
}

const std::vector<TTipoEsperado>& tiposEsperados()
{
    // Built on the first call; a throw from montarEsperados reaches that caller.
    static const std::vector<TTipoEsperado> tipos = montarEsperados();
    return tipos;
}

const TRegistroOficial* localizarRegistro(const std::vector<TRegistroOficial>& aRegistros, const std::string& aNome)
{
    for (const auto& r : aRegistros)
        if (r.Nome == aNome)
            return &r;
    return nullptr;
}

const TBLOCOS* localizarBloco(const TEfdConfiguracoes& aLayout, const std::string& aNome)
{
    for (const auto& bloco : aLayout.BLOCOS)
        if (bloco->NOME == aNome)
            return bloco.get();
    return nullptr;
}

} // namespace corvane::teste
