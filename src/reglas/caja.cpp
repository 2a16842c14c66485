#include "reglas/caja.hpp"

#include "util/fecha_local.hpp"

#include <string_view>

#include "reglas/ventas.hpp"

namespace pos::reglas {

namespace {

double ventas_efectivo(Conn& c, int64_t id) {
  return suma_o_cero(c, R"(SELECT COALESCE(SUM(total), 0) FROM ventas
             WHERE )" POS_VENTA_DE_LA_CAJA("") R"(
             AND UPPER(forma_pago) = 'EFECTIVO' AND )" POS_VENTA_QUE_CUENTA(""),
                     id);
}

double mixto_efectivo(Conn& c, int64_t id) {
  return suma_o_cero(c, R"(SELECT COALESCE(SUM(pv.monto), 0) FROM pagos_venta pv
             JOIN ventas v ON v.id = pv.venta_id
             WHERE )" POS_VENTA_DE_LA_CAJA("v.") R"(
             AND UPPER(v.forma_pago) = 'MIXTO' AND )" POS_VENTA_QUE_CUENTA("v.") R"(
             AND UPPER(pv.forma_pago) = 'EFECTIVO')",
                     id);
}

double monto_inicial(Conn& c, int64_t id) { return suma_o_cero(c, "SELECT monto_inicial FROM caja WHERE id = ?1", id); }

double ingresos_manuales(Conn& c, int64_t id) {
  return suma_o_cero(c, R"(SELECT COALESCE(SUM(monto), 0) FROM retiros_caja
             WHERE caja_id = ?1 AND tipo = 'INGRESO')",
                     id);
}

double gastos_caja(Conn& c, int64_t id) {
  return suma_o_cero(c, "SELECT COALESCE(SUM(monto), 0) FROM gastos WHERE caja_id = ?1", id);
}

double retiros_caja(Conn& c, int64_t id) {
  return suma_o_cero(c, R"(SELECT COALESCE(SUM(monto), 0) FROM retiros_caja
             WHERE caja_id = ?1 AND COALESCE(tipo, 'RETIRO') = 'RETIRO')",
                     id);
}

// A cash advance counts in the session that took it, whatever became of it.
double abonos_recibidos(Conn& c, int64_t id) {
  return suma_o_cero(c, R"(SELECT COALESCE(SUM(monto), 0) FROM st_abonos
             WHERE caja_id = ?1 AND forma_pago = 'EFECTIVO')",
                     id);
}

double abonos_devueltos(Conn& c, int64_t id) {
  return suma_o_cero(c, R"(SELECT COALESCE(SUM(monto), 0) FROM st_abonos
             WHERE caja_devolucion_id = ?1 AND forma_pago = 'EFECTIVO' AND estado = 'DEVUELTO')",
                     id);
}

// The advances (of any form) applied to the cash sales that count in the
// session, the same sales ventas_efectivo adds: such a sale counts its whole
// total as cash, of which the customer paid the advances before. A later
// session's sales are not this one's, so a closed session keeps its figure.
double abonos_aplicados(Conn& c, int64_t id) {
  return suma_o_cero(c, R"(SELECT COALESCE(SUM(a.monto), 0) FROM ventas v
             JOIN st_abonos a ON a.venta_id_aplicado = v.id AND a.estado = 'APLICADO'
             WHERE )" POS_VENTA_DE_LA_CAJA("v.") R"(
             AND UPPER(v.forma_pago) = 'EFECTIVO' AND )" POS_VENTA_QUE_CUENTA("v."),
                     id);
}

// A table's cash advance counts in the drawer that took it, when it came in.
double abonos_mesa_recibidos(Conn& c, int64_t id) {
  return suma_o_cero(c, R"(SELECT COALESCE(SUM(monto), 0) FROM rest_pedido_abonos
             WHERE caja_id = ?1 AND UPPER(forma_pago) = 'EFECTIVO')",
                     id);
}

double abonos_mesa_devueltos(Conn& c, int64_t id) {
  return suma_o_cero(c, R"(SELECT COALESCE(SUM(monto), 0) FROM rest_pedido_abonos
             WHERE caja_devolucion_id = ?1 AND UPPER(forma_pago) = 'EFECTIVO' AND estado = 'DEVUELTO')",
                     id);
}

// The cash advances the session's sales of tables took as cash payments:
// ventas_efectivo (a sale wholly paid by them) or mixto_efectivo (their own
// cash part) counts them again, and they came in when they were received.
double abonos_mesa_aplicados(Conn& c, int64_t id) {
  return suma_o_cero(c, R"(SELECT COALESCE(SUM(a.monto), 0) FROM ventas v
             JOIN rest_pedido_abonos a ON a.venta_id_aplicado = v.id AND a.estado = 'APLICADO'
             WHERE )" POS_VENTA_DE_LA_CAJA("v.") R"(
             AND UPPER(v.forma_pago) IN ('EFECTIVO', 'MIXTO') AND UPPER(a.forma_pago) = 'EFECTIVO'
             AND )" POS_VENTA_QUE_CUENTA("v."),
                     id);
}

// The drawer took their cash while they were sales; their void, wherever it
// happened, hands back from its own drawer what it hands back.
double anuladas_con_su_devolucion(Conn& c, int64_t id) {
  return suma_o_cero(c, R"(SELECT COALESCE(SUM()" POS_EFECTIVO_DE_LA_VENTA("v.") R"(), 0) FROM ventas v
             WHERE )" POS_VENTA_DE_LA_CAJA("v.") " AND " POS_VENTA_ANULADA_CON_SU_DEVOLUCION("v."),
                     id);
}

}  // namespace

