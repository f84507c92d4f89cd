// The committed SPED layouts against the official tables and the flags the way back relies on.
#include "LayoutsTeste.h"

#include <gtest/gtest.h>

#include <set>
#include <tuple>

namespace corvane::teste {
namespace {

// The date flag wins; otherwise N or NS with decimals gives FLOAT. N without decimals, like any
// other type, stays STRING.
std::string tipoEsperado(const TCampoOficial& aCampo)
{
    if (aCampo.Data)
        return "DATE";
    if ((aCampo.Tipo == "N" || aCampo.Tipo == "NS") && !aCampo.Decimais.empty())
        return "FLOAT";
    return "STRING";
}

// A block opener has four characters ending in 001, with 0001 excluded: "C001" opens a block,
// while "0001" and "C0010" do not.
bool abreBloco(const std::string& aNome)
{
    return aNome.size() == 4 && aNome.substr(1) == "001" && aNome != "0001";
}
// A block closer has four characters ending in 990, such as "C990" or "9990"; the file's last
// record, 9999, also closes.
bool fechaBloco(const std::string& aNome)
{
    return (aNome.size() == 4 && aNome.substr(1) == "990") || aNome == "9999";
}

TEST(LayoutsSped, TemCadaRegistroECampoDasTabelasOficiais)
{
    for (const auto& esperado : tiposEsperados()) {
        SCOPED_TRACE(esperado.Nome);
        const auto layout = layoutDoRepositorio(esperado.Tipo);
        ASSERT_NE(layout, nullptr);
        EXPECT_EQ(layout->NOME, esperado.Nome);

        std::vector<std::string> nomesEsperados, nomes;
        for (const auto& r : esperado.Registros)
            nomesEsperados.push_back(r.Nome);
        for (const auto& b : layout->BLOCOS)
            nomes.push_back(b->NOME);
        // ASSERT ends this kind here, because the checks below look each block up by name.
        ASSERT_EQ(nomes, nomesEsperados) << "registros na ordem oficial";

        std::size_t campos = 0, camposOficiais = 0;
        for (const auto& registro : esperado.Registros) {
            SCOPED_TRACE(registro.Nome);
            const TBLOCOS& bloco = *localizarBloco(*layout, registro.Nome);
            const auto genericas =
                esperado.ColunasGenericas.count(registro.Nome) ? esperado.ColunasGenericas.at(registro.Nome) : 0;
            // The columns are the official fields plus the record's generic columns: an ECD I550
            // has its official fields plus 98.
            ASSERT_EQ(bloco.COLUNAS.size(), registro.Campos.size() + genericas);
            for (std::size_t i = 0; i < bloco.COLUNAS.size(); ++i) {
                const TCOLUNAS& coluna = *bloco.COLUNAS[i];
                EXPECT_EQ(coluna.Numero, static_cast<int>(i) + 1) << coluna.NomeColuna;
                // Generic columns have only their number checked here; their names and types are
                // checked in RichTextEColunasOpcionaisSoOndeOLayoutVaria.
                if (i >= registro.Campos.size())
                    continue;
                const TCampoOficial& campo = registro.Campos[i];
                EXPECT_EQ(coluna.NomeColuna, campo.Nome);
                // A record's rich-text field is typed RTF whatever the table says.
                const bool rich =
                    esperado.RichText.count(registro.Nome) && esperado.RichText.at(registro.Nome).first == campo.Nome;
                EXPECT_EQ(coluna.Tipo, rich ? "RTF" : tipoEsperado(campo)) << campo.Nome;
                // Tamanho holds the decimal places of a FLOAT column and is 0 for every other
                // type.
                EXPECT_EQ(coluna.Tamanho, coluna.Tipo == "FLOAT" ? std::stoi(campo.Decimais) : 0) << campo.Nome;
            }
            campos += bloco.COLUNAS.size() - genericas;
            camposOficiais += registro.Campos.size();
        }
        // Official fields summed over the whole kind, generic columns left out.
        EXPECT_EQ(campos, camposOficiais);
    }
}

TEST(LayoutsSped, AbreFechaEPendura)
{
    for (const auto& esperado : tiposEsperados()) {
        SCOPED_TRACE(esperado.Nome);
        const auto layout = layoutDoRepositorio(esperado.Tipo);
        ASSERT_NE(layout, nullptr);
        std::vector<std::string> aberturas, fechamentos;
        for (const auto& b : layout->BLOCOS) {
            SCOPED_TRACE(b->NOME);
            // Every block needs an official record, whether from the table or added by the
            // project.
            const TRegistroOficial& oficial = *localizarRegistro(esperado.Registros, b->NOME);
            if (b->BLOCOABERTURA)
                aberturas.push_back(b->NOME);
            if (b->BLOCOFECHAMENTO)
                fechamentos.push_back(b->NOME);
            // The key flags follow from the name alone: openers like C001 and closers like C990 or
            // 9999.
            EXPECT_EQ(b->BLOCOABERTURACHAVE, abreBloco(b->NOME));
            EXPECT_EQ(b->BlocoFechamentoChave, fechaBloco(b->NOME));
            EXPECT_FALSE(b->ValidaSomenteComFilho);
            // 0000 is the root at level 0, and a block opener sits at level 1 with no parent. A
            // closer has no parent and its level is not checked. Every other record, 0001
            // included, keeps the official level and parent.
            if (b->NOME == "0000") {
                EXPECT_EQ(b->NIVEL, 0);
                EXPECT_EQ(b->BLOCOPAI, "");
            } else if (abreBloco(b->NOME)) {
                EXPECT_EQ(b->NIVEL, 1);
                EXPECT_EQ(b->BLOCOPAI, "") << "a linha de abertura começa pela identificação do arquivo";
            } else if (fechaBloco(b->NOME)) {
                EXPECT_EQ(b->BLOCOPAI, "");
            } else {
                EXPECT_EQ(b->NIVEL, oficial.Nivel);
                EXPECT_EQ(b->BLOCOPAI, oficial.Pai);
            }
        }
        // Across all blocks of the kind, only 0000 opens the file and only 9999 closes it.
        EXPECT_EQ(aberturas, std::vector<std::string>{"0000"});
        EXPECT_EQ(fechamentos, std::vector<std::string>{"9999"});
        EXPECT_EQ(localizarBloco(*layout, "0001")->BLOCOPAI, "0000");
        EXPECT_EQ(localizarBloco(*layout, "9900")->BLOCOPAI, "9001");
    }

    // Apart from the per-kind checks, the ECF 9900 must carry these five columns in this order.
    const auto ecf = layoutDoRepositorio(TTipoConfig::configECF);
    std::vector<std::string> colunas9900;
    for (const auto& c : localizarBloco(*ecf, "9900")->COLUNAS)
        colunas9900.push_back(c->NomeColuna);
    EXPECT_EQ(colunas9900, (std::vector<std::string>{"REG", "REG_BLC", "QTD_REG_BLC", "VERSAO", "ID_TAB_DIN"}));
}

TEST(LayoutsSped, SoQuemTemFilhosAtualizaOPai)
{
    for (const auto& esperado : tiposEsperados()) {
        SCOPED_TRACE(esperado.Nome);
        const auto layout = layoutDoRepositorio(esperado.Tipo);
        ASSERT_NE(layout, nullptr);
        std::set<std::string> pais;
        for (const auto& b : layout->BLOCOS)
            if (!b->BLOCOPAI.empty())
                pais.insert(b->BLOCOPAI);
        // BlocoComAtualizacao must be set exactly on the blocks that some other block names as its
        // parent.
        for (const auto& b : layout->BLOCOS)
            EXPECT_EQ(b->BlocoComAtualizacao, pais.count(b->NOME) > 0) << b->NOME;
        // Parents come before their children: the reader registers a parent before its children arrive.
        std::set<std::string> vistos;
        for (const auto& b : layout->BLOCOS) {
            if (!b->BLOCOPAI.empty()) {
                EXPECT_TRUE(vistos.count(b->BLOCOPAI)) << b->NOME;
                // A child sits one level below its parent: a level-3 record's parent is at level
                // 2.
                EXPECT_EQ(localizarBloco(*layout, b->BLOCOPAI)->NIVEL, b->NIVEL - 1) << b->NOME;
            }
            vistos.insert(b->NOME);
        }
    }
}

TEST(LayoutsSped, IdentificacaoVemDoRegistroDeAbertura)
{
    for (const auto& esperado : tiposEsperados()) {
        SCOPED_TRACE(esperado.Nome);
        const auto layout = layoutDoRepositorio(esperado.Tipo);
        ASSERT_NE(layout, nullptr);
        const TBLOCOS& abertura = *localizarBloco(*layout, "0000");
        // The identification columns come in order, each named ID_ plus a 0000 field (for example
        // ID_CNPJ), and point at that field by its 1-based Numero.
        ASSERT_EQ(layout->IDS.size(), esperado.Ids.size());
        for (std::size_t i = 0; i < esperado.Ids.size(); ++i) {
            const TCOLUNAS& id = *layout->IDS[i];
            EXPECT_EQ(id.NomeColuna, "ID_" + esperado.Ids[i]);
            // At least 2, so an id never points at the first column; at most the column count, so
            // the index below stays in range.
            ASSERT_GE(id.Numero, 2);
            ASSERT_LE(id.Numero, static_cast<int>(abertura.COLUNAS.size()));
            const TCOLUNAS& campo = *abertura.COLUNAS[id.Numero - 1];
            EXPECT_EQ(campo.NomeColuna, esperado.Ids[i]);
            EXPECT_EQ(id.Tipo, campo.Tipo);
        }
    }
}

TEST(LayoutsSped, RichTextEColunasOpcionaisSoOndeOLayoutVaria)
{
    for (const auto& esperado : tiposEsperados()) {
        SCOPED_TRACE(esperado.Nome);
        const auto layout = layoutDoRepositorio(esperado.Tipo);
        ASSERT_NE(layout, nullptr);
        for (const auto& b : layout->BLOCOS) {
            SCOPED_TRACE(b->NOME);
            const auto rich = esperado.RichText.find(b->NOME);
            // INDFIMRTF holds the end marker of a rich-text record (Y800FIM for the ECF Y800) and
            // is empty for every other record.
            EXPECT_EQ(b->INDFIMRTF, rich == esperado.RichText.end() ? "" : rich->second.second);
            const std::size_t oficiais = localizarRegistro(esperado.Registros, b->NOME)->Campos.size();
            for (std::size_t i = 0; i < b->COLUNAS.size(); ++i) {
                const TCOLUNAS& coluna = *b->COLUNAS[i];
                // A regular field is never optional: the way back would drop it when empty.
                const bool conflito = esperado.CamposEmConflito.count(b->NOME + "." + coluna.NomeColuna) > 0;
                // A column is optional exactly when it is generic or is a listed conflicting
                // field, such as ECF 0000.EVENTO_SCP.
                EXPECT_EQ(coluna.Opcional, i >= oficiais || conflito) << coluna.NomeColuna;
                if (i >= oficiais) {
                    const bool adicionais = esperado.CamposAdicionais.count(b->NOME) > 0;
                    // Generic columns take the last official field's name and are numbered from
                    // 02, so ECD I550's 98 run from _02 to _99. Records in CamposAdicionais are
                    // numbered from CAMPO_ADICIONAL_01 instead, so I155's eight run from _01 to
                    // _08.
                    const std::string base = adicionais ? "CAMPO_ADICIONAL" : b->COLUNAS[oficiais - 1]->NomeColuna;
                    const int n = static_cast<int>(i - oficiais) + (adicionais ? 1 : 2);
                    // Numbers below 10 get a leading zero: 9 gives _09, and 10 gives _10.
                    EXPECT_EQ(coluna.NomeColuna, base + (n < 10 ? "_0" : "_") + std::to_string(n));
                    EXPECT_EQ(coluna.Tipo, "STRING");
                }
            }
        }
    }
}

TEST(LayoutsSped, TotaisSoOndeARegraOficialSoma)
{
    // (kind, parent, parent field, child, child field)
    using TTotal = std::tuple<std::string, std::string, std::string, std::string, std::string>;
    // These are the only totals the layouts may hold, all in the EFD ICMS; any other flagged
    // total, or a missing one, fails the final comparison.
    const std::set<TTotal> esperados = {
        {"EFD_ICMS", "C100", "VL_BC_ICMS", "C190", "VL_BC_ICMS"},
        {"EFD_ICMS", "C100", "VL_ICMS", "C190", "VL_ICMS"},
        {"EFD_ICMS", "C100", "VL_BC_ICMS_ST", "C190", "VL_BC_ICMS_ST"},
        {"EFD_ICMS", "C100", "VL_ICMS_ST", "C190", "VL_ICMS_ST"},
        {"EFD_ICMS", "C100", "VL_IPI", "C190", "VL_IPI"},
        {"EFD_ICMS", "H005", "VL_INV", "H010", "VL_ITEM"},
    };
    std::set<TTotal> encontrados;
    for (const auto& esperado : tiposEsperados()) {
        const auto layout = layoutDoRepositorio(esperado.Tipo);
        ASSERT_NE(layout, nullptr);
        std::set<std::pair<std::string, std::string>> somados, usados;
        for (const auto& b : layout->BLOCOS) {
            for (const auto& c : b->COLUNAS) {
                // TotalizaNoFilho marks a parent field summed from its children; TotalizaPai marks
                // a child field that feeds the parent's NomeColunaTotaliza. Both kinds of field
                // must be FLOAT.
                if (c->TotalizaNoFilho) {
                    EXPECT_EQ(c->Tipo, "FLOAT") << b->NOME << " " << c->NomeColuna;
                    somados.insert({b->NOME, c->NomeColuna});
                }
                if (!c->TotalizaPai) {
                    // A field that feeds no parent must name no parent field.
                    EXPECT_TRUE(c->NomeColunaTotaliza.empty());
                    continue;
                }
                EXPECT_EQ(c->Tipo, "FLOAT") << b->NOME << " " << c->NomeColuna;
                encontrados.insert({esperado.Nome, b->BLOCOPAI, c->NomeColunaTotaliza, b->NOME, c->NomeColuna});
                usados.insert({b->BLOCOPAI, c->NomeColunaTotaliza});
            }
        }
        // Every summed field of a parent is fed by a child and the other way round.
        EXPECT_EQ(somados, usados) << esperado.Nome;
    }
    EXPECT_EQ(encontrados, esperados);
}

} // namespace
} // namespace corvane::teste
