/*
 * Writes the current local time in several formats and rearranges or checks date texts. Whatever
 * depends on now goes through con_formato with the time from reloj::ahora(); the functions that
 * take a text work on its characters alone, without a clock or time zone.
 */
#include "util/fecha_local.hpp"

#include <charconv>
#include <vector>

#include <ctime>

#include "util/reloj.hpp"

namespace pos {

namespace {

std::string con_formato(std::time_t t, const char* fmt) {
  std::tm tm{};
  localtime_r(&t, &tm);
  // The text and its null must fit in 32 bytes, since strftime leaves the buffer undefined
  // otherwise. The longest format used here needs 20.
  char buf[32];
  std::strftime(buf, sizeof buf, fmt, &tm);
  return buf;
}

}  // namespace

std::string formato_local(const char* fmt) { return con_formato(reloj::ahora(), fmt); }
std::string dia_local(int dias_atras) {
  return con_formato(reloj::ahora() - static_cast<std::time_t>(dias_atras) * 24 * 60 * 60, "%Y-%m-%d");
}
std::string ahora_local() { return formato_local("%Y-%m-%d %H:%M:%S"); }
std::string medianoche_hoy() { return formato_local("%Y-%m-%d 00:00:00"); }
std::string linea_generado() { return "Generado: " + formato_local("%d/%m/%Y %H:%M"); }

std::optional<std::string> dia_a_ddmmaaaa(std::string_view dia) {
  std::string_view partes[3];
  std::size_t n = 0, inicio = 0;
  for (;;) {
    auto guion = dia.find('-', inicio);
    // Stops a fourth piece before it is written past the end of `partes`: "2025-03-01-" is
    // refused, its last piece being the empty text after the final dash.
    if (n == 3) return std::nullopt;
    partes[n++] = dia.substr(inicio, guion == std::string_view::npos ? std::string_view::npos : guion - inicio);
    if (guion == std::string_view::npos) break;
    inicio = guion + 1;
  }
  if (n != 3) return std::nullopt;
  return std::string(partes[2]) + "/" + std::string(partes[1]) + "/" + std::string(partes[0]);
}

std::string fecha_para_documento(const std::string& texto, bool con_hora) {
  const std::string dia = texto.substr(0, texto.find_first_of(" T"));
  std::vector<std::string> p;
  for (std::size_t i = 0;;) {
    auto g = dia.find('-', i);
    p.push_back(dia.substr(i, g == std::string::npos ? std::string::npos : g - i));
    if (g == std::string::npos) break;
    i = g + 1;
  }
  if (p.size() != 3 || p[0].size() != 4) return texto;
  std::string out = p[2] + "/" + p[1] + "/" + p[0];
  auto corte = texto.find_first_of(" T");
  // Needs the separator and eight characters after it. "2025-03-01T08:00:00-05:00" has its cut at
  // 10 and gives "08:00:00"; "2025-03-01 08:00" is too short and yields the date alone.
  if (con_hora && corte != std::string::npos && texto.size() >= corte + 9) out += " " + texto.substr(corte + 1, 8);
  return out;
}

int dias_del_mes(int anio, int mes) {
  switch (mes) {
    case 2: return (anio % 4 == 0 && anio % 100 != 0) || anio % 400 == 0 ? 29 : 28;
    case 4: case 6: case 9: case 11: return 30;
    default: return 31;
  }
}

bool dia_iso_existe(std::string_view f) {
  if (f.size() < 10 || f[4] != '-' || f[7] != '-' || (f.size() > 10 && f[10] != ' ' && f[10] != 'T')) return false;
  auto numero = [&](std::size_t desde, std::size_t n) {
    int v = -1;
    const char* b = f.data() + desde;
    // Digits are checked first because from_chars would accept a minus sign. The -1 fails the
    // range tests below.
    for (std::size_t i = 0; i < n; ++i)
      if (b[i] < '0' || b[i] > '9') return -1;
    std::from_chars(b, b + n, v);
    return v;
  };
  const int a = numero(0, 4), m = numero(5, 2), d = numero(8, 2);
  // The month is checked before dias_del_mes, which answers 31 for month 13. For 2026-02-30 the
  // limit is 28, so the day is refused.
  return a >= 0 && m >= 1 && m <= 12 && d >= 1 && d <= dias_del_mes(a, m);
}

}  // namespace pos
