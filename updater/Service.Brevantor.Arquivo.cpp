// Unpacking the release archive into the update folder. Every entry name and size is checked against
// the limits before anything is written, so an archive with an entry that would land outside the
// folder, or that would unpack into more than the limits allow, is refused whole.
#include "Service.Brevantor.h"

#include "app/Comum.Erros.h"

#include <zip.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <memory>

namespace corvane {
namespace {

struct TFecharZip {
    void operator()(zip_t* aZip) const { zip_discard(aZip); }
};
struct TFecharEntrada {
    void operator()(zip_file_t* aEntrada) const { zip_fclose(aEntrada); }
};

// A relative path that stays below its folder: not absolute, no ".." part.
bool entradaSegura(const std::string& aNome)
{
    if (aNome.empty() || aNome.front() == '/')
        return false;
    for (const auto& parte : std::filesystem::path(aNome))
        if (parte == "..")
            return false;
    return true;
}

ECorvane erroArquivo(const std::filesystem::path& aArquivo, const std::string& aDetalhe)
{
    return EDadosEntrada("Não foi possível descompactar o arquivo " + aArquivo.string() + ": " + aDetalhe);
}

// Permission bits recorded by a Unix archiver (programs keep their execute bit); none for others.
std::filesystem::perms permissoesEntrada(zip_t* aZip, zip_uint64_t aIndice, bool& aTem)
{
    zip_uint8_t sistema = 0;
    zip_uint32_t atributos = 0;
    aTem = zip_file_get_external_attributes(aZip, aIndice, 0, &sistema, &atributos) == 0 && sistema == ZIP_OPSYS_UNIX &&
           (atributos >> 16) != 0;
    return static_cast<std::filesystem::perms>((atributos >> 16) & 0777);
}

// An entry below this size is not judged by how much it expands: the total limit covers it.
constexpr zip_uint64_t kMinimoParaExpansao = 1024 * 1024;

// How many times aTamanho is aCompactado; 0 below the size judged.
zip_uint64_t expansao(zip_uint64_t aTamanho, zip_uint64_t aCompactado)
{
    return aTamanho < kMinimoParaExpansao ? 0 : aTamanho / std::max<zip_uint64_t>(aCompactado, 1);
}

// The reason an archive breaks a limit, or empty. Sizes are what the archive's directory declares;
// extraction holds every entry to its declared size.
std::string excedeLimites(zip_t* aZip, zip_int64_t aQuantidade, const TLimitesAtualizacao& aLimites)
{
    if (static_cast<uint64_t>(aQuantidade) > aLimites.MaximoEntradas)
        return "o pacote tem " + std::to_string(aQuantidade) + " arquivos; o máximo é " +
               std::to_string(aLimites.MaximoEntradas) + ".";
    zip_uint64_t total = 0, compactado = 0;
    for (zip_int64_t i = 0; i < aQuantidade; ++i) {
        zip_stat_t dados;
        if (zip_stat_index(aZip, static_cast<zip_uint64_t>(i), 0, &dados) != 0 ||
            (dados.valid & (ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_NAME)) !=
                (ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_NAME))
            return zip_strerror(aZip);
        const std::string nome = dados.name;
        if (nome == "act.txt" && dados.size > aLimites.MaximoActTxt)
            return "o arquivo act.txt tem " + textoMegabytes(dados.size) + "; o máximo é " +
                   textoMegabytes(aLimites.MaximoActTxt) + ".";
        if (const auto vezes = expansao(dados.size, dados.comp_size); vezes > aLimites.MaximaExpansao)
            return "o arquivo " + nome + " se expande " + std::to_string(vezes) +
                   " vezes ao descompactar; o máximo é " + std::to_string(aLimites.MaximaExpansao) + ".";
        total += dados.size;
        compactado += dados.comp_size;
        if (total > aLimites.MaximoDescompactado)
            return "o conteúdo descompactado passa de " + textoMegabytes(aLimites.MaximoDescompactado) + ", o máximo.";
    }
    if (const auto vezes = expansao(total, compactado); vezes > aLimites.MaximaExpansao)
        return "o conteúdo se expande " + std::to_string(vezes) + " vezes ao descompactar; o máximo é " +
               std::to_string(aLimites.MaximaExpansao) + ".";
    return {};
}

void extrairEntrada(zip_t* aZip, zip_uint64_t aIndice, const std::filesystem::path& aDestino,
                    const std::filesystem::path& aArquivo)
{
    zip_stat_t dados;
    zip_stat_index(aZip, aIndice, 0, &dados);
    std::unique_ptr<zip_file_t, TFecharEntrada> entrada(zip_fopen_index(aZip, aIndice, 0));
    if (!entrada)
        throw erroArquivo(aArquivo, zip_strerror(aZip));
    std::filesystem::create_directories(aDestino.parent_path());
    std::ofstream saida(aDestino, std::ios::binary | std::ios::trunc);
    if (!saida)
        throw erroArquivo(aArquivo, "não foi possível gravar " + aDestino.string() + ".");
    std::array<char, 65536> bloco;
    zip_int64_t lidos = 0;
    zip_uint64_t gravados = 0;
    while ((lidos = zip_fread(entrada.get(), bloco.data(), bloco.size())) > 0) {
        gravados += static_cast<zip_uint64_t>(lidos);
        if (gravados > dados.size)
            throw erroArquivo(aArquivo, "o arquivo " + std::string(dados.name) + " é maior do que o pacote declara.");
        saida.write(bloco.data(), lidos);
    }
    if (lidos < 0)
        throw erroArquivo(aArquivo, std::string(zip_file_strerror(entrada.get())) + " (" + aDestino.string() + ").");
    saida.close();
    if (!saida)
        throw erroArquivo(aArquivo, "não foi possível gravar " + aDestino.string() + ".");
    bool temPermissoes = false;
    const auto permissoes = permissoesEntrada(aZip, aIndice, temPermissoes);
    if (temPermissoes)
        std::filesystem::permissions(aDestino, permissoes | std::filesystem::perms::owner_read |
                                                   std::filesystem::perms::owner_write);
}

} // namespace

void TBrevantor::descompactarArquivo(const std::filesystem::path& aArquivo)
{
    const auto destino = aArquivo.parent_path();
    std::filesystem::create_directories(destino);

    int codigo = 0;
    std::unique_ptr<zip_t, TFecharZip> zip(zip_open(aArquivo.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &codigo));
    if (!zip) {
        zip_error_t erro;
        zip_error_init_with_code(&erro, codigo);
        const std::string detalhe = zip_error_strerror(&erro);
        zip_error_fini(&erro);
        throw erroArquivo(aArquivo, detalhe + ".");
    }
    const zip_int64_t quantidade = zip_get_num_entries(zip.get(), 0);
    for (zip_int64_t i = 0; i < quantidade; ++i) {
        const char* nome = zip_get_name(zip.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
        if (!nome)
            throw erroArquivo(aArquivo, zip_strerror(zip.get()));
        if (!entradaSegura(nome))
            throw erroArquivo(aArquivo, "a entrada \"" + std::string(nome) +
                                            "\" ficaria fora da pasta de atualização; nada foi extraído.");
    }
    if (const auto excesso = excedeLimites(zip.get(), quantidade, FLimites); !excesso.empty())
        throw erroArquivo(aArquivo, excesso + " Nada foi extraído.");
    try {
        for (zip_int64_t i = 0; i < quantidade; ++i) {
            const auto indice = static_cast<zip_uint64_t>(i);
            const std::string nome = zip_get_name(zip.get(), indice, ZIP_FL_ENC_GUESS);
            if (nome.back() == '/')
                std::filesystem::create_directories(destino / nome);
            else
                extrairEntrada(zip.get(), indice, destino / nome, aArquivo);
        }
    } catch (const std::filesystem::filesystem_error& e) {
        throw erroArquivo(aArquivo, e.path1().string() + ": " + e.code().message() + ".");
    }
    zip.reset();
    std::filesystem::remove(aArquivo);
}

} // namespace corvane
