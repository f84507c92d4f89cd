// Each rule on a small valid file of each kind: the file gives no finding, and each mutated copy
// gives exactly the findings listed (line, rule, field) and nothing else.
#include "ApoioValidacao.h"
#include "PastaTemporaria.h"

#include <gtest/gtest.h>

namespace corvane::teste {
namespace {

// Nome becomes the gtest parameter name, so each must be unique and use only letters, digits and
// underscores; Esperados may be listed in any order.
struct TCaso {
    std::string Nome;
    std::string Fixture;
    std::vector<TMutacao> Mutacoes;
    std::vector<TAchadoResumido> Esperados;
};

// Lines of efd_icms.txt the cases name.
constexpr int l0000 = 1, l0150 = 3, l0150Cpf = 4, l0190 = 5, lC100 = 9, lC190 = 10, lC990 = 12, lE001 = 13, lE100 = 14,
              lH001 = 16, lH005 = 17, lH010 = 18, l9001 = 20, l9900Abertura = 21, l9900C190 = 29, l9990 = 42,
              l9999 = 43;
// Only used cut to 43 characters, by chave_tamanho.
const std::string chaveValida = "52260111444777000161550010000001231123456785";
// An E110 line whose value fields are all 0,00; ocorrencia_por_pai inserts it twice.
const std::string e110 = "|E110|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|";

// formato_texto_acentuado_no_limite uses 100 copies of Ç: 100 characters, but more bytes with a
// UTF-8 execution character set.
std::string repetir(const std::string& aTexto, int aVezes)
{
    std::string resultado;
    for (int i = 0; i < aVezes; ++i)
        resultado += aTexto;
    return resultado;
}

std::vector<TCaso> casos()
{
    const std::string icms = "efd_icms.txt";
    return {
        {"icms_valido", icms, {}, {}},
        {"contrib_valido", "efd_contrib.txt", {}, {}},
        {"ecd_valido", "ecd.txt", {}, {}},
        {"ecf_valido", "ecf.txt", {}, {}},

        {"estrutura_sem_barra_final", icms, {trocarLinha(2, "|0001|0")}, {{2, "ESTRUTURA", ""}}},
        {"estrutura_caractere_de_controle",
         icms,
         {trocarCampo(l0150, 3, "FORNECEDOR\x01LTDA")},
         {{l0150, "ESTRUTURA", ""}}},
        {"estrutura_byte_fora_do_utf8_marcado",
         icms,
         {comMarcaUtf8(), trocarCampo(l0150, 3, "FORNECEDOR \xE9")},
         {{l0150, "ESTRUTURA", ""}}},
        {"estrutura_texto_apos_9999", icms, {acrescentarAoFim("|9900|C100|1|\r\n")}, {{l9999 + 1, "ESTRUTURA", ""}}},
        {"estrutura_assinatura_apos_9999",
         icms,
         {acrescentarAoFim("SBRCAAEPDR0\x80\x06\x09*\x86H\x86\xF7\r\n\x01\x02")},
         {}},
        {"estrutura_linhas_vazias_no_fim", icms, {acrescentarAoFim("\r\n\r\n")}, {}},
        {"estrutura_linha_vazia_no_meio",
         icms,
         {inserirLinha(l9001, "")},
         {{l9001, "ESTRUTURA", ""}, {l9999 + 1, "CONTAGEM", "QTD_LIN"}}},

        // A multi-line text without its end marker takes the rest of the file.
        {"estrutura_texto_sem_fim",
         "ecd.txt",
         {trocarLinha(14, "|J800|010|NOTAS|ABC|{texto sem fim")},
         {{14, "ESTRUTURA", ""}, {14, "CAMPOS", ""}, {36, "BLOCO", ""}, {36, "BLOCO", ""}}},

        // An unknown record still counts as a line of its block, but not as the type it replaced.
        {"registro_desconhecido",
         icms,
         {trocarLinha(l0150Cpf, "|0XYZ|P2|")},
         {{l0150Cpf, "REGISTRO", ""}, {23, "CONTAGEM", "QTD_REG_BLC"}, {l9990, "CONTAGEM", "REG_BLC"}}},
        {"campos_a_mais", icms, {trocarLinha(l0190, "|0190|UN|UNIDADE|X|")}, {{l0190, "CAMPOS", ""}}},
        {"campos_a_menos", icms, {trocarLinha(l0190, "|0190|UN|")}, {{l0190, "CAMPOS", ""}}},

        {"hierarquia_filho_antes_do_pai", icms, {permutarLinhas(lH005, lH010)}, {{lH005, "HIERARQUIA", ""}}},
        // Outside block E and not under its E001: one finding each.
        {"hierarquia_fora_do_bloco",
         icms,
         {permutarLinhas(lE001, lE100)},
         {{lE001, "HIERARQUIA", ""}, {lE001, "HIERARQUIA", ""}}},
        {"ocorrencia_9900_repetido",
         icms,
         {trocarLinha(22, "|9900|0000|1|")},
         {{22, "OCORRENCIA", "REG_BLC"}, {l9990, "CONTAGEM", "REG_BLC"}}},
        {"bloco_fora_de_ordem", icms, {girarLinhas(lE001, lH001, 19)}, {{17, "BLOCO", ""}}},
        {"bloco_arquivo_sem_encerramento", icms, {removerLinhas(l9001, l9999)}, {{19, "BLOCO", ""}}},
        {"bloco_aberto_no_fim", icms, {removerLinhas(19, l9999)}, {{lH010, "BLOCO", ""}, {lH010, "BLOCO", ""}}},

        {"contagem_bloco", icms, {trocarCampo(lC990, 2, "6")}, {{lC990, "CONTAGEM", "QTD_LIN_C"}}},
        {"contagem_9900", icms, {trocarCampo(l9900Abertura, 3, "2")}, {{l9900Abertura, "CONTAGEM", "QTD_REG_BLC"}}},
        {"contagem_9900_ausente", icms, {trocarLinha(l9900C190, "|9900|D100|0|")}, {{l9990, "CONTAGEM", "REG_BLC"}}},
        {"contagem_9990", icms, {trocarCampo(l9990, 2, "25")}, {{l9990, "CONTAGEM", "QTD_LIN_9"}}},
        {"contagem_9999", icms, {trocarCampo(l9999, 2, "44")}, {{l9999, "CONTAGEM", "QTD_LIN"}}},
        {"contagem_bloco_contrib", "efd_contrib.txt", {trocarCampo(11, 2, "5")}, {{11, "CONTAGEM", "QTD_LIN_A"}}},
        // The ECD's 9990 counts the 9999 line, the ECF's does not.
        {"contagem_9990_ecd", "ecd.txt", {trocarCampo(35, 2, "20")}, {{35, "CONTAGEM", "QTD_LIN_9"}}},
        {"contagem_9990_ecf", "ecf.txt", {trocarCampo(16, 2, "12")}, {{16, "CONTAGEM", "QTD_LIN"}}},

        {"formato_ponto_decimal", icms, {trocarCampo(lC190, 5, "600.00")}, {{lC190, "FORMATO", "VL_OPR"}}},
        {"formato_letra", icms, {trocarCampo(lC190, 5, "6O0,00")}, {{lC190, "FORMATO", "VL_OPR"}}},
        {"formato_casas_demais", icms, {trocarCampo(lC190, 5, "600,001")}, {{lC190, "FORMATO", "VL_OPR"}}},
        // ALIQ_ICMS takes 6 digits, its 2 decimals included; NOME 100 characters, not bytes.
        {"formato_digitos_demais", icms, {trocarCampo(lC190, 4, "12345,00")}, {{lC190, "FORMATO", "ALIQ_ICMS"}}},
        {"formato_texto_longo", icms, {trocarCampo(l0150, 3, std::string(101, 'A'))}, {{l0150, "FORMATO", "NOME"}}},
        {"formato_texto_acentuado_no_limite",
         icms,
         {comMarcaUtf8(), trocarCampo(l0150, 3, repetir("\u00C7", 100))},
         {}},
        // Two E110 under one E100, the counts mended: only the occurrence is wrong.
        {"ocorrencia_por_pai",
         icms,
         {inserirLinha(lE100 + 1, e110), inserirLinha(lE100 + 1, e110), trocarCampo(lE100 + 3, 2, "5"),
          inserirLinha(35, "|9900|E110|2|"), trocarCampo(42, 3, "22"), trocarCampo(45, 2, "25"),
          trocarCampo(46, 2, "46")},
         {{lE100 + 2, "OCORRENCIA", ""}}},
        {"data_inexistente", icms, {trocarCampo(lE100, 2, "31022026")}, {{lE100, "DATA", "DT_INI"}}},
        {"data_zeros", icms, {trocarCampo(lE100, 2, "00000000")}, {{lE100, "DATA", "DT_INI"}}},
        {"periodo_apuracao_fora", icms, {trocarCampo(lE100, 3, "28022026")}, {{lE100, "PERIODO", "DT_FIN"}}},
        {"periodo_entrada_depois_do_fim", icms, {trocarCampo(lC100, 11, "01022026")}, {{lC100, "PERIODO", "DT_E_S"}}},
        // A document of an earlier month entered in this period is no fault.
        {"periodo_documento_anterior",
         icms,
         {trocarCampo(lC100, 9, "52251211444777000161550010000001231123456780"), trocarCampo(lC100, 10, "15122025")},
         {}},

        {"cnpj_digito", icms, {trocarCampo(l0000, 7, "11222333000182")}, {{l0000, "CNPJ", "CNPJ"}}},
        {"cnpj_tamanho", icms, {trocarCampo(l0000, 7, "1122233300018")}, {{l0000, "CNPJ", "CNPJ"}}},
        {"cpf_digito", icms, {trocarCampo(l0150Cpf, 6, "52998224726")}, {{l0150Cpf, "CPF", "CPF"}}},
        {"chave_digito",
         icms,
         {trocarCampo(lC100, 9, "52260111444777000161550010000001231123456784")},
         {{lC100, "CHAVE", "CHV_NFE"}}},
        {"chave_tamanho", icms, {trocarCampo(lC100, 9, chaveValida.substr(0, 43))}, {{lC100, "CHAVE", "CHV_NFE"}}},
        {"chave_modelo",
         icms,
         {trocarCampo(lC100, 9, "52260111444777000161650010000001231123456788")},
         {{lC100, "CHAVE", "CHV_NFE"}}},
        {"chave_ano_mes",
         icms,
         {trocarCampo(lC100, 9, "52251211444777000161550010000001231123456780")},
         {{lC100, "CHAVE", "CHV_NFE"}}},
        {"chave_emitente",
         icms,
         {trocarCampo(lC100, 9, "52260111222333000181550010000001231123456785")},
         {{lC100, "CHAVE", "CHV_NFE"}}},

        {"referencia_participante", icms, {trocarCampo(lC100, 4, "P9")}, {{lC100, "REFERENCIA", "COD_PART"}}},
        {"referencia_unidade", icms, {trocarCampo(lH010, 3, "KG")}, {{lH010, "REFERENCIA", "UNID"}}},
        {"referencia_unidade_outra_caixa", icms, {trocarCampo(lH010, 3, "un")}, {}},
        {"referencia_item", icms, {trocarCampo(lH010, 2, "I9")}, {{lH010, "REFERENCIA", "COD_ITEM"}}},
        {"referencia_participante_contrib",
         "efd_contrib.txt",
         {trocarCampo(14, 4, "P9")},
         {{14, "REFERENCIA", "COD_PART"}}},
        {"referencia_conta_ecd", "ecd.txt", {trocarCampo(10, 2, "9.99")}, {{10, "REFERENCIA", "COD_CTA"}}},
        {"referencia_centro_de_custo_ecd", "ecd.txt", {trocarCampo(10, 3, "CC9")}, {{10, "REFERENCIA", "COD_CCUS"}}},

        {"total_documento", icms, {trocarCampo(lC100, 22, "181,00")}, {{lC100, "TOTAL", "VL_ICMS"}}},
        {"total_documento_cancelado", icms, {trocarCampo(lC100, 6, "02"), trocarCampo(lC100, 22, "181,00")}, {}},
        {"total_inventario", icms, {trocarCampo(lH005, 3, "51,00")}, {{lH005, "TOTAL", "VL_INV"}}},
    };
}

class TesteRegras : public ::testing::TestWithParam<TCaso> {};

TEST_P(TesteRegras, DaExatamenteOsAchadosEsperados)
{
    const TCaso& caso = GetParam();
    // Each case reads the fixture again, so one case's mutations never reach another.
    TTextoSped texto = lerFixtureValidacao(caso.Fixture);
    // An empty list means the fixture gave no CR LF lines, leaving the line-numbered mutations
    // nothing to work on.
    ASSERT_FALSE(texto.Linhas.empty());
    // Mutations run in list order, and later line numbers count the lines earlier ones inserted,
    // as in ocorrencia_por_pai.
    for (const auto& mutacao : caso.Mutacoes)
        mutacao(texto);
    TPastaTemporaria pasta;
    // Each case writes its file under the fixture's name in a fresh temporary folder.
    const TColetor coletor = validar(pasta.escrever(caso.Fixture, texto.bytes()));
    std::vector<TAchadoResumido> esperados = caso.Esperados;
    // resumidos() is sorted, so sorting the expectations makes the comparison ignore the order in
    // which findings are emitted or listed.
    std::sort(esperados.begin(), esperados.end());
    std::string achados;
    // Lists each finding with its value and message; they are printed only when the comparison
    // fails.
    for (const auto& achado : coletor.Achados)
        achados += "\n  " + std::to_string(achado.Linha) + " " + std::string(validacao::nomeRegra(achado.Regra)) + " " +
                   achado.Campo + " \"" + achado.Valor + "\": " + achado.Mensagem;
    EXPECT_EQ(coletor.resumidos(), esperados) << "achados:" << achados;
}

// casos() is evaluated once at registration, and the lambda gives each Nome as the test's name
// suffix.
INSTANTIATE_TEST_SUITE_P(Validacao, TesteRegras, ::testing::ValuesIn(casos()),
                         [](const ::testing::TestParamInfo<TCaso>& aInfo) { return aInfo.param.Nome; });

} // namespace
} // namespace corvane::teste
