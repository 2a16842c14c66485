#pragma once
// The RIDE of invoices and credit notes, the signed XML of an invoice and
// the list of sales still to be authorised.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/context.hpp"
#include "app/registry.hpp"

namespace pos {

// The RIDE of an invoice, rendered in memory, and the number it is known by
// (numero_factura, else numero).
struct RideFactura {
  std::vector<uint8_t> pdf;
  std::string numero;
};

// Why a sale of this document type and SRI state has no invoice RIDE, or
// nothing when it has one: a RIDE stands for an invoice the authority
// authorised, and any other sale would hand the customer a paper titled
// FACTURA that is not one.
std::optional<std::string> negativa_ride_factura(std::string_view tipo_documento, std::string_view estado_sri);

// Loads sale `venta_id` under the database lock, releases it and renders its
// RIDE: the document as its signed XML states it (issuer, buyer, lines, taxes
// by rate, discount, payments, additional information), with the stored
// authorisation; from the stored rows only when there is no usable XML. Refuses a sale that is not an invoice or that the SRI has not
// authorised (the texts say which); a missing sale fails with
// "Venta no encontrada". Caller must not hold the lock.
Result<RideFactura> ride_de_factura(Context& ctx, int64_t venta_id);

void register_ride(CommandRegistry& reg);

}  // namespace pos
