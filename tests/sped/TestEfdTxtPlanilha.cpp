// From the collected rows to the workbook: sheets, blocks, split, formats, values, saving.
#include "TestEfdTxtApoio.h"

#include "VariavelAmbiente.h"
#include "app/Comum.Erros.h"
#include "app/Comum.Regional.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>

namespace corvane::teste {
namespace {

const char* const cabecalhoEfd = "|0000|01012024|EMPRESA A|11111111000191|\n|C001|0|\n";

// A file with aLinhas lines of record type X after its opening line.
std::filesystem::path arquivoGrande(const TPastaTemporaria& aPasta, int64_t aLinhas)
{
    // TPastaTemporaria joins paths with /, and binary mode keeps "\n" unchanged on every platform.
    const auto caminho = aPasta / "grande.txt";
    std::ofstream arquivo(caminho, std::ios::binary);
    arquivo << "|0000|GRANDE|\n";
    std::string bloco;
    // Line n + 1 holds X with the number n, after the 0000 line.
    for (int64_t n = 1; n <= aLinhas; ++n) {
        bloco += "|X|";
        bloco += std::to_string(n);
        bloco += "|\n";
        // Writes in chunks of just over 1 MiB, so a file of millions of lines is never built whole
        // in memory.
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
        int64_t LinhasNaLista; // header included
        std::vector<std::pair<std::string, int64_t>> Planilhas;
    };
    for (const TCaso& caso : {
             // The capacity counts list lines, header included. The first sheet takes 1,000,000,
             // and every later sheet repeats the header on top of its share. For 2,500,000: X gets
             // 1,000,000, X_2 gets 1 + 1,000,000, and X_3 gets 1 + 500,000.
             TCaso{2'500'000, {{"X", 1'000'000}, {"X_2", 1'000'001}, {"X_3", 500'001}}},
             TCaso{2'000'000, {{"X", 1'000'000}, {"X_2", 1'000'001}}},
         }) {
        SCOPED_TRACE(caso.LinhasNaLista);
        TPastaTemporaria pasta;
        TImportacaoTeste importacao(TTipoImportacaoEfdTXT::EFDContribuicoes);
        // With GuardarLinhas off, the checks run only through AoGravarBloco.
        importacao.Excel->GuardarLinhas = false;
        // Every line is moved exactly once and in order: the numbers follow each other across sheets.
        int64_t ultimo = 0;
        int64_t cabecalhos = 0;
        // aPrimeira is the 1-based sheet row of aBloco[0]. Row 1 of every sheet must be the
        // header.
        importacao.Excel->AoGravarBloco = [&](const TPlanilhaMemoria& aPlanilha, const TMatrizValores& aBloco,
                                              int64_t aPrimeira) {
            // Only the split sheets X, X_2 and X_3 are checked.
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
                // Numbers must rise by one across blocks and sheets, which shows that no line is
                // lost or repeated at a sheet boundary.
                ASSERT_EQ(static_cast<int64_t>(*numero), ultimo + 1);
                ultimo = static_cast<int64_t>(*numero);
            }
        };
        ASSERT_TRUE(importacao.importar({arquivoGrande(pasta, caso.LinhasNaLista - 1).string()}));
        EXPECT_EQ(ultimo, caso.LinhasNaLista - 1);
        // One header per sheet: the first one plus one for each continuation sheet.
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
    // Every split sheet formats its repeated header in bold.
    for (const auto& nome : {"X", "X_2", "X_3"})
        EXPECT_EQ(importacao.Excel->planilha(nome).Formatos.front(), "negrito A1:A1") << nome;
}

TEST(EfdTxtPlanilha, ASplitRecordTypeIsNamedInTheResult)
{
    // The warning gives the capacity and lists every sheet of the split record type.
    const std::string aviso = "Registros com mais linhas do que cabem em uma planilha (4) continuam nas planilhas "
                              "seguintes:\nX: \"X\", \"X_2\" e \"X_3\"";
    struct TCaso {
        int64_t Linhas; // of record type X, header not counted
        bool Dividido;
    };
    // Three X lines plus the header exactly fill a capacity of 4, so nothing is split.
    for (const TCaso& caso : {TCaso{8, true}, TCaso{3, false}}) {
        SCOPED_TRACE(caso.Linhas);
        TPastaTemporaria pasta;
        TImportacaoTeste importacao(TTipoImportacaoEfdTXT::EFDContribuicoes, layoutsTeste(), 4);
        ASSERT_TRUE(importacao.importar({arquivoGrande(pasta, caso.Linhas).string()}));
        const auto& avisos = importacao.Resultado.Avisos;
        const auto divididas = std::count_if(avisos.begin(), avisos.end(), [](const std::string& a) {
            return a.find("continuam nas planilhas") != std::string::npos;
        });
        EXPECT_EQ(divididas, caso.Dividido ? 1 : 0);
        if (caso.Dividido)
            EXPECT_NE(std::find(avisos.begin(), avisos.end(), aviso), avisos.end());
        using TDivididas = std::vector<std::vector<std::string>>;
        const TDivididas esperadas = caso.Dividido ? TDivididas{{"X", "X_2", "X_3"}} : TDivididas();
        EXPECT_EQ(importacao.Resultado.PlanilhasDivididas, esperadas);
    }
}

TEST(EfdTxtPlanilha, ALongListWithoutHeaderRepeatsNoLine)
{
    auto layouts = layoutsTeste();
    for (auto& layout : layouts["EfdConfiguracoes"])
        if (layout["NOME"] == "EFD_CONTRIB") {
            auto& blocos = layout["BLOCOS"];
            // Removing X's layout makes its rows raw, with no header and no line-number column.
            blocos.erase(std::remove_if(blocos.begin(), blocos.end(), [](const auto& b) { return b["NOME"] == "X"; }),
                         blocos.end());
        }
    TPastaTemporaria pasta;
    TImportacaoTeste importacao(TTipoImportacaoEfdTXT::EFDContribuicoes, layouts, 4);
    // Nine raw rows with capacity 4 give 4, 4 and 1. No header is repeated, so X_3 holds only the
    // last line.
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
    // 250 C100 rows plus the header make 251 sheet rows, written as (first, last) blocks: 1–100,
    // 101–200, and the rest, 201–251.
    EXPECT_EQ(c100.Blocos, (std::vector<std::pair<int64_t, int64_t>>{{1, 100}, {101, 200}, {201, 251}}));
}

TEST(EfdTxtPlanilha, ValuesAreConvertedByTheirColumnTypeOrKeptAsTheirText)
{
    struct TCaso {
        std::string Linha;
        std::vector<std::string> Valores; // NUM_DOC, DT_DOC, VL_DOC
        int ComoTexto;                    // values that did not convert
    };
    for (const TCaso& caso : {
             // NUM_DOC is a text column, so "0012" keeps its zeros and "1,5" is not counted. Dates
             // must be DDMMYYYY and numbers must use a comma decimal without a thousands
             // separator. A failure to convert keeps the text and counts it.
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
        // These are the last three cells before the line number: NUM_DOC, DT_DOC and VL_DOC.
        EXPECT_EQ(std::vector<std::string>(linha.end() - 4, linha.end() - 1), caso.Valores);
        EXPECT_EQ(linha.back(), "n:3");
        // An empty value is an empty cell, not an empty text; a kept value is a text cell.
        const auto& celulas = importacao.Excel->planilha("C100").Linhas.at(1);
        // Walks the three value cells. c - (size - 4) maps each cell to its index in caso.Valores.
        for (std::size_t c = celulas.size() - 4; c + 1 < celulas.size(); ++c) {
            if (caso.Valores[c - (celulas.size() - 4)].empty()) {
                EXPECT_TRUE(std::holds_alternative<std::monostate>(celulas[c]));
            }
        }
        // The import ends with one warning that counts them and says where the first ones are; it
        // is returned, not shown.
        const auto& avisos = importacao.Resultado.Avisos;
        EXPECT_TRUE(importacao.Interface->Mensagens.empty());
        if (caso.ComoTexto == 0) {
            EXPECT_TRUE(avisos.empty());
            continue;
        }
        ASSERT_EQ(avisos.size(), 1u);
        EXPECT_EQ(avisos[0].rfind(std::to_string(caso.ComoTexto) + " valores", 0), 0u) << avisos[0];
        // DT_DOC precedes VL_DOC, so in every counted case the first value kept as text is DT_DOC.
        const std::string local =
            "arquivo \"" + arquivo.string() + "\", linha 3, registro C100, campo DT_DOC: \"" + caso.Valores[1] + "\"";
        EXPECT_NE(avisos[0].find(local), std::string::npos) << avisos[0];
    }
}

TEST(EfdTxtPlanilha, ColumnsAreFormattedByTheirLayoutType)
{
    TPastaTemporaria pasta;
    TImportacaoTeste importacao(TTipoImportacaoEfdTXT::EfdICMS);
    ASSERT_TRUE(importacao.importar({pasta
                                         .escrever("efd.txt", cabecalhoEfd + std::string("|C100|1|05012024|1,00|\n"
                                                                                         "|C190|5102|1,00|\n"))
                                         .string()}));
    std::vector<std::string> esperado;
    // The C190 columns in sheet order: the six identification columns, C001's two, C100's four,
    // C190's three, and the line number, 16 in all, A to P. The type and size come from the layout
    // as written, including "Float".
    const std::vector<std::pair<std::string, int>> colunas = {
        {"STRING", 14}, {"DATE", 8},    {"STRING", 0}, {"DATE", 8},   {"STRING", 0}, {"STRING", 14},
        {"STRING", 0},  {"STRING", 0},  {"STRING", 0}, {"STRING", 0}, {"DATE", 8},   {"FLOAT", 2},
        {"STRING", 0},  {"INTEGER", 0}, {"Float", 2},  {"FLOAT", 0}};
    for (std::size_t i = 0; i < colunas.size(); ++i) {
        const std::string letra = letraColuna(static_cast<int>(i) + 1);
        const auto& [tipo, tamanho] = colunas[i];
        const std::string dados = letra + "2:" + letra + "2";
        esperado.push_back("negrito " + letra + "1:" + letra + "1");
        esperado.push_back("tipo " + dados + " " + tipo + " " + std::to_string(tamanho));
        esperado.push_back("fonte " + dados + " 10");
        // Float columns, whatever the spelling, use -4152. Every other column uses -4108.
        esperado.push_back("alinhamento " + dados + (tipo == "FLOAT" || tipo == "Float" ? " -4152" : " -4108"));
    }
    // After the per-column formats, the header row gets a filter, a font and an alignment, and the
    // last format is autofit.
    esperado.insert(esperado.end(), {"filtro A1:P1", "fonte A1:P1 10", "alinhamento A1:P1 -4108", "autoajuste"});
    EXPECT_EQ(importacao.Excel->planilha("C190").Formatos, esperado);
}

TEST(EfdTxtPlanilha, TheWorkbookIsSavedBesideTheFirstFileUnderTheKindAndTime)
{
    TPastaTemporaria pasta;
    TImportacaoTeste importacao(TTipoImportacaoEfdTXT::EfdICMS);
    const auto a = pasta.escrever("a/efd.txt", cabecalhoEfd);
    const auto b = pasta.escrever("b/efd.txt", cabecalhoEfd);
    // b is given first, so the workbook goes into b's folder.
    ASSERT_TRUE(importacao.importar({b.string(), a.string()}));
    const std::filesystem::path salvo(importacao.Excel->SalvoEm);
    EXPECT_EQ(salvo.parent_path(), b.parent_path());
    EXPECT_TRUE(
        std::regex_match(salvo.filename().string(), std::regex("EFD_ICMS_[0-3][0-9][01][0-9]20[0-9]{8}\\.xlsx")))
        << salvo;
    EXPECT_EQ(importacao.Excel->FormatoSalvo, 51);
    EXPECT_EQ(importacao.Importador->arquivoExcelGerado(), salvo.string());
    EXPECT_EQ(importacao.Resultado.Gravados, std::vector<std::string>{salvo.string()});
    // No question is asked when the folder of the first file is used.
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
    // The saved workbook is a new file. Every other .xlsx in the folder must still hold its
    // earlier bytes.
    EXPECT_EQ(lerBytes(salvo), "PK");
    for (const auto& entrada : std::filesystem::directory_iterator(pasta.caminho())) {
        if (entrada.path() != salvo && entrada.path().extension() == ".xlsx") {
            EXPECT_EQ(lerBytes(entrada.path()), "anterior") << entrada.path();
        }
    }
}

TEST(EfdTxtPlanilha, TheFileDialogThenAnUnwritableFolderAskForAnotherBeforeAnyFileIsRead)
{
    struct TCaso {
        std::vector<std::string> Pastas;
        std::deque<bool> Respostas;
        bool Escolhido;
    };
    TPastaTemporaria destino;
    const std::string pastaBoa = destino.caminho().string();
    for (const TCaso& caso :
         {TCaso{{pastaBoa}, {}, true}, TCaso{{""}, {false}, false}, TCaso{{"", pastaBoa}, {true}, true}}) {
        TPastaTemporaria pasta;
        const auto arquivo = pasta.escrever("entrada/efd.txt", cabecalhoEfd);
        // A folder that does not exist cannot be written, as a read-only one.
        TImportacaoTeste importacao(TTipoImportacaoEfdTXT::EfdICMS, layoutsTeste(), capacidadePlanilhaPadrao,
                                    (pasta / "nao-existe").string());
        importacao.Interface->Arquivos.push_back({arquivo.string()});
        importacao.Interface->Pastas.assign(caso.Pastas.begin(), caso.Pastas.end());
        importacao.Interface->Respostas = caso.Respostas;
        const auto escolhidos = importacao.Importador->escolherArquivos();
        EXPECT_EQ(importacao.Interface->FiltrosArquivo, std::vector<std::string>{"Arquivos de Texto|*.txt"});
        EXPECT_EQ(importacao.Interface->TitulosPasta.front(), "Selecione uma pasta para salvar o Excel");
        // Choosing files and a folder creates no workbook.
        EXPECT_EQ(importacao.Excel->Criacoes, 0);
        if (caso.Escolhido) {
            EXPECT_EQ(escolhidos, std::vector<std::string>{arquivo.string()});
            // The folder chosen takes the workbook of the conversion that follows.
            ASSERT_TRUE(importacao.importar(escolhidos));
            EXPECT_EQ(std::filesystem::path(importacao.Excel->SalvoEm).parent_path(), destino.caminho());
        } else {
            EXPECT_TRUE(escolhidos.empty());
            ASSERT_EQ(importacao.Interface->Perguntas.size(), 1u);
            EXPECT_EQ(importacao.Interface->Perguntas[0].rfind(
                          "Nenhuma pasta selecionada para Salvar o EXCEL, deseja selecionar ?", 0),
                      0u);
        }
    }
    // No file chosen: nothing more is asked.
    TImportacaoTeste importacao(TTipoImportacaoEfdTXT::EfdICMS);
    EXPECT_TRUE(importacao.Importador->escolherArquivos().empty());
    EXPECT_TRUE(importacao.Interface->TitulosPasta.empty());
    EXPECT_TRUE(importacao.Interface->Mensagens.empty());
}

TEST(EfdTxtPlanilha, AnUnwritableOutputFolderEndsTheConversionBeforeReading)
{
    TPastaTemporaria pasta;
    TImportacaoTeste importacao(TTipoImportacaoEfdTXT::EfdICMS, layoutsTeste(), capacidadePlanilhaPadrao,
                                (pasta / "nao-existe").string());
    try {
        importacao.importar({pasta.escrever("efd.txt", cabecalhoEfd).string()});
        FAIL() << "convertido";
    } catch (const ECorvane& erro) {
        EXPECT_EQ(erro.categoria(), TCategoriaErro::EntradaSaida);
    }
    // The folder is checked before any file is read, so no workbook is created.
    EXPECT_EQ(importacao.Excel->Criacoes, 0);
    EXPECT_TRUE(importacao.Interface->Pastas.empty());
}

TEST(EfdTxtPlanilha, AStopRequestEndsTheConversionLeavingNoWorkbookAndNoTemporaryFolder)
{
    // Stopped while reading the second file, while moving rows to the sheet, and while saving.
    for (const std::string gatilho :
         {"Importando 2 de 2 arquivos...", "Movendo para planilha do Excel [C001 : 1 de 2]...", "Salvando Excel..."}) {
        SCOPED_TRACE(gatilho);
        TPastaTemporaria pasta;
        TPastaTemporaria temporaria;
        // Points the temporary folder at one the test can inspect, which must end up empty.
        TVariavelAmbiente pastaTemporaria("CORVANE_PASTATEMPORARIA", temporaria.caminho().string());
        std::stop_source parar;
        struct TParar final : ITextoStatus {
            std::string Gatilho;
            std::stop_source& Parar;
            TParar(std::string aGatilho, std::stop_source& aParar) : Gatilho(std::move(aGatilho)), Parar(aParar) {}
            void setTexto(const std::string& aTexto) override
            {
                // Requests a stop on the exact status text, so the stop happens at that point in
                // the conversion.
                if (aTexto == Gatilho)
                    Parar.request_stop();
            }
            void setVisivel(bool) override {}
        } status(gatilho, parar);
        TImportacaoTeste importacao(TTipoImportacaoEfdTXT::EfdICMS);
        const std::vector<std::string> arquivos{pasta.escrever("a.txt", cabecalhoEfd).string(),
                                                pasta.escrever("b.txt", cabecalhoEfd).string()};
        try {
            importacao.importar(arquivos, TAndamento(nullptr, &status, parar.get_token()));
            FAIL() << "a conversão não parou";
        } catch (const ECorvane& erro) {
            // A stop ends the conversion with a Cancelado error, not with a partial result.
            EXPECT_EQ(erro.categoria(), TCategoriaErro::Cancelado);
        }
        EXPECT_TRUE(importacao.Excel->SalvoEm.empty());
        EXPECT_TRUE(std::filesystem::is_empty(temporaria.caminho()));
        EXPECT_TRUE(importacao.Importador->arquivoExcelGerado().empty());
    }
}

TEST(EfdTxtPlanilha, AFailedSaveLeavesNoFileBehind)
{
    TPastaTemporaria pasta;
    TImportacaoTeste importacao(TTipoImportacaoEfdTXT::EfdICMS);
    // The save throws. The folder must then hold only the input file, and no workbook may be
    // reported.
    importacao.Excel->FalharAoSalvar = true;
    const auto arquivo = pasta.escrever("efd.txt", cabecalhoEfd);
    EXPECT_THROW(importacao.importar({arquivo.string()}), std::runtime_error);
    std::vector<std::string> nomes;
    for (const auto& entrada : std::filesystem::directory_iterator(pasta.caminho()))
        nomes.push_back(entrada.path().filename().string());
    EXPECT_EQ(nomes, std::vector<std::string>{"efd.txt"});
    EXPECT_TRUE(importacao.Importador->arquivoExcelGerado().empty());
}

TEST(EfdTxtPlanilha, NoLayoutOrNothingToExportWritesNoWorkbookAndAMissingComponentIsReported)
{
    {
        auto layouts = layoutsTeste();
        // Removes the first layout, the one for EFD_ICMS, so the import finds no layout for its
        // kind.
        layouts["EfdConfiguracoes"].erase(0);
        TPastaTemporaria pasta;
        TImportacaoTeste importacao(TTipoImportacaoEfdTXT::EfdICMS, layouts);
        try {
            importacao.importar({pasta.escrever("efd.txt", cabecalhoEfd).string()});
            FAIL() << "convertido sem layout";
        } catch (const ECorvane& erro) {
            EXPECT_EQ(erro.categoria(), TCategoriaErro::Layout);
            EXPECT_NE(std::string(erro.what()).find("EFD_ICMS"), std::string::npos) << erro.what();
        }
        EXPECT_EQ(importacao.Excel->Criacoes, 0);
    }
    {
        // Nothing to export: no sheet, so no workbook, and a warning that says so.
        TPastaTemporaria pasta;
        TImportacaoTeste importacao(TTipoImportacaoEfdTXT::EfdICMS);
        // A file holding only 9999 has nothing to export. importar returns false and gives one
        // warning, without a message box or a workbook.
        EXPECT_FALSE(importacao.importar({pasta.escrever("efd.txt", "|9999|1|\n").string()}));
        EXPECT_EQ(importacao.Resultado.Avisos.size(), 1u);
        EXPECT_TRUE(importacao.Interface->Mensagens.empty());
        EXPECT_TRUE(importacao.Excel->SalvoEm.empty());
    }
    {
        TPastaTemporaria pasta;
        TFontesImportacao fontes;
        const std::string layouts = layoutsTeste().dump();
        // Builds TEfdTXT directly from its sources, without the TImportacaoTeste fakes, so that
        // creating the workbook component can fail.
        fontes.CarregarLayout = [layouts](TTipoConfig aTipo) { return TSpedConfig::NewDeTexto(aTipo, layouts); };
        fontes.CriarExcel = []() -> std::shared_ptr<IExcelUtils> { throw std::runtime_error("sem componente"); };
        try {
            TEfdTXT::New(TTipoImportacaoEfdTXT::EfdICMS, fontes)
                ->converter({pasta.escrever("efd.txt", cabecalhoEfd).string()}, TAndamento());
            FAIL();
        } catch (const ECorvane& erro) {
            EXPECT_EQ(erro.categoria(), TCategoriaErro::Interno);
            // A component that cannot be created becomes an Interno error with this fixed message.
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
    ASSERT_TRUE(importacao.importar(
        {pasta.escrever("a.txt", cabecalhoEfd).string(), pasta.escrever("b.txt", cabecalhoEfd).string()},
        TAndamento(&registro, &registro)));
    EXPECT_EQ(
        registro.Eventos,
        (std::vector<std::string>{
            "max 2", "Iniciando a Importação...", "valor 0", "Importando 1 de 2 arquivos...", "valor 1",
            "Importando 2 de 2 arquivos...", "valor 2", "max 2", "valor 0",
            "Movendo para planilha do Excel [0000 : 1 de 2]...", "Movendo para planilha do Excel [0000 : 2 de 2]...",
            "valor 1", "Movendo para planilha do Excel [C001 : 1 de 2]...",
            "Movendo para planilha do Excel [C001 : 2 de 2]...", "valor 2", "Salvando Excel..."}));
}

TEST(EfdTxtPlanilha, ColumnLetters)
{
    // Column letters count in base 26 with no zero digit: 26 → Z, 27 → AA, 702 = 26·26 + 26 → ZZ,
    // 703 → AAA.
    const std::vector<std::pair<int, std::string>> casos = {{1, "A"},   {26, "Z"},  {27, "AA"},  {28, "AB"},
                                                            {52, "AZ"}, {53, "BA"}, {702, "ZZ"}, {703, "AAA"}};
    for (const auto& [n, letras] : casos)
        EXPECT_EQ(letraColuna(n), letras) << n;
}

} // namespace
} // namespace corvane::teste
