#pragma once
// Sales: registration with its stock, payment, cash-session and credit
// effects; voiding and the audit of a voiding; retrieval and listings; drafts
// and quotations; delivery drivers.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/context.hpp"
#include "app/json.hpp"
#include "app/registry.hpp"
#include "records/ventas.hpp"

namespace pos {

// Adds the sale commands to the registry.
void register_ventas(CommandRegistry& reg);

// What a client till answers, at once, to a sale on credit made while its
// server cannot be reached: such a sale is not kept for later.
inline constexpr const char* kVentaACreditoSinServidor =
    "Sin conexión con el servidor: una venta a crédito no se puede guardar para enviarla después, porque el "
    "servidor debe revisar el crédito del cliente. Cóbrela con otra forma de pago o espere a que vuelva la conexión.";
inline constexpr const char* kVentaConSeriesSinServidor =
    "Sin conexión con el servidor: una venta con números de serie no se puede guardar para enviarla después, "
    "porque el servidor debe confirmar que cada serie sigue disponible. Espere a que vuelva la conexión.";
// The same, for a product sold by serial (its name in {}) whose serials were
// not given yet.
inline constexpr const char* kVentaPorSerieSinServidor =
    "Sin conexión con el servidor: '{}' se vende por número de serie y solo el servidor sabe qué series siguen "
    "disponibles. Quítelo de esta venta o espere a que vuelva la conexión.";
// The same, for a combo (its name in the first {}) that takes out a component
// sold by serial (its name in the second).
inline constexpr const char* kComboPorSerieSinServidor =
    "Sin conexión con el servidor: el combo '{}' lleva '{}', que se vende por número de serie, y solo el servidor "
    "sabe qué series siguen disponibles. Quítelo de esta venta o espere a que vuelva la conexión.";

// Registers a finished sale for the signed-in user in one transaction: checks
// (minimum prices, open cash session, stock when negative stock is forbidden,
// amount received), numbers it from the terminal's sales-note sequence, writes
// the sale, its lines, stock movements, payment parts, receivable and cash
// session amounts, and returns it. A refusal or failure writes nothing. Takes
// the session lock, then the Database lock.
Result<VentaCompleta> registrar_venta(Context& ctx, const NuevaVenta& venta);

// The same registration for a caller that already holds the Database lock
// and may have a transaction open (the sale then commits or rolls back with
// the caller's work), in the name of `sesion`. The caller's lines come with
// their VentaDetalle::iva_incluido already set. The sale is the calling
// till's, as `ctx` names it: numbered on its point, its cash in its drawer.
Result<VentaCompleta> registrar_venta_en(const Context& ctx, Conn& c, const SesionActiva& sesion, const NuevaVenta& venta);

// One payment entry of a free-form payment list.
struct PagoCobro {
  std::string forma_pago;
  double monto = 0;  // always > 0
  std::optional<int64_t> banco_id;
  std::optional<std::string> referencia;
};

// Reads a free-form JSON array of payments: `forma_pago` or `forma` (else
// "EFECTIVO"), `monto` (a JSON number, else 0), `banco_id` (a JSON integer),
// `referencia` or `referencia_pago`; entries without a positive amount are
// dropped. Never fails; a value that is not an array gives an empty list.
std::vector<PagoCobro> leer_pagos_cobro(const json& elementos);

}  // namespace pos
