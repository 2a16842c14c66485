// Each route of the phones' API runs the commands it stands for, under the
// need those commands have at the window and the phone's own permission of
// the route: a hand-written table of every route with its need and reason,
// tried by phone users holding one permission at a time; the supervisor's
// PIN a closing asks for; and every route naming commands that exist and are
// declared for the network (the service and restaurant routes call their
// areas directly, so the router's check is their only lock).
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "app/endpoint.hpp"
#include "movil/enrutador.hpp"
#include "movil/rutas.hpp"
#include "support/movil.hpp"

namespace pos {
namespace {

class MovilAccesoTest : public test::MovilTest {};

// A route and what it asks of the phone's user, written by hand from the
// app's screens and the window's: `necesita` lists the permissions of which
// one will do (empty: any user who may use the app; kSoloAdmin: nobody but
// an administrator), with the reason.
struct Ruta {
  const char* metodo;
  const char* patron;  // the route as the router declares it
  std::string camino;  // a request to it
  json cuerpo;
  std::vector<std::string> necesita;
  const char* motivo;
};

const std::vector<std::string> kTodos;
const std::vector<std::string> kSoloAdmin = {"(administrador)"};
const std::vector<std::string> kMesaOCocina = {"atiende_mesas", "ve_cocina"};
const std::vector<std::string> kServicio = {"gestionar_servicio_tecnico", "ver_servicio_tecnico"};

const std::vector<Ruta>& rutas_esperadas() {
  static const std::vector<Ruta> t = {
      // The cash register.
      {"GET", "/api/v1/app/caja/estado", "/api/v1/app/caja/estado", nullptr, kTodos, "el estado de la caja lo ve todo usuario, sin cifras si cuenta a ciegas"},
      {"POST", "/api/v1/app/caja/abrir", "/api/v1/app/caja/abrir", {{"monto_inicial", 0}}, {"cobra_caja"}, "abrir la caja es de quien cobra en la app"},
      {"POST", "/api/v1/app/caja/cerrar", "/api/v1/app/caja/cerrar", {{"monto_real", 0}}, {"cobra_caja"}, "cerrar la caja es de quien cobra en la app (con el PIN que pida el cierre)"},
      // Selling and the day's sales.
      {"POST", "/api/v1/app/ventas", "/api/v1/app/ventas", json::object(), {"vende_piso", "cobra_caja"}, "vender es del vendedor de piso y de quien cobra"},
      {"GET", "/api/v1/app/ventas", "/api/v1/app/ventas", nullptr, {"vende_piso", "cobra_caja", "dueno_dashboard"}, "las ventas del día: vendedor, cobrador y dueño"},
      {"POST", "/api/v1/app/ventas/:id/emitir-sri", "/api/v1/app/ventas/999999/emitir-sri", json::object(), {"vende_piso", "cobra_caja"}, "emitir la factura de una venta es de quien vende"},
      {"POST", "/api/v1/app/ventas/:id/retencion", "/api/v1/app/ventas/999999/retencion", json::object(), {"cobra_caja"}, "una retención del cliente la registra quien cobra"},
      {"GET", "/api/v1/app/ventas/:id/retenciones", "/api/v1/app/ventas/999999/retenciones", nullptr, kTodos, "las retenciones de una venta las lee quien ve la venta"},
      {"GET", "/api/v1/app/productos", "/api/v1/app/productos", nullptr, kTodos, "el catálogo de la venta es de todos, sin costos"},
      {"GET", "/api/v1/app/clientes", "/api/v1/app/clientes", nullptr, kTodos, "buscar el cliente de una venta o un pedido"},
      {"POST", "/api/v1/app/clientes", "/api/v1/app/clientes", {{"nombre", "Cliente de prueba"}}, {"gestionar_clientes", "vende_piso"}, "crear un cliente: el vendedor de piso o quien gestiona clientes"},
      {"GET", "/api/v1/app/clientes/:id", "/api/v1/app/clientes/1", nullptr, kTodos, "el cliente que nombra una venta"},
      {"GET", "/api/v1/app/consultar-identificacion", "/api/v1/app/consultar-identificacion?id=1712345675", nullptr, kTodos, "buscar un cliente por su identificación"},
      {"GET", "/api/v1/app/cuentas-banco", "/api/v1/app/cuentas-banco", nullptr, kTodos, "la cuenta a la que va una transferencia al cobrar"},
      {"GET", "/api/v1/app/sri/estado", "/api/v1/app/sri/estado", nullptr, kSoloAdmin, "el estado del SRI es de la configuración"},
      // The owner.
      {"GET", "/api/v1/app/dashboard/hoy", "/api/v1/app/dashboard/hoy", nullptr, {"dueno_dashboard"}, "las cifras del día son del dueño"},
      // Purchases and suppliers.
      {"GET", "/api/v1/app/proveedores", "/api/v1/app/proveedores", nullptr, {"gestionar_compras"}, "los proveedores son de la pantalla de compras"},
      {"POST", "/api/v1/app/proveedores", "/api/v1/app/proveedores", {{"nombre", "Proveedor de prueba"}}, {"gestionar_compras"}, "crear un proveedor es de compras"},
      {"GET", "/api/v1/app/proveedores/:id", "/api/v1/app/proveedores/1", nullptr, {"gestionar_compras", "ver_reportes"}, "un proveedor lo lee quien los lista en compras o reportes"},
      {"GET", "/api/v1/app/compras", "/api/v1/app/compras", nullptr, {"gestionar_compras", "ver_reportes"}, "la lista de compras es de compras y de reportes"},
      {"POST", "/api/v1/app/compras", "/api/v1/app/compras", {{"proveedor_id", 1}, {"total", 999.99}, {"forma_pago", "CREDITO"}}, {"gestionar_compras"}, "registrar una compra es de compras (el vendedor de piso toma pedidos, no compras)"},
      {"GET", "/api/v1/app/compras/:id", "/api/v1/app/compras/1", nullptr, {"gestionar_compras"}, "una compra la lee compras"},
      // Tables, orders and the kitchen.
      {"GET", "/api/v1/app/mesas", "/api/v1/app/mesas", nullptr, kMesaOCocina, "el mapa de mesas es del mesero y de la cocina"},
      {"POST", "/api/v1/app/pedidos/abrir", "/api/v1/app/pedidos/abrir", {{"mesa_id", 999999}}, {"atiende_mesas"}, "abrir un pedido es del mesero"},
      {"GET", "/api/v1/app/pedidos/:id", "/api/v1/app/pedidos/999999", nullptr, kMesaOCocina, "un pedido lo leen mesero y cocina"},
      {"GET", "/api/v1/app/pedidos/mesa/:mesa_id", "/api/v1/app/pedidos/mesa/999999", nullptr, kMesaOCocina, "el pedido de una mesa lo leen mesero y cocina"},
      {"POST", "/api/v1/app/pedidos/:id/items", "/api/v1/app/pedidos/999999/items", {{"producto_id", 1}}, {"atiende_mesas"}, "agregar platos es del mesero"},
      {"DELETE", "/api/v1/app/pedidos/items/:item_id", "/api/v1/app/pedidos/items/999999", nullptr, {"atiende_mesas"}, "quitar un plato es del mesero"},
      {"POST", "/api/v1/app/pedidos/:id/enviar-cocina", "/api/v1/app/pedidos/999999/enviar-cocina", nullptr, {"atiende_mesas"}, "enviar a cocina es del mesero"},
      {"POST", "/api/v1/app/pedidos/:id/pedir-cuenta", "/api/v1/app/pedidos/999999/pedir-cuenta", nullptr, {"atiende_mesas"}, "pedir la cuenta es del mesero"},
      {"POST", "/api/v1/app/pedidos/:id/cancelar", "/api/v1/app/pedidos/999999/cancelar", nullptr, {"cancela_pedido"}, "cancelar un pedido sin cobrar tiene su permiso"},
      {"POST", "/api/v1/app/pedidos/:id/cobrar", "/api/v1/app/pedidos/999999/cobrar", {{"forma_pago", "EFECTIVO"}}, {"cobra_caja"}, "cobrar un pedido es de quien cobra"},
      {"POST", "/api/v1/app/pedidos/:id/abono", "/api/v1/app/pedidos/999999/abono", {{"monto", 1}, {"forma_pago", "EFECTIVO"}}, {"cobra_caja"}, "un abono a un pedido es dinero que se cobra"},
      {"POST", "/api/v1/app/pedidos/:id/unir-mesas", "/api/v1/app/pedidos/999999/unir-mesas", {{"mesas_ids", {999998}}}, {"une_mesas"}, "unir mesas tiene su permiso"},
      {"DELETE", "/api/v1/app/pedidos/:pedido_id/mesas-extra/:mesa_id", "/api/v1/app/pedidos/999999/mesas-extra/999998", nullptr, {"une_mesas"}, "separar una mesa unida, igual"},
      {"GET", "/api/v1/app/pedidos/:id/mesas-libres-para-unir", "/api/v1/app/pedidos/999999/mesas-libres-para-unir", nullptr, {"une_mesas"}, "las mesas que se pueden unir, igual"},
      {"POST", "/api/v1/app/pedidos/:id/dividir", "/api/v1/app/pedidos/999999/dividir", {{"n_partes", 2}}, {"divide_cuenta"}, "dividir la cuenta tiene su permiso"},
      {"GET", "/api/v1/app/pedidos/:id/subcuentas", "/api/v1/app/pedidos/999999/subcuentas", nullptr, kTodos, "las partes de una cuenta dividida las lee quien ve el pedido"},
      {"POST", "/api/v1/app/pedidos/:id/cancelar-division", "/api/v1/app/pedidos/999999/cancelar-division", nullptr, {"divide_cuenta"}, "deshacer la división, igual"},
      {"POST", "/api/v1/app/subcuentas/:id/cobrar", "/api/v1/app/subcuentas/999999/cobrar", json::object(), {"cobra_caja"}, "cobrar una parte es de quien cobra"},
      {"GET", "/api/v1/app/cocina/items", "/api/v1/app/cocina/items", nullptr, {"ve_cocina"}, "la cola de cocina es de la cocina"},
      {"POST", "/api/v1/app/cocina/items/:id/estado", "/api/v1/app/cocina/items/999999/estado", {{"estado", "LISTO"}}, {"ve_cocina"}, "marcar un plato listo es de la cocina"},
      // The technical service.
      {"GET", "/api/v1/app/st/tipos-equipo", "/api/v1/app/st/tipos-equipo", nullptr, kServicio, "el catálogo de equipos es de servicio técnico"},
      {"GET", "/api/v1/app/st/marcas", "/api/v1/app/st/marcas?tipo_id=1", nullptr, kServicio, "igual"},
      {"GET", "/api/v1/app/st/modelos", "/api/v1/app/st/modelos?marca_id=1", nullptr, kServicio, "igual"},
      {"GET", "/api/v1/app/st/mis-ordenes", "/api/v1/app/st/mis-ordenes", nullptr, kServicio, "las órdenes las ve quien ve servicio técnico"},
      {"GET", "/api/v1/app/st/ordenes/:id", "/api/v1/app/st/ordenes/999999", nullptr, kServicio, "una orden, igual"},
      {"POST", "/api/v1/app/st/ordenes", "/api/v1/app/st/ordenes",
       {{"cliente_nombre", "Ana"}, {"tipo_equipo", "LAPTOP"}, {"equipo_descripcion", "Portátil"}, {"problema_reportado", "No enciende"}},
       {"gestionar_servicio_tecnico"}, "recibir un equipo es de quien gestiona servicio técnico"},
      {"POST", "/api/v1/app/st/ordenes/:id/estado", "/api/v1/app/st/ordenes/999999/estado", {{"nuevo_estado", "EN_REPARACION"}}, {"gestionar_servicio_tecnico"}, "cambiar el estado de una orden, igual"},
      {"POST", "/api/v1/app/st/ordenes/:id/diagnostico", "/api/v1/app/st/ordenes/999999/diagnostico", json::object(), {"gestionar_servicio_tecnico"}, "el diagnóstico cambia la orden, igual"},
      {"POST", "/api/v1/app/st/ordenes/:id/imagen", "/api/v1/app/st/ordenes/999999/imagen", {{"imagen_base64", "eA=="}, {"tipo", "ANTES"}}, {"gestionar_servicio_tecnico"}, "una foto de la orden, igual"},
  };
  return t;
}

// The routes of the phone's own session: sign-in, profile, push address.
const std::set<std::string> kDeLaSesion = {"/api/v1/app/ping",          "/api/v1/app/auth/pin",
                                           "/api/v1/app/auth/password", "/api/v1/app/auth/logout",
                                           "/api/v1/app/auth/push-token", "/api/v1/app/auth/usuarios-disponibles",
                                           "/api/v1/app/me"};

// Every route the router declares is in the table above (or is one of the
// phone's own session): a route added without its written need fails here.
TEST_F(MovilAccesoTest, CadaRutaTieneSuNecesidadEscrita) {
  std::set<std::pair<std::string, std::string>> escritas;
  for (const auto& r : rutas_esperadas()) escritas.insert({r.metodo, r.patron});
  for (const auto& [metodo, patron] : movil::tabla_rutas_movil()) {
    if (kDeLaSesion.count(patron)) continue;
    EXPECT_TRUE(escritas.count({metodo, patron})) << "ruta sin necesidad escrita: " << metodo << " " << patron;
  }
}

TEST_F(MovilAccesoTest, CadaRutaPideLoQueDiceSuTabla) {
  const auto& rutas = rutas_esperadas();
  const std::string kBase = "recibir_abonos_st";
  // Every phone user holds "recibir_abonos_st", which lets them sign in on a
  // phone, and at most one permission more.
  const std::vector<std::string> permisos = {
      "",           "ve_cocina",    "vende_piso",    "cobra_caja",         "atiende_mesas",
      "gestionar_compras", "ver_reportes", "cancela_pedido", "une_mesas",   "divide_cuenta",
      "dueno_dashboard", "gestionar_clientes", "gestionar_servicio_tecnico", "ver_servicio_tecnico",
      "imprime_comandas"};
  auto llamar = [&](const Ruta& r, const std::string& token) {
    const std::string m = r.metodo;
    if (m == "GET" || m == "DELETE") return pedir(m, r.camino, "", bearer(token));
    return post_json(r.camino, r.cuerpo.is_null() ? json::object() : r.cuerpo, bearer(token));
  };
  for (const auto& p : permisos) {
    json obj = {{kBase, true}};
    if (!p.empty()) obj[p] = true;
    const std::string token = telefono("Usuario " + (p.empty() ? std::string("sin permiso") : p), obj.dump());
    ASSERT_FALSE(token.empty()) << p;
    for (const auto& r : rutas) {
      SCOPED_TRACE(std::string(r.metodo) + " " + r.camino + " con " + (p.empty() ? "ningún permiso" : p) + ": " +
                   r.motivo);
      const auto tiene = [&](const std::string& k) { return std::find(r.necesita.begin(), r.necesita.end(), k) != r.necesita.end(); };
      const bool puede = r.necesita.empty() || tiene(p) || tiene(kBase);
      auto res = llamar(r, token);
      EXPECT_NE(res.estado, 401) << res.cuerpo;
      EXPECT_LT(res.estado, 500) << res.cuerpo;
      if (puede) EXPECT_NE(res.estado, 403) << res.cuerpo;
      else EXPECT_EQ(res.estado, 403) << res.cuerpo;
    }
  }
  // Nothing was bought or sold by whoever could not: the one purchase is the
  // one allowed user's, and no refused call made a sale.
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM compras"), sql_int("SELECT COUNT(*) FROM compras WHERE usuario = "
                                                             "'Usuario gestionar_compras'"));
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM ventas"), 0);
  // An administrator passes every need.
  const std::string admin = token_de(1, "8526", "tel-admin");
  for (const auto& r : rutas) {
    SCOPED_TRACE(r.camino);
    EXPECT_NE(llamar(r, admin).estado, 403);
  }
}

