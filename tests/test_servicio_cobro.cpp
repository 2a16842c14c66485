// Charging a service order: one sales note through the ordinary sale
// registration (numbering, lines, stock and combos, payments, cash session),
// the held advances applied and the order delivered, all or nothing, once.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <atomic>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "test_servicio_fixture.hpp"

namespace pos::test {
namespace {

class ServicioCobro : public ServicioTest {
 protected:
  ServicioCobro() { caja_ = caja_abierta(0); }

  // The order of the usual example: 2 × 10.00 with VAT 15 % and 1 × 5.00 without: total 28.00.
  int64_t orden_de_28() {
    const int64_t id = orden();
    lineas_de_28(id);
    return id;
  }
  // Its lines, and the order made ready for delivery.
  void lineas_de_28(int64_t id) {
    item(id, std::nullopt, "Repuesto pantalla", 2, 10, 15);
    item(id, std::nullopt, "Mano de obra", 1, 5, 0, true);
    a_estado(id, "LISTO");
  }
  Result<json> cobrar(int64_t id, json args = json::object()) {
    args["ordenId"] = id;
    return invoke("cobrar_orden_servicio", args);
  }
  // The drawer's expected cash as its history shows it (one figure for every
  // reply, the rule's while it is open).
  double esperado() {
    for (const auto& s : ok("listar_sesiones_caja"))
      if (s["id"].get<int64_t>() == caja_) return s["monto_esperado"].get<double>();
    ADD_FAILURE() << "the history does not list drawer " << caja_;
    return -1;
  }
  std::vector<std::pair<std::string, double>> pagos_venta(int64_t venta) {
    std::vector<std::pair<std::string, double>> out;
    const int64_t n = contar("pagos_venta", fmt::format("venta_id = {}", venta));
    for (int64_t i = 0; i < n; ++i)
      out.emplace_back(
          sql_text(fmt::format("SELECT forma_pago FROM pagos_venta WHERE venta_id = {} ORDER BY id LIMIT 1 OFFSET {}",
                               venta, i)),
          sql_num(fmt::format("SELECT monto FROM pagos_venta WHERE venta_id = {} ORDER BY id LIMIT 1 OFFSET {}", venta,
                              i)));
    return out;
  }
  int64_t caja_ = 0;
};

TEST_F(ServicioCobro, AritmeticaDelCobro) {
  using Pagos = std::vector<std::pair<std::string, double>>;
  struct Caso {
    const char* que;
    std::vector<double> abonos;
    // The advances were taken against the budget before the lines were
    // added, and the lines came to less than the budget.
    bool sobre_presupuesto;
    json args;
    const char* forma;
    double recibido, cambio, saldo;
    const char* estado;
    const char* nota;
    Pagos pagos;
    double efectivo_caja;  // what the sale adds to the drawer's expected cash
  };
  const Caso casos[] = {
      {"efectivo con vuelto", {}, false, {{"montoRecibido", 30}, {"formaPago", "EFECTIVO"}}, "EFECTIVO", 30, 2, 0,
       "ENTREGADO", "Cobrado y entregado", {{"EFECTIVO", 28}}, 28},
      {"abonos aplicados, paga el saldo justo", {10}, false, json::object(), "MIXTO", 18, 0, 0, "ENTREGADO",
       "Cobrado y entregado", {{"EFECTIVO", 18}, {"ABONO", 10}}, 18},
      {"saldo pendiente permitido", {}, false, {{"montoRecibido", 10}, {"permitirSaldoPendiente", true}}, "MIXTO", 10,
       0, 18, "ENTREGADO_PARCIAL", "Cobrado parcial · saldo pendiente $18.00", {{"EFECTIVO", 10}, {"CREDITO", 18}},
       10},
      {"tarjeta y efectivo con vuelto",
       {},
       false,
       {{"pagos", {{{"forma_pago", "TARJETA"}, {"monto", 20}}, {{"forma", "EFECTIVO"}, {"monto", 10}}}}},
       "MIXTO", 30, 2, 0, "ENTREGADO", "Cobrado y entregado", {{"TARJETA", 20}, {"EFECTIVO", 8}}, 8},
      {"abonos que cubren el total justo", {14, 14}, false, json::object(), "ABONO", 0, 0, 0, "ENTREGADO",
       "Cobrado y entregado", {{"ABONO", 28}}, 0},
      // 30.00 held against a budget of 30.00; the lines came to 28.00: the
      // sale takes 28.00 of them and the rest is not money of the sale.
      {"abonos sobre el presupuesto que pasan el total", {15, 15}, true, json::object(), "ABONO", 0, 0, 0, "ENTREGADO",
       "Cobrado y entregado", {{"ABONO", 28}}, 0},
      {"efectivo escrito en minúsculas es efectivo", {}, false, {{"pagos", {{{"forma_pago", " efectivo"}, {"monto", 30}}}}},
       "EFECTIVO", 30, 2, 0, "ENTREGADO", "Cobrado y entregado", {{"EFECTIVO", 28}}, 28},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.que);
    int64_t id = 0;
    if (c.sobre_presupuesto) {
      id = orden({{"presupuesto", 30}});
      for (double a : c.abonos) abono(id, a);
      lineas_de_28(id);
    } else if (c.saldo > 0) {
      // What is left owing is the order's customer's, whose record allows credit.
      id = orden({{"cliente_id", cliente_con_credito(std::string("Cliente ") + c.que)}});
      lineas_de_28(id);
      for (double a : c.abonos) abono(id, a);
    } else {
      id = orden_de_28();
      for (double a : c.abonos) abono(id, a);
    }
    const double antes = esperado();
    auto r = cobrar(id, c.args);
    ASSERT_TRUE(r.has_value()) << r.error();
    const int64_t venta = r->get<int64_t>();
    const auto v = [&](const char* col) { return fmt::format("SELECT {} FROM ventas WHERE id = {}", col, venta); };
    EXPECT_EQ(sql_num(v("total")), 28);
    EXPECT_EQ(sql_num(v("subtotal_con_iva")), 20);
    EXPECT_EQ(sql_num(v("subtotal_sin_iva")), 5);
    EXPECT_EQ(sql_num(v("iva")), 3);
    EXPECT_EQ(sql_text(v("forma_pago")), c.forma);
    EXPECT_EQ(sql_num(v("monto_recibido")), c.recibido);
    EXPECT_EQ(sql_num(v("cambio")), c.cambio);
    EXPECT_EQ(sql_text(v("tipo_documento")), "NOTA_VENTA");
    EXPECT_EQ(sql_int(v("caja_id")), caja_);
    EXPECT_EQ(pagos_venta(venta), c.pagos);
    EXPECT_NEAR(esperado() - antes, c.efectivo_caja, 1e-9);
    const auto o = [&](const char* col) { return fmt::format("SELECT {} FROM ordenes_servicio WHERE id = {}", col, id); };
    EXPECT_EQ(sql_text(o("estado")), c.estado);
    EXPECT_EQ(sql_int(o("venta_id")), venta);
    EXPECT_EQ(sql_num(o("monto_final")), 28);
    EXPECT_EQ(sql_num(o("saldo_pendiente")), c.saldo);
    EXPECT_FALSE(sql_text(o("fecha_entrega")).empty());
    json h = ok("historial_movimientos_orden", {{"ordenId", id}});
    EXPECT_EQ(h[0]["estado_anterior"], "LISTO");
    EXPECT_EQ(h[0]["estado_nuevo"], c.estado);
    EXPECT_EQ(h[0]["observacion"], c.nota);
    EXPECT_EQ(contar("st_abonos", fmt::format("orden_id = {} AND estado = 'HOLDING'", id)), 0);
    EXPECT_EQ(contar("st_abonos", fmt::format("orden_id = {} AND estado = 'APLICADO' AND venta_id_aplicado = {}", id,
                                              venta)),
              static_cast<int64_t>(c.abonos.size()));
    if (!c.abonos.empty()) {
      EXPECT_NE(sql_text(v("observacion")).find("(Abonos aplicados: $"), std::string::npos);
    }
    // The balance left is owed: a receivable of exactly it.
    EXPECT_EQ(contar("cuentas_por_cobrar", fmt::format("venta_id = {}", venta)), c.saldo > 0 ? 1 : 0);
  }
}

TEST_F(ServicioCobro, RechazosNoEscribenNada) {
  struct Caso {
    const char* que;
    json args;
    const char* error;
  };
  const Caso casos[] = {
      {"pago corto", {{"montoRecibido", 10}, {"garantiaDias", 30}},
       "El monto pagado ($10.00) no cubre el saldo ($27.50) después de abonos ($0.50). Marque 'Permitir saldo "
       "pendiente' si quiere entregar con saldo."},
      {"pagos en cero", {{"pagos", {{{"forma_pago", "EFECTIVO"}, {"monto", 0}}}}, {"permitirSaldoPendiente", true}},
       "El pago #1 debe tener un monto mayor a 0."},
      {"pago negativo", {{"pagos", {{{"forma_pago", "EFECTIVO"}, {"monto", 30}}, {{"monto", -2}}}}},
       "El pago #2 debe tener un monto mayor a 0."},
      {"monto recibido negativo", {{"montoRecibido", -5}}, "El monto recibido debe ser mayor a 0."},
      {"tarjeta de más", {{"pagos", {{{"forma_pago", "TARJETA"}, {"monto", 30}}}}},
       "Los pagos que no son en efectivo ($30.00) superan el saldo a cobrar ($27.50). Corrija los montos."},
      {"garantía negativa", {{"garantiaDias", -1}}, "Los días de garantía no pueden ser negativos."},
      // The balance left is owed on credit: an order without a customer is the final consumer's.
      {"saldo pendiente sin cliente", {{"montoRecibido", 10}, {"permitirSaldoPendiente", true}},
       "Consumidor Final no puede comprar a crédito. Seleccione un cliente con crédito habilitado o cobre la venta con "
       "otra forma de pago."},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.que);
    const int64_t id = orden_de_28();
    abono(id, 0.5);  // the balance is 27.50
    auto r = cobrar(id, c.args);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), c.error);
    EXPECT_EQ(estado(id), "LISTO");
    EXPECT_EQ(sql_int(fmt::format("SELECT garantia_dias FROM ordenes_servicio WHERE id = {}", id)), 0);
    EXPECT_EQ(contar("st_abonos", "estado = 'HOLDING'"), contar("st_abonos"));
  }
  EXPECT_EQ(contar("ventas"), 0);
  // Only the cash advances taken are in the drawer.
  EXPECT_DOUBLE_EQ(esperado(), 0.5 * static_cast<double>(std::size(casos)));
}

