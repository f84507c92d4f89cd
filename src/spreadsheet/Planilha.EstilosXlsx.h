#pragma once
// The styles part of an .xlsx package: which cell styles show dates.
#include "spreadsheet/Planilha.Xml.h"

#include <map>
#include <string>
#include <vector>

namespace corvane::planilha {

// The styles part: which cell styles (cellXfs entries, by index) show dates, by their number
// format, own or built in. Stops at the end of cellXfs.
class TAnalisadorEstilos final : public TAnalisadorParte {
public:
    using TAnalisadorParte::TAnalisadorParte;
    std::vector<bool> estilosData() const;

protected:
    void inicio(std::string_view aNome, const char** aAtributos) override;
    void fim(std::string_view aNome) override;

private:
    std::map<int, std::string> FCodigos;
    std::vector<int> FFormatosDosEstilos;
    bool FNosEstilosDeCelula = false;
};

} // namespace corvane::planilha
