#pragma once
// VAT rate codes of the tax authority and the amounts of a document's lines
// and totals, so that every emitter reports each line at its real rate and
// the document's total is what the customer was charged.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/json.hpp"
#include "util/money.hpp"
#include "sri/xml_sri.hpp"

namespace pos {

// The general VAT rate, in percent: the one a debit note's charges carry and
// the one the purchase totals show apart from the others.
inline constexpr double kTarifaIvaGeneral = 15.0;

// The rate code of a VAT percentage: 0 % "0", 5 % "5", 12 % "2", 13 % "10",
// 14 % "3", 15 % "4". Any other percentage fails with
// "Tarifa de IVA de {}% sin codigo del SRI", since a document at a rate the
// authority does not know would be refused or, worse, mis-taxed.
Result<std::string> codigo_porcentaje_iva(double tarifa);

// The percentage of a VAT rate code: the codes above, plus "6" (not subject)
// and "7" (exempt) at 0 %; absent for any other code.
std::optional<double> tarifa_de_codigo_porcentaje_iva(std::string_view codigo);

// One stored document line.
struct LineaComprobanteSri {
  std::string codigo;
  std::string descripcion;
  double cantidad = 0;
  double precio_unitario = 0;
  double descuento = 0;        // the line's own discount
  double iva_porcentaje = 0;   // the line's real VAT rate
  // The amount before VAT the document stored for the line, to the cent,
  // when it stored one; otherwise quantity x price - discount, to the cent.
  std::optional<double> base;
  // The line charges quantity x its price with VAT, rounded once, and its VAT
  // is that less its base: a line sold at a shelf price that includes VAT,
  // whose price and discount are stored net of it (ventas::precio_de_linea),
  // or a bill's part of a taxed line, which carries its share of the base.
  bool iva_incluido = false;
};

// A line's base and VAT, in cents, before any document discount.
struct ImporteLinea {
  int64_t base = 0;
  int64_t iva = 0;
};

// The one rule for a line's base and VAT. A line priced without VAT: its base
// (the stored one, or quantity x price - discount to the cent) and that
// base's VAT to the cent. A line sold at a shelf price that includes VAT: the
// customer pays the shelf price, so the line charges quantity x shelf price -
// discount rounded once (100 x 0.35 is 35.00); its base is that amount over
// 1 + rate to the cent (or the stored one), and its VAT is the rest. When no
// base has a VAT that gives the amount back (35.00 at 15 %: 30.43 + 4.56 is
// 34.99, 30.44 + 4.57 is 35.01), the VAT differs from base x rate by a cent:
// the shelf price holds over the cent of VAT.
ImporteLinea importe_de_linea(const LineaComprobanteSri& l);

// How a document-level discount, taken off the customer's total after VAT,
// lands on one line: all in cents.
struct LineaConDescuento {
  int64_t base_original = 0;  // before the document discount
  int64_t base = 0;           // after it
  int64_t iva = 0;
  int64_t rebaja = 0;  // what the document discount took off the base
};

// The one rule for spreading a sale's discount over its lines, used by the
// sale row, its invoice and its credit notes and returns: shares in
// proportion to each line's amount with VAT, each taken off the line's base
// so that base plus VAT drops by it, and the sum of the lines with VAT is the
// customer's total to the cent. Needs no rate code. Fails for a non-finite
// amount, a negative discount or one above the lines' total.
Result<std::vector<LineaConDescuento>> repartir_descuento_documento(const std::vector<LineaComprobanteSri>& lineas,
                                                                    double descuento_documento);

// The document discount (after VAT) of a stored sale whose lines and total
// are given: the lines with VAT minus the total, to the cent, never below 0.
// It holds whether the sale row kept the discount off its bases or only off
// its total.
double descuento_documento_de(const std::vector<LineaComprobanteSri>& lineas, double total);

// A document's base at one VAT rate and that base's VAT, in cents.
struct BaseTarifa {
  double tarifa = 0;
  int64_t base = 0;
  int64_t iva = 0;
};

// The lines' bases (rate, base in cents) gathered per VAT rate, ascending,
// each rate's VAT its base x rate to the cent, halves up: a purchase owes the
// VAT of each rate's base, not the sum of its lines' unrounded VAT.
std::vector<BaseTarifa> bases_por_tarifa(const std::vector<std::pair<double, int64_t>>& lineas);

// The lines and totals a document carries.
struct ImportesSri {
  std::vector<DetalleSri> detalles;
  std::vector<ImpuestoSri> totalConImpuestos;  // one per rate code, ascending code
  double totalSinImpuestos = 0;
  double totalDescuento = 0;
  double importeTotal = 0;
};

// Builds the lines and totals from the stored lines and the document-level
// discount, rounding to cents where the sale did (the line, its VAT). The
// document discount, taken off the customer's total after VAT, is spread over
// the lines in proportion to their amounts with VAT and carried inside each
// line's discount and base, so `totalDescuento` holds it and `importeTotal`
// equals lines + VAT - discount, to the cent. Fails before anything is written
// for a rate without code, a non-finite amount, a negative discount or one
// above the lines' total.
Result<ImportesSri> calcular_importes_sri(const std::vector<LineaComprobanteSri>& lineas, double descuento_documento);

}  // namespace pos
