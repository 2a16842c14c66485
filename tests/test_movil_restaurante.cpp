// Waiters, cashiers and owners on their phones: the charge of an order (plain,
// mixed, with advances, on credit; repeated and concurrent), cancelling,
// lines, the cash register under the phone's own user and the project's
// expected-cash rule, the dashboard's sales that count, withholdings and
// quick purchases.
#include <gtest/gtest.h>

#include <latch>
#include <thread>

#include "support/ids.hpp"
#include "reglas/caja.hpp"
#include "support/movil.hpp"

namespace pos {
namespace {

using test::MovilTest;

using test::s;

class MovilRestauranteTest : public MovilTest {
 protected:
  void SetUp() override {
    MovilTest::SetUp();
    caja = caja_abierta(0);
    m1 = mesa("Mesa 1");
    lomo = plato("Lomo", 11.50, 15, true);
    agua = plato("Agua", 1.00);
    cajero = telefono("Cajera", R"({"cobra_caja":true,"atiende_mesas":true})");
  }
  // An order of 2 Lomo (VAT 15 %, price with VAT) and 1 Agua: 24.00.
  int64_t pedido_de_24() {
    int64_t p = abrir(m1);
    item(p, lomo, 2);
    item(p, agua, 1);
    return p;
  }
  int64_t caja = 0, m1 = 0, lomo = 0, agua = 0;
  std::string cajero;
};

// Each way of paying goes through the restaurant's one charge: the sale has
// each line's real VAT, the payments, bank and reference are kept, advances
// are subtracted and a credit remainder becomes a receivable.
TEST_F(MovilRestauranteTest, TablaDeCobros) {
  int64_t banco = cuenta_banco_nueva("Pichincha");
  int64_t cliente = cliente_nuevo("Juan Pérez", "", {{"permite_credito", true}, {"limite_credito", 500}});
  struct Caso {
    std::string nombre;
    json cuerpo;
    double abono;
    std::string forma_venta;
  };
  std::vector<Caso> casos = {
      {"efectivo", {{"forma_pago", "EFECTIVO"}}, 0, "EFECTIVO"},
      {"transferencia", {{"forma_pago", "TRANSFERENCIA"}, {"banco_id", banco}, {"referencia_pago", "REF-77"}}, 0,
       "TRANSFERENCIA"},
      {"mixto",
       {{"forma_pago", "MIXTO"},
        {"pagos", json::array({{{"forma_pago", "EFECTIVO"}, {"monto", 14.0}},
                               {{"forma_pago", "TARJETA"}, {"monto", 10.0}, {"banco_id", banco}, {"referencia", "V-1"}}})}},
       0, "MIXTO"},
      {"con anticipo", {{"forma_pago", "EFECTIVO"}}, 4, ""},
      {"credito", {{"forma_pago", "EFECTIVO"}, {"es_fiado", true}, {"cliente_id", cliente}}, 0, ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    int64_t p = pedido_de_24();
    if (c.abono > 0) abonar(p, c.abono);
    auto [st, r] = post(cajero, "/api/v1/app/pedidos/" + s(p) + "/cobrar", c.cuerpo);
    ASSERT_EQ(st, 200) << r.dump();
    int64_t v = r["venta_id"];
    EXPECT_DOUBLE_EQ(sql_num("SELECT total FROM ventas WHERE id = " + s(v)), 24.00);
    EXPECT_DOUBLE_EQ(sql_num("SELECT iva FROM ventas WHERE id = " + s(v)), 3.00);
    EXPECT_DOUBLE_EQ(sql_num("SELECT iva_porcentaje FROM venta_detalles WHERE venta_id = " + s(v) +
                             " AND producto_id = " + s(lomo)),
                     15);
    EXPECT_EQ(estado(p), "COBRADO");
    // The phone's user made the sale, not the desktop's.
    EXPECT_EQ(sql_text("SELECT usuario FROM ventas WHERE id = " + s(v)), "Cajera");
    if (!c.forma_venta.empty()) {
      EXPECT_EQ(sql_text("SELECT forma_pago FROM ventas WHERE id = " + s(v)), c.forma_venta);
    }
    if (c.nombre == "transferencia") {
      EXPECT_EQ(sql_int("SELECT banco_id FROM ventas WHERE id = " + s(v)), banco);
      EXPECT_EQ(sql_text("SELECT referencia_pago FROM ventas WHERE id = " + s(v)), "REF-77");
    }
    if (c.nombre == "con anticipo") {
      EXPECT_DOUBLE_EQ(r["venta"]["abonos_aplicados"].get<double>(), 4.0);
      EXPECT_EQ(sql_text("SELECT estado FROM rest_pedido_abonos WHERE pedido_id = " + s(p)), "APLICADO");
    }
    if (c.nombre == "credito") {
      EXPECT_DOUBLE_EQ(sql_num("SELECT saldo FROM cuentas_por_cobrar WHERE venta_id = " + s(v)), 24.00);
    }
  }
}

// An order charged on credit leaves its customer owing: only a customer whose
// record allows it, and the order stays open when refused.
TEST_F(MovilRestauranteTest, UnCobroACreditoEsParaQuienTieneCredito) {
  int64_t sin_credito = cliente_nuevo("Rosa Sin Credito");
  int64_t p = pedido_de_24();
  auto [st, r] = post(cajero, "/api/v1/app/pedidos/" + s(p) + "/cobrar",
                      {{"forma_pago", "EFECTIVO"}, {"es_fiado", true}, {"cliente_id", sin_credito}});
  EXPECT_NE(st, 200) << r.dump();
  EXPECT_NE(r.dump().find("no tiene crédito habilitado"), std::string::npos) << r.dump();
  EXPECT_NE(estado(p), "COBRADO");
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM ventas"), 0);
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM cuentas_por_cobrar"), 0);
}

TEST_F(MovilRestauranteTest, UnCobroRepetidoOSimultaneoVendeUnaVez) {
  int64_t p = pedido_de_24();
  const test::Cabeceras clave = {{"Idempotency-Key", "cobro-mesa-1-aaaa"}};
  auto [e1, r1] = post(cajero, "/api/v1/app/pedidos/" + s(p) + "/cobrar", {{"forma_pago", "EFECTIVO"}}, clave);
  ASSERT_EQ(e1, 200) << r1.dump();
  auto [e2, r2] = post(cajero, "/api/v1/app/pedidos/" + s(p) + "/cobrar", {{"forma_pago", "EFECTIVO"}}, clave);
  ASSERT_EQ(e2, 200) << r2.dump();
  EXPECT_EQ(r1["venta_id"], r2["venta_id"]);
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM ventas"), 1);

  // Two phones charging the same order at once: one sale.
  int64_t q = pedido_de_24();
  std::string otro = telefono("Cajero 2", R"({"cobra_caja":true})");
  std::latch salida(2);
  long ea = 0, eb = 0;
  std::thread ta([&] {
    salida.arrive_and_wait();
    ea = post(cajero, "/api/v1/app/pedidos/" + s(q) + "/cobrar", {{"forma_pago", "EFECTIVO"}}).first;
  });
  std::thread tb([&] {
    salida.arrive_and_wait();
    eb = post(otro, "/api/v1/app/pedidos/" + s(q) + "/cobrar", {{"forma_pago", "EFECTIVO"}}).first;
  });
  ta.join();
  tb.join();
  EXPECT_EQ((ea == 200) + (eb == 200), 1) << ea << " " << eb;
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM ventas"), 2);

  // A charged order is neither charged again nor cancelled.
  std::string jefe = telefono("Jefa", R"({"cancela_pedido":true,"atiende_mesas":true})");
  auto [ec, rc] = post(jefe, "/api/v1/app/pedidos/" + s(p) + "/cancelar");
  EXPECT_GE(ec, 400) << rc.dump();
  EXPECT_EQ(rc["ok"], false);
  EXPECT_EQ(estado(p), "COBRADO");
  auto [en, rn] = post(cajero, "/api/v1/app/pedidos/999/cobrar", {{"forma_pago", "EFECTIVO"}});
  EXPECT_EQ(en, 404);
  EXPECT_EQ(rn["error"], "Pedido no encontrado");
}

// A floor sale from a phone sent again with its key (the reply was lost)
// gets the first sale back, never an error and never a second sale.
TEST_F(MovilRestauranteTest, UnaVentaDePisoRepetidaConSuClaveVendeUnaVez) {
  std::string vendedor = telefono("Vendedora", R"({"vende_piso":true})");
  const json venta = pedido(json::array({linea(agua, 2, 1.0)}), "EFECTIVO", 2);
  const test::Cabeceras clave = {{"Idempotency-Key", "venta-piso-1-aaaa"}};
  auto [e1, r1] = post(vendedor, "/api/v1/app/ventas", venta, clave);
  ASSERT_EQ(e1, 200) << r1.dump();
  auto [e2, r2] = post(vendedor, "/api/v1/app/ventas", venta, clave);
  ASSERT_EQ(e2, 200) << r2.dump();
  EXPECT_EQ(r2["resultado"]["venta"]["id"], r1["resultado"]["venta"]["id"]);
  EXPECT_EQ(r2["resultado"]["venta"]["numero"], r1["resultado"]["venta"]["numero"]);
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM ventas"), 1);
  // Another key is another sale.
  auto [e3, r3] = post(vendedor, "/api/v1/app/ventas", venta, {{"Idempotency-Key", "venta-piso-2-aaaa"}});
  ASSERT_EQ(e3, 200) << r3.dump();
  EXPECT_NE(r3["resultado"]["venta"]["id"], r1["resultado"]["venta"]["id"]);
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM ventas"), 2);
}

// A key belongs to one route and one operation: the same key sent to another
// route, or to the same route with another cart, is refused with 422 and
// nothing is recorded (never a failure of ours, never the first reply).
TEST_F(MovilRestauranteTest, UnaClaveEsDeUnaSolaOperacion) {
  int64_t p = pedido_de_24();
  int64_t prov = proveedor_nuevo("Distribuidora");
  // She may also buy, so that the purchase route reaches the key.
  std::string vendedor = telefono("Vendedora", R"({"vende_piso":true,"gestionar_compras":true})");
  const test::Cabeceras clave = {{"Idempotency-Key", "una-sola-operacion-1"}};
  auto [e1, r1] = post(vendedor, "/api/v1/app/ventas", pedido(json::array({linea(agua, 2, 1.0)}), "EFECTIVO", 2), clave);
  ASSERT_EQ(e1, 200) << r1.dump();
  const std::string cuenta =
      "SELECT (SELECT COUNT(*) FROM ventas) || '|' || (SELECT COUNT(*) FROM compras) || '|' || (SELECT COUNT(*) FROM "
      "rest_pedido_items) || '|' || (SELECT COUNT(*) FROM rest_pedido_abonos)";
  const std::string antes = sql_text(cuenta);
  struct Caso {
    std::string nombre, token, ruta;
    json cuerpo;
  };
  const std::vector<Caso> casos = {
      {"otra venta", vendedor, "/api/v1/app/ventas", pedido(json::array({linea(agua, 5, 1.0)}), "EFECTIVO", 5)},
      {"compra", vendedor, "/api/v1/app/compras", {{"proveedor_id", prov}, {"total", 40.5}, {"forma_pago", "Efectivo"}}},
      {"item", cajero, "/api/v1/app/pedidos/" + s(p) + "/items", {{"producto_id", agua}, {"cantidad", 3}}},
      {"abono", cajero, "/api/v1/app/pedidos/" + s(p) + "/abono", {{"monto", 5}, {"forma_pago", "EFECTIVO"}}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    auto [e, r] = post(c.token, c.ruta, c.cuerpo, clave);
    EXPECT_EQ(e, 422) << r.dump();
    EXPECT_EQ(sql_text(cuenta), antes);
  }
  // The sale itself sent again still gets its first reply.
  auto [e2, r2] = post(vendedor, "/api/v1/app/ventas", pedido(json::array({linea(agua, 2, 1.0)}), "EFECTIVO", 2), clave);
  ASSERT_EQ(e2, 200) << r2.dump();
  EXPECT_EQ(r2["resultado"]["venta"]["id"], r1["resultado"]["venta"]["id"]);
}

// Every route that moves money or stock answers a retry carrying the first
// request's key with the first result and records nothing again; another key
// is another operation, and a key out of its format is refused before
// anything is done.
TEST_F(MovilRestauranteTest, ReintentosConLaMismaClaveSeRegistranUnaVez) {
  int64_t cliente = cliente_nuevo("Empresa SA", "", {{"permite_credito", true}, {"limite_credito", 500}});
  int64_t v = venta_fiada(json::array({linea(agua, 100, 1.0)}), cliente);
  int64_t p = pedido_de_24();
  int64_t prov = proveedor_nuevo("Distribuidora");
  // Buying needs the purchases permission, as at the window.
  std::string comprador = telefono("Compras", R"({"vende_piso":true,"gestionar_compras":true})");
  // A customer's withholding is recorded by whoever takes its payments.
  std::string cajero_compras = telefono("Cajera Compras", R"({"cobra_caja":true})");
  struct Caso {
    std::string nombre;
    std::string token;
    std::string ruta;
    json cuerpo;
    std::string cuenta;  // what must have happened once
    std::string campo;   // the reply's field that names what was recorded
  };
  const std::vector<Caso> casos = {
      {"retencion", cajero_compras, "/api/v1/app/ventas/" + s(v) + "/retencion",
       {{"codigo_sri", "312"}, {"base_imponible", 100}, {"porcentaje", 1.75}, {"valor", 1.75},
        {"numero_comprobante", "001-001-000000001"}},
       "SELECT COUNT(*) || '|' || (SELECT saldo FROM cuentas_por_cobrar WHERE venta_id = " + s(v) +
           ") FROM retenciones_recibidas",
       "id"},
      {"abono", cajero, "/api/v1/app/pedidos/" + s(p) + "/abono", {{"monto", 5}, {"forma_pago", "EFECTIVO"}},
       "SELECT COUNT(*) || '|' || COALESCE(SUM(monto), 0) FROM rest_pedido_abonos WHERE pedido_id = " + s(p), ""},
      {"item", cajero, "/api/v1/app/pedidos/" + s(p) + "/items", {{"producto_id", agua}, {"cantidad", 3}},
       "SELECT COUNT(*) FROM rest_pedido_items WHERE pedido_id = " + s(p), "item_id"},
      {"compra", comprador, "/api/v1/app/compras", {{"proveedor_id", prov}, {"total", 40.5}, {"forma_pago", "Credito"}},
       "SELECT COUNT(*) || '|' || (SELECT COALESCE(SUM(saldo), 0) FROM cuentas_por_pagar) FROM compras", "id"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    const test::Cabeceras clave = {{"Idempotency-Key", "reintento-" + c.nombre + "-1"}};
    EXPECT_EQ(post(c.token, c.ruta, c.cuerpo, {{"Idempotency-Key", "mal clave;" + c.nombre}}).first, 400);
    const std::string antes = sql_text(c.cuenta);
    auto [e1, r1] = post(c.token, c.ruta, c.cuerpo, clave);
    ASSERT_EQ(e1, 200) << r1.dump();
    const std::string una_vez = sql_text(c.cuenta);
    EXPECT_NE(una_vez, antes);
    auto [e2, r2] = post(c.token, c.ruta, c.cuerpo, clave);
    ASSERT_EQ(e2, 200) << r2.dump();
    EXPECT_EQ(sql_text(c.cuenta), una_vez);
    if (!c.campo.empty()) {
      EXPECT_EQ(r2[c.campo], r1[c.campo]);
    }
    // Another key is another operation.
    auto [e3, r3] = post(c.token, c.ruta, c.cuerpo, {{"Idempotency-Key", "reintento-" + c.nombre + "-2"}});
    ASSERT_EQ(e3, 200) << r3.dump();
    EXPECT_NE(sql_text(c.cuenta), una_vez);
  }
  // The customer's balance went down by two withholdings, not three.
  EXPECT_DOUBLE_EQ(sql_num("SELECT saldo FROM cuentas_por_cobrar WHERE venta_id = " + s(v)), 96.50);
  EXPECT_DOUBLE_EQ(sql_num("SELECT SUM(monto) FROM rest_pedido_abonos WHERE pedido_id = " + s(p)), 10.0);
}

TEST_F(MovilRestauranteTest, LineasYCocina) {
  auto [ea, ra] = post(cajero, "/api/v1/app/pedidos/abrir", {{"mesa_id", m1}});
  ASSERT_EQ(ea, 200) << ra.dump();
  int64_t p = ra["pedido_id"];
  EXPECT_EQ(sql_text("SELECT mesero_nombre FROM rest_pedidos_abiertos WHERE id = " + s(p)), "Cajera");
  for (double cantidad : {0.0, -1.0}) {
    auto [e, r] = post(cajero, "/api/v1/app/pedidos/" + s(p) + "/items", {{"producto_id", lomo}, {"cantidad", cantidad}});
    EXPECT_EQ(e, 400) << cantidad << " " << r.dump();
  }
  auto [ei, ri] = post(cajero, "/api/v1/app/pedidos/" + s(p) + "/items", {{"producto_id", lomo}, {"cantidad", 2}});
  ASSERT_EQ(ei, 200) << ri.dump();
  auto [ek, rk] = post(cajero, "/api/v1/app/pedidos/" + s(p) + "/enviar-cocina");
  ASSERT_EQ(ek, 200) << rk.dump();
  EXPECT_EQ(rk["items"].size(), 1u);

  std::string cocina = telefono("Cocina", R"({"ve_cocina":true})");
  auto [eq, rq] = get(cocina, "/api/v1/app/cocina/items");
  ASSERT_EQ(eq, 200);
  ASSERT_EQ(rq["total"], 1);
  int64_t linea = rq["items"][0]["id"];
  auto [ee, re] = post(cocina, "/api/v1/app/cocina/items/" + s(linea) + "/estado", {{"estado", "VOLANDO"}});
  EXPECT_EQ(ee, 400);
  EXPECT_EQ(post(cocina, "/api/v1/app/cocina/items/" + s(linea) + "/estado", {{"estado", "LISTO"}}).first, 200);
  // The kitchen queue is the kitchen's: a cashier who attends tables does not read it.
  EXPECT_EQ(get(cajero, "/api/v1/app/cocina/items").first, 403);
  EXPECT_EQ(get(cocina, "/api/v1/app/mesas").first, 200);
  auto [em, rm] = get(cocina, "/api/v1/app/pedidos/mesa/" + s(m1));
  EXPECT_EQ(em, 200);
  EXPECT_EQ(rm["detalle"]["pedido"]["id"], p);
}

// "This table has no open order" is the answer to a table without one, never
// to a read that failed: a broken orders table is an internal error, on the
// phone as in the command.
TEST_F(MovilRestauranteTest, UnaLecturaFallidaNoEsUnaMesaSinPedido) {
  auto [e0, r0] = get(cajero, "/api/v1/app/pedidos/mesa/" + s(m1));
  ASSERT_EQ(e0, 200) << r0.dump();
  EXPECT_TRUE(r0["detalle"].is_null());
  EXPECT_TRUE(ok("rest_obtener_pedido_mesa", {{"mesaId", m1}}).is_null());

  sql("DROP TABLE rest_pedidos_abiertos");
  auto [e1, r1] = get(cajero, "/api/v1/app/pedidos/mesa/" + s(m1));
  EXPECT_EQ(e1, 500) << r1.dump();
  EXPECT_FALSE(r1.contains("detalle")) << r1.dump();
  auto r = invoke("rest_obtener_pedido_mesa", {{"mesaId", m1}});
  ASSERT_FALSE(r.has_value()) << r->dump();
  EXPECT_EQ(r.error().tipo, TipoError::Interno) << r.error().texto();
}

// The phone opens the drawer as its own user and closes it with the same
// expected cash as the desktop: withdrawals and expenses count.
TEST_F(MovilRestauranteTest, CajaConElUsuarioDelTelefonoYLaReglaDelEfectivo) {
  // A business refusal is the request's own 400, never a fault of ours.
  auto [e0, r0] = post(cajero, "/api/v1/app/caja/abrir", {{"monto_inicial", 10}});
  EXPECT_EQ(e0, 400);
  EXPECT_EQ(r0["error"], "Ya existe una caja abierta. Ciérrela primero.");
  vender(pedido(json::array({linea(agua, 5, 1.0)}), "EFECTIVO", 5));
  retirar(2, "cambio");
  double esperado = 0;
  {
    auto c = ctx_.db->lock();
    esperado = reglas::efectivo_esperado(*c, caja);
  }
  std::string sin_permiso = telefono("Mesero", R"({"cobra_caja":true})");
  // A user who may not close alone is asked for a supervisor's PIN, as at the window.
  auto [ep, rp] = post(sin_permiso, "/api/v1/app/caja/cerrar", {{"monto_real", 1}});
  EXPECT_NE(ep, 200);
  EXPECT_NE(rp.value("error", "").find("Solicite a un administrador o supervisor su PIN"), std::string::npos) << rp.dump();
  EXPECT_EQ(sql_text("SELECT estado FROM caja WHERE id = " + s(caja)), "ABIERTA");

  auto [e, r] = post(cajero, "/api/v1/app/caja/cerrar", {{"monto_real", 3}, {"pin_supervisor", "8526"}});
  ASSERT_EQ(e, 200) << r.dump();
  EXPECT_DOUBLE_EQ(r["monto_esperado"].get<double>(), esperado);
  EXPECT_DOUBLE_EQ(r["monto_esperado"].get<double>(), 3.00);
  EXPECT_DOUBLE_EQ(r["diferencia"].get<double>(), 0.0);
  EXPECT_EQ(sql_text("SELECT estado FROM caja WHERE id = " + s(caja)), "CERRADA");
  EXPECT_EQ(error_de(post_json("/api/v1/app/caja/cerrar", {{"monto_real", 1}, {"pin_supervisor", "8526"}}, bearer(cajero))),
            "No hay caja abierta");

  auto [ea, ra] = post(cajero, "/api/v1/app/caja/abrir", {{"monto_inicial", 3}, {"observacion", "turno"}});
  ASSERT_EQ(ea, 200) << ra.dump();
  EXPECT_EQ(sql_text("SELECT usuario FROM caja WHERE estado = 'ABIERTA'"), "Cajera");
  auto [ee, re] = get(cajero, "/api/v1/app/caja/estado");
  EXPECT_EQ(ee, 200);
  EXPECT_EQ(re["caja"]["usuario"], "Cajera");
}

// With the window's drawer and a till's open (the till's the newer), the
// phone closes the drawer it sells into, by the cash area's closing, and the
// till sells on.
TEST_F(MovilRestauranteTest, ElTelefonoCierraLaCajaEnLaQueVende) {
  Context till = contexto_de_terminal();
  auto abierta = reg_.invoke(till, "abrir_caja", {{"montoInicial", 20}});
  ASSERT_TRUE(abierta.has_value()) << abierta.error();
  const int64_t caja_till = (*abierta)["id"].get<int64_t>();
  vender(pedido(json::array({linea(agua, 5, 1.0)}), "EFECTIVO", 5));

  auto [e, r] = post(cajero, "/api/v1/app/caja/cerrar",
                     {{"monto_real", 5}, {"observacion", "fin del turno"}, {"pin_supervisor", "8526"}});
  ASSERT_EQ(e, 200) << r.dump();
  EXPECT_EQ(r["caja_id"], caja);
  EXPECT_DOUBLE_EQ(r["monto_esperado"].get<double>(), 5.0);
  EXPECT_DOUBLE_EQ(r["monto_ventas"].get<double>(), 5.0);
  EXPECT_DOUBLE_EQ(r["diferencia"].get<double>(), 0.0);
  EXPECT_EQ(sql_text("SELECT estado FROM caja WHERE id = " + s(caja)), "CERRADA");
  EXPECT_EQ(sql_text("SELECT estado FROM caja WHERE id = " + s(caja_till)), "ABIERTA");
  // The closing is the cash area's: its closer and its audit event.
  EXPECT_EQ(sql_text("SELECT usuario_cierre || '|' || observacion FROM caja WHERE id = " + s(caja)), "Cajera|fin del turno");
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM caja_eventos WHERE evento = 'CIERRE' AND caja_id = " + s(caja)), 1);

  auto venta = reg_.invoke(till, "registrar_venta", {{"venta", pedido(json::array({linea(agua, 1, 1.0)}), "EFECTIVO", 1)}});
  EXPECT_TRUE(venta.has_value()) << venta.error();
  EXPECT_EQ(error_de(post_json("/api/v1/app/caja/cerrar", {{"monto_real", 1}, {"pin_supervisor", "8526"}}, bearer(cajero))),
            "No hay caja abierta");
}

// Only sales that count are in the dashboard: a draft or a quotation is not.
TEST_F(MovilRestauranteTest, ElTableroCuentaSoloLasVentasQueCuentan) {
  // The day's figures are the sales reports'.
  std::string duena = telefono("Duena", R"({"dueno_dashboard":true,"ver_reportes":true})");
  vender(pedido(json::array({linea(agua, 3, 1.0)}), "EFECTIVO", 3));
  borrador_id(pedido(json::array({linea(agua, 50, 1.0)})));
  cotizacion_id(pedido(json::array({linea(agua, 70, 1.0)})));
  auto [e, r] = get(duena, "/api/v1/app/dashboard/hoy");
  ASSERT_EQ(e, 200) << r.dump();
  EXPECT_EQ(r["ventas_hoy"]["count"], 1);
  EXPECT_DOUBLE_EQ(r["ventas_hoy"]["total"].get<double>(), 3.0);
  ASSERT_EQ(r["top_productos"].size(), 1u);
  EXPECT_DOUBLE_EQ(r["top_productos"][0]["unidades"].get<double>(), 3.0);
  // The best sellers count base units, as the best-sellers report does: three
  // packs of six are eighteen.
  sql("UPDATE venta_detalles SET factor_unidad = 6");
  auto [ep, rp] = get(duena, "/api/v1/app/dashboard/hoy");
  ASSERT_EQ(ep, 200) << rp.dump();
  ASSERT_EQ(rp["top_productos"].size(), 1u);
  EXPECT_DOUBLE_EQ(rp["top_productos"][0]["unidades"].get<double>(), 18.0);
  sql("UPDATE venta_detalles SET factor_unidad = 1");
  auto [ev, rv] = get(duena, "/api/v1/app/ventas");
  EXPECT_EQ(ev, 200);
  // The day's sales as the sales area lists them, under the day asked for.
  ASSERT_TRUE(rv.is_object()) << rv.dump();
  EXPECT_EQ(rv.begin().key(), "ok");
  EXPECT_EQ(rv["ok"], true);
  ASSERT_TRUE(rv["fecha"].is_string());
  EXPECT_EQ(rv["ventas"], ok("listar_ventas_dia", {{"fecha", rv["fecha"]}}));
  EXPECT_EQ(rv["ventas"].size(), 3u);  // the sale, the draft and the quotation: the list has them all
  // A page of the day, and the page after its last sale, as the command pages them.
  json pagina = {{"fecha", rv["fecha"]}, {"limite", 2}};
  auto [e1, r1] = get(duena, "/api/v1/app/ventas?limite=2");
  ASSERT_EQ(e1, 200) << r1.dump();
  EXPECT_EQ(r1["ventas"], ok("listar_ventas_dia", pagina));
  ASSERT_EQ(r1["ventas"].size(), 2u);
  const json ultima = r1["ventas"][1];
  auto en_consulta = [](std::string t) {  // a date and time as a query's value
    for (size_t i; (i = t.find(' ')) != std::string::npos;) t.replace(i, 1, "%20");
    for (size_t i; (i = t.find(':')) != std::string::npos;) t.replace(i, 1, "%3A");
    return t;
  };
  auto [e2, r2] = get(duena, "/api/v1/app/ventas?limite=2&despues_anulada=" + std::to_string(ultima["anulada"].get<int64_t>()) +
                                 "&despues_fecha=" + en_consulta(ultima["fecha"].get<std::string>()) +
                                 "&despues_id=" + std::to_string(ultima["id"].get<int64_t>()));
  ASSERT_EQ(e2, 200) << r2.dump();
  pagina["despuesAnulada"] = ultima["anulada"];
  pagina["despuesFecha"] = ultima["fecha"];
  pagina["despuesId"] = ultima["id"];
  EXPECT_EQ(r2["ventas"], ok("listar_ventas_dia", pagina));
  EXPECT_EQ(r2["ventas"].size(), 1u);
  auto [eo, ro] = get(duena, "/api/v1/app/ventas?fecha=2001-01-01");
  EXPECT_EQ(eo, 200);
  EXPECT_EQ(ro["fecha"], "2001-01-01");
  EXPECT_EQ(ro["ventas"], json::array());
  // Neither the sales of the day nor the day's figures are the kitchen's.
  const std::string solo_cocina = telefono("Solo cocina", R"({"ve_cocina":true})");
  EXPECT_EQ(get(solo_cocina, "/api/v1/app/ventas").first, 403);
  EXPECT_EQ(get(solo_cocina, "/api/v1/app/dashboard/hoy").first, 403);
}

// A withholding sent twice lowers the receivable by what the two add up to,
// never twice the same amount; one beyond the balance is an error.
TEST_F(MovilRestauranteTest, RetencionesYComprasACredito) {
  int64_t cliente = cliente_nuevo("Empresa SA", "", {{"permite_credito", true}, {"limite_credito", 500}});
  int64_t v = venta_fiada(json::array({linea(agua, 100, 1.0)}), cliente);
  const std::string ruta = "/api/v1/app/ventas/" + s(v) + "/retencion";
  json ret = {{"codigo_sri", "312"}, {"base_imponible", 100}, {"porcentaje", 1.75}, {"valor", 1.75},
              {"numero_comprobante", "001-001-000000001"}};
  // Recording a withholding is for whoever takes the customer's payments
  // (cobra_caja) or manages collections, as at the window: the purchases
  // permission is not it, and nothing changes when refused.
  for (const char* permisos : {R"({"gestionar_compras":true,"vende_piso":true})", R"({"atiende_mesas":true})"}) {
    SCOPED_TRACE(permisos);
    auto [e0, r0] = post(telefono(std::string("Sin cobro ") + permisos, permisos), ruta, ret);
    EXPECT_EQ(e0, 403) << r0.dump();
    EXPECT_NE(r0.dump().find("No tiene permiso para registrar retenciones de clientes"), std::string::npos) << r0.dump();
    EXPECT_EQ(sql_int("SELECT COUNT(*) FROM retenciones_recibidas"), 0);
  }
  const std::string cobranzas = telefono("Administrador del teléfono", "{}", "ADMIN");
  const std::string cajera = cajero;
  auto [e1, r1] = post(cajera, ruta, ret);
  ASSERT_EQ(e1, 200) << r1.dump();
  EXPECT_EQ(r1["mensaje"], "Retención RENTA registrada por $1.75");
  ret["numero_comprobante"] = "001-001-000000002";
  ASSERT_EQ(post(cajera, ruta, ret).first, 200);
  EXPECT_DOUBLE_EQ(sql_num("SELECT saldo FROM cuentas_por_cobrar WHERE venta_id = " + s(v)), 96.50);
  ret["valor"] = 500;
  EXPECT_EQ(post(cajera, ruta, ret).first, 400);
  EXPECT_DOUBLE_EQ(sql_num("SELECT saldo FROM cuentas_por_cobrar WHERE venta_id = " + s(v)), 96.50);
  ret["valor"] = 1;
  ret["numero_comprobante"] = "001-001-000000003";
  EXPECT_EQ(post(cobranzas, ruta, ret).first, 200);
  auto [el, rl] = get(cajero, "/api/v1/app/ventas/" + s(v) + "/retenciones");
  EXPECT_EQ(rl["retenciones"].size(), 3u);

  // Buying needs the purchases permission, as at the window.
  std::string comprador = telefono("Compras", R"({"vende_piso":true,"gestionar_compras":true})");
  int64_t prov = proveedor_nuevo("Distribuidora");
  auto [ec, rc] = post(comprador, "/api/v1/app/compras", {{"proveedor_id", prov}, {"total", 40.5}, {"forma_pago", "Credito"}});
  ASSERT_EQ(ec, 200) << rc.dump();
  EXPECT_DOUBLE_EQ(sql_num("SELECT saldo FROM cuentas_por_pagar WHERE compra_id = " + s(rc["id"])), 40.5);
  EXPECT_EQ(sql_text("SELECT usuario FROM compras WHERE id = " + s(rc["id"])), "Compras");
  EXPECT_EQ(post(comprador, "/api/v1/app/compras", {{"proveedor_id", prov}, {"total", 0}}).first, 400);
  auto [ed, rd] = get(comprador, "/api/v1/app/compras/" + s(rc["id"]));
  EXPECT_EQ(ed, 200);
  EXPECT_EQ(rd["compra"]["numero"], rc["numero"]);
  EXPECT_EQ(get(comprador, "/api/v1/app/compras/9999").first, 404);
}

}  // namespace
}  // namespace pos
