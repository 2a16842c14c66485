#pragma once
// Electronic invoices of sales: the one emission operation (demonstration
// mode, resend of a pending invoice, new emission), the batch, and the
// commands that start them. An emission takes the Database lock only around
// its database steps, never while it signs or waits on the authority.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/context.hpp"
#include "comprobantes/emision_sri.hpp"
#include "records/sri.hpp"

namespace pos {

class CommandRegistry;
struct ServiciosSri;

// Emits the sale `venta_id` as an invoice and records the outcome on it. An
// outcome of the authority (authorised, pending, rejected) is a result; an
// error text means the emission stopped before or during the exchange. Needs
// a signed-in user ("Debe iniciar sesión"). Emissions of one sale run one
// after another; emissions of different sales run side by side and never
// take the same number. Takes the Database lock itself, per step; holds no
// worker while it waits for its turn or for the authority.
Tarea<Result<ResultadoEmisionSri>> emitir_factura_sri(Context& ctx, int64_t venta_id,
                                                      std::optional<std::string> forma_pago_credito);

// Emits up to 50 sales one after another; one entry per id, in order. Fails
// only for an empty or too long list, without a session, or when the
// database cannot be reached for a label.
Tarea<Result<ResultadoLoteSri>> emitir_facturas_lote_sri(Context& ctx, std::vector<int64_t> venta_ids,
                                                         std::optional<std::string> forma_pago_credito);

// emitir_factura_sri and emitir_facturas_lote_sri.
void register_facturacion(CommandRegistry& reg);

}  // namespace pos
