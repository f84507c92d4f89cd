/*
 * Writes a ZIP archive in sequence through stdio. Each entry's local header is written with its
 * CRC and sizes already known, followed by exactly the declared compressed bytes; fechar then
 * appends the central directory and end records. deflatePedaco produces the raw deflate data, one
 * piece per call. TGravadorZip tracks the file offset in FPosicao and the bytes the open entry
 * still owes in FEsperado. Calls must run iniciarEntrada, then escrever or copiar, then fechar,
 * and each entry must be complete before the next starts or the archive closes. Sizes, offsets or
 * counts that do not fit 32 or 16 bits switch the records to their ZIP64 forms.
 */
#include "spreadsheet/Planilha.Zip.h"

#include "app/Comum.Erros.h"

#include <zlib.h>

namespace corvane::planilha {
namespace {

// Both the ZIP64 threshold and the marker put in a 32-bit field to say the real value is in the
// ZIP64 extra field.
constexpr uint32_t Limite32 = 0xFFFFFFFF;
// 1 January 1980, 00:00, as the DOS fields write it.
constexpr uint16_t DataDos = (0 << 9) | (1 << 5) | 1;

class TBytes {
public:
    // ZIP fields are little-endian: 0x0403 is written as the bytes 03 04.
    TBytes& u16(uint16_t v)
    {
        FTexto += static_cast<char>(v & 0xFF);
        FTexto += static_cast<char>(v >> 8);
        return *this;
    }
    TBytes& u32(uint32_t v) { return u16(static_cast<uint16_t>(v & 0xFFFF)).u16(static_cast<uint16_t>(v >> 16)); }
    TBytes& u64(uint64_t v) { return u32(static_cast<uint32_t>(v & Limite32)).u32(static_cast<uint32_t>(v >> 32)); }
    TBytes& texto(std::string_view aTexto)
    {
        FTexto.append(aTexto);
        return *this;
    }
    const std::string& str() const { return FTexto; }

private:
    std::string FTexto;
};

uint32_t ate32(uint64_t aValor)
{
    // Any value from 0xFFFFFFFF up is written as the marker.
    return aValor >= Limite32 ? Limite32 : static_cast<uint32_t>(aValor);
}

} // namespace

std::string deflatePedaco(std::string_view aDados, int aNivel, bool aFinal)
{
    z_stream fluxo{};
    // Window bits of -15 give raw deflate, with no zlib header or checksum. The CRC reaches the
    // archive through iniciarEntrada instead.
    if (deflateInit2(&fluxo, aNivel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw EInterno("Não foi possível iniciar a compressão: memória insuficiente.");
    // The bound plus some extra room lets a single deflate call take all the input and everything
    // a sync flush appends.
    std::string saida(deflateBound(&fluxo, static_cast<uLong>(aDados.size())) + 16, '\0');
    fluxo.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(aDados.data()));
    fluxo.avail_in = static_cast<uInt>(aDados.size());
    fluxo.next_out = reinterpret_cast<Bytef*>(saida.data());
    fluxo.avail_out = static_cast<uInt>(saida.size());
    // A non-final piece ends in a sync flush with no final block, so further pieces can follow it
    // in the same entry.
    const int resultado = deflate(&fluxo, aFinal ? Z_FINISH : Z_SYNC_FLUSH);
    saida.resize(saida.size() - fluxo.avail_out);
    deflateEnd(&fluxo);
    // Z_FINISH must reach Z_STREAM_END in this one call; a sync flush returns Z_OK.
    if (resultado != (aFinal ? Z_STREAM_END : Z_OK))
        throw EInterno("Falha na compressão de uma parte da pasta de trabalho.");
    return saida;
}

TGravadorZip::TGravadorZip(const std::filesystem::path& aCaminho) : FCaminho(aCaminho)
{
    FArquivo = std::fopen(aCaminho.c_str(), "wb");
    if (!FArquivo)
        throw EEntradaSaida("Não foi possível criar o arquivo " + aCaminho.string() + ".");
}

TGravadorZip::~TGravadorZip()
{
    if (FArquivo)
        std::fclose(FArquivo);
}

void TGravadorZip::gravar(const void* aDados, size_t aTamanho)
{
    if (aTamanho > 0 && std::fwrite(aDados, 1, aTamanho, FArquivo) != aTamanho)
        throw EEntradaSaida("Não foi possível gravar o arquivo " + FCaminho.string() + " (disco cheio?).");
    // FPosicao counts every byte written, giving each entry's header offset and the start of the
    // directory.
    FPosicao += aTamanho;
}

void TGravadorZip::iniciarEntrada(const std::string& aNome, uint16_t aMetodo, uint32_t aCrc, uint64_t aTamanho,
                                  uint64_t aCompactado)
{
    // A nonzero FEsperado means the previous entry's data was not fully written.
    if (FEsperado != 0)
        throw EInterno("Entrada anterior do arquivo " + FCaminho.string() + " incompleta.");
    FEntradas.push_back({aNome, aMetodo, aCrc, aTamanho, aCompactado, FPosicao});
    // An entry of 4 GiB or more in either size gets version 45. Both 32-bit size fields hold the
    // marker, and a 20-byte ZIP64 extra field follows (a 4-byte header plus the two 8-byte sizes).
    const bool grande = aTamanho >= Limite32 || aCompactado >= Limite32;
    TBytes cabecalho;
    // Flags are 0, with no data descriptor, because CRC and sizes are known before the data; the
    // time field is 0.
    cabecalho.u32(0x04034b50).u16(grande ? 45 : 20).u16(0).u16(aMetodo).u16(0).u16(DataDos).u32(aCrc);
    cabecalho.u32(grande ? Limite32 : static_cast<uint32_t>(aCompactado));
    cabecalho.u32(grande ? Limite32 : static_cast<uint32_t>(aTamanho));
    cabecalho.u16(static_cast<uint16_t>(aNome.size())).u16(grande ? 20 : 0).texto(aNome);
    if (grande)
        cabecalho.u16(0x0001).u16(16).u64(aTamanho).u64(aCompactado);
    gravar(cabecalho.str().data(), cabecalho.str().size());
    // Set after the header, so escrever counts only data bytes against it.
    FEsperado = aCompactado;
}

void TGravadorZip::escrever(const void* aDados, size_t aTamanho)
{
    if (aTamanho > FEsperado)
        throw EInterno("Entrada do arquivo " + FCaminho.string() + " maior que o declarado.");
    gravar(aDados, aTamanho);
    FEsperado -= aTamanho;
}

void TGravadorZip::copiar(const std::filesystem::path& aArquivo)
{
    std::FILE* arquivo = std::fopen(aArquivo.c_str(), "rb");
    if (!arquivo)
        throw EEntradaSaida("Não foi possível ler o arquivo temporário " + aArquivo.string() + ".");
    std::vector<char> bloco(1 << 20);
    size_t lidos = 0;
    try {
        // escrever raises when the file is longer than declared; the catch closes the temporary
        // file first. A shorter file is caught later by fechar.
        while ((lidos = std::fread(bloco.data(), 1, bloco.size(), arquivo)) > 0)
            escrever(bloco.data(), lidos);
    } catch (...) {
        std::fclose(arquivo);
        throw;
    }
    // fread returns 0 both at the end and on an error; ferror tells the two apart.
    const bool falhou = std::ferror(arquivo);
    std::fclose(arquivo);
    if (falhou)
        throw EEntradaSaida("Não foi possível ler o arquivo temporário " + aArquivo.string() + ".");
}

void TGravadorZip::fechar()
{
    if (FEsperado != 0)
        throw EInterno("Entrada do arquivo " + FCaminho.string() + " incompleta.");
    const uint64_t inicioDiretorio = FPosicao;
    for (const auto& entrada : FEntradas) {
        TBytes extra;
        // The directory's ZIP64 field holds only the fields that overflowed, in the order size,
        // compressed size, offset. Example: a 5 GiB entry compressed to 1 GiB at offset 100 gets
        // one 8-byte value, and an extra length of 12.
        if (entrada.Tamanho >= Limite32)
            extra.u64(entrada.Tamanho);
        if (entrada.Compactado >= Limite32)
            extra.u64(entrada.Compactado);
        if (entrada.Posicao >= Limite32)
            extra.u64(entrada.Posicao);
        const bool grande = !extra.str().empty();
        TBytes registro;
        registro.u32(0x02014b50).u16(grande ? 45 : 20).u16(grande ? 45 : 20).u16(0).u16(entrada.Metodo).u16(0);
        registro.u16(DataDos).u32(entrada.Crc).u32(ate32(entrada.Compactado)).u32(ate32(entrada.Tamanho));
        registro.u16(static_cast<uint16_t>(entrada.Nome.size()));
        // After the extra length come the comment length, disk number and internal attributes, all
        // 0, then 32-bit external attributes of 0.
        registro.u16(static_cast<uint16_t>(grande ? extra.str().size() + 4 : 0)).u16(0).u16(0).u16(0).u32(0);
        registro.u32(ate32(entrada.Posicao)).texto(entrada.Nome);
        if (grande)
            registro.u16(0x0001).u16(static_cast<uint16_t>(extra.str().size())).texto(extra.str());
        gravar(registro.str().data(), registro.str().size());
    }
    const uint64_t tamanhoDiretorio = FPosicao - inicioDiretorio;
    const uint64_t entradas = FEntradas.size();
    // The ZIP64 end record and its locator are written only when the directory offset, its size or
    // the entry count does not fit. A count of 0xFFFF also triggers it, since that is the 16-bit
    // marker. The 44 is the record's length after its first 12 bytes, and the locator names disk 0
    // and 1 disk in all.
    if (inicioDiretorio >= Limite32 || tamanhoDiretorio >= Limite32 || entradas >= 0xFFFF) {
        const uint64_t inicioFim64 = FPosicao;
        TBytes fim64;
        fim64.u32(0x06064b50).u64(44).u16(45).u16(45).u32(0).u32(0).u64(entradas).u64(entradas);
        fim64.u64(tamanhoDiretorio).u64(inicioDiretorio);
        fim64.u32(0x07064b50).u32(0).u64(inicioFim64).u32(1);
        gravar(fim64.str().data(), fim64.str().size());
    }
    TBytes fim;
    // Saturates at 0xFFFF, in step with the ZIP64 condition above.
    const auto entradas16 = static_cast<uint16_t>(entradas >= 0xFFFF ? 0xFFFF : entradas);
    fim.u32(0x06054b50).u16(0).u16(0).u16(entradas16).u16(entradas16);
    fim.u32(ate32(tamanhoDiretorio)).u32(ate32(inicioDiretorio)).u16(0);
    gravar(fim.str().data(), fim.str().size());
    // FArquivo is cleared before fclose so the destructor cannot close it again, even when fclose
    // fails and this raises.
    std::FILE* arquivo = FArquivo;
    FArquivo = nullptr;
    if (std::fclose(arquivo) != 0)
        throw EEntradaSaida("Não foi possível gravar o arquivo " + FCaminho.string() + " (disco cheio?).");
}

} // namespace corvane::planilha