// Receivables are collected at this installation's window only: they count
// in its drawers, never in a till's.
double cobros_confirmados(Conn& c, int64_t id, std::string_view forma) {
  // A closed session's collections end at its closing: those of later are
  // the next session's (x'' sorts after every date, so an open one has no end).
  return suma_o_cero(c, R"(SELECT COALESCE(SUM(p.monto), 0) FROM pagos_cuenta p
             WHERE p.fecha >= (SELECT fecha_apertura FROM caja WHERE id = ?1 AND terminal IS NULL)
             AND p.fecha <= COALESCE((SELECT COALESCE(cerrada_at, fecha_cierre) FROM caja
                                       WHERE id = ?1 AND estado <> 'ABIERTA'), x'')
             AND p.forma_pago = ?2 AND p.estado = 'CONFIRMADO')",
                     id, forma);
}

// Dates hold whole seconds, so within the closing's own second the order is
// the rows' ids: a closed session takes rows only through a deposit, which
// writes its DEPOSITO event with it, so the session's DEPOSITO events after
// its CIERRE event, less the rows dated later, are how many of the newest
// same-second rows came after the closing. Without a closing event (older
// closings) the second counts as before.
double depositos_post_cierre(Conn& c, int64_t caja_id, const std::optional<std::string>& cerrada) {
  if (!cerrada || cerrada->empty()) return 0.0;
  return suma_o_cero(c, R"(SELECT COALESCE(SUM(monto), 0) FROM retiros_caja
                     WHERE caja_id = ?1
                       AND (fecha > ?2
                            OR id IN (SELECT id FROM retiros_caja WHERE caja_id = ?1 AND fecha = ?2
                                       ORDER BY id DESC
                                       LIMIT MAX(0, (SELECT COUNT(*) FROM caja_eventos e
                                                      WHERE e.caja_id = ?1 AND e.evento = 'DEPOSITO'
                                                        AND e.id > (SELECT MAX(id) FROM caja_eventos
                                                                     WHERE caja_id = ?1 AND evento = 'CIERRE'))
                                                  - (SELECT COUNT(*) FROM retiros_caja
                                                      WHERE caja_id = ?1 AND fecha > ?2)))))",
                     caja_id, *cerrada);
}

TerminosEfectivo leer_terminos_efectivo(Conn& c, int64_t id) {
  TerminosEfectivo t;
  t.ventas_efectivo = ventas_efectivo(c, id);
  t.mixto_efectivo = mixto_efectivo(c, id);
  t.inicial = monto_inicial(c, id);
  t.cobros_efectivo = cobros_confirmados(c, id, "EFECTIVO");
  t.ingresos = ingresos_manuales(c, id);
  t.gastos = gastos_caja(c, id);
  t.retiros = retiros_caja(c, id);
  std::optional<std::string> cerrada;
  try {
    cerrada = c.scalar_text(
        "SELECT COALESCE(cerrada_at, fecha_cierre) FROM caja WHERE id = ?1 AND estado <> 'ABIERTA'", id);
  } catch (const DbError& e) {
    tolerar_fallo(e);
  }
  if (cerrada) t.retiros = round_cents(t.retiros - depositos_post_cierre(c, id, cerrada));
  t.abonos_recibidos = abonos_recibidos(c, id);
  t.abonos_devueltos = abonos_devueltos(c, id);
  t.abonos_aplicados = abonos_aplicados(c, id);
  t.abonos_mesa_recibidos = abonos_mesa_recibidos(c, id);
  t.abonos_mesa_devueltos = abonos_mesa_devueltos(c, id);
  t.abonos_mesa_aplicados = abonos_mesa_aplicados(c, id);
  t.anuladas = anuladas_con_su_devolucion(c, id);
  return t;
}

double efectivo_de_la_venta(Conn& c, int64_t venta_id) {
  return round_cents(
      suma_o_cero(c, "SELECT " POS_EFECTIVO_DE_LA_VENTA("v.") " FROM ventas v WHERE v.id = ?1", venta_id));
}

double ventas_de_la_sesion(Conn& c, int64_t caja_id) {
  return round_cents(suma_o_cero(c, R"(SELECT COALESCE(SUM(total), 0) FROM ventas
             WHERE )" POS_VENTA_DE_LA_CAJA("") " AND " POS_VENTA_QUE_CUENTA(""),
                                 caja_id));
}

double monto_ventas_de_la_sesion(Conn& c, int64_t caja_id, std::string_view estado, double al_cierre) {
  return estado == "ABIERTA" ? ventas_de_la_sesion(c, caja_id) : round_cents(al_cierre);
}

std::optional<int64_t> caja_abierta_de(Conn& c, std::string_view terminal) {
  return c.scalar_i64(
      "SELECT id FROM caja WHERE estado = 'ABIERTA' AND COALESCE(terminal, '') = ?1 ORDER BY id DESC LIMIT 1",
      std::string(terminal));
}

double efectivo_esperado(Conn& c, int64_t caja_id) { return leer_terminos_efectivo(c, caja_id).esperado(); }

double esperado_de_la_sesion(Conn& c, int64_t caja_id, std::string_view estado, double al_cierre) {
  return estado == "ABIERTA" ? efectivo_esperado(c, caja_id) : round_cents(al_cierre);
}

std::string inicio_caja_del_usuario(Conn& c, int64_t usuario_id) {
  try {
    if (auto f = c.scalar_text(R"(SELECT fecha_apertura FROM caja
            WHERE usuario_id = ?1 AND (estado = 'ABIERTA' OR date(fecha_apertura) = date('now','localtime'))
            ORDER BY id DESC LIMIT 1)",
                               usuario_id))
      return *f;
  } catch (const DbError& e) {
    tolerar_fallo(e);
  }
  return medianoche_hoy();
}

}  // namespace pos::reglas