// A kitchen-only phone neither sells nor reads the day's sales; the owner's
// dashboard opens for dueno_dashboard alone, with the reports' figures.
TEST_F(MovilAccesoTest, LaCocinaNoVendeYElDuenoVeSuPanel) {
  const std::string cocina = telefono("Cocina", R"({"ve_cocina":true})");
  auto vender = post_json("/api/v1/app/ventas", json::object(), bearer(cocina));
  EXPECT_EQ(vender.estado, 403);
  EXPECT_EQ(error_de(vender), "Falta permiso vende_piso o cobra_caja");
  auto [ev, rv] = get(cocina, "/api/v1/app/ventas");
  EXPECT_EQ(ev, 403);
  EXPECT_EQ(rv.value("error", ""), "Falta permiso para ver ventas");
  EXPECT_EQ(get(cocina, "/api/v1/app/dashboard/hoy").first, 403);

  const std::string dueno = telefono("Dueño", R"({"dueno_dashboard":true})");
  auto [e1, r1] = get(dueno, "/api/v1/app/dashboard/hoy");
  EXPECT_EQ(e1, 200) << r1.dump();
  EXPECT_TRUE(r1.contains("ventas_hoy")) << r1.dump();
  auto [e2, r2] = get(dueno, "/api/v1/app/ventas");
  EXPECT_EQ(e2, 200) << r2.dump();
  // What the route lends the owner's user is for that route alone.
  auto [e3, r3] = get(dueno, "/api/v1/app/compras");
  EXPECT_EQ(e3, 403) << r3.dump();
}

