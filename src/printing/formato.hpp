#pragma once
// Number and text formats shared by every printed document (text tickets,
// ticket and report PDFs): amounts, quantities, times of day and cutting of
// UTF-8 text by characters.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/impresion.hpp"
#include "util/money.hpp"  // dos_decimales
#include "util/texto.hpp"  // contar_caracteres

namespace pos::impresion {

// An amount as printed: dinero(v) of util/money.hpp ("-$3.50" for a negative value).
inline std::string monto(double v) { return dinero(v); }

// A quantity: no decimals when it equals its own floor (3 -> "3"), two
// decimals otherwise (1.5 -> "1.50", 0.333 -> "0.33").
std::string cantidad_adaptativa(double v);

// The first `n` Unicode characters of a UTF-8 text (the whole text when shorter).
std::string cortar_caracteres(std::string_view s, std::size_t n);

// Hours and minutes ("HH:MM") of a stored "YYYY-MM-DD HH:MM:SS" text: bytes 11
// to 16; the whole text when it is shorter than 16 bytes or the cut would
// split a character.
std::string hora_de(std::string_view fecha);

// An event stamp: the first 16 bytes of the text (the whole text when shorter
// or when the cut would split a character) with every 'T' made a space.
std::string sello_evento(std::string_view timestamp);

// A text padded with spaces to `ancho` characters, on the right (izquierda)
// or on the left (derecha); a longer text is returned whole.
std::string alinear_izquierda(std::string_view s, std::size_t ancho);
std::string alinear_derecha(std::string_view s, std::size_t ancho);

// True for a text that is present and not empty.
bool presente(const std::optional<std::string>& s);

// True when `s` is exactly "mixto" in any mix of ASCII letter case: the
// payment form of a sale paid in several parts, however it was stored.
bool es_pago_mixto(std::string_view s);

// ASCII upper case (letters outside ASCII are left as they are).
std::string mayusculas_ascii(std::string_view s);

// A VAT rate as a label prints it, without the percent sign: "15", "5",
// "12.5" (at most two decimals, no trailing zeros).
std::string tasa_texto(double t);

// The label of the VAT rates of a document: "15%" for one rate, "5%/15%" for
// several, from the rates of its lines (percent values above 0). Without any
// rate on the lines it is derived from the amounts (iva / base); empty when
// neither gives one.
std::string etiqueta_tasas_iva(const std::vector<double>& tasas_lineas, double base_con_iva, double iva);

// One amount of the totals printed under a sale's lines.
enum class ConceptoTotal {
  Subtotal,   // the lines before the sale discount
  Descuento,  // the sale discount, subtracted
  Base0,      // the base at 0 %
  BaseIva,    // the base with VAT
  Iva,
};
struct FilaTotal {
  ConceptoTotal concepto;
  double valor = 0;
};

// The totals a person reads under a stored sale's lines, in printing order
// (the total itself follows them). A sale stores its bases net of the sale
// discount and, as `descuento`, the discount the person gave, taken off the
// customer's total after VAT: part of it came off the bases and the rest off
// their VAT. Its rows are Subtotal (its printed lines added up), Descuento
// (as given), then the two bases and the VAT, which add up to the total. A row whose bases were stored before the discount (drafts,
// quotations, guides) is read as it was stored: bases plus VAT less the
// discount. Without a discount: the bases and the VAT.
std::vector<FilaTotal> filas_totales_venta(const DatosTicket& datos);

// Word wrap for printer text: splits at every run of Unicode white space and
// fills lines greedily while a line stays within `ancho` - 2 characters (the
// caller indents wrapped lines by two spaces). A longer word takes a line of
// its own, unbroken. A blank text gives no lines.
std::vector<std::string> ajustar_texto_lineas(std::string_view texto, std::size_t ancho);

}  // namespace pos::impresion
