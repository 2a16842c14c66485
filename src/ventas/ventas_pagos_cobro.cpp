// Payments handed over as a free-form list (the charging of a repair order).
#include "ventas/ventas.hpp"
#include "util/campos_json.hpp"

namespace pos {

namespace {

}  // namespace

// Anything but an array gives an empty list, not an error.
std::vector<PagoCobro> leer_pagos_cobro(const json& elementos) {
  std::vector<PagoCobro> out;
  if (!elementos.is_array()) return out;
  for (const auto& e : elementos) {
    PagoCobro p;
    auto forma = texto_de(e, "forma_pago");
    if (!forma) forma = texto_de(e, "forma");
    p.forma_pago = forma.value_or("EFECTIVO");
    auto monto = miembro(e, "monto");
    p.monto = monto && monto->is_number() ? monto->get<double>() : 0.0;
    auto banco = miembro(e, "banco_id");
    if (banco && banco->is_number_integer()) {
      // JSON integers above INT64_MAX would turn negative in the conversion, so
      // 9223372036854775808 leaves banco_id unset while the payment itself is kept.
      if (!banco->is_number_unsigned() || banco->get<uint64_t>() <= static_cast<uint64_t>(INT64_MAX))
        p.banco_id = banco->get<int64_t>();
    }
    p.referencia = texto_de(e, "referencia");
    if (!p.referencia) p.referencia = texto_de(e, "referencia_pago");
    // A missing or non-numeric monto became 0 above, so {"monto": "500"} is dropped here, like
    // zero and negative amounts.
    if (p.monto > 0) out.push_back(std::move(p));
  }
  return out;
}

}  // namespace pos
