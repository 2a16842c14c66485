#include "util/money.hpp"

#include <cstdio>

namespace pos {

std::string dos_decimales(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}

std::string dos_decimales_sin_cero_negativo(double v) {
  std::string s = dos_decimales(v);
  if (s == "-0.00") s = "0.00";
  return s;
}

std::optional<std::string> importe_invalido(std::string_view que, double v) {
  if (importe_valido(v)) return std::nullopt;
  return std::string(que) + " no es un número válido o supera el máximo permitido (1,000,000,000,000)";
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
