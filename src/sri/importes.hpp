#pragma once
// VAT rate codes of the tax authority and the amounts of a document's lines
// and totals, so that every emitter reports each line at its real rate and
// the document's total is what the customer was charged.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/json.hpp"
#include "sri/xml_sri.hpp"

namespace pos {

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
};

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
