#include "util/money.hpp"

namespace pos {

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

double exigir_importe(std::string_view que, double v) {
  if (auto e = importe_invalido(que, v)) throw ImporteInvalido(*e);
  return v;
}

}  // namespace pos