TEST_F(ServicioCobro, LineasSinItemsYRepuestos) {
  const int64_t filtro = producto("Filtro", 10, 2, {{"iva_porcentaje", 15}});
  // The final amount alone: one line of no product that names the order.
  const int64_t solo = orden({{"equipo_descripcion", "Laptop"}});
  monto_final_orden(solo, 50);
  const int64_t v1 = cobrar(solo)->get<int64_t>();
  EXPECT_EQ(sql_text(fmt::format("SELECT info_adicional FROM venta_detalles WHERE venta_id = {}", v1)),
            "Servicio: OT-000001 - Laptop");
  EXPECT_EQ(contar("venta_detalles", fmt::format("venta_id = {} AND producto_id IS NULL", v1)), 1);
  EXPECT_EQ(sql_num(fmt::format("SELECT total FROM ventas WHERE id = {}", v1)), 50);

  // Nothing to charge.
  const int64_t vacia = orden();
  EXPECT_EQ(cobrar(vacia).error(), "La orden no tiene ítems para cobrar. Agregue productos o servicios primero.");
  EXPECT_EQ(cobrar(vacia, {{"itemsRepuestos", {{{"producto_id", 999}, {"cantidad", 1}, {"precio_unitario", 3}}}}})
                .error(),
            "El repuesto #1 no existe en el catálogo (producto 999).");
  EXPECT_EQ(cobrar(vacia, {{"itemsRepuestos", {{{"producto_id", filtro}, {"cantidad", 0}, {"precio_unitario", 3}}}}})
                .error(),
            "La cantidad del repuesto 'Filtro' debe ser mayor a 0.");
  // A spare part: the product's name and VAT, the given quantity and price, its stock lowered.
  const int64_t v2 =
      cobrar(vacia, {{"itemsRepuestos", {{{"producto_id", filtro}, {"cantidad", 2}, {"precio_unitario", 4}}}}})
          ->get<int64_t>();
  EXPECT_EQ(sql_num(fmt::format("SELECT total FROM ventas WHERE id = {}", v2)), 9.2);
  EXPECT_EQ(stock(filtro), 8);

  // Spare parts are ignored for an order that has items.
  const int64_t con_items = orden_de_28();
  const int64_t v3 =
      cobrar(con_items, {{"itemsRepuestos", {{{"producto_id", filtro}, {"cantidad", 1}, {"precio_unitario", 4}}}}})
          ->get<int64_t>();
  EXPECT_EQ(contar("venta_detalles", fmt::format("venta_id = {}", v3)), 2);
  EXPECT_EQ(stock(filtro), 8);
}

