// corvane-cli validar: the structural findings of SPED text files, one per line on stdout
// (tab-separated: file, line, record, field, value, rule, severity, message), a summary on stderr,
// and with --planilha the same findings as a workbook.
#include "Comando.h"
#include "TextoTabulado.h"
#include "TipoSped.h"
#include "app/Comum.Erros.h"
#include "app/Comum.Regional.h"
#include "app/uFuncoesUteis.h"
#include "validacao/Validacao.Planilha.h"
#include "validacao/Validacao.h"

#include <filesystem>
#include <iostream>

namespace corvane::cli {
namespace {

// The exit code of a run whose input data has faults.
constexpr int codigoSaidaDadosEntrada = 3;

// Filled by CLI11 while parsing; an empty Tipo leaves the kind to be read from each file.
struct TOpcoesValidar {
    std::string Tipo;
    std::string VersaoLayout;
    bool Planilha = false;
    std::string Saida;
    std::vector<std::string> Arquivos;
};

// Receives each finding as the validation produces it, prints it as one escaped tab-separated line
// on stdout and, with --planilha, passes it on to the workbook.
class TSaidaAchados final : public validacao::IReceptorAchados {
public:
    explicit TSaidaAchados(validacao::TPlanilhaAchados* aPlanilha) : FPlanilha(aPlanilha) {}

    void achado(const validacao::TAchado& aAchado) override
    {
        // FLinha is reused, so its memory is kept from one finding to the next; it must be cleared
        // first.
        FLinha.clear();
        // File, record, field, value and message are escaped, so a tab in a value cannot shift the
        // columns; the numeric line needs no escape.
        acrescentarTexto(FLinha, aAchado.Arquivo);
        FLinha += '\t' + std::to_string(aAchado.Linha) + '\t';
        // Five columns, each followed by a tab; with file, line and message this gives eight
        // columns and seven tabs.
        for (const std::string_view texto :
             {std::string_view(aAchado.Registro), std::string_view(aAchado.Campo), std::string_view(aAchado.Valor),
              validacao::nomeRegra(aAchado.Regra), validacao::nomeSeveridade(aAchado.Severidade)}) {
            acrescentarTexto(FLinha, texto);
            FLinha += '\t';
        }
        acrescentarTexto(FLinha, aAchado.Mensagem);
        FLinha += '\n';
        // Each finding is printed as it arrives, so output appears during a long run; it is
        // flushed after validation ends.
        std::cout << FLinha;
        if (FPlanilha)
            FPlanilha->achado(aAchado);
    }

private:
    // Null without --planilha; the object is owned by executar and outlives this receiver.
    validacao::TPlanilhaAchados* FPlanilha;
    std::string FLinha;
};

// Turns validation callbacks into progress texts on the terminal.
class TAcompanhamentoTerminal final : public validacao::IAcompanhamentoValidacao {
public:
    explicit TAcompanhamentoTerminal(TProgressoTerminal& aProgresso) : FProgresso(aProgresso) {}

    void inicioArquivo(const std::string& aArquivo, std::size_t aIndice, std::size_t aTotal) override
    {
        // aIndice starts at zero: the first of three files reads "Validando 1 de 3 (a.txt)".
        FArquivo = "Validando " + std::to_string(aIndice + 1) + " de " + std::to_string(aTotal) + " (" +
                   std::filesystem::path(aArquivo).filename().string() + ")";
        FProgresso.setTexto(FArquivo + "...");
    }

