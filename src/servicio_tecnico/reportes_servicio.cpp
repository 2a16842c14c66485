/*
 * Lists cancelled service orders and delivered orders still under warranty, each from one query
 * whose rows become records and totals. A command handler takes the reading connection from the
 * context and passes it to the report function, which can also be called directly with a
 * connection. The order counts are the sizes of the returned lists, so the two agree.
 */
#include "servicio_tecnico/reportes_servicio.hpp"

#include "db/filas.hpp"
#include "servicio_tecnico/comun.hpp"
#include "util/money.hpp"
#include "reportes/comun.hpp"

namespace pos::servicio {

namespace {

// An empty brand or model is no brand or model.
std::optional<std::string> sin_vacio(std::optional<std::string> v) {
  if (v && v->empty()) return std::nullopt;
  return v;
}

struct CancelacionesArgs {
  std::optional<std::string> fecha_desde;
  std::optional<std::string> fecha_hasta;
  POS_RECORD(CancelacionesArgs, POS_ALL, POS_OPT(fecha_desde), POS_OPT(fecha_hasta))
};

// Missing days are passed on as they are, since the query itself supplies the defaults.
Result<ReporteCancelaciones> st_reporte_cancelaciones(Context& ctx, CancelacionesArgs a) {
  auto db = ctx.db->lectura();
  return reporte_cancelaciones(*db, a.fecha_desde, a.fecha_hasta);
}

Result<ReporteGarantiasActivas> st_reporte_garantias_activas(Context& ctx, SinArgs) {
  auto db = ctx.db->lectura();
  return reporte_garantias_activas(*db);
}

}  // namespace

// The LEFT JOIN keeps a cancelled order that has no cancellation entry: it carries no cancellation
// date, user or note, and its intake date is tested against the period instead.
ReporteCancelaciones reporte_cancelaciones(Conn& c, const std::optional<std::string>& desde,
                                           const std::optional<std::string>& hasta) {
  // When an order was cancelled more than once (cancelled, reopened by hand in
  // an older version, cancelled again), its latest cancellation entry counts.
  auto st = c.prepare(R"(SELECT o.id AS orden_id, o.numero, o.fecha_ingreso, m.fecha AS fecha_cancelacion,
      o.cliente_nombre, o.cliente_telefono, o.equipo_descripcion, COALESCE(o.equipo_marca, '') AS equipo_marca,
      COALESCE(o.equipo_modelo, '') AS equipo_modelo, m.usuario AS usuario_cancelacion, m.observacion,
      (SELECT COUNT(*) FROM st_abonos a WHERE a.orden_id = o.id AND a.estado = 'DEVUELTO') AS abonos_devueltos,
      (SELECT COALESCE(SUM(a.monto), 0) FROM st_abonos a WHERE a.orden_id = o.id AND a.estado = 'DEVUELTO')
        AS monto_devuelto
    FROM ordenes_servicio o
    LEFT JOIN ordenes_servicio_movimientos m ON m.id = (
      SELECT MAX(x.id) FROM ordenes_servicio_movimientos x WHERE x.orden_id = o.id AND x.estado_nuevo = 'CANCELADA')
    WHERE o.estado = 'CANCELADA'
      AND date(COALESCE(m.fecha, o.fecha_ingreso)) >= date(COALESCE(?1, date('now','localtime','-30 days')))
      AND date(COALESCE(m.fecha, o.fecha_ingreso)) <= date(COALESCE(?2, date('now','localtime')))
    ORDER BY COALESCE(m.fecha, o.fecha_ingreso) DESC, o.id DESC)");
  // Each missing day falls back separately, so giving only `desde` runs the period from there up
  // to today. Text that SQLite cannot read as a date makes the comparison NULL, and the report
  // comes back empty.
  st.bind_all(desde, hasta);
  ReporteCancelaciones r;
  int64_t centavos = 0;
  while (st.step()) {
    OrdenCancelada o = filas::leer<OrdenCancelada>(st, filas::Rigor::Tipada);
    o.equipo_marca = sin_vacio(o.equipo_marca);
    o.equipo_modelo = sin_vacio(o.equipo_modelo);
    // Each order is rounded first and the total is kept in whole cents, so it matches the listed
    // amounts: 10.10 and 20.20 add 1010 and 2020, giving 30.30 without the drift of adding
    // doubles.
    o.monto_devuelto = round_cents(o.monto_devuelto);
    r.total_abonos_devueltos += o.abonos_devueltos;
    centavos += a_centavos(o.monto_devuelto);
    r.ordenes.push_back(std::move(o));
  }
  r.total_canceladas = static_cast<int64_t>(r.ordenes.size());
  r.monto_total_devuelto = de_centavos(centavos);
  return r;
}

// An order delivered on the 1st with 10 days expires on the 11th: on the 9th it has 2 days left,
// on the 11th 0 and is still listed, on the 12th it is gone. Both julianday values are midnights,
// so the CAST cuts nothing off.
ReporteGarantiasActivas reporte_garantias_activas(Conn& c) {
  // The expiry day is the delivery day plus the warranty days; the days left
  // are whole days from today (0 on the expiry day itself).
  auto st = c.prepare(R"(SELECT id AS orden_id, numero, fecha_entrega, cliente_nombre, cliente_telefono,
      equipo_descripcion, COALESCE(equipo_marca, '') AS equipo_marca, COALESCE(equipo_modelo, '') AS equipo_modelo,
      equipo_serie, COALESCE(garantia_dias, 0) AS garantia_dias,
      date(fecha_entrega, '+' || COALESCE(garantia_dias, 0) || ' days') AS fecha_vence,
      CAST(julianday(date(fecha_entrega, '+' || COALESCE(garantia_dias, 0) || ' days'))
           - julianday(date('now','localtime')) AS INTEGER) AS dias_restantes,
      COALESCE(monto_final, 0) AS monto_final
    FROM ordenes_servicio
    WHERE estado IN ('ENTREGADO', 'ENTREGADO_PARCIAL', 'GARANTIA') AND COALESCE(garantia_dias, 0) > 0
      AND fecha_entrega IS NOT NULL
      AND date(fecha_entrega, '+' || COALESCE(garantia_dias, 0) || ' days') >= date('now','localtime')
    ORDER BY fecha_vence, id)");
  ReporteGarantiasActivas r;
  while (st.step()) {
    GarantiaActiva g = filas::leer<GarantiaActiva>(st, filas::Rigor::Tipada);
    g.equipo_marca = sin_vacio(g.equipo_marca);
    g.equipo_modelo = sin_vacio(g.equipo_modelo);
    // The query leaves out expired orders, so this counts those with 0 to 30 days left; 31 is
    // outside.
    if (g.dias_restantes < 31) ++r.total_por_vencer_30d;
    r.ordenes.push_back(std::move(g));
  }
  r.total_activas = static_cast<int64_t>(r.ordenes.size());
  return r;
}

void register_reportes_servicio(CommandRegistry& reg) {
  // The handlers check neither session nor permission themselves; those requirements rest on these
  // declarations.
  reg.add(Declaracion{"st_reporte_cancelaciones", Modo::Sync, Area::ServicioTecnicoCatalogo}.con_sesion()
              .con_permiso("ver_reportes", kSinPermisoReportes)
              .desde_red(),
          st_reporte_cancelaciones);
  reg.add(Declaracion{"st_reporte_garantias_activas", Modo::Sync, Area::ServicioTecnicoCatalogo}.con_sesion()
              .con_permiso("ver_reportes", kSinPermisoReportes)
              .desde_red(),
          st_reporte_garantias_activas);
}

}  // namespace pos::servicio