// An order with nothing to charge (no line, no final amount) does not offer
// the charge; a line or a final amount offers it, and taking the last line
// away withdraws it again. The list of orders says the same as the order.
TEST_F(ServicioCobro, SinNadaQueCobrarNoSeOfreceElCobro) {
  auto cobrable = [&](int64_t id) {
    const bool en_detalle = leer(id)["acciones"]["cobrar"].get<bool>();
    for (const auto& o : ok("listar_ordenes_servicio", json::object()))
      if (o["id"] == id) { EXPECT_EQ(o["acciones"]["cobrar"].get<bool>(), en_detalle) << "orden " << id; }
    return en_detalle;
  };
  const int64_t vacia = orden();
  EXPECT_FALSE(cobrable(vacia));
  const int64_t linea = item(vacia, std::nullopt, "Revisión", 1, 10);
  EXPECT_TRUE(cobrable(vacia));
  ok("st_eliminar_item_orden", {{"itemId", linea}});
  EXPECT_FALSE(cobrable(vacia));
  monto_final_orden(vacia, 25);
  EXPECT_TRUE(cobrable(vacia));
}

// A catalogue product whose price includes VAT costs in an order what it
// costs at the till: its VAT comes out of the price, not on top of it; work
// typed by hand at 0 % is charged as typed. The order's own total says the
// same as the sale.
TEST_F(ServicioCobro, PrecioConIvaIncluidoCuestaLoMismoQueEnCaja) {
  const int64_t pantalla =
      producto("Pantalla", 10, 20, {{"precio_venta", 46.0}, {"iva_porcentaje", 15}, {"incluye_iva", true}});
  const int64_t id = orden();
  item(id, pantalla, "Pantalla", 1, 46, 15);
  item(id, std::nullopt, "Mano de obra", 1, 20, 0, true);
  a_estado(id, "LISTO");
  const json t = ok("st_total_orden", {{"ordenId", id}});
  EXPECT_EQ(t["subtotal_con_iva"], 40.0);
  EXPECT_EQ(t["subtotal_sin_iva"], 20.0);
  EXPECT_EQ(t["iva"], 6.0);
  EXPECT_EQ(t["total"], 66.0);

  const int64_t venta = cobrar(id, {{"montoRecibido", 66}})->get<int64_t>();
  const std::string donde = fmt::format("FROM ventas WHERE id = {}", venta);
  EXPECT_EQ(sql_num("SELECT total " + donde), 66);
  EXPECT_EQ(sql_num("SELECT subtotal_con_iva " + donde), 40);
  EXPECT_EQ(sql_num("SELECT subtotal_sin_iva " + donde), 20);
  EXPECT_EQ(sql_num("SELECT iva " + donde), 6);
}

