#pragma once
// Local date and time as the database stores them ("2025-03-01 08:00:00"):
// business dates are local time.
#include <optional>
#include <string>
#include <string_view>

namespace pos {

// The days of a month of the Gregorian calendar (February 29 in leap years);
// 31 for a month that is not 1 to 12.
int dias_del_mes(int anio, int mes);

// Whether "yyyy-mm-dd" (a blank or "T" and a time may follow) names a day of
// the calendar: 2026-02-30 does not.
bool dia_iso_existe(std::string_view fecha);

// Now in local time, written by strftime's `fmt`.
std::string formato_local(const char* fmt);
// Now, "%Y-%m-%d %H:%M:%S" in local time.
std::string ahora_local();
// The shop's day `dias_atras` days ago (0: today), "%Y-%m-%d".
std::string dia_local(int dias_atras = 0);
// Today's local midnight, "%Y-%m-%d 00:00:00".
std::string medianoche_hoy();
// The line under the title of an exported document: "Generado: " and now,
// "%d/%m/%Y %H:%M" in local time ("Generado: 05/03/2025 14:07").
std::string linea_generado();

// A day written "yyyy-mm-dd" turned to "dd/mm/yyyy": split at "-" into
// exactly three pieces, written back to front; the pieces are not checked.
// Nothing when the text does not split into three.
std::optional<std::string> dia_a_ddmmaaaa(std::string_view dia);

// A stored date or date-time ("yyyy-mm-dd", then a blank or "T" and the
// time, as the database or the tax authority writes it) as every printed
// electronic document shows it: "dd/mm/yyyy", with "hh:mm:ss" after it when
// `con_hora` and present (an offset after the time is dropped); any other
// text as it is.
std::string fecha_para_documento(const std::string& texto, bool con_hora = false);

}  // namespace pos
