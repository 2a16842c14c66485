#pragma once
// Charging a service order: the order becomes a sales note registered by the
// ordinary sale registration (its numbering, stock, combos, payments and cash
// session), its held advance payments are applied to that sale, and the order
// is delivered, all in one transaction.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/json.hpp"
#include "catalogo/series.hpp"
#include "app/registry.hpp"
#include "app/sesion.hpp"
#include "db/database.hpp"

namespace pos {

// Adds cobrar_orden_servicio.
void register_servicio_tecnico_cobro(CommandRegistry& reg);

namespace servicio_tecnico {

// The payment form of the part of a charge's sale that the held advance
// payments cover: that money entered a cash session when it was received, so
// the sale does not count it as cash again.
inline constexpr std::string_view kFormaAbono = "ABONO";

// What the screen asks of a charge.
struct PedidoCobro {
  int64_t orden_id = 0;
  // Used only when `pagos` is null: one payment of this form and amount (the
  // balance when the amount is absent).
  std::optional<std::string> forma_pago;
  std::optional<double> monto_recibido;
  // Spare parts charged with an order that has no items: objects with
  // `producto_id`, `cantidad` and `precio_unitario`.
  json items_repuestos = nullptr;
  // Payments: objects with `forma_pago` (or `forma`), `monto`, `banco_id`,
  // `referencia` (or `referencia_pago`); every amount must be positive.
  json pagos = nullptr;
  std::optional<int64_t> garantia_dias;
  bool permitir_saldo_pendiente = false;
  // Sent again with a retry of the same charge: the retry answers the sale
  // made the first time instead of making another.
  std::optional<std::string> clave_idempotencia;
  // The serials of the units of products sold by serial, per product.
  std::optional<std::vector<series::SeriesDeProducto>> series;
};

// Charges the order for the user `s` on the locked connection, in one
// transaction: the sale through the ordinary registration, the advances
// applied, the order delivered ("ENTREGADO", or "ENTREGADO_PARCIAL" when the
// person allowed a balance to remain, which becomes a receivable), and one
// history row. An order already charged, delivered or cancelled is refused.
// Returns the sale's id. A refusal or failure writes nothing.
Result<int64_t> cobrar_orden(const Context& ctx, Conn& c, const SesionActiva& s, const PedidoCobro& p);

}  // namespace servicio_tecnico
}  // namespace pos
