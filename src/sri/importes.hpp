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

// Whether two VAT percentages are one rate (15 and 15.000000001 are).
bool misma_tarifa(double a, double b);

// The percentage of a VAT rate code: the codes above, plus "6" (not subject)
// and "7" (exempt) at 0 %; absent for any other code.
std::optional<double> tarifa_de_codigo_porcentaje_iva(std::string_view codigo);

// The taxed VAT rates the authority has codes for (12, 14, 15, 5, 13), in
// percent.
std::vector<double> tarifas_iva_gravadas();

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
  // A line sold at a shelf price that includes VAT, whose price and discount
  // are stored net of it (ventas::precio_de_linea): without a stored base, its
  // base comes from what it charges at the shelf price (importes_documento).
  bool iva_incluido = false;
  // The VAT the document stored for the line with its base (a credit note's
  // line, its share of the sale line's VAT). A rate whose lines all stored
  // theirs owes their sum, so the notes of a sale add up to what it charged.
  std::optional<double> iva;
};

// A line's base and VAT, in cents, before any document discount.
struct ImporteLinea {
  int64_t base = 0;
  int64_t iva = 0;
};

// The VAT of a base, both in cents: base x rate, halves up. What is sold at
// a price without VAT owes this of its rate's base.
int64_t iva_de_base(int64_t base, double tarifa);

// The base (cents) of an amount that includes VAT at `tarifa`: the amount /
// (1 + rate), to the cent, halves up (3500 at 15 % is 3043.48, so 3043; 1150
// is 1000). The VAT of what is sold at a shelf price with VAT is the amount
// less this base, so the customer pays the shelf price to the cent.
//
// That VAT may differ from base x rate by a cent (35.00: 30.43 + 4.57, where
// 30.43 x 15 % is 4.56), and the tax authority authorises such documents:
// its checks of a document's arithmetic are loose. An invoice of a large
// supermarket chain authorised in production carries a 12 % line of base
// 5.54 with VAT 0.67 (5.54 x 12 % is 0.66; 0.67 is the unrounded base 5.5446
// x 12 %), and a 12 % total of base 49.62 with VAT 5.96 (49.62 x 12 % is
// 5.95; 5.96 is what the customer paid, 181.71, less the bases, 175.75). The
// cent goes in the VAT, never in what the customer pays: the VAT of a rate
// stays within a cent of its base x rate, since base x (1 + rate) is within
// half a cent x (1 + rate) of the amount.
int64_t base_de_importe_con_iva(int64_t importe, double tarifa);

// The divisor that takes an amount with VAT to its base at `tarifa`: the
// rate in hundredths of a percent over the whole (10000 + rate x 100), so
// that amount x 10000 / it is exact (the rates are whole or hundredth
// percentages). 10000 for no rate.
int64_t centesimas_de_tarifa(double tarifa);

// A line on its own: its base (the stored one, or quantity x price - discount
// to the cent) and that base's VAT; for a line at a shelf price with VAT,
// the base of what it charges (base_de_importe_con_iva) and the rest of it as
// VAT. In a document, a line's base and VAT are its shares of its rate's
// (importes_documento), so they may be a cent from this.
ImporteLinea importe_de_linea(const LineaComprobanteSri& l);

// Spreads `cuanto` cents over `pesos` in proportion, by largest remainder
// (ties to the earlier one; weights not above 0 take nothing): the shares add
// up to `cuanto` exactly. How a rate's VAT lands on its lines, and how the
// parts of a split bill share each line's base and VAT.
std::vector<int64_t> en_proporcion(int64_t cuanto, const std::vector<int64_t>& pesos);

// How a document-level discount, taken off the customer's total after VAT,
// lands on one line: all in cents.
struct LineaConDescuento {
  int64_t base_original = 0;  // before the document discount
  int64_t base = 0;           // after it
  int64_t iva = 0;     // its share of its rate's VAT
  int64_t rebaja = 0;  // what the document discount took off the base
};

// A document's base at one VAT rate and that base's VAT, in cents.
struct BaseTarifa {
  double tarifa = 0;
  int64_t base = 0;
  int64_t iva = 0;
};

// A document's amounts, all in cents.
struct ImportesDocumento {
  // Per line, in order: its base before and after the document discount, and
  // its share of its rate's VAT, which the document's detail shows.
  std::vector<LineaConDescuento> lineas;
  // Per rate, ascending: the base after the document discount and its VAT.
  std::vector<BaseTarifa> tarifas;
  int64_t base = 0;    // all the rates' bases
  int64_t iva = 0;     // the rates' VAT: what the document owes
  int64_t total = 0;   // base + iva: what the customer pays
  int64_t rebaja = 0;  // what the document discount took off the bases
  int64_t iva_sin_descuento = 0;  // the rates' VAT before the document discount
};

