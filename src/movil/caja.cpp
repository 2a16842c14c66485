// The cash register from a phone: its state and opening through the cash
// area's own commands, run as the phone's user; the closing by the project's
// one expected-cash rule.
#include <optional>
#include <string>

#include "movil/enrutador.hpp"
#include "reglas/caja.hpp"
#include "util/money.hpp"

namespace pos::movil {

namespace {

struct AbrirCajaReq {
  double monto_inicial = 0;
  std::optional<std::string> observacion;
  POS_RECORD(AbrirCajaReq, POS_ALL, POS_REQ(monto_inicial), POS_OPT(observacion))
};

struct CerrarCajaReq {
  double monto_real = 0;
  std::optional<std::string> observacion;
  POS_RECORD(CerrarCajaReq, POS_ALL, POS_REQ(monto_real), POS_OPT(observacion))
};

Api<json> estado_caja(Estado& e, const Llamada& ll) {
  auto u = llamante(e, ll);
  if (!u) return std::unexpected(u.error());
  auto caja = comando(e, *u, "obtener_caja_abierta", json::object(), 500);
  if (!caja) return std::unexpected(caja.error());
  return json{{"ok", true}, {"caja", *caja}};
}

Api<json> abrir_caja(Estado& e, const Llamada& ll) {
  auto b = ll.leer<AbrirCajaReq>();
  auto u = llamante(e, ll, {"abre_caja", "cobra_caja"}, "Falta permiso abre_caja o cobra_caja");
  if (!u) return std::unexpected(u.error());
  // The opener is the phone's user, not whoever is signed in at the desktop.
  auto r = comando(e, *u, "abrir_caja", json{{"montoInicial", b.monto_inicial}}, 500);
  if (!r) return std::unexpected(r.error());
  return json{{"ok", true}, {"resultado", *r}};
}

Api<json> cerrar_caja(Estado& e, const Llamada& ll) {
  auto b = ll.leer<CerrarCajaReq>();
  auto u = llamante(e, ll, {"cierra_caja", "cobra_caja", "abre_caja"}, "Falta permiso cierra_caja o cobra_caja");
  if (!u) return std::unexpected(u.error());
  auto l = e.db().lock();
  auto& c = *l;
  int64_t id = 0;
  double inicial = 0;
  try {
    auto st = c.prepare("SELECT id, monto_inicial FROM caja WHERE estado = 'ABIERTA' ORDER BY id DESC LIMIT 1");
    if (!st.step()) return error_solicitud("No hay caja abierta para cerrar");
    id = st.i64(0);
    inicial = st.num(1);
  } catch (const std::exception&) {
    return error_solicitud("No hay caja abierta para cerrar");
  }
  // The same expected cash as the desktop closing: cash and the cash part of
  // mixed sales that count, collections, income, expenses and withdrawals.
  Transaction tx(c);
  auto terminos = reglas::leer_terminos_efectivo(c, id);
  const double ventas = terminos.total_efectivo();
  const double esperado = reglas::efectivo_esperado(c, id);
  const double real = round_cents(b.monto_real);
  const double diferencia = round_cents(real - esperado);
  c.run("UPDATE caja SET estado = 'CERRADA', fecha_cierre = datetime('now','localtime'), monto_ventas = ?1, "
        "monto_esperado = ?2, monto_real = ?3, diferencia = ?4, observacion = COALESCE(?5, observacion), "
        "usuario_cierre = ?6 WHERE id = ?7 AND estado = 'ABIERTA'",
        ventas, esperado, real, diferencia, b.observacion, u->nombre, id);
  if (c.changes() == 0) return error_solicitud("No hay caja abierta para cerrar");
  tx.commit();
  return json{{"ok", true},          {"caja_id", id},        {"monto_inicial", inicial},      {"monto_ventas", ventas},
              {"monto_esperado", esperado}, {"monto_real", real}, {"diferencia", diferencia}};
}

}  // namespace

std::vector<DefRuta> rutas_caja() {
  return {
      {"GET", "/api/v1/app/caja/estado", estado_caja},
      {"POST", "/api/v1/app/caja/abrir", abrir_caja, validar<AbrirCajaReq>},
      {"POST", "/api/v1/app/caja/cerrar", cerrar_caja, validar<CerrarCajaReq>},
  };
}

}  // namespace pos::movil
