#include "servicio_tecnico/comun.hpp"

namespace pos::servicio {

std::optional<EstadoOrden> leer_estado_orden(Conn& c, int64_t orden_id) {
  try {
    auto st = c.prepare("SELECT estado, venta_id FROM ordenes_servicio WHERE id = ?1");
    st.bind_all(orden_id);
    if (!st.step() || st.is_null(0)) return std::nullopt;
    return EstadoOrden{st.text(0), st.opt_i64(1)};
  } catch (const DbError& e) {
    tolerar_fallo(e);
    return std::nullopt;
  }
}

void anotar_movimiento(Conn& c, int64_t orden_id, const std::optional<std::string>& anterior,
                       const std::string& nuevo, const std::string& observacion, const std::string& usuario) {
  c.run(R"(INSERT INTO ordenes_servicio_movimientos (orden_id, estado_anterior, estado_nuevo, observacion, usuario)
           VALUES (?1, ?2, ?3, ?4, ?5))",
        orden_id, anterior, nuevo, observacion, usuario);
}

}  // namespace pos::servicio