// The one rule for a document's amounts, used by every document the shop
// issues (sales and their invoices, quotations, table orders and their bills,
// service orders, delivery notes, credit notes, the tax documents). What the
// customer pays is exact: a line at a shelf price with VAT charges quantity x
// shelf price - discount, to the cent, and the document what its lines
// charge. Per rate: with lines at a shelf price, the base is the rate's
// amount with VAT / (1 + rate) to the cent and the VAT the rest
// (base_de_importe_con_iva); with only lines priced without VAT, the VAT is
// the base x rate, halves up, the bases being the lines' bases to the cent.
// The document adds up inside: a rate's base is the sum of its lines' bases,
// its VAT the sum of its lines' VAT (shared out in proportion to their bases
// by largest remainder), the total the bases plus VAT. The document
// discount, taken off the customer's total after VAT, is shared among the
// rates in proportion to their amounts with VAT and taken off their bases,
// then among each rate's lines in proportion to their bases; the customer
// pays the lines' amounts less the discount to the cent, also where no base
// priced without VAT gives back what remains (5.00 less 0.06 is 4.94: base
// 4.29, VAT 0.65): the last taxed rate takes as VAT what remains less its
// base, within a cent of its base x rate, as the tax authority accepts (the
// supermarket's figures at base_de_importe_con_iva).
// Fails for a non-finite amount, a negative discount or one above the total.
Result<ImportesDocumento> importes_documento(const std::vector<LineaComprobanteSri>& lineas,
                                             double descuento_documento);

// The lines of a stored sale as its documents read them again (its invoice,
// RIDE and credit notes): the lines stored with their base carry it. A line
// at a shelf price with VAT whose stored base is the one the rule gives again
// from its quantity and price (every line of an ordinary sale) is read as a
// shelf line, so the rate's VAT is what it charged less its base, as the sale
// stored it; when some such line stored another base (a bill's part carries
// its share of a line, a sale of an earlier rule), the stored bases stand and
// their rate's VAT is its base x rate, as that sale was registered.
//
// A line that stored its VAT with its base (a line at a shelf price with
// VAT, a bill's part of a line) is read at them: a rate whose lines all
// stored theirs owes their sum, what the sale charged, even where its
// quantity, rounded to the thousandth, charges otherwise at its price. In a
// rate where some line did not store its VAT (a line stored before it was
// kept), the stored VAT is set aside and the rate is worked out as above.
std::vector<LineaComprobanteSri> lineas_guardadas(std::vector<LineaComprobanteSri> lineas);

// A stored sale line as lineas_guardadas reads it: its stored base
// (`subtotal`) when it sold at a shelf price with VAT or stored its VAT, and
// its stored VAT (`iva`, NULL on lines stored before it was kept).
LineaComprobanteSri linea_vendida(std::string codigo, std::string descripcion, double cantidad, double precio_unitario,
                                  double descuento, double iva_porcentaje, std::optional<double> subtotal,
                                  bool iva_incluido, std::optional<double> iva);

// The lines of importes_documento: how the document discount lands on each
// (the sale row, its invoice, its credit notes and returns).
Result<std::vector<LineaConDescuento>> repartir_descuento_documento(const std::vector<LineaComprobanteSri>& lineas,
                                                                    double descuento_documento);

// The document discount (after VAT) of a stored sale whose lines and total
// are given: the lines with VAT minus the total, to the cent, never below 0.
// It holds whether the sale row kept the discount off its bases or only off
// its total.
double descuento_documento_de(const std::vector<LineaComprobanteSri>& lineas, double total);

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
// discount by importes_documento: each detail carries its base and its share
// of its rate's VAT, each rate's total its base and VAT (the sums of its
// lines'), the document discount sits inside each line's discount and base
// (and in `totalDescuento`), and `importeTotal` is the bases plus the rates'
// VAT. Quantities and unit prices carry six decimals, discounts cents, and
// every detail adds up: cantidad x precioUnitario - descuento is its
// precioTotalSinImpuesto to the cent. Fails before anything is
// written for a rate without code, a non-finite amount, a negative discount or
// one above the lines' total.
Result<ImportesSri> calcular_importes_sri(const std::vector<LineaComprobanteSri>& lineas, double descuento_documento);

}  // namespace pos
