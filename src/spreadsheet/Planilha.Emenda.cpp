/*
 * Rebuilds the final package from the one libxlsxwriter wrote. `TPartesPacote` reopens that
 * package read-only and yields each entry's metadata and bytes, either inflated or exactly as
 * stored. `gravarPartePedacos` joins a deflated head, a sheet body already deflated to a file, and
 * a deflated tail into one zip entry. It combines their CRCs and adds their sizes so the entry
 * header is right without inflating anything. `declararTextosCompartilhados` adds the
 * shared-strings part to the content types or to a relationship part.
 */
#include "spreadsheet/Planilha.Emenda.h"

#include "app/Comum.Erros.h"

#include <zlib.h>

namespace corvane::planilha {
namespace {

// Inserts aTexto before the last occurrence of aAntes, naming the part when it is missing.
std::string inserirAntes(std::string aXml, std::string_view aAntes, std::string_view aTexto, const std::string& aParte)
{
    // The last occurrence is used, so text goes just before the document's closing tag.
    const size_t posicao = aXml.rfind(aAntes);
    if (posicao == std::string::npos)
        throw EInterno("Parte inesperada na pasta de trabalho gerada: " + aParte + ".");
    aXml.insert(posicao, aTexto);
    return aXml;
}

} // namespace

TPartesPacote::TPartesPacote(const std::filesystem::path& aCaminho)
{
    int erro = 0;
    // The libzip error code is not reported; the failure names only the path.
    FZip = zip_open(aCaminho.c_str(), ZIP_RDONLY, &erro);
    if (!FZip)
        throw EInterno("Não foi possível reabrir as partes da pasta de trabalho em " + aCaminho.string() + ".");
}

TPartesPacote::~TPartesPacote()
{
    // zip_discard closes the archive without writing anything back to it.
    zip_discard(FZip);
}

zip_int64_t TPartesPacote::quantidade() const
{
    return zip_get_num_entries(FZip, 0);
}

zip_stat_t TPartesPacote::estado(zip_int64_t aIndice) const
{
    zip_stat_t estado;
    zip_stat_init(&estado);
    if (zip_stat_index(FZip, static_cast<zip_uint64_t>(aIndice), 0, &estado) != 0)
        throw EInterno("Parte ilegível na pasta de trabalho gerada.");
    return estado;
}

std::string TPartesPacote::ler(zip_int64_t aIndice, bool aCompactado) const
{
    // The stat comes first so the buffer can be sized and errors can name the entry.
    const auto info = estado(aIndice);
    zip_file_t* arquivo =
        zip_fopen_index(FZip, static_cast<zip_uint64_t>(aIndice), aCompactado ? ZIP_FL_COMPRESSED : 0);
    if (!arquivo)
        throw EInterno(std::string("Parte ilegível na pasta de trabalho gerada: ") + info.name + ".");
    // Raw bytes need the compressed size and inflated bytes need the full size. A short read is an
    // error, so the result always holds the whole entry.
    std::string dados(aCompactado ? info.comp_size : info.size, '\0');
    const zip_int64_t lidos = zip_fread(arquivo, dados.data(), dados.size());
    zip_fclose(arquivo);
    if (lidos != static_cast<zip_int64_t>(dados.size()))
        throw EInterno(std::string("Parte ilegível na pasta de trabalho gerada: ") + info.name + ".");
    return dados;
}

uint32_t crcDe(std::string_view aTexto)
{
    // crc32(0, nullptr, 0) yields zlib's initial CRC, so this is the plain CRC-32 of the whole
    // text.
    return static_cast<uint32_t>(
        crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(aTexto.data()), static_cast<uInt>(aTexto.size())));
}

void gravarPartePedacos(TGravadorZip& aGravador, const std::string& aNome, const std::string& aCabeca,
                        const TPedacoDeflate& aCorpo, const std::filesystem::path& aArquivoCorpo,
                        const std::string& aCauda, int aNivel)
{
    // Only the tail is deflated as the stream's final piece, so head, body and tail read as a
    // single deflate stream.
    const std::string cabecaDeflate = deflatePedaco(aCabeca, aNivel, false);
    const std::string caudaDeflate = deflatePedaco(aCauda, aNivel, true);
    // crc32_combine needs each following piece's uncompressed length. The head's CRC is joined
    // with the body's, then with the tail's, giving the CRC of the whole part.
    uLong crc = crc32_combine(crcDe(aCabeca), aCorpo.Crc, static_cast<z_off_t>(aCorpo.Tamanho));
    crc = crc32_combine(crc, crcDe(aCauda), static_cast<z_off_t>(aCauda.size()));
    // Method 8 is deflate. The uncompressed and compressed sizes are the sums of the three pieces.
    aGravador.iniciarEntrada(aNome, 8, static_cast<uint32_t>(crc), aCabeca.size() + aCorpo.Tamanho + aCauda.size(),
                             cabecaDeflate.size() + aCorpo.Compactado + caudaDeflate.size());
    aGravador.escrever(cabecaDeflate.data(), cabecaDeflate.size());
    aGravador.copiar(aArquivoCorpo);
    aGravador.escrever(caudaDeflate.data(), caudaDeflate.size());
    std::error_code ignorado;
    // The body file is no longer needed once copied; a failure to remove it is ignored.
    std::filesystem::remove(aArquivoCorpo, ignorado);
}

std::string declararTextosCompartilhados(const std::string& aNome, std::string aXml)
{
    if (aNome == "[Content_Types].xml")
        return inserirAntes(std::move(aXml), "</Types>",
                            "<Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"application/"
                            "vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>",
                            aNome);
    // libxlsxwriter numbers its relationships rId1, rId2...: one past their count is free.
    size_t relacoes = 0;
    // The trailing space keeps the enclosing `<Relationships` tag out of the count. Three
    // relationships give rId4.
    for (size_t i = aXml.find("<Relationship "); i != std::string::npos; i = aXml.find("<Relationship ", i + 1))
        ++relacoes;
    return inserirAntes(std::move(aXml), "</Relationships>",
                        "<Relationship Id=\"rId" + std::to_string(relacoes + 1) +
                            "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
                            "sharedStrings\" Target=\"sharedStrings.xml\"/>",
                        aNome);
}

} // namespace corvane::planilha
