#include "servicio_tecnico/comun.hpp"

#include "servicio_tecnico/ordenes.hpp"

namespace pos::servicio {

std::optional<EstadoOrden> leer_estado_orden(Conn& c, int64_t orden_id) {
  {
    auto st = c.prepare("SELECT estado, venta_id, " POS_ORDEN_CON_IMPORTE " FROM ordenes_servicio o WHERE id = ?1");
    st.bind_all(orden_id);
    if (!st.step() || st.is_null(0)) return std::nullopt;
    return EstadoOrden{st.text(0), st.opt_i64(1), st.i64(2) != 0};
  }
}

bool EstadoOrden::cerrada() const { return venta_id.has_value() || servicio_tecnico::estado_cerrado(estado); }

AccionesOrden EstadoOrden::acciones() const {
  const bool abierta = !cerrada();
  // The manual change looks at the state alone: a delivered or cancelled
  // order is left only through its own flows.
  return AccionesOrden{.cambiar_estado = !servicio_tecnico::estado_cerrado(estado),
                       .modificar_items = abierta,
                       .recibir_abono = abierta,
                       .cancelar = abierta,
                       .cobrar = abierta && con_importe,
                       // A closed order is a record of what was done and
                       // charged: its warranty and data stay as delivered.
                       .editar = abierta,
                       .eliminar = abierta};
}

}  // namespace pos::servicio
