// Each route of the phones' API runs the command it stands for, under the
// need that command has at the window: a table of the routes with the need
// the window's screens give them, tried by phone users holding one permission
// at a time; the supervisor's PIN a closing asks for; and every route naming
// commands that exist and are declared for the network.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "movil/rutas.hpp"
#include "support/movil.hpp"

namespace pos {
namespace {

class MovilAccesoTest : public test::MovilTest {};

// A route and what the window asks of whoever does what it does. `necesita`
// lists the permissions of which one will do; empty: any signed-in user.
struct Ruta {
  const char* metodo;
  std::string camino;
  json cuerpo;
  std::vector<std::string> necesita;
};

TEST_F(MovilAccesoTest, CadaRutaPideLoQuePideLaVentana) {
  const std::vector<std::string> todos;
  const std::vector<Ruta> rutas = {
      // The cash register, the sale screen and the sales of the day: every signed-in user's screens.
      {"GET", "/api/v1/app/caja/estado", nullptr, todos},
      {"GET", "/api/v1/app/ventas", nullptr, todos},
      {"POST", "/api/v1/app/ventas", json::object(), todos},
      {"GET", "/api/v1/app/productos", nullptr, todos},
      {"GET", "/api/v1/app/clientes", nullptr, todos},
      {"GET", "/api/v1/app/clientes/1", nullptr, todos},
      {"GET", "/api/v1/app/consultar-identificacion?id=1712345675", nullptr, todos},
      {"POST", "/api/v1/app/clientes", {{"nombre", "Cliente de prueba"}}, todos},
      // The receivables screen picks the account a transfer goes to.
      {"GET", "/api/v1/app/cuentas-banco", nullptr, todos},
      // The day's figures are the reports'.
      {"GET", "/api/v1/app/dashboard/hoy", nullptr, {"ver_reportes"}},
      // Purchases and suppliers are the purchases screen's (the purchase list is the reports' too).
      {"GET", "/api/v1/app/compras", nullptr, {"gestionar_compras", "ver_reportes"}},
      {"POST", "/api/v1/app/compras", {{"proveedor_id", 1}, {"total", 999.99}, {"forma_pago", "CREDITO"}},
       {"gestionar_compras"}},
      {"GET", "/api/v1/app/compras/1", nullptr, {"gestionar_compras"}},
      {"GET", "/api/v1/app/proveedores", nullptr, {"gestionar_compras"}},
      {"POST", "/api/v1/app/proveedores", {{"nombre", "Proveedor de prueba"}}, {"gestionar_compras"}},
      // One supplier is read by whoever may list them all at the window.
      {"GET", "/api/v1/app/proveedores/1", nullptr, {"gestionar_compras", "ver_reportes"}},
      {"POST", "/api/v1/app/ventas/1/retencion", json::object(), {"gestionar_compras"}},
      // Tables and kitchen: the screens are everyone's, each step needs its own key.
      {"GET", "/api/v1/app/mesas", nullptr, todos},
      {"GET", "/api/v1/app/cocina/items", nullptr, todos},
      {"POST", "/api/v1/app/pedidos/abrir", {{"mesa_id", 999999}}, {"atiende_mesas"}},
      {"POST", "/api/v1/app/pedidos/999999/items", {{"producto_id", 1}}, {"atiende_mesas"}},
      {"POST", "/api/v1/app/pedidos/999999/enviar-cocina", nullptr, {"atiende_mesas"}},
      {"POST", "/api/v1/app/pedidos/999999/cancelar", nullptr, {"cancela_pedido"}},
      {"POST", "/api/v1/app/pedidos/999999/unir-mesas", {{"mesas_ids", {999998}}}, {"une_mesas"}},
      {"POST", "/api/v1/app/pedidos/999999/dividir", {{"n_partes", 2}}, {"divide_cuenta"}},
      {"POST", "/api/v1/app/cocina/items/999999/estado", {{"estado", "LISTO"}}, {"ve_cocina"}},
  };
  // Every phone user holds "inventaria", which lets them sign in on a phone
  // and opens nothing at the window, and at most one permission more.
  const std::vector<std::string> permisos = {"",          "ve_cocina",         "vende_piso",   "cobra_caja",
                                             "atiende_mesas", "gestionar_compras", "ver_reportes", "cancela_pedido",
                                             "une_mesas", "divide_cuenta",     "dueno_dashboard"};
  for (const auto& p : permisos) {
    json obj = {{"inventaria", true}};
    if (!p.empty()) obj[p] = true;
    const std::string token = telefono("Usuario " + (p.empty() ? std::string("sin permiso") : p), obj.dump());
    ASSERT_FALSE(token.empty()) << p;
    for (const auto& r : rutas) {
      SCOPED_TRACE(std::string(r.metodo) + " " + r.camino + " con " + (p.empty() ? "ningún permiso" : p));
      const bool puede = r.necesita.empty() || std::find(r.necesita.begin(), r.necesita.end(), p) != r.necesita.end();
      auto res = r.metodo == std::string("GET") ? pedir("GET", r.camino, "", bearer(token))
                                                : post_json(r.camino, r.cuerpo.is_null() ? json::object() : r.cuerpo,
                                                            bearer(token));
      if (puede) {
        EXPECT_NE(res.estado, 403) << res.cuerpo;
        EXPECT_NE(res.estado, 401) << res.cuerpo;
      } else {
        EXPECT_EQ(res.estado, 403) << res.cuerpo;
      }
    }
  }
  // Nothing was bought by whoever could not buy: the one purchase is the one allowed user's.
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM compras"), sql_int("SELECT COUNT(*) FROM compras WHERE usuario = "
                                                             "'Usuario gestionar_compras'"));
  // An administrator passes every need.
  const std::string admin = token_de(1, "8526", "tel-admin");
  for (const auto& r : rutas) {
    SCOPED_TRACE(r.camino);
    auto res = r.metodo == std::string("GET") ? pedir("GET", r.camino, "", bearer(admin))
                                              : post_json(r.camino, r.cuerpo.is_null() ? json::object() : r.cuerpo,
                                                          bearer(admin));
    EXPECT_NE(res.estado, 403) << res.cuerpo;
  }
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

// Every route but those of the phone's own session stands for commands that
// exist and that another machine may call.
TEST_F(MovilAccesoTest, CadaRutaNombraComandosDeRed) {
  const std::set<std::string> de_la_sesion = {"/api/v1/app/ping",          "/api/v1/app/auth/pin",
                                              "/api/v1/app/auth/password", "/api/v1/app/auth/logout",
                                              "/api/v1/app/auth/push-token", "/api/v1/app/auth/usuarios-disponibles",
                                              "/api/v1/app/me"};
  const auto rutas = movil::comandos_de_rutas_movil();
  EXPECT_EQ(rutas.size(), movil::tabla_rutas_movil().size());
  for (const auto& r : rutas) {
    SCOPED_TRACE(r.metodo + " " + r.patron);
    if (de_la_sesion.count(r.patron)) {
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
