/*
 * Builds a ZIP archive entirely in memory with libzip. A growable buffer source is opened as an
 * empty archive, and each entry is added from a buffer pointing into its string, with its Unix
 * mode stored in the external attributes. After zip_close writes the archive into the source, the
 * source is reopened and its whole content is read back into the returned string.
 */
#include "ArquivoZip.h"

#include <zip.h>

#include <stdexcept>

namespace corvane::teste {

std::string criarZip(const std::vector<TEntradaZip>& aEntradas)
{
    zip_error_t erro;
    zip_error_init(&erro);
    zip_source_t* memoria = zip_source_buffer_create(nullptr, 0, 0, &erro);
    zip_t* zip = memoria ? zip_open_from_source(memoria, ZIP_TRUNCATE, &erro) : nullptr;
    if (!zip)
        throw std::runtime_error("zip de teste: " + std::string(zip_error_strerror(&erro)));
    // Without the extra reference, zip_close would free the memory source together with the
    // archive, and the bytes could not be read back.
    zip_source_keep(memoria);
    for (const auto& entrada : aEntradas) {
        // With freep 0 libzip neither copies nor frees the data, so each Conteudo must stay alive
        // until zip_close; aEntradas does.
        zip_source_t* dados = zip_source_buffer(zip, entrada.Conteudo.data(), entrada.Conteudo.size(), 0);
        const auto indice = zip_file_add(zip, entrada.Nome.c_str(), dados, ZIP_FL_ENC_UTF_8);
        if (indice < 0)
            throw std::runtime_error("zip de teste: " + std::string(zip_strerror(zip)));
        // 0100000 is the regular-file type bit, and the Unix mode sits in the top 16 bits. For
        // example, Modo 0755 gives 0100755 shifted left 16.
        zip_file_set_external_attributes(zip, static_cast<zip_uint64_t>(indice), 0, ZIP_OPSYS_UNIX,
                                         (0100000u | entrada.Modo) << 16);
    }
    if (zip_close(zip) != 0)
        throw std::runtime_error("zip de teste: não fechou");
    zip_source_open(memoria);
    zip_source_seek(memoria, 0, SEEK_END);
    const auto tamanho = zip_source_tell(memoria);
    zip_source_seek(memoria, 0, SEEK_SET);
    std::string bytes(static_cast<std::size_t>(tamanho), '\0');
    zip_source_read(memoria, bytes.data(), bytes.size());
    zip_source_close(memoria);
    zip_source_free(memoria);
    return bytes;
}

} // namespace corvane::teste
