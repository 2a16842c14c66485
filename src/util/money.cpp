#include "util/money.hpp"

#include <cstdio>
#include <cstdlib>

namespace pos {

namespace {

double potencia_de_diez(int n) {
  double f = 1;
  for (int i = 0; i < n; ++i) f *= 10;
  return f;
}

// |v| in units of 10^-decimals, rounded half up on its 15-significant-digit
// decimal form; nothing when the value is too large for that to be exact.
std::optional<int64_t> unidades_decimales(double v, int decimals) {
  const double a = std::fabs(v);
  if (!(a < 1e15)) return std::nullopt;
  if (a == 0) return 0;
  // Most amounts are nowhere near a half unit: their 15-digit decimal lies
  // within a*10^-14 of the double, and the product below within a far
  // smaller error of its exact value, so when the fraction stands further
  // than that from one half, the decimal rounds to the same whole number as
  // the product does and no digits need writing out. Sums of every sale of
  // a period go this way.
  const double x = a * potencia_de_diez(decimals);
  if (x < 1e13) {
    const double entero = std::floor(x);
    const double fraccion = x - entero;
    if (std::fabs(fraccion - 0.5) > x * 1e-13 + 1e-12)
      return static_cast<int64_t>(entero) + (fraccion > 0.5 ? 1 : 0);
  }
  // "d.dddddddddddddde±x": 15 significant digits and the exponent.
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.14e", a);
  int64_t digitos = 0;
  const char* p = buf;
  for (; *p && *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9') digitos = digitos * 10 + (*p - '0');
  const int exponente = std::atoi(p + 1);
  // a = digitos x 10^(exponente - 14); in units: x 10^(exponente - 14 + decimals).
  const int escala = exponente - 14 + decimals;
  if (escala >= 0) {
    if (escala > 3) return std::nullopt;
    int64_t r = digitos;
    for (int i = 0; i < escala; ++i) r *= 10;
    return r;
  }
  if (escala < -16) return 0;
  int64_t divisor = 1;
  for (int i = 0; i < -escala; ++i) divisor *= 10;
  const int64_t cociente = digitos / divisor, resto = digitos % divisor;
  return cociente + (2 * resto >= divisor ? 1 : 0);
}

}  // namespace

double round_to(double v, int decimals) {
  if (!std::isfinite(v)) return v;
  const double f = potencia_de_diez(decimals);
  auto u = unidades_decimales(v, decimals);
  if (!u) return std::round(v * f) / f + 0.0;
  const double r = static_cast<double>(*u) / f;
  return (v < 0 ? -r : r) + 0.0;
}

int64_t a_centavos(double v) {
  if (auto u = unidades_decimales(v, 2)) return v < 0 ? -*u : *u;
  return std::llround(v * 100.0);
}

std::string dos_decimales(double v) {
  char buf[64];
  const double r = round_cents(v);
  std::snprintf(buf, sizeof buf, "%.2f", r == 0 && v < 0 ? -0.0 : r);
  return buf;
}

std::string dos_decimales_sin_cero_negativo(double v) {
  std::string s = dos_decimales(v);
  if (s == "-0.00") s = "0.00";
  return s;
}

std::string dinero(double v) {
  const std::string s = dos_decimales_sin_cero_negativo(v);
  return s.front() == '-' ? "-$" + s.substr(1) : "$" + s;
}

std::optional<std::string> importe_invalido(std::string_view que, double v) {
  if (importe_valido(v)) return std::nullopt;
  return std::string(que) + " no es un número válido o supera el máximo permitido (un billón)";
}

std::optional<std::string> primer_importe_invalido(
    std::initializer_list<std::pair<std::string_view, double>> importes) {
  for (const auto& [que, v] : importes)
    if (auto e = importe_invalido(que, v)) return e;
  return std::nullopt;
}

std::optional<std::string> importe_no_negativo_invalido(std::string_view que, double v) {
  if (auto e = importe_invalido(que, v)) return e;
  if (v < 0) return std::string(que) + " no puede ser un valor negativo; ingrese 0 o un valor mayor";
  return std::nullopt;
}

std::optional<std::string> primer_importe_no_negativo_invalido(
    std::initializer_list<std::pair<std::string_view, double>> importes) {
  for (const auto& [que, v] : importes)
    if (auto e = importe_no_negativo_invalido(que, v)) return e;
  return std::nullopt;
}

double exigir_importe(std::string_view que, double v) {
  if (auto e = importe_invalido(que, v)) throw ImporteInvalido(*e);
  return v;
}

}  // namespace pos