// A phone closes the drawer under the window's rule: a user who may not
// close alone needs a supervisor's PIN, the same command checking it.
TEST_F(MovilAccesoTest, CerrarLaCajaDesdeElTelefonoPideElPinDelSupervisor) {
  const std::string cajera = telefono("Cajera", R"({"cobra_caja":true})");
  auto [ea, ra] = post(cajera, "/api/v1/app/caja/abrir", {{"monto_inicial", 0}});
  ASSERT_EQ(ea, 200) << ra.dump();
  auto abierta = [&] { return sql_int("SELECT COUNT(*) FROM caja WHERE estado = 'ABIERTA'"); };
  const int64_t antes = abierta();

  auto [e1, r1] = post(cajera, "/api/v1/app/caja/cerrar", {{"monto_real", 0}});
  EXPECT_NE(e1, 200);
  EXPECT_NE(r1.value("error", "").find("Solicite a un administrador o supervisor su PIN"), std::string::npos) << r1.dump();
  EXPECT_EQ(abierta(), antes);

  auto [e2, r2] = post(cajera, "/api/v1/app/caja/cerrar", {{"monto_real", 0}, {"pin_supervisor", "0000"}});
  EXPECT_NE(e2, 200);
  EXPECT_NE(r2.value("error", "").find("PIN de supervisor incorrecto"), std::string::npos) << r2.dump();
  EXPECT_EQ(abierta(), antes);

  auto [e3, r3] = post(cajera, "/api/v1/app/caja/cerrar", {{"monto_real", 0}, {"pin_supervisor", "8526"}});
  EXPECT_EQ(e3, 200) << r3.dump();
  EXPECT_EQ(abierta(), antes - 1);

  // With the permission to close, no PIN is asked, as at the window.
  const std::string supervisora = telefono("Supervisora", R"({"cobra_caja":true,"cerrar_caja":true})");
  ASSERT_EQ(post(supervisora, "/api/v1/app/caja/abrir", {{"monto_inicial", 0}}).first, 200);
  auto [e4, r4] = post(supervisora, "/api/v1/app/caja/cerrar", {{"monto_real", 0}});
  EXPECT_EQ(e4, 200) << r4.dump();
}