    // Always returns true, so progress reports never stop the validation.
    bool continuar(int64_t aLinhasLidas) override
    {
        // Formatted like the stage line of linhaAndamento, e.g. 1200 lines read as "1.200".
        FProgresso.setTexto(FArquivo + ": " + formatarNumeroBR(static_cast<double>(aLinhasLidas), 0, true) + " linhas");
        return true;
    }

private:
    TProgressoTerminal& FProgresso;
    std::string FArquivo;
};

void executar(const TOpcoesValidar& aOpcoes, TContextoCli& aContexto)
{
    validacao::TOpcoesValidacao opcoes;
    if (!aOpcoes.Tipo.empty())
        opcoes.Tipo = tipoConfigDoNome(aOpcoes.Tipo);
    opcoes.VersaoLayout = aOpcoes.VersaoLayout;
    // A missing --saida folder is refused before any file is read, even without --planilha.
    if (!aOpcoes.Saida.empty() && !std::filesystem::is_directory(aOpcoes.Saida))
        throw EUso("A pasta \"" + aOpcoes.Saida + "\" indicada em --saida não existe.");

    std::unique_ptr<validacao::TPlanilhaAchados> planilha;
    // The workbook exists only with --planilha; saida receives null otherwise.
    if (aOpcoes.Planilha)
        planilha = std::make_unique<validacao::TPlanilhaAchados>(TExcelUtils::New());
    TSaidaAchados saida(planilha.get());
    TProgressoTerminal progresso(aContexto.Interface->Silencioso);
    TAcompanhamentoTerminal acompanhamento(progresso);
    validacao::TResultadoValidacao resultado;
    // The progress line is ended before an error propagates.
    try {
        resultado = validacao::validarArquivos(aOpcoes.Arquivos, opcoes, saida, &acompanhamento);
    } catch (...) {
        progresso.terminar();
        throw;
    }
    progresso.terminar();
    // Findings go to stdout before the warnings and summary go to stderr, so they come first when
    // both streams share a terminal.
    std::cout.flush();

    for (const auto& observacao : resultado.Observacoes)
        std::cerr << "Aviso: " << observacao << "\n";
    std::cerr << validacao::resumoValidacao(resultado) << "\n";
    if (planilha) {
        const std::string caminho =
            caminhoSaida(aOpcoes.Saida, aOpcoes.Arquivos.front(), "Validacao_" + dataHoraArquivo() + ".xlsx");
        // A failed save still leaves the findings printed on stdout and the summary on stderr.
        if (!planilha->salvar(caminho))
            throw EEntradaSaida("Não foi possível gravar a planilha de achados \"" + caminho + "\".");
        std::cerr << "Planilha de achados: " << caminho << "\n";
    }
    // Exit code 3 only when errors were counted; other findings alone leave 0.
    aContexto.CodigoSaida = resultado.Erros > 0 ? codigoSaidaDadosEntrada : 0;
}

void registrar(CLI::App& aApp, TContextoCli& aContexto)
{
    // Kept alive by the callback, since CLI11 fills it after registrar returns.
    auto opcoes = std::make_shared<TOpcoesValidar>();
    auto* comando = aApp.add_subcommand("validar", "Valida arquivos SPED texto: estrutura, contagens, formatos, "
                                                   "dígitos verificadores, referências e totais");
    comando
        ->add_option("-t,--tipo", opcoes->Tipo,
                     "Tipo do SPED: efd-icms, efd-contrib, ecf ou ecd (padrão: lido do registro 0000 de cada arquivo)")
        ->transform(CLI::IsMember(nomesTiposSped(), CLI::ignore_case));
    comando->add_option("--versao-layout", opcoes->VersaoLayout,
                        "Versão do layout contra a qual todos os arquivos são validados (ex.: 011, 9.00, 0012); "
                        "padrão: a versão que cada arquivo informa ou, sem ela, a do seu período");
    comando->add_flag("--planilha", opcoes->Planilha,
                      "Grava também os achados numa planilha (abas \"Achados\" e \"Resumo\")");
    comando->add_option("-s,--saida", opcoes->Saida, "Pasta da planilha (padrão: a pasta do primeiro arquivo)");
    // Every file is checked to exist at parse time, before validation starts.
    comando->add_option("arquivos", opcoes->Arquivos, "Arquivos SPED (.txt)")->required()->check(CLI::ExistingFile);
    adicionarOpcaoSilenciosa(*comando, aContexto);
    comando->callback([opcoes, &aContexto] { executar(*opcoes, aContexto); });
}

// A static object whose construction registers this subcommand.
TRegistroComando registro(registrar);

} // namespace
} // namespace corvane::cli
