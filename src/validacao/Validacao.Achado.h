#pragma once
// One finding of the validator: where (file, line, record, field), what (the value), which rule and
// how serious, and a Portuguese message that says what was expected.
#include <cstdint>
#include <string>
#include <string_view>

namespace corvane::validacao {

// Stable names: scripts and the findings workbook use them as written by nomeRegra.
enum class TRegra : uint8_t {
    Estrutura,
    Registro,
    Campos,
    Hierarquia,
    Ocorrencia,
    Bloco,
    Contagem,
    Formato,
    Data,
    Periodo,
    Cnpj,
    Cpf,
    Chave,
    Referencia,
    Total,
};
constexpr int quantidadeRegras = 15;

// "erro": what the official validator rejects; "aviso": accepted with a warning, or suspicious.
enum class TSeveridade : uint8_t { Erro, Aviso };

std::string_view nomeRegra(TRegra aRegra);
std::string_view nomeSeveridade(TSeveridade aSeveridade);

struct TAchado {
    std::string Arquivo;
    int64_t Linha = 0;
    std::string Registro;
    std::string Campo;
    std::string Valor;
    TRegra Regra = TRegra::Estrutura;
    TSeveridade Severidade = TSeveridade::Erro;
    std::string Mensagem;
};

} // namespace corvane::validacao
