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
// parts: equal cents, the first parts taking one each of the cents that do
// not divide evenly. Part 1 also carries the held advances. The sales of the
// parts carry every line at its own price and VAT rate, each a share of its
// base and quantity, so that together they sell the whole order once: their
// bases, VAT and quantities add up to those of the order's own sale. Each
// part's VAT is its base x rate per rate, as any sale's: the bases are shared
// in whole steps whose VAT is a whole number of cents, or in cents while the
// parts' VAT still adds up to the order's. A cent amount that no base plus
// its VAT gives is out of reach, so a guest pays the nearest amount that adds
// up (parts may be two cents apart), and part 1 takes the difference. Fails
// when there is nothing left to split.
Result<std::vector<ParteCuenta>> repartir_cuenta(const std::vector<VentaDetalle>& lineas, int64_t abonos, int n);

}  // namespace pos::restaurante
