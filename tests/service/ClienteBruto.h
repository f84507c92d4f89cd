#pragma once
// Requests to the stand-in from any loopback address (127.0.0.N), as another client on another
// machine would send them: the program's own client always leaves from 127.0.0.1.
#include "ServicoTeste.h"

#include <string>

namespace corvane::teste {

struct TRespostaBruta {
    long Status = 0;
    std::string Corpo;
    bool Sucesso = false;
    std::string Mensagem;
};

// aCaminho below the stand-in's host ("/Api-Corvane/Clientes/GetCliente?IdCliente=1"); a POST when
// aCorpo is not empty. Basic authentication with the stand-in's password; a 5-second time-out.
TRespostaBruta requisitar(const TServicoTeste& aServico, const std::string& aEndereco, const std::string& aCaminho,
                          const std::string& aCorpo = {});

// The body of a customer operation: the sealed record holding only aCpfCnpj (and an address), after
// the operation's own pair when aChave is not empty.
std::string corpoCliente(const std::string& aCpfCnpj, const std::string& aChave = {}, const std::string& aValor = {});

} // namespace corvane::teste
