/*
 * Checks document identifiers in every record that has a layout: CPF and CNPJ fields by their
 * check digits, and access keys by length, check digit and agreement with the record's COD_MOD,
 * DT_DOC and issuer. registro chooses the check by column name and stores each 0150 participant's
 * CNPJ. verificarChave compares that CNPJ with the key's issuer when IND_EMIT is 1, so a
 * participant is known only once its 0150 line has been read.
 */
#include "validacao/Validacao.Documentos.h"

#include "app/Comum.Regional.h"
#include "app/uFuncoesUteis.h"

#include <algorithm>

namespace corvane::validacao {
namespace {

bool soDigitos(std::string_view aValor)
{
    // Empty text does not count as all digits.
    return !aValor.empty() && std::all_of(aValor.begin(), aValor.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool comeca(std::string_view aTexto, std::string_view aInicio)
{
    return aTexto.substr(0, aInicio.size()) == aInicio;
}

// Keys of the electronic documents, 44 digits each.
bool campoChave(std::string_view aCampo)
{
    return aCampo == "CHV_NFE" || aCampo == "CHV_CTE" || aCampo == "CHV_DOCE" || aCampo == "CHV_CFE" ||
           aCampo == "CHV_NFCE" || aCampo == "CHV_MDFE" || aCampo == "CHV_NFE_CTE" || aCampo == "CHV_DOC_ARRECAD";
}

// The check digit of the first 43 digits of an access key (modulo 11, weights 2 to 9 from the right).
int digitoChaveAcesso(std::string_view aChave43)
{
    int soma = 0;
    int peso = 2;
    // Example on the two-digit input "12": 2×2 + 1×3 = 7, remainder 7, digit 11 − 7 = 4;
    // remainders 0 and 1 give 0.
    for (auto c = aChave43.rbegin(); c != aChave43.rend(); ++c) {
        soma += (*c - '0') * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int resto = soma % 11;
    return resto < 2 ? 0 : 11 - resto;
}

} // namespace

void TRegrasDocumentos::registro(const TRegistroLido& aRegistro, TContextoArquivo& aContexto)
{
    if (!aRegistro.Layout)
        return;
    const auto& colunas = aRegistro.Layout->COLUNAS;
    // Only a non-empty CNPJ is stored, so a participant without one has no entry and its keys skip
    // the issuer check.
    if (aRegistro.Tipo == "0150") {
        const std::string_view cnpj = aRegistro.valor("CNPJ");
        if (!cnpj.empty())
            FCnpjParticipante[std::string(aRegistro.valor("COD_PART"))] = std::string(cnpj);
    }
    // Column 0 is REG, so the fields start at 1.
    for (std::size_t i = 1; i < colunas.size(); ++i) {
        const std::string& campo = colunas[i]->NomeColuna;
        const std::string_view valor = aRegistro.valor(i);
        if (valor.empty())
            continue;
        const bool nomeCnpj = campo.find("CNPJ") != std::string::npos;
        const bool nomeCpf = campo.find("CPF") != std::string::npos;
        if (campoChave(campo)) {
            verificarChave(aRegistro, campo, valor, aContexto);
            continue;
        }
        if (!nomeCnpj && !nomeCpf)
            continue;
        // The name must begin with CNPJ or CPF, or contain both; a field that names only one of
        // them elsewhere in its name is ignored.
        if (!comeca(campo, "CNPJ") && !comeca(campo, "CPF") && !(nomeCnpj && nomeCpf))
            continue;
        // A field for either is read by the length of its value; eight digits are a CNPJ's root.
        const bool cpf = nomeCpf && (!nomeCnpj || valor.size() == 11);
        // Example: in a field named for both, an 11-character value is checked as a CPF and a
        // 14-character value as a CNPJ; an 8-digit value of a CNPJ field passes unchecked.
        if (!cpf && valor.size() == 8 && soDigitos(valor))
            continue;
        const std::string texto(valor);
        // Length and digits are tested first, so verificarCpf and verificarCnpj see only
        // well-formed values.
        if (cpf && !(soDigitos(valor) && valor.size() == 11 && verificarCpf(texto)))
            aContexto.achado(aRegistro.Linha, aRegistro.Tipo, campo, valor, TRegra::Cpf, TSeveridade::Erro,
                             "CPF inválido: esperados 11 dígitos com os dígitos verificadores corretos");
        else if (!cpf && !(soDigitos(valor) && valor.size() == 14 && verificarCnpj(texto)))
            aContexto.achado(aRegistro.Linha, aRegistro.Tipo, campo, valor, TRegra::Cnpj, TSeveridade::Erro,
                             "CNPJ inválido: esperados 14 dígitos com os dígitos verificadores corretos");
    }
}

// Key layout: UF (2), year and month of issue (4), issuer's CNPJ (14), model (2), series (3),
// number (9), form of issue (1), code (8), check digit (1).
void TRegrasDocumentos::verificarChave(const TRegistroLido& aRegistro, const std::string& aCampo,
                                       std::string_view aChave, TContextoArquivo& aContexto)
{
    const auto achado = [&](const std::string& aMensagem) {
        aContexto.achado(aRegistro.Linha, aRegistro.Tipo, aCampo, aChave, TRegra::Chave, TSeveridade::Erro, aMensagem);
    };
    // A malformed key stops here, because the checks below read fixed positions of a 44-digit key.
    if (aChave.size() != 44 || !soDigitos(aChave)) {
        achado("chave de acesso inválida: esperados 44 dígitos");
        return;
    }
    const int digito = digitoChaveAcesso(aChave.substr(0, 43));
    if (digito != aChave[43] - '0') {
        achado("dígito verificador da chave de acesso errado: esperado " + std::to_string(digito));
        return;
    }
    const std::string_view modelo = aRegistro.valor("COD_MOD");
    // The model is key digits 20–21; it is compared only when the record has COD_MOD.
    if (!modelo.empty() && modelo != aChave.substr(20, 2))
        achado("a chave é de um documento de modelo " + std::string(aChave.substr(20, 2)) +
               ", e o registro informa o modelo " + std::string(modelo) + " (COD_MOD)");
    const std::string_view data = aRegistro.valor("DT_DOC");
    TDataCelula lida;
    // Key digits 2–5 are yymm: DT_DOC "15032024" gives "24" + "03" = "2403". The check is skipped
    // when DT_DOC is absent or unreadable.
    if (lerDataDDMMAAAA(data, lida) &&
        std::string(data.substr(6, 2)) + std::string(data.substr(2, 2)) != aChave.substr(2, 4))
        achado("a chave é de um documento emitido em " + std::string(aChave.substr(4, 2)) + "/" +
               std::string(aChave.substr(2, 2)) + ", e a data do documento é " + std::string(data) + " (DT_DOC)");
    const std::string_view emitente = aRegistro.valor("IND_EMIT");
    std::string cnpj;
    // IND_EMIT 0 takes the company's CNPJ from the context and 1 takes the participant's from
    // 0150; any other value leaves cnpj empty and skips the check.
    if (emitente == "0") {
        cnpj = aContexto.CnpjEmpresa;
    } else if (emitente == "1") {
        const auto participante = FCnpjParticipante.find(std::string(aRegistro.valor("COD_PART")));
        if (participante != FCnpjParticipante.end())
            cnpj = participante->second;
    }
    // The issuer is key digits 6–19; it is compared only when a full 14-character CNPJ is known.
    if (cnpj.size() == 14 && cnpj != aChave.substr(6, 14))
        achado("a chave é de um documento emitido pelo CNPJ " + std::string(aChave.substr(6, 14)) +
               ", e o emitente é " +
               (emitente == "0" ? "o próprio contribuinte"
                                : "o participante " + std::string(aRegistro.valor("COD_PART"))) +
               ", de CNPJ " + cnpj);
}

} // namespace corvane::validacao