// A phone's refusal takes its status from its kind, by the one table of the
// phones' API: a record that does not exist is 404 on every route (before,
// "Orden no encontrada" was 400 from one route and 404 from another), and a
// business refusal of a sale is the request's own 400, never a fault of ours
// (before, 500). A sale of nothing is refused here as at the window.
TEST_F(MovilAccesoTest, LosRechazosDelTelefonoSiguenLaTablaDeEstados) {
  const std::string vendedor = telefono("Vendedor", R"({"vende_piso":true})");
  const std::string tecnico = telefono("Técnico", R"({"gestionar_servicio_tecnico":true})");
  const json vacia = {{"items", json::array()}, {"forma_pago", "EFECTIVO"}, {"monto_recibido", 0}, {"descuento", 0},
                      {"tipo_documento", "FACTURA"}, {"es_fiado", false}};
  struct Caso {
    std::string token;
    const char* metodo;
    std::string camino;
    json cuerpo;
    long estado;
    std::string texto;
  };
  const std::vector<Caso> casos = {
      {vendedor, "POST", "/api/v1/app/ventas", vacia, 400, "La venta no tiene productos. Agregue al menos uno antes de cobrar."},
      {vendedor, "POST", "/api/v1/app/ventas/987654/emitir-sri", json::object(), 404, ""},
      {tecnico, "GET", "/api/v1/app/st/ordenes/987654", nullptr, 404, "Orden no encontrada"},
      {tecnico, "POST", "/api/v1/app/st/ordenes/987654/estado", {{"nuevo_estado", "EN_REPARACION"}}, 404, "Orden no encontrada"},
      {tecnico, "POST", "/api/v1/app/st/ordenes/987654/diagnostico", json::object(), 404, ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.metodo) + " " + c.camino);
    auto r = std::string(c.metodo) == "GET" ? pedir("GET", c.camino, "", bearer(c.token))
                                            : post_json(c.camino, c.cuerpo, bearer(c.token));
    EXPECT_EQ(r.estado, c.estado) << r.cuerpo;
    if (!c.texto.empty()) { EXPECT_EQ(error_de(r), c.texto); }
    EXPECT_EQ(error_de(r).find("Query returned"), std::string::npos) << r.cuerpo;
  }
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM ventas"), 0);
}

