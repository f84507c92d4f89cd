#include "validacao/Validacao.Referencias.h"

#include <array>

namespace corvane::validacao {
namespace {

struct TDefinicao {
    std::string_view Campo;
    // The records that define the code, in the order they are looked for in the layout.
    std::array<std::string_view, 2> Registros;
};

constexpr std::array<TDefinicao, 6> kDefinicoes = {{
    {"COD_PART", {"0150", ""}},
    {"UNID", {"0190", ""}},
    {"COD_ITEM", {"0200", ""}},
    {"COD_NAT", {"0400", ""}},
    {"COD_CTA", {"0500", "I050"}},
    {"COD_CCUS", {"0600", "I100"}},
}};

// The fields that hold a unit: every one refers to a 0190.
std::string_view tipoCodigo(const std::string& aCampo)
{
    if (aCampo == "UNID_INV" || aCampo == "UNID_CONV")
        return "UNID";
    return aCampo;
}

// Codes are matched regardless of letter case, as the official validator does (a unit "pç"
// defined as "Pç"): ASCII letters and the accented ones of Latin-1 (U+00E0 to U+00FE but U+00F7).
std::string chave(std::string_view aCodigo)
{
    std::string texto(aCodigo);
    for (std::size_t i = 0; i < texto.size(); ++i) {
        auto& c = reinterpret_cast<unsigned char&>(texto[i]);
        if (c >= 'a' && c <= 'z')
            c -= 0x20;
        else if (c == 0xC3 && i + 1 < texto.size()) {
            auto& seguinte = reinterpret_cast<unsigned char&>(texto[++i]);
            if (seguinte >= 0xA0 && seguinte <= 0xBE && seguinte != 0xB7)
                seguinte -= 0x20;
        }
    }
    return texto;
}

} // namespace

void TRegrasReferencias::preparar(TContextoArquivo& aContexto)
{
    FPreparado = true;
    for (const auto& definicao : kDefinicoes)
        for (const std::string_view registro : definicao.Registros)
            if (!registro.empty() && aContexto.ordem(registro) >= 0) {
                FCadastros.push_back(
                    {std::string(registro), std::string(definicao.Campo), aContexto.ordem(registro), {}});
                break;
            }
}

TRegrasReferencias::TCadastro* TRegrasReferencias::cadastroDoCampo(const std::string& aCampo)
{
    const std::string_view tipo = tipoCodigo(aCampo);
    for (auto& cadastro : FCadastros)
        if (cadastro.Campo == tipo)
            return &cadastro;
    return nullptr;
}

void TRegrasReferencias::registro(const TRegistroLido& aRegistro, TContextoArquivo& aContexto)
{
    if (!FPreparado)
        preparar(aContexto);
    if (!aRegistro.Layout)
        return;
    const auto& colunas = aRegistro.Layout->COLUNAS;
    for (std::size_t i = 1; i < colunas.size(); ++i) {
        const std::string& campo = colunas[i]->NomeColuna;
        TCadastro* cadastro = cadastroDoCampo(campo);
        if (!cadastro)
            continue;
        const std::string_view valor = aRegistro.valor(i);
        if (aRegistro.Tipo == cadastro->Registro && campo == cadastro->Campo) {
            cadastro->Codigos.insert(chave(valor));
            continue;
        }
        // A record the layout places before the defining one cannot refer to it yet.
        if (valor.empty() || aRegistro.Ordem < cadastro->Ordem || cadastro->Codigos.count(chave(valor)))
            continue;
        aContexto.achado(aRegistro.Linha, aRegistro.Tipo, campo, valor, TRegra::Referencia, TSeveridade::Erro,
                         "o código não foi definido em nenhum registro " + cadastro->Registro + " (" + cadastro->Campo +
                             ") antes desta linha");
    }
}

} // namespace corvane::validacao
