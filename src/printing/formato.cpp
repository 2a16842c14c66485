/*
 * Formats values and text for printed documents, and picks which total rows appear under a sale.
 * Cutting, padding and wrapping count UTF-8 characters instead of bytes, so accented text keeps
 * its columns and is not split inside a letter. The functions keep no state and answer new values.
 */
#include "printing/formato.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "util/texto.hpp"

namespace pos::impresion {

namespace {

bool es_continuacion(unsigned char c) { return (c & 0xC0) == 0x80; }

// A cut at or past the end is clean, as is one just before a byte that starts a character.
bool corte_limpio(std::string_view s, std::size_t pos) {
  return pos >= s.size() || !es_continuacion(static_cast<unsigned char>(s[pos]));
}

}  // namespace

std::string tasa_texto(double t) {
  char buf[32];
  if (std::fabs(t - std::round(t)) < 1e-9) {
    std::snprintf(buf, sizeof buf, "%.0f", t);
  } else {
    // Zeros are trimmed only in this branch, where the decimal point stops the loop: 12.5 goes
    // from "12.50" to "12.5", and 9.999 from "10.00" to "10".
    std::snprintf(buf, sizeof buf, "%.2f", t);
    std::string s = buf;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
  }
  return buf;
}

std::string cantidad_adaptativa(double v) {
  if (v == std::floor(v)) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.0f", v);
    return buf;
  }
  return dos_decimales(v);
}

std::string cortar_caracteres(std::string_view s, std::size_t n) {
  return std::string(s.substr(0, desplazamiento_caracteres(s, n)));
}

std::string hora_de(std::string_view fecha) {
  if (fecha.size() < 16 || !corte_limpio(fecha, 11) || !corte_limpio(fecha, 16)) return std::string(fecha);
  return std::string(fecha.substr(11, 5));
}

std::string sello_evento(std::string_view ts) {
  std::string s = (ts.size() <= 16 || !corte_limpio(ts, 16)) ? std::string(ts) : std::string(ts.substr(0, 16));
  std::replace(s.begin(), s.end(), 'T', ' ');
  return s;
}

// Padding counts characters: "Crédito" has 7 in 8 bytes, so a width of 10 adds 3 spaces.
std::string alinear_izquierda(std::string_view s, std::size_t ancho) {
  std::string r(s);
  std::size_t n = contar_caracteres(s);
  if (n < ancho) r.append(ancho - n, ' ');
  return r;
}

std::string alinear_derecha(std::string_view s, std::size_t ancho) {
  std::size_t n = contar_caracteres(s);
  std::string r;
  if (n < ancho) r.assign(ancho - n, ' ');
  r.append(s);
  return r;
}

bool presente(const std::optional<std::string>& s) { return s && !s->empty(); }

bool es_pago_mixto(std::string_view s) {
  // The loop below reads five bytes, so the length is settled first.
  if (s.size() != 5) return false;
  static constexpr char kMixto[] = "mixto";
  for (std::size_t i = 0; i < 5; ++i) {
    char c = s[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kMixto[i]) return false;
  }
  return true;
}

// Bytes of multibyte UTF-8 characters lie outside a to z, so they pass through untouched.
std::string mayusculas_ascii(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return r;
}

std::vector<FilaTotal> filas_totales_venta(const DatosTicket& datos) {
  using enum ConceptoTotal;
  const Venta& v = datos.venta;
  const double subtotal_sin_iva = v.subtotal_sin_iva, subtotal_con_iva = v.subtotal_con_iva, descuento = v.descuento,
               iva = v.iva, total = v.total;
  double subtotal_lineas = 0;
  for (const auto& d : datos.detalles) subtotal_lineas += d.subtotal;
  if (!(descuento > 0)) return {{Base0, subtotal_sin_iva}, {BaseIva, subtotal_con_iva}, {Iva, iva}};
  // With bases of 90, VAT of 13.50 and a total of 103.50, the sum matches and the discount is
  // shown above the bases.
  const double bases = round_cents(subtotal_sin_iva + subtotal_con_iva);
  // Bases plus VAT make the total when the discount is already inside the bases.
  if (std::fabs(round_cents(bases + iva) - round_cents(total)) < 0.005)
    return {{Subtotal, round_cents(subtotal_lineas)},
            {Descuento, descuento},
            {Base0, subtotal_sin_iva},
            {BaseIva, subtotal_con_iva},
            {Iva, iva}};
  // With bases of 100, VAT of 15, a discount of 10 and a total of 105, the sum of 115 does not
  // match, so the discount is listed last as a subtraction still to be made.
  return {{Base0, subtotal_sin_iva}, {BaseIva, subtotal_con_iva}, {Iva, iva}, {Descuento, descuento}};
}