// Every route that names a record by its id, asked for one that does not
// exist (999999 in the table above), answers as the phones' table of
// statuses says of a missing record: 404 with the command's own text, on
// every route alike; a route whose command reads nothing by that id answers
// as written below. No route ever answers a fault of ours.
TEST_F(MovilAccesoTest, CadaRutaAnteUnRegistroQueNoExisteSigueLaTablaDeEstados) {
  // The routes whose missing record is not a refusal, with why.
  const std::map<std::string, std::pair<long, const char*>> otras = {
      {"/api/v1/app/ventas/:id/retenciones", {200, "las retenciones de una venta son una lista, vacía si no hay venta"}},
      {"/api/v1/app/pedidos/mesa/:mesa_id", {200, "una mesa sin pedido abierto responde null"}},
      {"/api/v1/app/pedidos/:id/subcuentas", {200, "las partes de un pedido son una lista, vacía si no las hay"}},
      {"/api/v1/app/cocina/items/:id/estado", {200, "marcar un plato que no existe no cambia nada y responde ok, como en la ventana"}},
      {"/api/v1/app/ventas/:id/retencion", {400, "una retención sin sus datos se rechaza antes de buscar la venta"}},
  };
  const std::string admin = token_de(1, "8526", "tel-admin");
  ASSERT_FALSE(admin.empty());
  int probadas = 0;
  for (const auto& r : rutas_esperadas()) {
    if (r.camino.find("999999") == std::string::npos) continue;
    SCOPED_TRACE(std::string(r.metodo) + " " + r.camino);
    const std::string m = r.metodo;
    auto res = m == "GET" || m == "DELETE"
                   ? pedir(m, r.camino, "", bearer(admin))
                   : post_json(r.camino, r.cuerpo.is_null() ? json::object() : r.cuerpo, bearer(admin));
    ++probadas;
    EXPECT_LT(res.estado, 500) << res.cuerpo;
    if (auto it = otras.find(r.patron); it != otras.end()) {
      EXPECT_EQ(res.estado, it->second.first) << it->second.second << ": " << res.cuerpo;
      continue;
    }
    EXPECT_EQ(res.estado, estado_http_movil(TipoError::NoEncontrado)) << res.cuerpo;
    json j = json::parse(res.cuerpo, nullptr, false);
    EXPECT_EQ(j.value("ok", true), false) << res.cuerpo;
    EXPECT_FALSE(j.value("error", "").empty()) << res.cuerpo;
  }
  EXPECT_GT(probadas, 0);
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM ventas"), 0);
}

