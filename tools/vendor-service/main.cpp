// corvane-servico: a stand-in of the vendor's REST service for development and tests.
//   corvane-servico --pasta DIR [--porta N] [--layouts DIR]
// Once listening it prints, one per line and flushed:
//   URL: https://127.0.0.1:N/Api-Corvane
//   CA: DIR/ca.pem
//   Caixa de saída: DIR/caixa-de-saida
// and serves until SIGINT or SIGTERM.
#include "Servico.h"

#include <CLI/CLI.hpp>

#include <sys/stat.h>

#include <csignal>
#include <iostream>
#include <pthread.h>
#include <thread>

int main(int argc, char** argv)
{
    CLI::App app{"Substituto do serviço REST do fornecedor (desenvolvimento e testes)", "corvane-servico"};
    std::string pasta;
    int porta = 0;
    // Beside the program itself, whatever CORVANE_HOME says about the program under test.
    std::error_code erro;
    const auto programa = std::filesystem::read_symlink("/proc/self/exe", erro);
    std::string layouts = ((erro ? std::filesystem::current_path() : programa.parent_path()) / "layouts").string();
    app.add_option("--pasta", pasta, "Pasta do banco, da caixa de saída, dos certificados e das configurações")
        ->required();
    app.add_option("--porta", porta, "Porta em 127.0.0.1 (0: uma porta livre)")->check(CLI::Range(0, 65535));
    app.add_option("--layouts", layouts, "Pasta com sped-layouts.json e xml-layouts.json");
    CLI11_PARSE(app, argc, argv);

    // Customer data, keys and mails are for this user only.
    ::umask(077);
    // The signals are taken by one thread of our own; the server's threads never see them.
    sigset_t sinais;
    sigemptyset(&sinais);
    sigaddset(&sinais, SIGINT);
    sigaddset(&sinais, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &sinais, nullptr);
    try {
        corvane::servico::TServico servico(std::filesystem::absolute(pasta), layouts);
        servico.vincular(porta);
        std::thread vigia([&servico, sinais] {
            int sinal = 0;
            sigwait(&sinais, &sinal);
            servico.parar();
        });
        vigia.detach();
        std::cout << "URL: " << servico.url() << "\n"
                  << "CA: " << servico.arquivoCA().string() << "\n"
                  << "Caixa de saída: " << servico.caixaSaida().string() << std::endl;
        servico.servir();
    } catch (const std::exception& erro) {
        std::cerr << "Erro: " << erro.what() << std::endl;
        return 1;
    }
    return 0;
}
