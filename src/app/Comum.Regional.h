#pragma once
// The pt-BR regional forms, fixed: decimal comma, "." for thousands, dd/mm/yyyy, hh:nn:ss.
// Nothing here depends on the process's C locale.
#include <optional>
#include <string>
#include <string_view>

namespace corvane {

// A calendar date, with the time of day (seconds since midnight) when it has one.
struct TDataCelula {
    int Ano = 0;
    int Mes = 0;
    int Dia = 0;
    std::optional<int> SegundosDoDia{};
    bool operator==(const TDataCelula&) const = default;
};

bool dataValida(int aAno, int aMes, int aDia);

// "1234,56", "-0,5", " 12 " → number; decimal comma, no thousands separator. False when the
// text is not such a number.
bool lerNumeroBR(std::string_view aTexto, double& aValor);
// "01022024" → 1 February 2024; false unless eight digits forming a valid date.
bool lerDataDDMMAAAA(std::string_view aTexto, TDataCelula& aData);
// "01/02/2024" → 1 February 2024 (one- or two-digit day and month, four-digit year).
bool lerDataBR(const std::string& aTexto, TDataCelula& aData);
// The fiscal documents' dates: "2024-05-13", or "2024-05-13T10:20:30-03:00" (seconds, fraction and
// offset optional) with the time as written on the document: the offset is left out.
bool lerDataIso(std::string_view aTexto, TDataCelula& aData);

// aValor rounded to aDecimais places, decimal comma; with aMilhares the integer part is grouped by ".".
std::string formatarNumeroBR(double aValor, int aDecimais, bool aMilhares = false);
// "ddmmyyyy".
std::string formatarDataDDMMAAAA(const TDataCelula& aData);
// "dd/mm/yyyy".
std::string formatarDataBR(const TDataCelula& aData);

// The current local date and time as "ddmmyyyyhhnnss" (file names) and "dd/mm/yyyy hh:nn:ss" (log).
std::string dataHoraArquivo();
std::string dataHoraLog();

} // namespace corvane
