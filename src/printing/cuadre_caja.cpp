/*
 * Copies a session's cash terms into a plain struct, then turns that struct into signed rows whose
 * sum meets the expected amount.
 */
#include "printing/cuadre_caja.hpp"

#include <cmath>
#include <cstdint>

#include "util/money.hpp"

namespace pos::impresion {

// The initialiser is positional: it must follow the field order of CuadreCaja, where a swapped
// pair would still compile.
CuadreCaja cuadre_de(const reglas::TerminosEfectivo& t, double monto_esperado) {
  return {t.inicial,  t.total_efectivo(), t.cobros_efectivo,   t.ingresos,    t.gastos,
          t.retiros,  monto_esperado,     t.abonos_servicio(), t.abonos_mesa(), t.anuladas};
}

std::vector<LineaCuadre> lineas_cuadre(const CuadreCaja& c) {
  std::vector<LineaCuadre> l;
  l.push_back({"Monto Inicial:", c.monto_inicial});
  l.push_back({"(+) Efectivo ventas:", c.efectivo_ventas});
  if (c.cobros_efectivo > 0) l.push_back({"(+) Cobros efectivo:", c.cobros_efectivo});
  if (c.ingresos > 0) l.push_back({"(+) Ingresos de caja:", c.ingresos});
  if (a_centavos(c.anuladas) > 0) l.push_back({"(+) Efectivo de ventas anuladas:", c.anuladas});
  l.push_back({"(-) Gastos:", c.gastos});
  if (c.retiros > 0) l.push_back({"(-) Retiros:", c.retiros});
  if (a_centavos(c.abonos_servicio) != 0) l.push_back({"(+/-) Abonos servicio técnico:", c.abonos_servicio});
  if (a_centavos(c.abonos_mesa) != 0) l.push_back({"(+/-) Abonos de mesas:", c.abonos_mesa});
  // Compared in the cents the reader sees, so the printed rows add up exactly.
  int64_t suma = 0;
  // The label decides the sign: only "(-)" subtracts, "(+/-)" rows bring their own. With 50.00
  // initial, 30.25 sales, 10.00 expenses and 75.25 expected, 7525 - 7025 leaves a 5.00 adjustment.
  for (const auto& x : l) suma += x.etiqueta.starts_with("(-)") ? -a_centavos(x.monto) : a_centavos(x.monto);
  int64_t resto = a_centavos(c.monto_esperado) - suma;
  if (resto != 0) l.push_back({"(+/-) Otros ajustes:", static_cast<double>(resto) / 100.0});
  return l;
}

}  // namespace pos::impresion
