// The cash register from a phone: its state, opening and closing through the
// cash area's own commands, run as the phone's user on the drawer it sells
// into.
#include <optional>
#include <string>

#include "movil/enrutador.hpp"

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
  std::optional<std::string> pin_supervisor;
  POS_RECORD(CerrarCajaReq, POS_ALL, POS_REQ(monto_real), POS_OPT(observacion), POS_OPT(pin_supervisor))
};

Api<json> estado_caja(Puerta& e, const Llamada& ll) {
  auto u = llamante(e, ll);
  if (!u) return std::unexpected(u.error());
  auto caja = comando(e, *u, "obtener_caja_abierta", json::object());
  if (!caja) return std::unexpected(caja.error());
  return json{{"ok", true}, {"caja", *caja}};
}

Api<json> ruta_abrir_caja(Puerta& e, const Llamada& ll) {
  auto b = ll.leer<AbrirCajaReq>();
  auto u = llamante(e, ll);
  if (!u) return std::unexpected(u.error());
  // The opener is the phone's user, not whoever is signed in at the desktop.
  auto r = comando(e, *u, "abrir_caja", json{{"montoInicial", b.monto_inicial}});
  if (!r) return std::unexpected(r.error());
  return json{{"ok", true}, {"resultado", *r}};
}

Api<json> ruta_cerrar_caja(Puerta& e, const Llamada& ll) {
  auto b = ll.leer<CerrarCajaReq>();
  auto u = llamante(e, ll);
  if (!u) return std::unexpected(u.error());
  // The phone closes the drawer it sells into, by the cash area's one
  // closing (its expected cash, its checks, the supervisor's PIN it asks of
  // a user who may not close alone, and its audit event). Its one text is
  // both the closing's remark and the reason of a difference.
  auto r = comando(e, *u, "cerrar_caja",
                   json{{"montoReal", b.monto_real},
                        {"observacion", b.observacion ? json(*b.observacion) : json(nullptr)},
                        {"motivoDescuadre", b.observacion ? json(*b.observacion) : json(nullptr)},
                        {"pinSupervisor", b.pin_supervisor ? json(*b.pin_supervisor) : json(nullptr)}});
  if (!r) return std::unexpected(r.error());
  const json& k = (*r)["caja"];
  return json{{"ok", true},
              {"caja_id", k["id"]},
              {"monto_inicial", k["monto_inicial"]},
              {"monto_ventas", k["monto_ventas"]},
              {"monto_esperado", k["monto_esperado"]},
              {"monto_real", k["monto_real"]},
              {"diferencia", k["diferencia"]}};
}

}  // namespace

std::vector<DefRuta> rutas_caja() {
  return {
      {"GET", "/api/v1/app/caja/estado", estado_caja, nullptr, Consulta::Ninguna, {"obtener_caja_abierta"}},
      {"POST", "/api/v1/app/caja/abrir", ruta_abrir_caja, validar<AbrirCajaReq>, Consulta::Ninguna, {"abrir_caja"},
       PermisoMovil{{"abre_caja", "cobra_caja"}, "Falta permiso abre_caja o cobra_caja"}},
      {"POST", "/api/v1/app/caja/cerrar", ruta_cerrar_caja, validar<CerrarCajaReq>, Consulta::Ninguna, {"cerrar_caja"},
       PermisoMovil{{"cierra_caja", "cobra_caja", "abre_caja"}, "Falta permiso cierra_caja o cobra_caja"}},
  };
}

}  // namespace pos::movil
