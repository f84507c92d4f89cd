#pragma once
// The splice of the package libxlsxwriter writes: its parts reopened and copied into the final
// package, each sheet's rows (deflated apart, piece by piece) placed between its part's head and
// tail, and the shared strings declared where the package lists its parts.
#include "spreadsheet/Planilha.Compactador.h"
#include "spreadsheet/Planilha.Zip.h"

#include <zip.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace corvane::planilha {

// The package written by libxlsxwriter, open for reading its entries. Raises ECorvane when the
// package or an entry cannot be read.
class TPartesPacote {
public:
    explicit TPartesPacote(const std::filesystem::path& aCaminho);
    ~TPartesPacote();
    TPartesPacote(const TPartesPacote&) = delete;
    TPartesPacote& operator=(const TPartesPacote&) = delete;

    zip_int64_t quantidade() const;
    zip_stat_t estado(zip_int64_t aIndice) const;
    // The entry's bytes, inflated or (aCompactado) as stored.
    std::string ler(zip_int64_t aIndice, bool aCompactado) const;

private:
    zip_t* FZip = nullptr;
};

uint32_t crcDe(std::string_view aTexto);

// Writes entry aNome as a head, a body already deflated into aArquivoCorpo (removed once copied)
// and a tail, the three pieces one deflate stream (head and tail at level aNivel).
void gravarPartePedacos(TGravadorZip& aGravador, const std::string& aNome, const std::string& aCabeca,
                        const TPedacoDeflate& aCorpo, const std::filesystem::path& aArquivoCorpo,
                        const std::string& aCauda, int aNivel);

// The part aNome ("[Content_Types].xml" or a relationship part) with the shared string part
// declared in it: an Override for the first, the next free rId for the second. Raises ECorvane
// naming the part when it lacks its closing tag.
std::string declararTextosCompartilhados(const std::string& aNome, std::string aXml);

} // namespace corvane::planilha