// A business refusal through a phone route has the status the phones' table
// gives its kind, the kind and text the command gives at the window: an
// order already cancelled is refused by its state, never as a missing record
// nor as a fault of ours.
TEST_F(MovilAccesoTest, UnRechazoDelNegocioTieneElEstadoDeSuTipo) {
  const std::string admin = token_de(1, "8526", "tel-admin");
  auto [ea, ra] = post(admin, "/api/v1/app/pedidos/abrir", {{"mesa_id", mesa("Mesa 1")}});
  ASSERT_EQ(ea, 200) << ra.dump();
  const int64_t pedido = ra["pedido_id"].get<int64_t>();
  ASSERT_EQ(post(admin, "/api/v1/app/pedidos/" + std::to_string(pedido) + "/cancelar", json::object()).first, 200);
  // The window's own answer to the same request.
  auto ventana = invoke("rest_cancelar_pedido", {{"id", pedido}});
  ASSERT_FALSE(ventana.has_value());
  auto [e2, r2] = post(admin, "/api/v1/app/pedidos/" + std::to_string(pedido) + "/cancelar", json::object());
  EXPECT_EQ(e2, estado_http_movil(ventana.error().tipo)) << r2.dump();
  EXPECT_EQ(r2.value("error", ""), ventana.error().texto());
  EXPECT_NE(e2, 404);
  EXPECT_LT(e2, 500);
}