TEST_F(ServicioCobro, StockDeProductosYCombos) {
  const int64_t simple = producto("Batería", 5, 7);
  const int64_t a = producto("Tornillo", 20, 0.1);
  const int64_t b = producto("Tapa", 10, 1);
  const int64_t combo = producto("Kit", 4, 0, {{"tipo_producto", "COMBO_FIJO"}});
  componente(combo, a, 2);
  componente(combo, b, 1);
  const int64_t flexible = producto("Kit libre", 4, 0, {{"tipo_producto", "COMBO_FLEXIBLE"}});
  componente(flexible, b, 2);
  const int64_t servicio = producto("Diagnóstico", 0, 0, {{"es_servicio", true}});

  const int64_t id = orden();
  item(id, simple, "Batería", 2, 30);
  item(id, combo, "Kit", 3, 5);
  item(id, flexible, "Kit libre", 1, 5);
  item(id, servicio, "Diagnóstico", 1, 10, 0, true);
  const int64_t venta = cobrar(id, {{"montoRecibido", 200}})->get<int64_t>();

  EXPECT_EQ(stock(simple), 3);
  EXPECT_EQ(stock(a), 14);
  EXPECT_EQ(stock(b), 5);  // 3 for the fixed combo, 2 for the flexible one
  EXPECT_EQ(stock(combo), 4);
  EXPECT_EQ(stock(servicio), 0);
  const auto mov = [&](int64_t p, const char* col) {
    return sql_num(fmt::format("SELECT {} FROM movimientos_inventario WHERE producto_id = {} AND referencia_id = {} "
                               "ORDER BY id LIMIT 1",
                               col, p, venta));
  };
  EXPECT_EQ(mov(simple, "cantidad"), -2);
  EXPECT_EQ(mov(simple, "stock_anterior"), 5);
  EXPECT_EQ(mov(simple, "stock_nuevo"), 3);
  EXPECT_EQ(mov(a, "cantidad"), -6);
  EXPECT_EQ(contar("movimientos_inventario", fmt::format("referencia_id = {} AND tipo = 'VENTA_COMBO'", venta)), 3);
  EXPECT_EQ(contar("movimientos_inventario", fmt::format("producto_id IN ({}, {})", combo, servicio)), 0);
}

