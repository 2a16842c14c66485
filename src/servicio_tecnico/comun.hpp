#pragma once
// What the catalogue, line, advance and report commands of the technical
// service share: the permission refusals and the read of an order's state.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "db/database.hpp"
#include "records/record.hpp"
#include "records/servicio_tecnico.hpp"

namespace pos::servicio {

// The refusal of a user without a permission of the service area, naming it
// by its label (never by its key).
inline constexpr std::string_view kSinPermisoCatalogo =
    "No tiene el permiso «Configurar tipos de equipo, marcas y modelos». "
    "Pida a un administrador que se lo asigne.";
inline constexpr std::string_view kSinPermisoAbonos =
    "No tiene el permiso «Recibir abonos en órdenes de servicio». "
    "Pida a un administrador que se lo asigne.";
inline constexpr std::string_view kSinPermisoCancelar =
    "No tiene el permiso «Cancelar órdenes de servicio». "
    "Pida a un administrador que se lo asigne.";

// A column of a read of `ordenes_servicio o`: 1 when the order has a line
// or a final amount to charge, else 0.
#define POS_ORDEN_CON_IMPORTE                                                                        \
  "(COALESCE(o.monto_final, 0) > 0 OR EXISTS (SELECT 1 FROM orden_servicio_items i WHERE i.orden_id = o.id)) " \
  "AS con_importe_leido"

// What an order is at the moment a command looks at it.
struct EstadoOrden {
  std::string estado;
  std::optional<int64_t> venta_id;
  // Whether there is anything to charge: a line, or a final amount. An
  // order with neither offers no charge (it would only be refused).
  bool con_importe = true;

  // Charged (it carries a sale), delivered or cancelled: an order in this
  // state takes no new lines, advances, charge or cancellation.
  bool cerrada() const;
  bool cancelada() const { return estado == "CANCELADA" || estado == "CANCELADO"; }
  // What this state allows; every command that refuses an action by the
  // order's state asks this, and the screens show only what it grants.
  AccionesOrden acciones() const;
};

// The state of order `orden_id`, or nothing when there is no such order; a
// failing read throws. Caller holds the Database lock.
std::optional<EstadoOrden> leer_estado_orden(Conn& c, int64_t orden_id);

// The arguments of a command that names one order.
struct OrdenIdArgs {
  int64_t orden_id = 0;
  POS_RECORD(OrdenIdArgs, POS_ALL, POS_REQ(orden_id))
};

}  // namespace pos::servicio
