#pragma once
// How a bill is split: what each guest pays and which share of the order's
// lines the sale of each part carries.
#include <cstdint>
#include <vector>

#include "app/json.hpp"
#include "records/ventas.hpp"

namespace pos::restaurante {

struct ParteCuenta {
  int64_t a_pagar = 0;      // cents the guest pays for the part
  int64_t abono = 0;        // cents of held advances its sale also carries
  int64_t total_venta = 0;  // cents of its sale: a_pagar + abono
  std::vector<VentaDetalle> lineas;  // its share of the order's lines
};

// Splits what the order owes after `abonos` (cents held in advance) into `n`
// parts: equal cents (but see below), the first parts taking one each of the
// cents that do not divide evenly. Part 1 also carries the held advances. The sales of the
// parts carry every line at its own price and VAT rate, each a share of what
// the line charged in the order's own sale (a dish at a shelf price, that
// price), of its base and of its quantity, so that together they sell the
// whole order once: their totals, bases, VAT and quantities add up to the
// order's. Each part's base at a rate is what it pays there / (1 + rate) to
// the cent, and its VAT the rest, within a cent of its base x rate; its lines
// carry their base and VAT (VentaDetalle::base_parte, iva_parte), which the
// part's sale stores. Fails when there is nothing left to split.
//
// A line marked in `por_serie` (its product is sold by serial number) is
// never cut: its units go whole to the parts, one to a part before any takes
// a second, and each part's sale sells its units with their serials. The
// other lines fill the parts up to equal amounts; a part whose whole units
// cost more than an equal part pays just those units, and the others share
// the rest equally.
Result<std::vector<ParteCuenta>> repartir_cuenta(const std::vector<VentaDetalle>& lineas, int64_t abonos, int n,
                                                 const std::vector<bool>& por_serie);

}  // namespace pos::restaurante