// A part sold by serial (a charger with its serial) is charged with the
// serials of its units, given per product; the order's lines tell which need
// them. A charge without them is refused, the order not delivered.
TEST_F(ServicioCobro, UnRepuestoQueSeVendePorSerieSeCobraConSusSeries) {
  const int64_t cargador = producto_nuevo("Cargador", 20, 0, 8, {{"requiere_serie", true}});
  ok("registrar_series", {{"productoId", cargador}, {"seriales", {"CG-1", "CG-2"}}});
  const int64_t id = orden();
  item(id, cargador, "Cargador", 1, 20);
  item(id, std::nullopt, "Mano de obra", 1, 5, 0, true);
  a_estado(id, "LISTO");
  std::vector<bool> piden;
  for (const auto& it : ok("st_listar_items_orden", {{"ordenId", id}})) piden.push_back(it["requiere_serie"].get<bool>());
  EXPECT_EQ(piden, (std::vector<bool>{true, false}));

  auto sin = cobrar(id, {{"montoRecibido", 25}});
  ASSERT_FALSE(sin.has_value());
  EXPECT_EQ(sin.error().texto(), "'Cargador' se vende por número de serie: escoja o escanee 1 serie (una por unidad); indicó 0.");
  EXPECT_EQ(contar("ventas"), 0);
  auto con = cobrar(id, {{"montoRecibido", 25}, {"series", json::array({{{"producto_id", cargador}, {"seriales", {"cg-2"}}}})}});
  ASSERT_TRUE(con.has_value()) << con.error().texto();
  EXPECT_EQ(sql_text("SELECT estado || ':' || venta_id FROM numeros_serie WHERE serial = 'CG-2'"),
            "VENDIDO:" + std::to_string(con->get<int64_t>()));
  EXPECT_EQ(sql_text("SELECT estado FROM numeros_serie WHERE serial = 'CG-1'"), "DISPONIBLE");
  EXPECT_EQ(stock(cargador), 1);
}

TEST_F(ServicioCobro, UnaOrdenSeCobraUnaSolaVez) {
  const int64_t id = orden_de_28();
  const int64_t venta = cobrar(id)->get<int64_t>();
  EXPECT_EQ(cobrar(id).error(),
            fmt::format("La orden OT-000001 ya fue cobrada (venta #{}). No se puede cobrar otra vez.", venta));
  // A closed order whose sale link was lost is not charged either.
  for (const char* e : {"ENTREGADO", "ENTREGADO_PARCIAL", "CANCELADA", "CANCELADO"}) {
    SCOPED_TRACE(e);
    const int64_t otra = orden_de_28();
    sql(fmt::format("UPDATE ordenes_servicio SET estado = '{}' WHERE id = {}", e, otra));
    EXPECT_FALSE(cobrar(otra).has_value());
  }
  EXPECT_EQ(contar("ventas"), 1);
}

TEST_F(ServicioCobro, ReintentoConLaMismaClaveDevuelveLaMismaVenta) {
  const int64_t id = orden_de_28();
  const json args = {{"montoRecibido", 30}, {"claveIdempotencia", "cobro-abc"}};
  const int64_t primera = cobrar(id, args)->get<int64_t>();
  EXPECT_EQ(cobrar(id, args)->get<int64_t>(), primera);
  EXPECT_EQ(contar("ventas"), 1);
  EXPECT_EQ(esperado(), 28);
  const int64_t otra = orden_de_28();
  EXPECT_EQ(cobrar(otra, args).error(), "Esta clave de cobro ya se usó con otra orden. Vuelva a abrir el cobro.");
  EXPECT_EQ(cobrar(otra, {{"claveIdempotencia", "x"}}).error(), "La clave del cobro no es válida. Vuelva a abrir el cobro.");
}