// A phone route reaches its area only through the commands it names, so the
// registry applies each command's declared needs and its reply is the
// command's. A route that names commands is handed only the door
// (movil::Puerta), which runs commands and holds no database, connection,
// server or context: a handler that reads a table (`e.db().lectura()`,
// `.lock()`, an area's function given a context) does not compile. What is
// left to see at run time: every route, walked from the router's own list,
// is handed the door unless it is one of the phone's own session, which
// names no command (the router refuses a route that mixes the two).
static_assert(!std::is_copy_constructible_v<movil::Puerta>);
TEST_F(MovilAccesoTest, LasRutasLleganAlAreaSoloPorSusComandos) {
  std::vector<movil::RutaDeComandos> rutas;
  ASSERT_NO_THROW(rutas = movil::comandos_de_rutas_movil());
  ASSERT_FALSE(rutas.empty());
  for (const auto& r : rutas) {
    SCOPED_TRACE(r.metodo + " " + r.patron);
    if (!r.comandos.empty()) {
      EXPECT_FALSE(r.de_la_sesion) << "nombra comandos y recibe el estado de la sesión del teléfono";
      continue;
    }
    EXPECT_TRUE(r.de_la_sesion);
    EXPECT_TRUE(kDeLaSesion.count(r.patron)) << "una ruta que no nombra comandos y no es de la sesión del teléfono";
  }
}

// Every route but those of the phone's own session stands for commands that
// exist and that another machine may call.
TEST_F(MovilAccesoTest, CadaRutaNombraComandosDeRed) {
  const auto rutas = movil::comandos_de_rutas_movil();
  EXPECT_EQ(rutas.size(), movil::tabla_rutas_movil().size());
  for (const auto& r : rutas) {
    SCOPED_TRACE(r.metodo + " " + r.patron);
    if (kDeLaSesion.count(r.patron)) {
      EXPECT_TRUE(r.comandos.empty());
      continue;
    }
    ASSERT_FALSE(r.comandos.empty());
    for (const auto& c : r.comandos) {
      EXPECT_TRUE(reg_.has(c)) << c;
      EXPECT_TRUE(reg_.de_red(c)) << c;
    }
  }
}

}  // namespace
}  // namespace pos
