// corvane-cli cruzar: NF-e/CT-e XML against the EFD by access key, into one workbook of findings.
// Exit code 3 when the input cannot be cross-checked.
#include "Comando.h"
#include "app/Comum.Regional.h"
#include "cruzamento/Cruzamento.h"

#include <algorithm>
#include <iostream>

namespace corvane::cli {
namespace {

struct TOpcoesCruzar {
    std::vector<std::string> Sped;
    std::vector<std::string> Xml;
    std::string Saida;
    // Kept as text so that it can be normalised and parsed in the Brazilian number format inside
    // executar.
    std::string Tolerancia = "0,01";
};

std::string numero(int64_t aValor)
{
    return formatarNumeroBR(static_cast<double>(aValor), 0, true);
}

void imprimirResumo(const cruzamento::TResumoCruzamento& aResumo)
{
    std::cout << "Documentos no SPED: " << numero(aResumo.DocumentosSped) << " (valor "
              << formatarNumeroBR(aResumo.TotalSped, 2, true) << ")\n"
              << "Documentos no XML: " << numero(aResumo.DocumentosXml) << " (valor "
              << formatarNumeroBR(aResumo.TotalXml, 2, true) << "), de " << numero(aResumo.ArquivosXml) << " arquivos; "
              << numero(aResumo.ArquivosIgnorados) << " arquivos de outro tipo ignorados\n"
              << "Conferidos: " << numero(aResumo.Conferidos)
              << "; com divergências: " << numero(aResumo.ComDivergencia) << " (" << numero(aResumo.Divergencias)
              << " campos)\n"
              << "Somente no XML: " << numero(aResumo.SomenteXml)
              << "; somente no SPED: " << numero(aResumo.SomenteSped) << "\n"
              << "Problemas: " << numero(aResumo.Problemas) << "\n";
}

void executar(const TOpcoesCruzar& aOpcoes, TContextoCli& aContexto)
{
    cruzamento::TOpcoesCruzamento opcoes;
    opcoes.Sped = aOpcoes.Sped;
    opcoes.Xml = aOpcoes.Xml;
    opcoes.PastaSaida = aOpcoes.Saida;
    // "0.01" is taken as well as "0,01": a tolerance has no thousands to separate.
    std::string tolerancia = aOpcoes.Tolerancia;
    // Dots become commas only when the text has no comma: "0.01" turns into "0,01", while
    // "1.000,5" is left as it is.
    if (tolerancia.find(',') == std::string::npos)
        std::replace(tolerancia.begin(), tolerancia.end(), '.', ',');
    // An unparsable or negative tolerance sets exit status 2 and returns before any file is read.
    if (!lerNumeroBR(tolerancia, opcoes.Tolerancia) || opcoes.Tolerancia < 0) {
        std::cerr << "Erro: tolerância inválida \"" << aOpcoes.Tolerancia << "\"; use um valor como 0,01.\n";
        aContexto.CodigoSaida = 2;
        return;
    }
    TProgressoTerminal progresso(aContexto.Interface->Silencioso);
    cruzamento::TResultadoCruzamento resultado;
    // The progress display is ended on every path, so the terminal is tidied before an exception
    // is rethrown to main.
    try {
        resultado = cruzamento::cruzarXmlSped(opcoes, {&progresso, &progresso, {}});
    } catch (...) {
        progresso.terminar();
        throw;
    }
    progresso.terminar();
    // The quiet flag hides the summary, but the workbook path is always printed on stdout.
    if (!aContexto.Interface->Silencioso)
        imprimirResumo(resultado.Resumo);
    std::cout << resultado.Planilha << std::endl;
}

void registrar(CLI::App& aApp, TContextoCli& aContexto)
{
    // Held in a shared_ptr so that the option storage outlives registrar; the callback keeps a
    // copy of the pointer.
    auto opcoes = std::make_shared<TOpcoesCruzar>();
    auto* comando = aApp.add_subcommand("cruzar", "Cruza documentos NF-e/CT-e em XML com a EFD pela chave de acesso");
    // allow_extra_args(false) makes each --sped take exactly one value, so several files need the
    // option repeated.
    comando->add_option("--sped", opcoes->Sped, "Arquivo EFD ICMS-IPI ou EFD Contribuições (repetível)")
        ->required()
        ->allow_extra_args(false);
    comando->add_option("--xml", opcoes->Xml, "Arquivo XML ou pasta (percorrida com as subpastas; repetível)")
        ->required()
        ->allow_extra_args(false);
    comando->add_option("-s,--saida", opcoes->Saida, "Pasta da planilha (padrão: a pasta do primeiro arquivo EFD)");
    comando->add_option("--tolerancia", opcoes->Tolerancia,
                        "Maior diferença entre valores aceita como igual (padrão: 0,01)");
    adicionarOpcaoSilenciosa(*comando, aContexto);
    // aContexto is captured by reference, so it must outlive the parsing of the command line.
    comando->callback([opcoes, &aContexto] { executar(*opcoes, aContexto); });
}

// Built during static initialisation, which adds registrar to the registry before main runs.
TRegistroComando registro(registrar);

} // namespace
} // namespace corvane::cli