TEST_F(ServicioCobro, NumeraConLaSecuenciaDeLasNotasDeVenta) {
  const int64_t p = producto("Cable", 50, 1);
  const int64_t antes = vender_id(pedido(json::array({linea(p, 1, 3)})));
  sql("UPDATE ventas SET numero = 'NV-000000120' WHERE id = " + std::to_string(antes));
  const int64_t id = orden_de_28();
  const int64_t venta = cobrar(id)->get<int64_t>();
  EXPECT_EQ(sql_text(fmt::format("SELECT numero FROM ventas WHERE id = {}", venta)), "NV-000000121");
  const int64_t despues = vender_id(pedido(json::array({linea(p, 1, 3)})));
  EXPECT_EQ(sql_text(fmt::format("SELECT numero FROM ventas WHERE id = {}", despues)), "NV-000000122");
}

TEST_F(ServicioCobro, UnFalloDentroDelCobroNoDejaNada) {
  const int64_t bateria = producto("Batería", 5, 7);
  const int64_t id = orden();
  item(id, bateria, "Batería", 2, 14);
  abono(id, 10);
  sql(R"(CREATE TRIGGER falla_entrega BEFORE UPDATE OF estado ON ordenes_servicio
         WHEN NEW.estado LIKE 'ENTREGADO%' BEGIN SELECT RAISE(ABORT, 'falla simulada'); END)");
  auto r = cobrar(id, {{"montoRecibido", 18}, {"garantiaDias", 30}, {"claveIdempotencia", "cobro-falla-1"}});
  ASSERT_FALSE(r.has_value());
  EXPECT_NE(r.error().find("falla simulada"), std::string::npos);
  for (const char* t : {"ventas", "venta_detalles", "pagos_venta", "pos_idempotencia", "cuentas_por_cobrar"})
    EXPECT_EQ(contar(t), 0) << t;
  EXPECT_EQ(movimientos(), 0);
  EXPECT_EQ(stock(bateria), 5);
  EXPECT_EQ(contar("st_abonos", "estado = 'HOLDING'"), 1);
  EXPECT_EQ(contar("ordenes_servicio_movimientos", fmt::format("orden_id = {}", id)), 1);
  EXPECT_EQ(sql_int(fmt::format("SELECT garantia_dias FROM ordenes_servicio WHERE id = {}", id)), 0);
  EXPECT_EQ(esperado(), 10);  // only the advance held, in the drawer since it was taken

  // Once the fault is gone the same charge goes through with the first number.
  sql("DROP TRIGGER falla_entrega");
  const int64_t venta = cobrar(id, {{"montoRecibido", 18}, {"garantiaDias", 30}})->get<int64_t>();
  EXPECT_EQ(sql_text(fmt::format("SELECT numero FROM ventas WHERE id = {}", venta)), "NV-000000001");
  EXPECT_EQ(sql_int(fmt::format("SELECT garantia_dias FROM ordenes_servicio WHERE id = {}", id)), 30);
}

TEST_F(ServicioCobro, SinCajaAbiertaNiSesionNoHayCobro) {
  const int64_t id = orden_de_28();
  cerrar(0);
  EXPECT_EQ(cobrar(id).error(), "Debe abrir la caja antes de realizar ventas");
  sin_sesion();
  EXPECT_EQ(cobrar(id).error(), "Debe iniciar sesión para cobrar órdenes de servicio");
  EXPECT_EQ(contar("ventas"), 0);
}

TEST_F(ServicioCobro, CobrosSimultaneosDeLaMismaOrdenHacenUnaVenta) {
  const int64_t id = orden_de_28();
  std::atomic<int> exitos{0};
  std::vector<std::thread> hilos;
  for (int i = 0; i < 8; ++i)
    hilos.emplace_back([&, i] {
      Context c = ctx_;
      auto r = reg_.invoke(c, "cobrar_orden_servicio", {{"ordenId", id}, {"montoRecibido", 28 + i}});
      if (r) ++exitos;
    });
  for (auto& h : hilos) h.join();
  EXPECT_EQ(exitos.load(), 1);
  EXPECT_EQ(contar("ventas"), 1);
  EXPECT_EQ(contar("ordenes_servicio_movimientos", fmt::format("orden_id = {} AND estado_nuevo = 'ENTREGADO'", id)), 1);
}

}  // namespace
}  // namespace pos::test
