#pragma once
// The cash count of a closing report ("CUADRE DE CAJA"), shared by the
// printer text and the PDF: the terms of the expected cash as the rule
// (reglas/caja) reads them, printed so that the rows add up to the expected
// amount. The printer adds nothing to the rule: it lays its figures out.
#include <string>
#include <vector>

#include "reglas/caja.hpp"

namespace pos::impresion {

struct CuadreCaja {
  double monto_inicial = 0;
  double efectivo_ventas = 0;
  double cobros_efectivo = 0;
  double ingresos = 0;  // manual cash-ins
  double gastos = 0;
  double retiros = 0;  // withdrawals; a bank deposit made after the count is not one of them
  double monto_esperado = 0;
  // Advances of service orders: cash received, less cash handed back and the
  // advances applied to cash sales (whose totals count whole).
  double abonos_servicio = 0;
  // Advances of table orders, the same way.
  double abonos_mesa = 0;
  // Cash of the session's sales voided since with their own refund: the
  // drawer keeps it; what was handed back is among the withdrawals.
  double anuladas = 0;
};

// The count of a session from the rule's terms (`t`, leer_terminos_efectivo)
// against the expected cash every reply shows (`monto_esperado`,
// esperado_de_la_sesion).
CuadreCaja cuadre_de(const reglas::TerminosEfectivo& t, double monto_esperado);

// One row: its label carries the sign ("(+) ...", "(-) ..."), the amount is
// printed with a plain "$".
struct LineaCuadre {
  std::string etiqueta;
  double monto = 0;
};

// The rows from "Monto Inicial:" down to, not including, "Monto Esperado:".
// Cobros, cash-ins and withdrawals appear only when above 0, the advances of
// service orders only when not 0, the voided sales' cash only when above 0. When the terms
// in cents do not add up to the expected amount in cents (a sale voided
// after the closing, a figure read differently since), a row
// "(+/-) Otros ajustes:" carries the rest, signed, so the printed rows
// always add up.
std::vector<LineaCuadre> lineas_cuadre(const CuadreCaja& c);

}  // namespace pos::impresion