std::string etiqueta_tasas_iva(const std::vector<double>& tasas_lineas, double base_con_iva, double iva) {
  std::vector<double> tasas;
  for (double t : tasas_lineas) {
    if (!(t > 0)) continue;
    // The tolerance stops two nearly equal doubles from printing the same rate twice.
    bool vista = std::any_of(tasas.begin(), tasas.end(), [&](double u) { return std::fabs(u - t) < 1e-6; });
    if (!vista) tasas.push_back(t);
  }
  // Rounding to a whole percent absorbs the cents lost in the stored VAT: 0.50 on a base of 3.33
  // gives 15.015, printed as 15%.
  if (tasas.empty() && base_con_iva > 0 && iva > 0) tasas.push_back(std::round(iva / base_con_iva * 100.0));
  std::sort(tasas.begin(), tasas.end());
  std::string r;
  for (double t : tasas) {
    if (!r.empty()) r += "/";
    r += tasa_texto(t) + "%";
  }
  return r;
}

namespace {

// Decodes the character at s[i] and advances i; invalid bytes give U+FFFD.
char32_t leer_caracter(std::string_view s, std::size_t& i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  std::size_t n = largo_secuencia(c);
  if (n == 1) {
    ++i;
    return c < 0x80 ? c : U'\uFFFD';
  }
  // Masks off the length bits of the lead byte. For "é" (C3 A9), C3 leaves 3, and shifting in the
  // low six bits of A9 gives E9.
  char32_t cp = c & (0x7F >> n);
  std::size_t j = i + 1;
  for (; j < i + n; ++j) {
    if (j >= s.size() || !es_continuacion(static_cast<unsigned char>(s[j]))) {
      // Stops on the byte that broke the sequence, so it is read again as the start of the next
      // character.
      i = j;
      return U'\uFFFD';
    }
    cp = (cp << 6) | (static_cast<unsigned char>(s[j]) & 0x3F);
  }
  i = j;
  return cp;
}

bool es_blanco(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

}  // namespace

std::vector<std::string> ajustar_texto_lineas(std::string_view texto, std::size_t ancho) {
  std::vector<std::string> palabras;
  std::string actual;
  for (std::size_t i = 0; i < texto.size();) {
    std::size_t inicio = i;
    char32_t c = leer_caracter(texto, i);
    if (es_blanco(c)) {
      if (!actual.empty()) palabras.push_back(std::move(actual));
      actual.clear();
    } else {
      // Copies the source bytes, not the decoded value, so invalid bytes stay in the word
      // unchanged.
      actual.append(texto.substr(inicio, i - inicio));
    }
  }
  if (!actual.empty()) palabras.push_back(std::move(actual));

  // The guard avoids unsigned wraparound for widths under 2. A width of 12 gives a limit of 10:
  // "abcd efghi" fills it exactly and the next word starts a new line.
  std::size_t limite = ancho >= 2 ? ancho - 2 : 0;
  std::vector<std::string> lineas;
  std::string linea;
  for (auto& p : palabras) {
    if (linea.empty()) {
      // The first word of a line is taken without a length check, which is how an overlong word
      // gets through whole.
      linea = std::move(p);
    } else if (contar_caracteres(linea) + 1 + contar_caracteres(p) <= limite) {
      linea += ' ';
      linea += p;
    } else {
      lineas.push_back(std::move(linea));
      linea = std::move(p);
    }
  }
  if (!linea.empty()) lineas.push_back(std::move(linea));
  return lineas;
}

}  // namespace pos::impresion
