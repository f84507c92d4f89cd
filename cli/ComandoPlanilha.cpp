// corvane-cli planilha: a workbook's cells as text, one line per cell holding a value, for support
// and for comparing readers: sheet, reference, type and value, tab-separated.
#include "Comando.h"
#include "TextoTabulado.h"
#include "app/Comum.Erros.h"
#include "spreadsheet/Planilha.Comum.h"
#include "spreadsheet/Planilha.Leitor.h"

#include <charconv>
#include <cstdio>
#include <string>

namespace corvane::cli {
namespace {

struct TOpcoesPlanilha {
    std::string Arquivo;
    std::string Aba;
};

void acrescentarNumero(std::string& aLinha, double aNumero)
{
    char texto[64];
    // std::to_chars writes the shortest text that reads back as the same double; 64 bytes covers
    // any double.
    const auto fim = std::to_chars(texto, texto + sizeof texto, aNumero);
    aLinha.append(texto, fim.ptr);
}

void acrescentarDois(std::string& aLinha, int aValor)
{
    // Writes only the last two decimal digits: 7 gives "07" and 123 gives "23".
    aLinha += static_cast<char>('0' + aValor / 10 % 10);
    aLinha += static_cast<char>('0' + aValor % 10);
}

// Writes YYYY-MM-DD, followed by HH:MM:SS only when the time is not zero: 45296 seconds gives
// 12:34:56, while midnight prints the date alone.
void acrescentarData(std::string& aLinha, const TDataCelula& aData, int aSegundosDoDia)
{
    char ano[8];
    std::snprintf(ano, sizeof ano, "%04d", aData.Ano);
    aLinha += ano;
    aLinha += '-';
    acrescentarDois(aLinha, aData.Mes);
    aLinha += '-';
    acrescentarDois(aLinha, aData.Dia);
    if (aSegundosDoDia == 0)
        return;
    aLinha += ' ';
    acrescentarDois(aLinha, aSegundosDoDia / 3600);
    aLinha += ':';
    acrescentarDois(aLinha, aSegundosDoDia / 60 % 60);
    aLinha += ':';
    acrescentarDois(aLinha, aSegundosDoDia % 60);
}

void executar(const TOpcoesPlanilha& aOpcoes)
{
    const auto leitor = planilha::abrirPasta(aOpcoes.Arquivo);
    // Without --aba every sheet is listed, so the "not found" error can only arise when a name was
    // given.
    bool achada = aOpcoes.Aba.empty();
    std::string linha;
    // Sheets are numbered from 1 through quantidadePlanilhas inclusive.
    for (int indice = 1; indice <= leitor->quantidadePlanilhas(); ++indice) {
        const std::string nome = leitor->nomePlanilha(indice);
        if (!aOpcoes.Aba.empty() && nome != aOpcoes.Aba)
            continue;
        achada = true;
        std::string prefixo;
        // The sheet name goes through acrescentarTexto just as cell text does, and is built once
        // per sheet and reused as the prefix of each line.
        acrescentarTexto(prefixo, nome);
        prefixo += '\t';
        leitor->listarCelulas(indice, [&](const planilha::TCelulaLida& aCelula) {
            // linha is reused for every cell rather than built as a new string each time.
            linha = prefixo;
            linha += planilha::referenciaCelula(aCelula.Linha, aCelula.Coluna);
            switch (aCelula.Tipo) {
            case planilha::TTipoCelulaLida::tTexto:
                linha += "\ttexto\t";
                acrescentarTexto(linha, aCelula.Texto);
                break;
            case planilha::TTipoCelulaLida::tNumero:
                linha += "\tnumero\t";
                acrescentarNumero(linha, aCelula.Numero);
                break;
            case planilha::TTipoCelulaLida::tData:
                linha += "\tdata\t";
                acrescentarData(linha, aCelula.Data, aCelula.SegundosDoDia);
                break;
            case planilha::TTipoCelulaLida::tLogico:
                // Any nonzero Numero is treated as true.
                linha += aCelula.Numero != 0 ? "\tlogico\tVERDADEIRO" : "\tlogico\tFALSO";
                break;
            }
            linha += '\n';
            std::fwrite(linha.data(), 1, linha.size(), stdout);
        });
    }
    std::fflush(stdout);
    // Raised only after all output has been flushed; if the name given matches no sheet, nothing
    // is printed before the error.
    if (!achada)
        throw EUso("A planilha \"" + aOpcoes.Aba + "\" não existe no arquivo " + aOpcoes.Arquivo + ".");
}

void registrar(CLI::App& aApp, TContextoCli&)
{
    auto opcoes = std::make_shared<TOpcoesPlanilha>();
    auto* comando = aApp.add_subcommand(
        "planilha", "Mostra as células de uma planilha Excel: aba, célula, tipo (texto, numero, data, logico) e "
                    "valor, separados por tabulação");
    comando->add_option("-a,--aba", opcoes->Aba, "Somente a aba com este nome");
    // CLI::ExistingFile rejects a missing path during parsing, before the callback runs.
    comando->add_option("arquivo", opcoes->Arquivo, "Planilha .xlsx ou .xls")->required()->check(CLI::ExistingFile);
    comando->callback([opcoes] { executar(*opcoes); });
}

TRegistroComando registro(registrar);

} // namespace
} // namespace corvane::cli
