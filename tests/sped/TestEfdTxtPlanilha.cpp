// From the collected rows to the workbook: sheets, blocks, split, formats, values, saving.
#include "TestEfdTxtApoio.h"

#include "Comum.Erros.h"
#include "Comum.Regional.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

namespace corvane::teste {
namespace {

const char* const cabecalhoEfd = "|0000|01012024|EMPRESA A|11111111000191|\n|C001|0|\n";

// A file with aLinhas lines of record type X after its opening line.
std::filesystem::path arquivoGrande(const TPastaTemporaria& aPasta, int64_t aLinhas)
{
    const auto caminho = aPasta / "grande.txt";
    std::ofstream arquivo(caminho, std::ios::binary);
    arquivo << "|0000|GRANDE|\n";
    std::string bloco;
    for (int64_t n = 1; n <= aLinhas; ++n) {
        bloco += "|X|";
        bloco += std::to_string(n);
        bloco += "|\n";
        if (bloco.size() > (1 << 20)) {
            arquivo << bloco;
            bloco.clear();
        }
    }
    arquivo << bloco << "|9999|0|\n";
    return caminho;
}

TEST(EfdTxtPlanilha, ARecordTypeIsSplitOverSheetsWithTheHeaderRepeated)
{
    struct TCaso {
        int64_t LinhasNaLista;  // header included
        std::vector<std::pair<std::string, int64_t>> Planilhas;
    };
    for (const TCaso& caso : {
             TCaso{2'500'000, {{"X", 1'000'000}, {"X_2", 1'000'001}, {"X_3", 500'001}}},
             TCaso{2'000'000, {{"X", 1'000'000}, {"X_2", 1'000'001}}},
         }) {
        SCOPED_TRACE(caso.LinhasNaLista);
        TPastaTemporaria pasta;
        TImportacaoTeste importacao(TTipoImportacaoEfdTXT::EFDContribuicoes);
        importacao.Excel->GuardarLinhas = false;
        // Every line is moved exactly once and in order: the numbers follow each other across sheets.
        int64_t ultimo = 0;
        int64_t cabecalhos = 0;
        importacao.Excel->AoGravarBloco = [&](const TPlanilhaMemoria& aPlanilha, const TMatrizValores& aBloco,
                                              int64_t aPrimeira) {
            if (aPlanilha.Nome.rfind("X", 0) != 0)
                return;
            for (std::size_t i = 0; i < aBloco.size(); ++i) {
                if (aPrimeira + static_cast<int64_t>(i) == 1) {
                    ASSERT_EQ(textoCelula(aBloco[i][0]), "REG");
                    ASSERT_EQ(textoCelula(aBloco[i][1]), "N");
                    ++cabecalhos;
                    continue;
                }
                ASSERT_EQ(textoCelula(aBloco[i][0]), "X");
                const auto* numero = std::get_if<double>(&aBloco[i][1]);
                ASSERT_NE(numero, nullptr);
                ASSERT_EQ(static_cast<int64_t>(*numero), ultimo + 1);
                ultimo = static_cast<int64_t>(*numero);
            }
        };
        ASSERT_TRUE(importacao.importar({arquivoGrande(pasta, caso.LinhasNaLista - 1).string()}));
        EXPECT_EQ(ultimo, caso.LinhasNaLista - 1);
        EXPECT_EQ(cabecalhos, static_cast<int64_t>(caso.Planilhas.size()));
        std::vector<std::pair<std::string, int64_t>> planilhas;
        for (const auto& planilha : importacao.Excel->Planilhas)
            if (planilha.Nome != "0000")
                planilhas.emplace_back(planilha.Nome, planilha.TotalLinhas);
        EXPECT_EQ(planilhas, caso.Planilhas);
    }
}

TEST(EfdTxtPlanilha, TheSheetCapacityIsAParameter)
{
    TPastaTemporaria pasta;
    TImportacaoTeste importacao(TTipoImportacaoEfdTXT::EFDContribuicoes, layoutsTeste(), 4);
    // Nine lines of X with the header: 4, 1 + 4, 1 + 1.
    ASSERT_TRUE(importacao.importar({arquivoGrande(pasta, 8).string()}));
    EXPECT_EQ(importacao.Excel->nomes(), (std::vector<std::string>{"0000", "X", "X_2", "X_3"}));
    EXPECT_EQ(importacao.linhas("X_3"),
              (std::vector<std::vector<std::string>>{{"REG", "N", "LINHA_ARQUIVO"}, {"X", "n:8", "n:9"}}));
    for (const auto& nome : {"X", "X_2", "X_3"})
        EXPECT_EQ(importacao.Excel->planilha(nome).Formatos.front(), "negrito A1:A1") << nome;
}

TEST(EfdTxtPlanilha, ALongListWithoutHeaderRepeatsNoLine)
{
    auto layouts = layoutsTeste();
    for (auto& layout : layouts["EfdConfiguracoes"])
        if (layout["NOME"] == "EFD_CONTRIB") {
            auto& blocos = layout["BLOCOS"];
            blocos.erase(std::remove_if(blocos.begin(), blocos.end(), [](const auto& b) { return b["NOME"] == "X"; }),
                         blocos.end());
        }
    TPastaTemporaria pasta;
    TImportacaoTeste importacao(TTipoImportacaoEfdTXT::EFDContribuicoes, layouts, 4);
    ASSERT_TRUE(importacao.importar({arquivoGrande(pasta, 9).string()}));
    EXPECT_EQ(importacao.Excel->nomes(), (std::vector<std::string>{"0000", "X", "X_2", "X_3"}));
    EXPECT_EQ(importacao.linhas("X_3"), (std::vector<std::vector<std::string>>{{"X", "9"}}));
}

TEST(EfdTxtPlanilha, RowsGoInBlocksOfAHundred)
{
    std::string texto = cabecalhoEfd;
    for (int i = 1; i <= 250; ++i)
        texto += "|C100|" + std::to_string(i) + "|05012024|1,00|\n";
    TPastaTemporaria pasta;
    TImportacaoTeste importacao(TTipoImportacaoEfdTXT::EfdICMS);
    ASSERT_TRUE(importacao.importar({pasta.escrever("efd.txt", texto).string()}));
    const auto& c100 = importacao.Excel->planilha("C100");
    EXPECT_EQ(c100.Blocos, (std::vector<std::pair<int64_t, int64_t>>{{1, 100}, {101, 200}, {201, 251}}));
}

TEST(EfdTxtPlanilha, ValuesAreConvertedByTheirColumnTypeOrKeptAsTheirText)
{
    struct TCaso {
        std::string Linha;
        std::vector<std::string> Valores;  // NUM_DOC, DT_DOC, VL_DOC
        int ComoTexto;                     // values that did not convert
    };
    for (const TCaso& caso : {
             TCaso{"|C100|0012|01022024|1234,56|", {"0012", "d:2024-02-01", "n:1234.56"}, 0},
             TCaso{"|C100|1,5|31022024|abc|", {"1,5", "31022024", "abc"}, 2},
             TCaso{"|C100||||", {"", "", ""}, 0},
             TCaso{"|C100|x|2024-02-01|1.234,56|", {"x", "2024-02-01", "1.234,56"}, 2},
             TCaso{"|C100|x|01022024|-0,5|", {"x", "d:2024-02-01", "n:-0.5"}, 0},
             TCaso{"|C100|x|01011899|50000.00|", {"x", "01011899", "50000.00"}, 2},
         }) {
        SCOPED_TRACE(caso.Linha);
        TPastaTemporaria pasta;
        TImportacaoTeste importacao(TTipoImportacaoEfdTXT::EfdICMS);
        const auto arquivo = pasta.escrever("efd.txt", cabecalhoEfd + caso.Linha + "\n");
        ASSERT_TRUE(importacao.importar({arquivo.string()}));
        // The record's last three fields, before its line number.
        const auto linha = importacao.linhas("C100").at(1);
        EXPECT_EQ(std::vector<std::string>(linha.end() - 4, linha.end() - 1), caso.Valores);
        EXPECT_EQ(linha.back(), "n:3");
        // An empty value is an empty cell, not an empty text; a kept value is a text cell.
        const auto& celulas = importacao.Excel->planilha("C100").Linhas.at(1);
        for (std::size_t c = celulas.size() - 4; c + 1 < celulas.size(); ++c) {
            if (caso.Valores[c - (celulas.size() - 4)].empty()) {
                EXPECT_TRUE(std::holds_alternative<std::monostate>(celulas[c]));
            }
        }
        // The import ends with one warning that counts them and says where the first ones are.
        std::vector<std::string> avisos;
        for (const auto& mensagem : importacao.Interface->Mensagens)
            if (mensagem.Tipo == TTipoMensagem::tmAlerta)
                avisos.push_back(mensagem.Texto);
        if (caso.ComoTexto == 0) {
            EXPECT_TRUE(avisos.empty());
            continue;
        }
        ASSERT_EQ(avisos.size(), 1u);
        EXPECT_EQ(avisos[0].rfind(std::to_string(caso.ComoTexto) + " valores", 0), 0u) << avisos[0];
        const std::string local = "arquivo \"" + arquivo.string() + "\", linha 3, registro C100, campo DT_DOC: \"" +
                                  caso.Valores[1] + "\"";
        EXPECT_NE(avisos[0].find(local), std::string::npos) << avisos[0];
    }
}

TEST(EfdTxtPlanilha, ColumnsAreFormattedByTheirLayoutType)
{
    TPastaTemporaria pasta;
    TImportacaoTeste importacao(TTipoImportacaoEfdTXT::EfdICMS);
    ASSERT_TRUE(importacao.importar({pasta.escrever("efd.txt", cabecalhoEfd + std::string("|C100|1|05012024|1,00|\n"
                                                                                            "|C190|5102|1,00|\n"))
                                         .string()}));
    std::vector<std::string> esperado;
    const std::vector<std::pair<std::string, int>> colunas = {
        {"STRING", 14}, {"DATE", 8},    {"STRING", 0}, {"DATE", 8}, {"STRING", 0}, {"STRING", 14}, {"STRING", 0},
        {"STRING", 0},  {"STRING", 0},  {"STRING", 0}, {"DATE", 8}, {"FLOAT", 2},  {"STRING", 0},  {"INTEGER", 0},
        {"Float", 2},   {"FLOAT", 0}};
    for (std::size_t i = 0; i < colunas.size(); ++i) {
        const std::string letra = letraColuna(static_cast<int>(i) + 1);
        const auto& [tipo, tamanho] = colunas[i];
        const std::string dados = letra + "2:" + letra + "2";
        esperado.push_back("negrito " + letra + "1:" + letra + "1");
        esperado.push_back("tipo " + dados + " " + tipo + " " + std::to_string(tamanho));
        esperado.push_back("fonte " + dados + " 10");
        esperado.push_back("alinhamento " + dados + (tipo == "FLOAT" || tipo == "Float" ? " -4152" : " -4108"));
    }
    esperado.insert(esperado.end(), {"filtro A1:P1", "fonte A1:P1 10", "alinhamento A1:P1 -4108", "autoajuste"});
    EXPECT_EQ(importacao.Excel->planilha("C190").Formatos, esperado);
}

TEST(EfdTxtPlanilha, TheWorkbookIsSavedBesideTheFirstFileUnderTheKindAndTime)
{
    TPastaTemporaria pasta;
    TImportacaoTeste importacao(TTipoImportacaoEfdTXT::EfdICMS);
    const auto a = pasta.escrever("a/efd.txt", cabecalhoEfd);
    const auto b = pasta.escrever("b/efd.txt", cabecalhoEfd);
    ASSERT_TRUE(importacao.importar({b.string(), a.string()}));
    const std::filesystem::path salvo(importacao.Excel->SalvoEm);
    EXPECT_EQ(salvo.parent_path(), a.parent_path());
    EXPECT_TRUE(std::regex_match(salvo.filename().string(), std::regex("EFD_ICMS_[0-3][0-9][01][0-9]20[0-9]{8}\\.xlsx")))
        << salvo;
    EXPECT_EQ(importacao.Excel->FormatoSalvo, 51);
    EXPECT_EQ(importacao.Importador->arquivoExcelGerado(), salvo.string());
    EXPECT_TRUE(importacao.Interface->Perguntas.empty());
}

TEST(EfdTxtPlanilha, AnOutputFolderChosenInAdvanceTakesTheWorkbook)
{
    TPastaTemporaria pasta;
    const auto arquivo = pasta.escrever("entrada/efd.txt", cabecalhoEfd);
    std::filesystem::create_directories(pasta / "saida");
    TImportacaoTeste importacao(TTipoImportacaoEfdTXT::EfdICMS, layoutsTeste(), capacidadePlanilhaPadrao,
                                (pasta / "saida").string());
    ASSERT_TRUE(importacao.importar({arquivo.string()}));
    EXPECT_EQ(std::filesystem::path(importacao.Excel->SalvoEm).parent_path(), pasta / "saida");
    EXPECT_TRUE(importacao.Interface->Perguntas.empty());
}

TEST(EfdTxtPlanilha, AWorkbookOfTheSameNameIsNotReplaced)
{
    TPastaTemporaria pasta;
    const auto arquivo = pasta.escrever("efd.txt", cabecalhoEfd);
    TImportacaoTeste importacao(TTipoImportacaoEfdTXT::EfdICMS);
    // The name the import will choose, taken by an earlier workbook (unless the second turns meanwhile).
    importacao.Excel->AoCriarWorkbook = [&] {
        pasta.escrever("EFD_ICMS_" + dataHoraArquivo() + ".xlsx", "anterior");
        pasta.escrever("EFD_ICMS_" + dataHoraArquivo() + "_2.xlsx", "anterior");
    };
    ASSERT_TRUE(importacao.importar({arquivo.string()}));
    const std::filesystem::path salvo(importacao.Excel->SalvoEm);
    EXPECT_EQ(lerBytes(salvo), "PK");
    for (const auto& entrada : std::filesystem::directory_iterator(pasta.caminho())) {
        if (entrada.path() != salvo && entrada.path().extension() == ".xlsx") {
            EXPECT_EQ(lerBytes(entrada.path()), "anterior") << entrada.path();
        }
    }
}

TEST(EfdTxtPlanilha, AnUnwritableFolderAsksForAnotherBeforeSaving)
{
    struct TCaso {
        std::vector<std::string> Pastas;
        std::deque<bool> Respostas;
        bool Salvo;
    };
    TPastaTemporaria destino;
    const std::string pastaBoa = destino.caminho().string();
    for (const TCaso& caso : {TCaso{{pastaBoa}, {}, true}, TCaso{{""}, {false}, false}, TCaso{{"", pastaBoa}, {true}, true}}) {
        TPastaTemporaria pasta;
        TImportacaoTeste importacao(TTipoImportacaoEfdTXT::EfdICMS);
        const auto arquivo = pasta.escrever("entrada/efd.txt", cabecalhoEfd);
        // Once the files are read their folder goes away, as a read-only one would refuse writing.
        importacao.Excel->AoCriarWorkbook = [&] { std::filesystem::remove_all(arquivo.parent_path()); };
        importacao.Interface->Pastas.assign(caso.Pastas.begin(), caso.Pastas.end());
        importacao.Interface->Respostas = caso.Respostas;
        EXPECT_EQ(importacao.importar({arquivo.string()}), caso.Salvo);
        EXPECT_EQ(importacao.Interface->TitulosPasta.front(), "Selecione uma pasta para salvar o Excel");
        if (caso.Salvo) {
            EXPECT_EQ(std::filesystem::path(importacao.Excel->SalvoEm).parent_path(), destino.caminho());
        } else {
            EXPECT_TRUE(importacao.Excel->SalvoEm.empty());
            ASSERT_EQ(importacao.Interface->Perguntas.size(), 1u);
            EXPECT_EQ(importacao.Interface->Perguntas[0].rfind(
                          "Nenhuma pasta selecionada para Salvar o EXCEL, deseja selecionar ?", 0),
                      0u);
        }
    }
}

TEST(EfdTxtPlanilha, AFailedSaveLeavesNoFileBehind)
{
    TPastaTemporaria pasta;
    TImportacaoTeste importacao(TTipoImportacaoEfdTXT::EfdICMS);
    importacao.Excel->FalharAoSalvar = true;
    const auto arquivo = pasta.escrever("efd.txt", cabecalhoEfd);
    EXPECT_THROW(importacao.importar({arquivo.string()}), std::runtime_error);
    std::vector<std::string> nomes;
    for (const auto& entrada : std::filesystem::directory_iterator(pasta.caminho()))
        nomes.push_back(entrada.path().filename().string());
    EXPECT_EQ(nomes, std::vector<std::string>{"efd.txt"});
    EXPECT_TRUE(importacao.Importador->arquivoExcelGerado().empty());
}

TEST(EfdTxtPlanilha, NothingHappensWithoutFilesOrLayoutAndAMissingComponentIsReported)
{
    {
        TImportacaoTeste importacao(TTipoImportacaoEfdTXT::EfdICMS);
        EXPECT_FALSE(importacao.importar({}));
        EXPECT_TRUE(importacao.Interface->Mensagens.empty());
        EXPECT_EQ(importacao.Interface->FiltrosArquivo, std::vector<std::string>{"Arquivos de Texto|*.txt"});
    }
    {
        auto layouts = layoutsTeste();
        layouts["EfdConfiguracoes"].erase(0);
        TPastaTemporaria pasta;
        TImportacaoTeste importacao(TTipoImportacaoEfdTXT::EfdICMS, layouts);
        EXPECT_FALSE(importacao.importar({pasta.escrever("efd.txt", cabecalhoEfd).string()}));
        ASSERT_EQ(importacao.Interface->Mensagens.size(), 1u);
        EXPECT_NE(importacao.Interface->Mensagens[0].Texto.find("EFD_ICMS"), std::string::npos);
        EXPECT_EQ(importacao.Excel->Criacoes, 0);
    }
    {
        // Nothing to export: no sheet, so no workbook.
        TPastaTemporaria pasta;
        TImportacaoTeste importacao(TTipoImportacaoEfdTXT::EfdICMS);
        EXPECT_FALSE(importacao.importar({pasta.escrever("efd.txt", "|9999|1|\n").string()}));
        ASSERT_EQ(importacao.Interface->Mensagens.size(), 1u);
        EXPECT_EQ(importacao.Interface->Mensagens[0].Tipo, TTipoMensagem::tmAlerta);
        EXPECT_TRUE(importacao.Excel->SalvoEm.empty());
    }
    {
        TPastaTemporaria pasta;
        TInterfaceInstalada interface;
        interface->Arquivos.push_back({pasta.escrever("efd.txt", cabecalhoEfd).string()});
        TFontesImportacao fontes;
        const std::string layouts = layoutsTeste().dump();
        fontes.CarregarLayout = [layouts](TTipoConfig aTipo) { return TSpedConfig::NewDeTexto(aTipo, layouts); };
        fontes.CriarExcel = []() -> std::shared_ptr<IExcelUtils> { throw std::runtime_error("sem componente"); };
        try {
            TEfdTXT::New(TTipoImportacaoEfdTXT::EfdICMS, fontes)->importarTxt(nullptr, nullptr);
            FAIL();
        } catch (const ECorvane& erro) {
            EXPECT_STREQ(erro.what(), "Erro. É necessário ter o excel instalado.");
        }
    }
}

TEST(EfdTxtPlanilha, ProgressReportsFilesThenRecordTypes)
{
    struct TRegistro : IBarraProgresso, ITextoStatus {
        void setMaximo(int64_t a) override { Eventos.push_back("max " + std::to_string(a)); }
        void setValor(int64_t a) override { Eventos.push_back("valor " + std::to_string(a)); }
        void setVisivel(bool) override {}
        void setTexto(const std::string& a) override { Eventos.push_back(a); }
        std::vector<std::string> Eventos;
    } registro;
    TPastaTemporaria pasta;
    TImportacaoTeste importacao(TTipoImportacaoEfdTXT::EfdICMS);
    importacao.Interface->Arquivos.push_back(
        {pasta.escrever("a.txt", cabecalhoEfd).string(), pasta.escrever("b.txt", cabecalhoEfd).string()});
    ASSERT_TRUE(importacao.Importador->importarTxt(&registro, &registro));
    EXPECT_EQ(registro.Eventos, (std::vector<std::string>{
                                    "max 2", "Iniciando a Importação...", "valor 0", "Importando 1 de 2 arquivos...",
                                    "valor 1", "Importando 2 de 2 arquivos...", "valor 2", "max 2", "valor 0",
                                    "Movendo para planilha do Excel [0000 : 1 de 2]...",
                                    "Movendo para planilha do Excel [0000 : 2 de 2]...", "valor 1",
                                    "Movendo para planilha do Excel [C001 : 1 de 2]...",
                                    "Movendo para planilha do Excel [C001 : 2 de 2]...", "valor 2",
                                    "Salvando Excel..."}));
    EXPECT_GT(importacao.Interface->EventosProcessados, 4);
}

TEST(EfdTxtPlanilha, ColumnLetters)
{
    const std::vector<std::pair<int, std::string>> casos = {{1, "A"},   {26, "Z"},   {27, "AA"},  {28, "AB"},
                                                            {52, "AZ"}, {53, "BA"},  {702, "ZZ"}, {703, "AAA"}};
    for (const auto& [n, letras] : casos)
        EXPECT_EQ(letraColuna(n), letras) << n;
}

} // namespace
} // namespace corvane::teste
