// Voiding a sale, and the verification and repair of the stock it put back.
#include <gtest/gtest.h>

#include "printing/cuadre_caja.hpp"
#include "printing/resumen_cierre_caja.hpp"
#include "test_ventas_fixture.hpp"

namespace pos::test {
namespace {

class AnularVenta : public VentasTest {
 protected:
  AnularVenta() { abrir_caja(); }

  json anular(int64_t id, const std::string& motivo = "error de cobro", json efectivo = nullptr) {
    json a{{"ventaId", id}, {"motivo", motivo}};
    if (!efectivo.is_null()) a["efectivoDevuelto"] = efectivo;
    return a;
  }
  // A column of the open drawer; its expected cash as the drawer's history
  // shows it (one figure for every reply, the rule's while it is open).
  double caja(const char* col) {
    if (std::string_view(col) == "monto_esperado") {
      const int64_t id = sql_int("SELECT id FROM caja WHERE estado = 'ABIERTA'");
      for (const auto& s : ok("listar_sesiones_caja"))
        if (s["id"].get<int64_t>() == id) return s["monto_esperado"].get<double>();
      ADD_FAILURE() << "the history does not list the open drawer";
      return -1;
    }
    return sql_num(std::string("SELECT ") + col + " FROM caja WHERE estado = 'ABIERTA'");
  }
  std::string venta_col(int64_t id, const std::string& col) {
    return sql_text("SELECT " + col + " FROM ventas WHERE id = " + std::to_string(id));
  }
  // A document row written directly (drafts, guides): kind, state and one line.
  int64_t documento(const std::string& tipo_estado, const std::string& estado, int64_t producto_id, double cantidad) {
    sql("INSERT INTO ventas (numero, total, tipo_estado, estado) VALUES ('DOC-" + std::to_string(contar("ventas")) +
        "', 10, '" + tipo_estado + "', '" + estado + "')");
    int64_t id = sql_int("SELECT MAX(id) FROM ventas");
    sql("INSERT INTO venta_detalles (venta_id, producto_id, cantidad, precio_unitario, subtotal) VALUES (" +
        std::to_string(id) + ", " + std::to_string(producto_id) + ", " + num(cantidad) + ", 1, 1)");
    return id;
  }
};

TEST_F(AnularVenta, PermisoMotivoYEstadoDeLaVenta) {
  int64_t p = producto("Pan");
  int64_t id = vender_id(pedido(json::array({linea(p, 1, 2)})));
  struct Caso {
    std::function<void()> sesion;
    std::string motivo;
    std::string error;
  } casos[] = {
      {[&] { sin_sesion(); }, "x", "Debe iniciar sesión"},
      {[&] { sesion_como(5, "Caja", "CAJERO"); }, "x", "No tiene permisos para anular ventas"},
      {[&] { sesion_como(5, "Caja", "CAJERO", R"({"crear_nota_credito":false,"anular_ventas":false})"); }, "x",
       "No tiene permisos para anular ventas"},
      {[&] { sesion_como(5, "Caja", "CAJERO", R"({"anular_ventas":"true"})"); }, "x",
       "No tiene permisos para anular ventas"},
      {[&] { sesion_como(5, "Caja", "CAJERO", R"({"crear_nota_credito":1})"); }, "x",
       "No tiene permisos para anular ventas"},
      // Either key grants voiding: the motive check is reached.
      {[&] { sesion_como(5, "Caja", "CAJERO", R"({"crear_nota_credito":true})"); }, "",
       "Debe ingresar un motivo para la anulación"},
      {[&] { sesion_como(5, "Caja", "CAJERO", R"({"crear_nota_credito":false,"anular_ventas":true})"); }, "",
       "Debe ingresar un motivo para la anulación"},
      {[&] { sesion_como(5, "Caja", "CAJERO", "{roto"); }, "x", "No tiene permisos para anular ventas"},
      {[&] { sesion_como(5, "Caja", "CAJERO", R"({"anular_ventas":true})"); }, " \t ",
       "Debe ingresar un motivo para la anulación"},
  };
  for (const auto& c : casos) {
    c.sesion();
    EXPECT_EQ(err("anular_venta", anular(id, c.motivo)), c.error);
  }
  EXPECT_EQ(venta_col(id, "anulada"), "0");
  EXPECT_DOUBLE_EQ(stock(p), 99);

  sesion_como(5, "Caja", "CAJERO", R"({"anular_ventas":true})");
  EXPECT_EQ(err("anular_venta", anular(9999)), "Venta no encontrada");
  EXPECT_TRUE(ok("anular_venta", anular(id, "  cliente desistio \n")).is_null());
  EXPECT_EQ(venta_col(id, "estado || ' ' || anulada"), "ANULADA 1");
  EXPECT_EQ(venta_col(id, "observacion"), "Anulada por Caja: cliente desistio");
  EXPECT_EQ(sql_text("SELECT motivo || ' / ' || usuario FROM movimientos_inventario WHERE tipo = 'ANULACION_VENTA'"),
            "Anulación venta NV-000000001 - cliente desistio / Caja");
  auto antes = stock(p);
  EXPECT_EQ(err("anular_venta", anular(id)), "La venta ya esta anulada");
  EXPECT_DOUBLE_EQ(stock(p), antes);

  sesion_admin();
  int64_t fac = vender_id(pedido(json::array({linea(p, 1, 2)})));
  sql("UPDATE ventas SET estado_sri = 'AUTORIZADA' WHERE id = " + std::to_string(fac));
  EXPECT_EQ(err("anular_venta", anular(fac)),
            "No se puede anular una factura autorizada por el SRI. Debe crear una Nota de Crédito.");
  sql("UPDATE ventas SET estado_sri = 'RECHAZADA' WHERE id = " + std::to_string(fac));
  sql("INSERT INTO notas_credito (numero, venta_id, cliente_id, motivo) VALUES ('NC-1', " + std::to_string(fac) +
      ", 1, 'x'), ('NC-2', " + std::to_string(fac) + ", 1, 'y')");
  EXPECT_EQ(err("anular_venta", anular(fac)),
            "No se puede anular esta venta — ya tiene 2 nota(s) de crédito (devolución). La devolución ya revirtió el "
            "stock y el dinero. Si necesita hacer más ajustes, registre otra devolución (NC) en lugar de anular.");
  EXPECT_EQ(venta_col(fac, "anulada"), "0");
}

TEST_F(AnularVenta, ObservacionSeConservaYSeAgrega) {
  int64_t p = producto("Sal");
  int64_t a = vender_id(pedido(json::array({linea(p, 1, 1)})));
  auto con_obs = pedido(json::array({linea(p, 1, 1)}));
  con_obs["observacion"] = "entregar tarde";
  int64_t b = vender_id(con_obs);
  con_obs["observacion"] = "";
  int64_t c = vender_id(con_obs);
  for (auto id : {a, b, c}) ok("anular_venta", anular(id, "duplicada"));
  EXPECT_EQ(venta_col(a, "observacion"), "Anulada por ADMINISTRADOR: duplicada");
  EXPECT_EQ(venta_col(b, "observacion"), "entregar tarde | Anulada por ADMINISTRADOR: duplicada");
  EXPECT_EQ(venta_col(c, "observacion"), " | Anulada por ADMINISTRADOR: duplicada");
}

TEST_F(AnularVenta, DevuelveStockEnUnidadesBaseLotesYNadaDeServicios) {
  int64_t p = producto("Agua", 100);
  int64_t y = producto("Yogur", 10, 1, {{"requiere_caducidad", true}});
  int64_t l = lote(y, "2031-01-01", 8);
  int64_t s = producto("Instalacion", 0, 0, {{"es_servicio", true}});
  auto caja12 = linea_en(p, unidad(p, "Caja", 12, 5), 2, 5);
  int64_t id = vender_id(pedido(json::array({caja12, linea(y, 3, 1), linea(s, 1, 20)})));
  EXPECT_DOUBLE_EQ(stock(p), 76);
  EXPECT_DOUBLE_EQ(sql_num("SELECT cantidad FROM lotes_caducidad"), 5);
  ok("anular_venta", anular(id));
  EXPECT_DOUBLE_EQ(stock(p), 100);
  EXPECT_DOUBLE_EQ(stock(y), 10);
  EXPECT_DOUBLE_EQ(sql_num("SELECT cantidad FROM lotes_caducidad WHERE id = " + std::to_string(l)), 8);
  EXPECT_DOUBLE_EQ(stock(s), 0);
  EXPECT_EQ(sql_text("SELECT group_concat(producto_id || ':' || cantidad || ':' || stock_anterior || ':' || stock_nuevo "
                     "|| ':' || IFNULL(costo_unitario, 'N') || ':' || IFNULL(establecimiento_id, 'N')) FROM "
                     "movimientos_inventario WHERE tipo = 'ANULACION_VENTA' AND referencia_id = " +
                     std::to_string(id)),
            std::to_string(p) + ":24.0:76.0:100.0:N:N," + std::to_string(y) + ":3.0:7.0:10.0:N:N");
  // A NULL factor counts as 1.
  int64_t id2 = vender_id(pedido(json::array({linea(p, 2, 1)})));
  sql("UPDATE venta_detalles SET factor_unidad = NULL WHERE venta_id = " + std::to_string(id2));
  ok("anular_venta", anular(id2));
  EXPECT_DOUBLE_EQ(stock(p), 100);
}

TEST_F(AnularVenta, UnComboDevuelveSusComponentes) {
  int64_t a = producto("Hamburguesa", 20);
  int64_t b = producto("Gaseosa", 20);
  int64_t combo = producto("Combo", 5, 0, {{"tipo_producto", "COMBO_FIJO"}});
  componente(combo, a, 2);
  componente(combo, b, 1);
  int64_t flex = producto("Menu", 5, 0, {{"tipo_producto", "COMBO_FLEXIBLE"}});
  int64_t vacio = producto("Vacio", 5, 0, {{"tipo_producto", "COMBO_FIJO"}});
  auto menu = linea(flex, 1, 3);
  menu["combo_seleccion"] = json::array({json{{"producto_hijo_id", b}, {"cantidad", 2}}});
  int64_t id = vender_id(pedido(json::array({linea(combo, 3, 5), menu, linea(vacio, 1, 1)})));
  EXPECT_DOUBLE_EQ(stock(a), 14);
  EXPECT_DOUBLE_EQ(stock(b), 15);
  // The components are given back after the catalogue changed the combo.
  sql("DELETE FROM producto_componentes");
  ok("anular_venta", anular(id));
  EXPECT_DOUBLE_EQ(stock(a), 20);
  EXPECT_DOUBLE_EQ(stock(b), 20);
  EXPECT_DOUBLE_EQ(stock(combo), 5);
  EXPECT_DOUBLE_EQ(stock(flex), 5);
  EXPECT_DOUBLE_EQ(stock(vacio), 5);
  EXPECT_EQ(contar("movimientos_inventario", "tipo = 'ANULACION_VENTA' AND producto_id IN (" + std::to_string(combo) +
                                                  ", " + std::to_string(flex) + ", " + std::to_string(vacio) + ")"),
            0);
  EXPECT_EQ(contar("movimientos_inventario", "tipo = 'ANULACION_VENTA'"), 3);

  auto v = ok("verificar_anulacion", json{{"ventaId", id}});
  EXPECT_TRUE(v["todo_correcto"].get<bool>());
  ASSERT_EQ(v["items"].size(), 4u);  // A and B of the fixed combo, B of the menu, the empty combo
  EXPECT_EQ(v["items"][0]["producto_id"], a);
  EXPECT_EQ(v["items"][0]["cantidad_base"], 6.0);
  EXPECT_TRUE(v["items"][3]["es_servicio_o_no_controla"].get<bool>());
  auto r = ok("reparar_anulacion_venta", json{{"ventaId", id}});
  EXPECT_EQ(r["items_reparados"].size(), 0u);
  EXPECT_EQ(r["items_ya_correctos"], 3);
  EXPECT_EQ(r["items_omitidos_servicio"], 1);
}

// The start-up repair of voidings that never gave stock back recognises what a
// voiding writes for combos (its components' movements): a combo sale voided
// by the command keeps every stock across restarts, and one voided by an
// older version without restocking gets its components back once.
TEST_F(AnularVenta, ComboAnuladoYLaReparacionAlArrancar) {
  int64_t a = producto("Hamburguesa", 20);
  int64_t b = producto("Gaseosa", 20);
  int64_t combo = producto("Combo", 5, 0, {{"tipo_producto", "COMBO_FIJO"}});
  componente(combo, a, 2);
  componente(combo, b, 1);
  int64_t flex = producto("Menu", 5, 0, {{"tipo_producto", "COMBO_FLEXIBLE"}});
  int64_t vacio = producto("Vacio", 5, 0, {{"tipo_producto", "COMBO_FIJO"}});
  auto venta = [&] {
    auto menu = linea(flex, 1, 3);
    menu["combo_seleccion"] = json::array({json{{"producto_hijo_id", b}, {"cantidad", 2}}});
    return vender_id(pedido(json::array({linea(combo, 3, 5), menu, linea(vacio, 1, 1), linea(a, 1, 1)})));
  };
  auto stocks = [&] {
    std::string s;
    for (int64_t p : {a, b, combo, flex, vacio}) s += num(stock(p)) + " ";
    return s;
  };
  auto movimientos = [&] { return contar("movimientos_inventario"); };

  ok("anular_venta", anular(venta()));
  EXPECT_EQ(stocks(), "20.0 20.0 5.0 5.0 5.0 ");
  const int64_t tras_anular = movimientos();
  for (int i = 0; i < 2; ++i) {
    reiniciar();
    sesion_admin();
    EXPECT_EQ(stocks(), "20.0 20.0 5.0 5.0 5.0 ");
    EXPECT_EQ(movimientos(), tras_anular);
  }

  // Voided by hand, as older versions did: nothing went back to stock.
  int64_t vieja = venta();
  sql("UPDATE ventas SET anulada = 1, estado = 'ANULADA' WHERE id = " + std::to_string(vieja));
  EXPECT_EQ(stocks(), "13.0 15.0 5.0 5.0 5.0 ");
  const int64_t tras_vender = movimientos();
  for (int i = 0; i < 2; ++i) {
    reiniciar();
    sesion_admin();
    // A: 6 of the combo and 1 of its own line; B: 3 of the combo and 2 of the menu.
    EXPECT_EQ(stocks(), "20.0 20.0 5.0 5.0 5.0 ");
    EXPECT_EQ(movimientos(), tras_vender + 4);
  }
  EXPECT_EQ(contar("movimientos_inventario", "tipo = 'ANULACION_VENTA' AND referencia_id = " + std::to_string(vieja) +
                                                  " AND producto_id IN (" + std::to_string(combo) + ", " +
                                                  std::to_string(flex) + ", " + std::to_string(vacio) + ")"),
            0);
}

// "Ya se devolvió el efectivo al cliente" means one thing: marked (or not
// said), the cash part of the sale leaves the drawer as a withdrawal;
// unmarked, it stays in the drawer. The drawer's sales total loses the sale
// either way: a voided sale is no sale.
TEST_F(AnularVenta, CajaAbiertaPierdeElTotalYSoloElEfectivoDevuelto) {
  int64_t p = producto("Vino");
  auto pago = [](const char* forma, double monto) { return json{{"forma_pago", forma}, {"monto", monto}}; };
  auto efectivo = pedido(json::array({linea(p, 1, 25)}));
  auto mixto = pedido(json::array({linea(p, 1, 40)}), "MIXTO");
  mixto["pagos"] = json::array({pago("EFECTIVO", 15), pago("TRANSFERENCIA", 25)});
  auto fiado = pedido(json::array({linea(p, 1, 30)}));
  fiado["es_fiado"] = true;
  fiado["cliente_id"] = cliente_con_credito("Cliente fiado");
  auto minusculas = pedido(json::array({linea(p, 1, 20)}), "MIXTO");
  minusculas["pagos"] = json::array({pago("efectivo", 20)});
  auto abierta = [&](const char* campo) { return ok("obtener_caja_abierta")[campo].get<double>(); };
  struct Caso {
    const char* nombre;
    json venta;
    json devuelto;
    double baja_ventas, baja_esperado;
  } casos[] = {
      {"efectivo", efectivo, nullptr, 25, 25},
      {"efectivo devuelto true", efectivo, true, 25, 25},
      // The customer left the cash: it stays in the drawer.
      {"efectivo que queda en caja", efectivo, false, 25, 0},
      {"mixto", mixto, nullptr, 40, 15},
      {"mixto con el efectivo en caja", mixto, false, 40, 0},
      {"a credito", fiado, nullptr, 30, 0},
      // The drawer's rule reads a part's form whatever its letter case.
      {"parte en efectivo escrita en minúsculas", minusculas, nullptr, 20, 20},
      {"tarjeta", pedido(json::array({linea(p, 1, 9)}), "TARJETA"), nullptr, 9, 0},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    const double antes = caja("monto_esperado");
    const int64_t retiros = contar("retiros_caja");
    int64_t id = vender_id(c.venta);
    double ventas = abierta("monto_ventas"), esperado = caja("monto_esperado");
    ok("anular_venta", anular(id, "x", c.devuelto));
    EXPECT_DOUBLE_EQ(ventas - abierta("monto_ventas"), c.baja_ventas);
    EXPECT_DOUBLE_EQ(esperado - caja("monto_esperado"), c.baja_esperado);
    // What the sale put in stays, less what went back to the customer.
    EXPECT_NEAR(caja("monto_esperado") - antes, esperado - antes - c.baja_esperado, 1e-9);
    // The cash handed back is a withdrawal of the drawer, named after the sale.
    EXPECT_EQ(contar("retiros_caja"), retiros + (c.baja_esperado > 0 ? 1 : 0));
    if (c.baja_esperado > 0) {
      EXPECT_EQ(sql_text("SELECT motivo || ' ' || monto FROM retiros_caja ORDER BY id DESC LIMIT 1"),
                "Anulación venta " + venta_col(id, "numero") + " — efectivo a cliente " + num(c.baja_esperado));
    }
    EXPECT_EQ(contar("pagos_venta", "venta_id = " + std::to_string(id) + " AND UPPER(forma_pago) != 'EFECTIVO'"), 0);
    EXPECT_EQ(contar("cuentas_por_cobrar", "venta_id = " + std::to_string(id)), 0);
    EXPECT_NE(venta_col(id, "anulada_at"), "");
  }

  // A receivable with a payment on it keeps the sale: the money received stays.
  int64_t id = vender_id(fiado);
  int64_t cuenta = sql_int("SELECT id FROM cuentas_por_cobrar WHERE venta_id = " + std::to_string(id));
  sql("INSERT INTO pagos_cuenta (cuenta_id, monto) VALUES (" + std::to_string(cuenta) + ", 5)");
  EXPECT_NE(err("anular_venta", anular(id)).find("el cliente ya abonó $5.00"), std::string::npos);
  EXPECT_EQ(contar("pagos_cuenta"), 1);
  EXPECT_EQ(contar("cuentas_por_cobrar"), 1);

  // No open drawer: cash cannot be handed back from one, and nothing changes;
  // a void that hands nothing back goes through and moves no drawer.
  id = vender_id(efectivo);
  cerrar(caja("monto_esperado"));
  const double cerrada = sql_num("SELECT monto_esperado FROM caja ORDER BY id DESC LIMIT 1");
  EXPECT_EQ(err("anular_venta", anular(id)), "Debe abrir la caja para devolver el efectivo al cliente.");
  EXPECT_EQ(venta_col(id, "anulada"), "0");
  ok("anular_venta", anular(id, "x", false));
  EXPECT_EQ(venta_col(id, "anulada"), "1");
  EXPECT_DOUBLE_EQ(sql_num("SELECT monto_esperado FROM caja ORDER BY id DESC LIMIT 1"), cerrada);
  EXPECT_DOUBLE_EQ(ok("listar_sesiones_caja")[0]["monto_esperado"].get<double>(), cerrada);
}

// The drawer opened with 50 and two cash sales of 11.50: a void whose cash
// went back takes 11.50 out, one whose cash stayed leaves the drawer as it is.
TEST_F(AnularVenta, ElEfectivoQueQuedaSigueEnLaCaja) {
  cerrar(0);
  ASSERT_TRUE(invoke("abrir_caja", {{"montoInicial", 50}, {"motivoDiferencia", "fondo de cambio"}}));
  int64_t p = producto("Torta");
  const int64_t a = vender_id(pedido(json::array({linea(p, 1, 11.5)})));
  const int64_t b = vender_id(pedido(json::array({linea(p, 1, 11.5)})));
  EXPECT_DOUBLE_EQ(caja("monto_esperado"), 73.00);
  ok("anular_venta", anular(a, "x", true));
  EXPECT_DOUBLE_EQ(caja("monto_esperado"), 61.50);
  ok("anular_venta", anular(b, "x", false));
  EXPECT_DOUBLE_EQ(caja("monto_esperado"), 61.50);
  // The closing counts what is in the drawer: no difference.
  auto r = cerrar(61.50);
  EXPECT_DOUBLE_EQ(r["caja"]["diferencia"].get<double>(), 0);
  EXPECT_DOUBLE_EQ(r["caja"]["monto_ventas"].get<double>(), 0);
}

// The cash handed back comes out of the drawer that hands it back: a sale of
// a drawer closed since is voided with the next drawer open, whose expected
// cash loses the refund, while the closed drawer keeps what it counted.
TEST_F(AnularVenta, ElEfectivoDevueltoSaleDeLaCajaAbiertaAlAnular) {
  int64_t p = producto("Pastel");
  const int64_t primera = sql_int("SELECT id FROM caja WHERE estado = 'ABIERTA'");
  const int64_t venta = vender_id(pedido(json::array({linea(p, 1, 2.5)})));
  cerrar(2.5);
  const auto sesion = [&](int64_t id) {
    for (const auto& s : ok("listar_sesiones_caja"))
      if (s["id"] == id) return s;
    return json();
  };
  const json antes = sesion(primera);
  ASSERT_TRUE(invoke("abrir_caja", {{"montoInicial", 70.55}, {"motivoDiferencia", "fondo de cambio"}}));
  const int64_t segunda = sql_int("SELECT id FROM caja WHERE estado = 'ABIERTA'");
  ok("anular_venta", anular(venta, "cliente devolvió", true));
  EXPECT_DOUBLE_EQ(caja("monto_esperado"), 68.05);
  EXPECT_EQ(sql_int("SELECT caja_id FROM retiros_caja"), segunda);
  // The closed drawer's figures are those of its closing.
  const json despues = sesion(primera);
  for (auto k : {"monto_esperado", "monto_ventas", "diferencia"}) EXPECT_EQ(despues[k], antes[k]) << k;
  // Its printed count still adds up to it from the rule's terms, with no adjustment row.
  {
    auto db = ctx_.db->lock();
    auto rep = impresion::construir_reporte_cierre_caja(*db, primera);
    ASSERT_TRUE(rep.has_value());
    for (const auto& l : impresion::lineas_cuadre(rep->cuadre)) EXPECT_NE(l.etiqueta, "(+/-) Otros ajustes:");
    EXPECT_DOUBLE_EQ(rep->cuadre.monto_esperado, 2.5);
  }
  // The drawer that handed the cash back closes at its count: 68.05.
  auto r = cerrar(68.05);
  EXPECT_DOUBLE_EQ(r["caja"]["diferencia"].get<double>(), 0);
}

// Money the customer already paid on a credit sale never vanishes: while its
// receivable holds payments (confirmed or waiting for confirmation) the sale
// is not voided, and the session's stored and recomputed expected cash stay
// equal, so the closing finds no difference.
TEST_F(AnularVenta, UnaVentaACreditoConAbonosNoSeAnula) {
  // The empty session of the set-up closes; this one starts with 20 of change.
  cerrar(0);
  ASSERT_TRUE(invoke("abrir_caja", {{"montoInicial", 20}, {"motivoDiferencia", "fondo de cambio"}}));
  int64_t p = producto("Saco de arroz");
  auto a_credito = [&] {
    auto v = pedido(json::array({linea(p, 1, 40)}), "CREDITO");
    v["es_fiado"] = true;
    v["cliente_id"] = cliente_con_credito("Cliente " + std::to_string(contar("clientes")));
    int64_t id = vender_id(v);
    return std::pair{id, sql_int("SELECT id FROM cuentas_por_cobrar WHERE venta_id = " + std::to_string(id))};
  };
  auto pagar = [&](int64_t cuenta, double monto, const char* forma) {
    ok("registrar_pago_cuenta", {{"pago", {{"cuenta_id", cuenta}, {"monto", monto}, {"forma_pago", forma}}}});
  };

  struct Caso {
    const char* nombre;
    std::vector<std::pair<double, const char*>> pagos;
    std::string error;
  };
  const Caso casos[] = {
      {"un abono en efectivo", {{15, "EFECTIVO"}},
       "No se puede anular la venta {}: el cliente ya abonó $15.00 a su cuenta (1 abono). Para revertirla registre "
       "una devolución (nota de crédito), que rebaja lo que aún debe y devuelve lo abonado."},
      {"abonos en efectivo y por transferencia", {{10, "EFECTIVO"}, {5.5, "TRANSFERENCIA"}},
       "No se puede anular la venta {}: el cliente ya abonó $15.50 a su cuenta (2 abonos). Para revertirla registre "
       "una devolución (nota de crédito), que rebaja lo que aún debe y devuelve lo abonado."},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    auto [venta, cuenta] = a_credito();
    for (const auto& [monto, forma] : c.pagos) pagar(cuenta, monto, forma);
    const double esperado = ok("obtener_caja_abierta")["monto_esperado"].get<double>();
    std::string error = c.error;
    error.replace(error.find("{}"), 2, venta_col(venta, "numero"));
    EXPECT_EQ(err("anular_venta", anular(venta)), error);
    EXPECT_EQ(venta_col(venta, "anulada"), "0");
    EXPECT_EQ(contar("pagos_cuenta", "cuenta_id = " + std::to_string(cuenta)), static_cast<int64_t>(c.pagos.size()));
    EXPECT_EQ(contar("cuentas_por_cobrar", "id = " + std::to_string(cuenta)), 1);
    EXPECT_DOUBLE_EQ(ok("obtener_caja_abierta")["monto_esperado"].get<double>(), esperado);
    EXPECT_DOUBLE_EQ(caja("monto_esperado"), esperado);
  }

  // A payment rejected by the administrator brought nothing: the sale is voided.
  auto [venta, cuenta] = a_credito();
  sesion_como(7, "CAJERA ANA", "CAJERO");
  pagar(cuenta, 8, "TRANSFERENCIA");
  sesion_admin();
  ok("rechazar_pago_cuenta", {{"pagoId", sql_int("SELECT MAX(id) FROM pagos_cuenta")}});
  ok("anular_venta", anular(venta));
  EXPECT_EQ(venta_col(venta, "anulada"), "1");

  // The closing counts what the drawer holds: 20 to start and 25 paid in cash.
  EXPECT_DOUBLE_EQ(ok("obtener_caja_abierta")["monto_esperado"].get<double>(), 45);
  EXPECT_DOUBLE_EQ(caja("monto_esperado"), 45);
  auto cierre = ok("cerrar_caja", {{"montoReal", 45}});
  EXPECT_DOUBLE_EQ(cierre["caja"]["diferencia"].get<double>(), 0);
}

TEST_F(AnularVenta, BorradoresCotizacionesYGuiasSinEntregarNoTocanStockNiCaja) {
  int64_t p = producto("Cemento", 50);
  sql("UPDATE caja SET monto_ventas = 100");
  const double esperado = caja("monto_esperado");
  auto borrador = ok("guardar_borrador", json{{"venta", pedido(json::array({linea(p, 5, 8)}))}});
  auto cotizacion = ok("guardar_cotizacion", json{{"venta", pedido(json::array({linea(p, 5, 8)}))}});
  int64_t guia = documento("GUIA_REMISION", "PENDIENTE", p, 4);
  for (int64_t id : {borrador["venta"]["id"].get<int64_t>(), cotizacion["venta"]["id"].get<int64_t>(), guia}) {
    ok("anular_venta", anular(id));
    EXPECT_EQ(venta_col(id, "anulada"), "1");
  }
  EXPECT_DOUBLE_EQ(stock(p), 50);
  EXPECT_EQ(movimientos(), 0);
  EXPECT_DOUBLE_EQ(caja("monto_ventas"), 100);
  EXPECT_DOUBLE_EQ(caja("monto_esperado"), esperado);
  // Nothing left stock, so the verification has nothing to put back.
  auto v = ok("verificar_anulacion", json{{"ventaId", borrador["venta"]["id"]}});
  EXPECT_TRUE(v["items"].empty());
  EXPECT_TRUE(ok("reparar_anulacion_venta", json{{"ventaId", borrador["venta"]["id"]}})["items_reparados"].empty());
  EXPECT_DOUBLE_EQ(stock(p), 50);

  // A delivered guide took its stock and gets it back.
  ok("anular_venta", anular(documento("GUIA_REMISION", "ENTREGADA", p, 2)));
  EXPECT_DOUBLE_EQ(stock(p), 52);
  // A guide converted into a sale (FACTURADA now, COMPLETADA as older
  // versions wrote it) closed with that sale: the sale is what is voided,
  // never the guide, which stays as it is.
  for (const char* estado : {"FACTURADA", "COMPLETADA"}) {
    int64_t g = documento("GUIA_REMISION", estado, p, 2);
    EXPECT_EQ(err("anular_venta", anular(g)),
              "Esta nota de entrega ya se convirtió en venta: anule o devuelva esa venta, no la nota.");
    EXPECT_EQ(venta_col(g, "anulada"), "0");
  }
  EXPECT_DOUBLE_EQ(stock(p), 52);
  EXPECT_DOUBLE_EQ(caja("monto_ventas"), 100);
}

TEST_F(AnularVenta, MultiAlmacenDevuelveAlEstablecimientoDeLaTerminal) {
  int64_t p = producto("Clavo", 50);
  int64_t e2 = establecimiento_nuevo("002", "Sucursal");
  int64_t e3 = establecimiento_nuevo("003", "Bodega");
  stock_en_establecimiento(p, e2, 10);
  stock_en_establecimiento(p, e3, 10);
  config("multi_almacen_activo", "1");
  config("terminal_establecimiento", "002");
  int64_t id = vender_id(pedido(json::array({linea(p, 4, 1)})));
  config("terminal_establecimiento", "003");  // voided from another establishment's terminal
  ok("anular_venta", anular(id));
  auto en = [&](int64_t e) {
    return sql_num("SELECT stock_actual FROM stock_establecimiento WHERE establecimiento_id = " + std::to_string(e));
  };
  EXPECT_DOUBLE_EQ(en(e2), 6);
  EXPECT_DOUBLE_EQ(en(e3), 14);
  EXPECT_EQ(sql_int("SELECT establecimiento_id FROM movimientos_inventario WHERE tipo = 'ANULACION_VENTA'"), e3);

  config("multi_almacen_activo", "0");
  id = vender_id(pedido(json::array({linea(p, 1, 1)})));
  ok("anular_venta", anular(id));
  EXPECT_DOUBLE_EQ(en(e3), 14);
  EXPECT_EQ(contar("movimientos_inventario", "tipo = 'ANULACION_VENTA' AND establecimiento_id IS NULL"), 1);
}

TEST_F(AnularVenta, UnFalloANulaTodaLaAnulacion) {
  int64_t p = producto("Arroz", 10);
  int64_t q = producto("Fideo", 10);
  int64_t id = vender_id(pedido(json::array({linea(p, 2, 1), linea(q, 3, 1)})));
  double ventas = caja("monto_ventas");
  sql("CREATE TRIGGER sin_auditoria BEFORE INSERT ON movimientos_inventario WHEN NEW.producto_id = " +
      std::to_string(q) + " AND NEW.tipo = 'ANULACION_VENTA' BEGIN SELECT RAISE(ABORT, 'disco lleno'); END");
  EXPECT_EQ(err("anular_venta", anular(id)),
            "Error registrando movimiento de auditoría para producto " + std::to_string(q) +
                ": disco lleno. La anulación NO se aplicó.");
  EXPECT_DOUBLE_EQ(stock(p), 8);  // the first line's stock was not kept either
  EXPECT_DOUBLE_EQ(stock(q), 7);
  EXPECT_EQ(venta_col(id, "anulada"), "0");
  EXPECT_EQ(contar("movimientos_inventario", "tipo = 'ANULACION_VENTA'"), 0);
  EXPECT_DOUBLE_EQ(caja("monto_ventas"), ventas);

  sql("DROP TRIGGER sin_auditoria");
  sql("CREATE TRIGGER caja_bloqueada BEFORE INSERT ON retiros_caja BEGIN SELECT RAISE(ABORT, 'caja bloqueada'); END");
  EXPECT_EQ(err("anular_venta", anular(id)),
            "Error registrando en la caja el efectivo devuelto: caja bloqueada. La anulación NO se aplicó.");
  EXPECT_DOUBLE_EQ(stock(p), 8);
  EXPECT_EQ(venta_col(id, "anulada"), "0");
  EXPECT_EQ(contar("retiros_caja"), 0);
  sql("DROP TRIGGER caja_bloqueada");
  ok("anular_venta", anular(id));
  EXPECT_DOUBLE_EQ(stock(p), 10);
  EXPECT_DOUBLE_EQ(stock(q), 10);
}

class VerificarAnulacion : public AnularVenta {
 protected:
  // Undoes what the voiding put back, as a voiding that failed half-way used to leave it.
  void perder_reintegro(int64_t venta_id) {
    sql("UPDATE productos SET stock_actual = stock_actual - (SELECT COALESCE(SUM(m.cantidad), 0) FROM "
        "movimientos_inventario m WHERE m.producto_id = productos.id AND m.tipo = 'ANULACION_VENTA' AND "
        "m.referencia_id = " +
        std::to_string(venta_id) + ")");
    sql("DELETE FROM movimientos_inventario WHERE tipo = 'ANULACION_VENTA' AND referencia_id = " +
        std::to_string(venta_id));
  }
};

TEST_F(VerificarAnulacion, VentaVivaYVentaInexistenteSeRechazan) {
  int64_t p = producto("Pan");
  int64_t id = vender_id(pedido(json::array({linea(p, 1, 1)})));
  EXPECT_EQ(err("verificar_anulacion", json{{"ventaId", id}}),
            "Esta venta NO está anulada. Solo se puede verificar anulaciones.");
  EXPECT_EQ(err("reparar_anulacion_venta", json{{"ventaId", id}}), "La venta NO está anulada. No hay nada que reparar.");
  EXPECT_EQ(err("verificar_anulacion", json{{"ventaId", 777}}), "Venta no encontrada");
  EXPECT_EQ(err("reparar_anulacion_venta", json{{"ventaId", 777}}), "Venta no encontrada");
  sesion_como(4, "Supervisor", "SUPERVISOR", R"({"anular_ventas":true})");
  EXPECT_EQ(err("reparar_anulacion_venta", json{{"ventaId", id}}), "Solo el administrador puede reparar anulaciones");
  // Checking is any signed-in user's.
  EXPECT_EQ(err("verificar_anulacion", json{{"ventaId", id}}),
            "Esta venta NO está anulada. Solo se puede verificar anulaciones.");
  sin_sesion();
  EXPECT_EQ(err("reparar_anulacion_venta", json{{"ventaId", id}}), "Debe iniciar sesión");
  EXPECT_EQ(invoke("verificar_anulacion", json{{"ventaId", id}}).error().tipo, TipoError::SinSesion);
}

TEST_F(VerificarAnulacion, ReparaLoQueFaltaUnaSolaVez) {
  int64_t p = producto("Leche", 10);
  int64_t y = producto("Queso", 20, 1, {{"requiere_caducidad", true}});
  int64_t l = lote(y, "2031-01-01", 20);
  int64_t s = producto("Flete", 0, 0, {{"es_servicio", true}});
  auto seis = linea_en(y, unidad(y, "Seis", 6, 2), 3, 2);
  int64_t id = vender_id(pedido(json::array({linea(p, 1, 1), linea(p, 2, 1), seis, linea(s, 1, 5)})));
  ok("anular_venta", anular(id));

  auto v = ok("verificar_anulacion", json{{"ventaId", id}});
  EXPECT_EQ(v["venta_numero"], "NV-000000001");
  EXPECT_TRUE(v["anulada"].get<bool>());
  EXPECT_TRUE(v["fecha_anulacion"].is_null());
  EXPECT_TRUE(v["todo_correcto"].get<bool>());
  ASSERT_EQ(v["items"].size(), 4u);
  json queso = json{{"producto_id", y}, {"producto_nombre", "Queso"}, {"cantidad_vendida", 3.0}, {"factor_unidad", 6.0},
                 {"cantidad_base", 18.0}, {"stock_actual_ahora", 2.0 + 18.0}, {"es_servicio_o_no_controla", false},
                 {"tiene_movimiento_anulacion", true}, {"necesita_reparacion", false}};
  EXPECT_EQ(v["items"][2].dump(), queso.dump());
  auto r = ok("reparar_anulacion_venta", json{{"ventaId", id}});
  EXPECT_TRUE(r["items_reparados"].empty());
  EXPECT_EQ(r["items_ya_correctos"], 3);
  EXPECT_EQ(r["items_omitidos_servicio"], 1);

  perder_reintegro(id);
  sql("UPDATE lotes_caducidad SET cantidad = 2 WHERE id = " + std::to_string(l));
  v = ok("verificar_anulacion", json{{"ventaId", id}});
  EXPECT_FALSE(v["todo_correcto"].get<bool>());
  EXPECT_TRUE(v["items"][0]["necesita_reparacion"].get<bool>());
  EXPECT_TRUE(v["items"][1]["necesita_reparacion"].get<bool>());  // the same product: the same answer
  EXPECT_FALSE(v["items"][3]["necesita_reparacion"].get<bool>());

  r = ok("reparar_anulacion_venta", json{{"ventaId", id}});
  ASSERT_EQ(r["items_reparados"].size(), 3u);
  // Both lines of the product come back, each with its own quantity.
  EXPECT_EQ(r["items_reparados"][0]["producto_id"], p);
  EXPECT_EQ(r["items_reparados"][0]["cantidad_sumada"], 1.0);
  EXPECT_EQ(r["items_reparados"][1]["producto_id"], p);
  EXPECT_EQ(r["items_reparados"][1]["cantidad_sumada"], 2.0);
  EXPECT_DOUBLE_EQ(stock(p), 10);
  json reparado = json{{"producto_id", y}, {"producto_nombre", "Queso"}, {"cantidad_sumada", 18.0}, {"stock_antes", 2.0},
                 {"stock_despues", 20.0}};
  EXPECT_EQ(r["items_reparados"][2].dump(), reparado.dump());
  EXPECT_EQ(r["items_ya_correctos"], 0);
  EXPECT_EQ(r["items_omitidos_servicio"], 1);
  EXPECT_DOUBLE_EQ(stock(y), 20);
  EXPECT_DOUBLE_EQ(sql_num("SELECT cantidad FROM lotes_caducidad WHERE id = " + std::to_string(l)), 20);
  EXPECT_EQ(sql_text("SELECT motivo || ' / ' || usuario || ' / ' || IFNULL(establecimiento_id, 'N') FROM "
                     "movimientos_inventario WHERE tipo = 'ANULACION_VENTA' AND producto_id = " + std::to_string(y)),
            "REPARACIÓN manual anulación NV-000000001 / ADMINISTRADOR / N");
  EXPECT_TRUE(ok("verificar_anulacion", json{{"ventaId", id}})["todo_correcto"].get<bool>());

  // Run again: nothing is left to repair.
  double antes = stock(p);
  r = ok("reparar_anulacion_venta", json{{"ventaId", id}});
  EXPECT_TRUE(r["items_reparados"].empty());
  EXPECT_EQ(r["items_ya_correctos"], 3);
  EXPECT_DOUBLE_EQ(stock(p), antes);
}

// A product sold on two lines (2 + 3) whose voiding gave back only the first
// line: one movement exists, yet 3 units are still missing. The check, the
// repair and the start-up repair each see the line left uncovered and give
// back exactly that.
TEST_F(VerificarAnulacion, ProductoEnDosLineasDevuelveAmbas) {
  int64_t p = producto("Arroz", 10);
  auto mitad = [&](int64_t id) {
    perder_reintegro(id);
    // What a repair that stopped at the product's first line left.
    sql("UPDATE productos SET stock_actual = stock_actual + 2 WHERE id = " + std::to_string(p));
    sql("INSERT INTO movimientos_inventario (producto_id, tipo, cantidad, stock_anterior, stock_nuevo, referencia_id) "
        "VALUES (" + std::to_string(p) + ", 'ANULACION_VENTA', 2, 5, 7, " + std::to_string(id) + ")");
  };
  int64_t id = vender_id(pedido(json::array({linea(p, 2, 1), linea(p, 3, 1)})));
  ok("anular_venta", anular(id));
  EXPECT_DOUBLE_EQ(stock(p), 10);
  mitad(id);
  EXPECT_DOUBLE_EQ(stock(p), 7);

  auto v = ok("verificar_anulacion", json{{"ventaId", id}});
  EXPECT_FALSE(v["todo_correcto"].get<bool>());
  EXPECT_FALSE(v["items"][0]["necesita_reparacion"].get<bool>());
  EXPECT_TRUE(v["items"][1]["necesita_reparacion"].get<bool>());
  auto r = ok("reparar_anulacion_venta", json{{"ventaId", id}});
  ASSERT_EQ(r["items_reparados"].size(), 1u);
  EXPECT_EQ(r["items_reparados"][0]["cantidad_sumada"], 3.0);
  EXPECT_EQ(r["items_ya_correctos"], 1);
  EXPECT_DOUBLE_EQ(stock(p), 10);
  EXPECT_TRUE(ok("verificar_anulacion", json{{"ventaId", id}})["todo_correcto"].get<bool>());
  EXPECT_TRUE(ok("reparar_anulacion_venta", json{{"ventaId", id}})["items_reparados"].empty());

  // The same half-done voiding found at start-up.
  int64_t otra = vender_id(pedido(json::array({linea(p, 2, 1), linea(p, 3, 1)})));
  ok("anular_venta", anular(otra));
  mitad(otra);
  EXPECT_DOUBLE_EQ(stock(p), 7);
  for (int i = 0; i < 2; ++i) {
    reiniciar();
    sesion_admin();
    EXPECT_DOUBLE_EQ(stock(p), 10);
  }
  EXPECT_EQ(sql_num("SELECT SUM(cantidad) FROM movimientos_inventario WHERE tipo = 'ANULACION_VENTA' AND referencia_id = " +
                    std::to_string(otra)),
            5.0);
  EXPECT_TRUE(ok("verificar_anulacion", json{{"ventaId", otra}})["todo_correcto"].get<bool>());
}

TEST_F(VerificarAnulacion, VentaSinLineasOSoloServicios) {
  int64_t s = producto("Mano de obra", 0, 0, {{"no_controla_stock", true}});
  // A sale without lines, as older versions let one be registered.
  int64_t vacia = vender_id(pedido(json::array({linea(s, 1, 10)})));
  sql("DELETE FROM venta_detalles WHERE venta_id = " + std::to_string(vacia));
  int64_t servicios = vender_id(pedido(json::array({linea(s, 2, 10)})));
  ok("anular_venta", anular(vacia));
  ok("anular_venta", anular(servicios));
  auto v = ok("verificar_anulacion", json{{"ventaId", vacia}});
  EXPECT_TRUE(v["items"].empty());
  EXPECT_TRUE(v["todo_correcto"].get<bool>());
  v = ok("verificar_anulacion", json{{"ventaId", servicios}});
  EXPECT_TRUE(v["todo_correcto"].get<bool>());
  EXPECT_TRUE(v["items"][0]["es_servicio_o_no_controla"].get<bool>());
  EXPECT_FALSE(v["items"][0]["necesita_reparacion"].get<bool>());
  EXPECT_EQ(ok("reparar_anulacion_venta", json{{"ventaId", servicios}})["items_omitidos_servicio"], 1);
}

}  // namespace
}  // namespace pos::test
