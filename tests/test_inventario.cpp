// Stock entered by hand, the kardex and its figures, stock per establishment
// and transfers.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>

#include "inventario/inventario_kardex.hpp"
#include "platform/archivo_exportado.hpp"
#include "platform/data_dir.hpp"
#include "support/planes_consulta.hpp"
#include "test_ventas_fixture.hpp"

namespace pos::test {
namespace {

class Inventario : public VentasTest {
 protected:
  int64_t establecimiento(const std::string& codigo, const std::string& nombre, bool activo = true) {
    return establecimiento_nuevo(codigo, nombre, activo);
  }
  double stock_de(int64_t producto, int64_t est) {
    return sql_num("SELECT COALESCE((SELECT stock_actual FROM stock_establecimiento WHERE producto_id = " +
                   std::to_string(producto) + " AND establecimiento_id = " + std::to_string(est) + "), -999)");
  }
  json mover(int64_t producto, const std::string& tipo, double cantidad, json extra = json::object()) {
    extra["productoId"] = producto;
    extra["tipo"] = tipo;
    extra["cantidad"] = cantidad;
    return extra;
  }
  json kardex(json args = json::object()) { return ok("listar_movimientos", args); }
  // A purchase (registrar_compra) of a new supplier: the row, the stock
  // raised and one INGRESO_COMPRA movement pointing at the purchase.
  int64_t compra(int64_t producto, double cantidad, double costo, const std::string& factura,
                 const std::string& proveedor = "Distribuidora Andina") {
    json extra = json::object();
    // A supplier's invoice is declared: its supplier has a RUC.
    static int64_t n = 0;
    if (!factura.empty()) extra.update({{"numero_factura", factura}, {"tipo_documento", "FACTURA"}});
    return compra_nueva(proveedor_nuevo(proveedor, factura.empty() ? "" : cedula_valida(++n) + "001"), producto,
                        cantidad, costo, extra);
  }
};

TEST_F(Inventario, MovimientoManualSegunSuTipo) {
  struct Caso {
    std::string tipo;
    double cantidad;
    double guardada;
    double stock_nuevo;
  };
  const Caso casos[] = {
      {"ENTRADA", 5, 5, 15},   {"ENTRADA", -3, 3, 13},   {"DEVOLUCION", 2, 2, 12}, {"SALIDA", -3, -3, 7},
      {"SALIDA", 15, -15, -5}, {"VENTA", 4, -4, 6},      {"AJUSTE", 4, -6, 4},     {"AJUSTE", -2, -12, -2},
      {"ENTRADA", 0, 0, 10},
  };
  for (const auto& c : casos) {
    int64_t p = producto("P" + c.tipo + std::to_string(c.cantidad), 10);
    auto m = ok("registrar_movimiento", mover(p, c.tipo, c.cantidad, {{"motivo", "conteo"}, {"usuario", "intruso"}}));
    SCOPED_TRACE(c.tipo + " " + std::to_string(c.cantidad));
    EXPECT_DOUBLE_EQ(m["cantidad"].get<double>(), c.guardada);
    EXPECT_DOUBLE_EQ(m["stock_anterior"].get<double>(), 10);
    EXPECT_DOUBLE_EQ(m["stock_nuevo"].get<double>(), c.stock_nuevo);
    EXPECT_DOUBLE_EQ(stock(p), c.stock_nuevo);
    // The user is the signed-in one, never the name the request carries.
    EXPECT_EQ(m["usuario"], "ADMINISTRADOR");
    // The stored movement as the kardex reads it: its product's name and its moment.
    EXPECT_EQ(m["producto_nombre"], "P" + c.tipo + std::to_string(c.cantidad));
    EXPECT_EQ(m["created_at"], sql_text("SELECT created_at FROM movimientos_inventario WHERE id = " +
                                        std::to_string(m["id"].get<int64_t>())));
    EXPECT_TRUE(m["costo_unitario"].is_null());
    EXPECT_EQ(sql_text("SELECT tipo || '|' || cantidad || '|' || stock_nuevo || '|' || usuario || '|' || motivo "
                       "FROM movimientos_inventario WHERE id = " +
                       std::to_string(m["id"].get<int64_t>())),
              c.tipo + "|" + sql_text("SELECT CAST(" + num(c.guardada) + " AS REAL)") + "|" +
                  sql_text("SELECT CAST(" + num(c.stock_nuevo) + " AS REAL)") + "|ADMINISTRADOR|conteo");
  }
  int64_t p = producto("Con costo", 1);
  auto m = ok("registrar_movimiento", mover(p, "ENTRADA", 2, {{"costoUnitario", 1.25}}));
  EXPECT_DOUBLE_EQ(m["costo_unitario"].get<double>(), 1.25);
  // The product's own costs are not touched.
  EXPECT_DOUBLE_EQ(sql_num("SELECT precio_costo FROM productos WHERE id = " + std::to_string(p)), 1);
}

// Stock is kept in thousandths of the unit: tenths entered and taken out
// one by one leave no binary remainder in the stock nor in the kardex, and a
// quantity finer than a thousandth is kept to the thousandth.
TEST_F(Inventario, ElStockYElKardexGuardanMilesimasDeLaUnidad) {
  struct Paso {
    const char* tipo;
    double cantidad, guardada, stock;
  };
  const Paso pasos[] = {
      {"ENTRADA", 0.1, 0.1, 0.1},       {"ENTRADA", 0.1, 0.1, 0.2},         {"ENTRADA", 0.1, 0.1, 0.3},
      {"SALIDA", 0.3, -0.3, 0},         {"ENTRADA", 1.0 / 3, 0.333, 0.333}, {"ENTRADA", 2.0 / 3, 0.667, 1},
      {"SALIDA", 0.0004, 0, 1},         {"AJUSTE", 204.00000000000003, 203, 204},
  };
  const int64_t p = producto("Harina", 0, 1, {{"unidad_medida", "KG"}});
  for (const auto& paso : pasos) {
    SCOPED_TRACE(std::string(paso.tipo) + " " + num(paso.cantidad));
    auto m = ok("registrar_movimiento", mover(p, paso.tipo, paso.cantidad));
    EXPECT_EQ(m["cantidad"].get<double>(), paso.guardada);
    EXPECT_EQ(m["stock_nuevo"].get<double>(), paso.stock);
    EXPECT_EQ(stock(p), paso.stock);
    const std::string fila = " FROM movimientos_inventario WHERE id = " + std::to_string(m["id"].get<int64_t>());
    EXPECT_EQ(sql_num("SELECT cantidad" + fila), paso.guardada);
    EXPECT_EQ(sql_num("SELECT stock_nuevo" + fila), paso.stock);
  }
  // A sale of a third of the unit moves the stock by the thousandth.
  abrir_caja();
  vender(pedido(json::array({linea(p, 1.0 / 3, 1)})));
  EXPECT_EQ(stock(p), 203.667);
  EXPECT_EQ(sql_num("SELECT cantidad FROM movimientos_inventario WHERE producto_id = " + std::to_string(p) +
                    " ORDER BY id DESC LIMIT 1"),
            -0.333);
}

TEST_F(Inventario, MovimientoManualRechazado) {
  int64_t p = producto("Arroz", 10);
  int64_t antes = contar("movimientos_inventario");
  EXPECT_EQ(err("registrar_movimiento", mover(p, "venta", 1)), "Tipo de movimiento no válido: venta");
  EXPECT_EQ(err("registrar_movimiento", mover(p, "TRASLADO", 1)), "Tipo de movimiento no válido: TRASLADO");
  // The product is checked before the type.
  EXPECT_EQ(err("registrar_movimiento", mover(9999, "venta", 1)), "Producto no encontrado");
  sin_sesion();
  EXPECT_EQ(err("registrar_movimiento", mover(p, "ENTRADA", 1)), "Debe iniciar sesión");
  EXPECT_EQ(contar("movimientos_inventario"), antes);
  EXPECT_DOUBLE_EQ(stock(p), 10);
}

TEST_F(Inventario, ConteoDeStockPorLote) {
  int64_t a = producto("A", -3);
  int64_t b = producto("B", 0);
  int64_t c = producto("C", 5);
  json items = json::array({{{"producto_id", a}, {"stock_real", 2}},
                            {{"producto_id", 9999}, {"stock_real", 1}},
                            {{"producto_id", b}, {"stock_real", 0.00005}},
                            {{"producto_id", c}, {"stock_real", 5}},
                            {{"producto_id", a}, {"stock_real", 4}}});
  EXPECT_EQ(ok("ajustar_stock_lote", {{"items", items}, {"motivo", "  "}}), 2);
  EXPECT_DOUBLE_EQ(stock(a), 4);
  EXPECT_DOUBLE_EQ(stock(b), 0);
  // A product listed twice is compared the second time with what the first set.
  EXPECT_EQ(sql_text("SELECT group_concat(cantidad || ':' || stock_anterior || ':' || stock_nuevo || ':' || motivo || "
                     "':' || usuario, '|') FROM movimientos_inventario WHERE tipo = 'AJUSTE'"),
            "5.0:-3.0:2.0:Corrección de stock negativo:ADMINISTRADOR|2.0:2.0:4.0:Corrección de stock negativo:ADMINISTRADOR");
  // A difference of exactly the threshold is adjusted.
  EXPECT_EQ(ok("ajustar_stock_lote", {{"items", json::array({{{"producto_id", b}, {"stock_real", 0.0001}}})},
                                      {"motivo", " toma fisica "}}),
            1);
  EXPECT_EQ(sql_text("SELECT motivo FROM movimientos_inventario ORDER BY id DESC LIMIT 1"), "toma fisica");
  EXPECT_EQ(err("ajustar_stock_lote", {{"items", json::array()}, {"motivo", ""}}), "No hay productos para ajustar");
  sin_sesion();
  EXPECT_EQ(err("ajustar_stock_lote", {{"items", items}, {"motivo", ""}}), "Debe iniciar sesión");
}

// One count is one unit: a failure on its last product leaves every product as it was.
TEST_F(Inventario, ConteoQueFallaNoDejaNadaAMedias) {
  int64_t a = producto("A", 1);
  int64_t b = producto("B", 1);
  sql("CREATE TRIGGER falla_b BEFORE INSERT ON movimientos_inventario WHEN NEW.producto_id = " + std::to_string(b) +
      " BEGIN SELECT RAISE(ABORT, 'disco lleno'); END");
  json items = json::array({{{"producto_id", a}, {"stock_real", 7}}, {{"producto_id", b}, {"stock_real", 7}}});
  EXPECT_EQ(err("ajustar_stock_lote", {{"items", items}, {"motivo", "x"}}),
            "Error registrando movimiento: disco lleno");
  EXPECT_DOUBLE_EQ(stock(a), 1);
  EXPECT_EQ(movimientos(), 0);
  // The same for a single movement: no stock change without its row.
  EXPECT_NE(invoke("registrar_movimiento", mover(b, "ENTRADA", 3)).has_value(), true);
  EXPECT_DOUBLE_EQ(stock(b), 1);
}

TEST_F(Inventario, ListadoFiltraPorProductoFechaTipoYLimite) {
  // No stock to start with, so no opening rows: the four rows below are all.
  int64_t p = producto("Leche", 0);
  int64_t q = producto("Pan", 0);
  for (int i = 0; i < 3; ++i) ok("registrar_movimiento", mover(p, "ENTRADA", 1));
  ok("registrar_movimiento", mover(q, "SALIDA", 1));
  sql("UPDATE movimientos_inventario SET created_at = '2026-03-05 23:59:00' WHERE id = 1");
  sql("UPDATE movimientos_inventario SET created_at = '2026-03-06 00:00:00' WHERE id = 2");
  struct Caso {
    json args;
    std::vector<int64_t> ids;
  };
  const Caso casos[] = {
      {json::object(), {4, 3, 2, 1}},
      {{{"productoId", p}}, {3, 2, 1}},
      {{{"productoId", q}, {"tipo", "SALIDA"}}, {4}},
      {{{"tipo", "salida"}}, {}},
      {{{"fechaInicio", "2026-03-05"}, {"fechaFin", "2026-03-05"}}, {1}},
      {{{"fechaInicio", "2026-03-06"}, {"fechaFin", "2026-03-06"}}, {2}},
      {{{"fechaInicio", ""}}, {}},
      {{{"fechaInicio", "no es fecha"}}, {}},
      {{{"limite", 2}}, {4, 3}},
      {{{"limite", 0}}, {}},
      {{{"limite", -1}}, {4, 3, 2, 1}},
      {{{"productoId", nullptr}, {"tipo", nullptr}}, {4, 3, 2, 1}},
  };
  for (const auto& c : casos) {
    std::vector<int64_t> ids;
    for (const auto& m : kardex(c.args)) ids.push_back(m["id"].get<int64_t>());
    EXPECT_EQ(ids, c.ids) << c.args.dump();
  }
  auto uno = kardex({{"productoId", q}})[0];
  EXPECT_EQ(uno["producto_nombre"], "Pan");
  EXPECT_TRUE(uno["motivo"].is_null());
}

// Every row follows from the one before it, and the last one is the stock the
// product has, through sales, voids, purchases, counts and transfers.
TEST_F(Inventario, KardexSaldoCorridoIgualAlStock) {
  abrir_caja();
  int64_t matriz = establecimiento("101", "Matriz");
  int64_t bodega = establecimiento("102", "Bodega");
  int64_t p = producto_nuevo("Aceite", 3, 0, 2, {{"codigo", "ACE"}});
  int64_t c1 = compra(p, 40, 2.1, "001-001-000123");
  ok("actualizar_stock_establecimiento",
     {{"productoId", p}, {"establecimientoId", matriz}, {"stockActual", 30}, {"stockMinimo", 2}});
  int64_t v1 = vender_id(pedido(json::array({linea(p, 3, 3)})));
  int64_t v2 = vender_id(pedido(json::array({linea(p, 2, 3)})));
  ok("anular_venta", {{"ventaId", v2}, {"motivo", "cliente desistio"}});
  ok("registrar_movimiento", mover(p, "ENTRADA", 5, {{"motivo", "regalo de proveedor"}}));
  auto t = ok("crear_transferencia", {{"productoId", p},
                                      {"origenEstablecimientoId", matriz},
                                      {"destinoEstablecimientoId", bodega},
                                      {"cantidad", 10}});
  ok("recibir_transferencia", {{"id", t["id"]}});
  compra(p, 12, 2.3, "", "Aceites del Sur");
  ok("registrar_movimiento", mover(p, "AJUSTE", 70));
  ok("ajustar_stock_lote", {{"items", json::array({{{"producto_id", p}, {"stock_real", 69.5}}})}, {"motivo", "merma"}});

  auto filas = kardex({{"productoId", p}});
  ASSERT_EQ(filas.size(), 11u);
  std::vector<std::string> tipos;
  double saldo = 0;
  for (auto it = filas.rbegin(); it != filas.rend(); ++it) {
    const auto& m = *it;
    tipos.push_back(m["tipo"].get<std::string>());
    EXPECT_NEAR(m["stock_anterior"].get<double>(), saldo, 1e-9) << m.dump();
    EXPECT_NEAR(m["stock_nuevo"].get<double>(), m["stock_anterior"].get<double>() + m["cantidad"].get<double>(), 1e-9)
        << m.dump();
    saldo = m["stock_nuevo"].get<double>();
  }
  EXPECT_EQ(tipos, (std::vector<std::string>{"INGRESO_COMPRA", "AJUSTE", "VENTA", "VENTA", "ANULACION_VENTA", "ENTRADA",
                                             "TRANSFERENCIA_SALIDA", "TRANSFERENCIA_ENTRADA", "INGRESO_COMPRA", "AJUSTE",
                                             "AJUSTE"}));
  EXPECT_DOUBLE_EQ(saldo, stock(p));
  EXPECT_DOUBLE_EQ(stock(p), 69.5);

  // Reasons name the documents behind the rows; a purchase's is the one
  // registrar_compra stored: its number and the product.
  auto motivo = [&](size_t desde_el_final) { return filas[filas.size() - 1 - desde_el_final]["motivo"]; };
  EXPECT_EQ(motivo(0), "Compra COMP-000000001 - Aceite");
  EXPECT_EQ(motivo(8), "Compra COMP-000000002 - Aceite");
  std::string numero1 = sql_text("SELECT numero FROM ventas WHERE id = " + std::to_string(v1));
  std::string numero2 = sql_text("SELECT numero FROM ventas WHERE id = " + std::to_string(v2));
  EXPECT_EQ(motivo(2), "Venta " + numero1);
  EXPECT_EQ(motivo(3), "Venta " + numero2);
  EXPECT_EQ(motivo(1), "Ajuste de stock en 101 Matriz: de 0 a 30");
  EXPECT_EQ(motivo(6), "Transferencia " + std::to_string(t["id"].get<int64_t>()) + ": 10 de 101 Matriz a 102 Bodega");
  EXPECT_EQ(motivo(10), "merma");
  EXPECT_EQ(filas[0]["usuario"], "ADMINISTRADOR");
  EXPECT_EQ(c1, sql_int("SELECT referencia_id FROM movimientos_inventario WHERE tipo = 'INGRESO_COMPRA' ORDER BY id LIMIT 1"));
}

TEST_F(Inventario, MotivoDeDocumentosSinMotivoGuardado) {
  int64_t p = producto("Sal", 10);
  int64_t compra_id = compra(p, 1, 1, "F-9", "Salinas");
  sql("INSERT INTO ventas (numero, numero_factura, total) VALUES ('NV-7', '', 1), ('NV-8', '001-001-8', 1)");
  struct Caso {
    std::string tipo;
    std::string ref;
    std::string motivo;  // stored
    json esperado;
  };
  std::string nv7 = std::to_string(sql_int("SELECT id FROM ventas WHERE numero = 'NV-7'"));
  std::string nv8 = std::to_string(sql_int("SELECT id FROM ventas WHERE numero = 'NV-8'"));
  std::string cp = std::to_string(compra_id);
  const Caso casos[] = {
      {"VENTA", nv7, "", "Venta NV-7"},
      {"VENTA", nv8, "", "Venta 001-001-8"},
      {"VENTA_COMBO", nv8, "", "Venta 001-001-8"},
      {"GUIA_REMISION", nv7, "", "Nota de Entrega NV-7"},
      {"NOTA_CREDITO", nv7, "", "NC referida a NV-7"},
      {"ANULACION_VENTA", nv7, "", "Anulacion NV-7"},
      {"ANULACION_VENTA", nv7, "Anulada por error", "Anulada por error"},
      {"INGRESO_COMPRA", cp, "", "Compra F-9 - Salinas"},
      {"ANULACION_COMPRA", cp, "", "Compra F-9 - Salinas"},
      {"DEVOLUCION_COMPRA", cp, "", "Devolucion compra - Prov: Salinas"},
      {"AJUSTE_PRECIO_NC", cp, "Precio", "Precio - Prov: Salinas"},
      // A manual or transfer row carries no document of a sale even when its
      // reference happens to be a sale's id.
      {"ENTRADA", nv7, "", nullptr},
      {"TRANSFERENCIA_SALIDA", nv7, "", nullptr},
  };
  for (const auto& c : casos) {
    sql("DELETE FROM movimientos_inventario");
    sql("INSERT INTO movimientos_inventario (producto_id, tipo, cantidad, stock_anterior, stock_nuevo, referencia_id, "
        "motivo) VALUES (" +
        std::to_string(p) + ", '" + c.tipo + "', 0, 10, 10, " + c.ref + ", '" + c.motivo + "')");
    EXPECT_EQ(kardex()[0]["motivo"], c.esperado) << c.tipo;
  }
}

TEST_F(Inventario, ResumenDelMesDesdeElPrimerDiaLocal) {
  int64_t p = producto("Azucar", 10, 2);
  producto("Inactivo", 50, 3, {{"activo", false}});
  producto("Servicio", 50, 3, {{"es_servicio", true}});
  producto("Negativo", -2, 1);
  auto fila = [&](const std::string& tipo, double cantidad, const std::string& cuando) {
    sql("INSERT INTO movimientos_inventario (producto_id, tipo, cantidad, stock_anterior, stock_nuevo, created_at) "
        "VALUES (" +
        std::to_string(p) + ", '" + tipo + "', " + num(cantidad) + ", 0, 0, " + cuando + ")");
  };
  const std::string inicio = "datetime('now', 'localtime', 'start of month')";
  const std::string ultimo_del_anterior = "datetime('now', 'localtime', 'start of month', '-1 minute')";
  fila("ENTRADA", 5, inicio);
  fila("ENTRADA", 100, ultimo_del_anterior);
  fila("INGRESO_COMPRA", 7, inicio);
  fila("SALIDA", -3, inicio);
  fila("VENTA", -2, "datetime('now', 'localtime')");
  fila("VENTA_COMBO", -9, inicio);
  fila("VENTA", -100, ultimo_del_anterior);
  fila("AJUSTE", 1, inicio);
  fila("AJUSTE", 1, ultimo_del_anterior);
  // A purchase and an entry by hand come in (5 + 7); every sold unit, combo
  // components included, goes out (3 + 2 + 9).
  auto r = ok("resumen_inventario");
  EXPECT_EQ(r, (json{{"total_productos", 2},
                     {"total_entradas_mes", 12.0},
                     {"total_salidas_mes", 14.0},
                     {"total_ajustes_mes", 1},
                     {"valor_inventario", 20.0}}));
}

// The summary's value of the stock and the valued inventory's total are one
// figure by one rule: each product's units on hand at its cost, to the cent;
// a product below zero holds nothing and adds nothing, nor does one that keeps
// no stock.
TEST_F(Inventario, ResumenYValorizadoDanElMismoValorDelStock) {
  producto("Azucar", 10, 2);
  producto("Harina", 3, 0.335);  // 1.005 -> 1.01
  producto("Leche", 3, 0.335);   // each product rounds on its own: 1.01 + 1.01, not 2.01
  producto("Negativo", -4, 5);
  producto("Sin control", 6, 1, {{"no_controla_stock", true}});
  producto("Servicio", 50, 3, {{"es_servicio", true}});
  const double valor = ok("resumen_inventario")["valor_inventario"].get<double>();
  const double valorizado = ok("reporte_inventario_valorizado")["valor_total_costo"].get<double>();
  EXPECT_DOUBLE_EQ(valor, 22.02);
  EXPECT_DOUBLE_EQ(valorizado, valor);
}

// Sales made through the commands: what a voided sale took out is not out
// this month, and a delivery guide's units are.
TEST_F(Inventario, ResumenDelMesSinLasVentasAnuladas) {
  abrir_caja();
  int64_t p = producto("Arroz", 50, 1);
  vender_id(pedido(json::array({linea(p, 3, 2)}), "EFECTIVO"));
  int64_t anulada = vender_id(pedido(json::array({linea(p, 4, 2)}), "EFECTIVO"));
  ok("anular_venta", json{{"ventaId", anulada}, {"motivo", "error"}, {"efectivoDevuelto", true}});
  sql("INSERT INTO movimientos_inventario (producto_id, tipo, cantidad, stock_anterior, stock_nuevo) VALUES (" +
      std::to_string(p) + ", 'GUIA_REMISION', -2, 0, 0)");
  auto r = ok("resumen_inventario");
  EXPECT_DOUBLE_EQ(r["total_salidas_mes"].get<double>(), 3 + 2) << r.dump();
  EXPECT_DOUBLE_EQ(r["total_entradas_mes"].get<double>(), 0) << r.dump();
}

TEST_F(Inventario, ProductosConStockNegativo) {
  producto("Cero", 0);
  producto("Menos uno", -1, 2);
  producto("Menos cinco", -5, 0, {{"activo", false}, {"codigo", "M5"}});
  producto("Servicio", -9, 0, {{"es_servicio", true}});
  producto("Sin costo", -2, 0);
  auto l = ok("listar_productos_stock_negativo");
  std::vector<std::string> nombres;
  for (const auto& f : l) nombres.push_back(f["nombre"]);
  EXPECT_EQ(nombres, (std::vector<std::string>{"Menos cinco", "Sin costo", "Menos uno"}));
  EXPECT_EQ(l[0]["codigo"], "M5");
  EXPECT_EQ(l[1]["codigo"], "P0004");  // the automatic code crear_producto gave it
  EXPECT_DOUBLE_EQ(l[1]["precio_costo"].get<double>(), 0);
}

// A shop that sold without counting its stock has thousands of products
// below zero: they are read a page at a time, lowest stock first, each page
// after the last product of the one before, every one of them once, through
// the index that holds only them.
TEST_F(Inventario, ProductosConStockNegativoPorPaginas) {
  producto("Base", 1);
  sql(R"(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 650)
INSERT INTO productos (codigo, nombre, precio_costo, precio_venta, iva_porcentaje, stock_actual, stock_minimo)
SELECT 'NEG' || i, 'Negativo ' || i, 1, 2, 15, -(i % 7) - 0.5, 0 FROM n)");
  EXPECT_EQ(ok("listar_productos_stock_negativo").size(), 200u);  // a page when none is named
  std::vector<std::pair<double, int64_t>> vistos;
  json args = {{"limite", 120}};
  for (int vueltas = 0; vueltas < 20; ++vueltas) {
    auto pagina = ok("listar_productos_stock_negativo", args);
    ASSERT_LE(pagina.size(), 120u);
    for (const auto& p : pagina) vistos.emplace_back(p["stock_actual"], p["id"]);
    if (pagina.size() < 120u) break;
    args["despuesStock"] = pagina.back()["stock_actual"];
    args["despuesId"] = pagina.back()["id"];
  }
  EXPECT_EQ(vistos.size(), 650u);
  EXPECT_TRUE(std::is_sorted(vistos.begin(), vistos.end()));
  EXPECT_EQ(std::adjacent_find(vistos.begin(), vistos.end()), vistos.end());
  EXPECT_EQ(ok("listar_productos_stock_negativo", {{"limite", 100000}}).size(), 500u);

  for (const json& a : {json::object(), json{{"despuesStock", -3.5}, {"despuesId", vistos[100].second}}}) {
    auto sentencias = test::sentencias_de(*ctx_.db, [&] { ok("listar_productos_stock_negativo", a); });
    ASSERT_EQ(sentencias.size(), 1u);
    const std::string plan = test::plan_de(*ctx_.db, sentencias[0]);
    EXPECT_NE(plan.find("idx_pos_productos_stock_negativo"), std::string::npos) << plan;
    EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << plan;
  }
}

TEST(KardexCsv, CampoEscapadoYNeutralizado) {
  const std::pair<std::string, std::string> casos[] = {
      {"", ""},
      {"Arroz", "Arroz"},
      {"Arroz, grano largo", "\"Arroz, grano largo\""},
      {"Tubo 1/2\"", "\"Tubo 1/2\"\"\""},
      {"a\nb", "\"a\nb\""},
      {"a\rb", "\"a\rb\""},
      {"\t=1+1", "'\t=1+1"},
      {"\r=1+1", "\"'\r=1+1\""},
      {"\tArroz", "'\tArroz"},
      {"=HYPERLINK(\"x\")", "\"'=HYPERLINK(\"\"x\"\")\""},
      {"+1", "'+1"},
      {"-2", "'-2"},
      {"@SUM(A1)", "'@SUM(A1)"},
      {"a=b", "a=b"},
  };
  for (const auto& [entrada, salida] : casos) EXPECT_EQ(campo_csv_kardex(entrada), salida) << entrada;
}

TEST_F(Inventario, KardexCsv) {
  int64_t p = producto("Arroz, grano largo", 0, 0, {{"codigo", "=1+1"}});
  int64_t q = producto("Pan", 0);
  sql("INSERT INTO movimientos_inventario (producto_id, tipo, cantidad, stock_anterior, stock_nuevo, costo_unitario, "
      "referencia_id, usuario, created_at) VALUES "
      "(" + std::to_string(p) + ", 'ENTRADA', 2.5, 0, 2.5, 1.005, 7, 'ana', '2026-03-05 10:00:00'),"
      "(" + std::to_string(p) + ", 'SALIDA', -1, 2.5, 1.5, NULL, NULL, NULL, '2026-03-06 23:59:00'),"
      "(" + std::to_string(q) + ", 'ENTRADA', 3, 0, 3, 0.125, NULL, '@bob', '2026-03-06 08:00:00'),"
      "(" + std::to_string(q) + ", 'ENTRADA', 3, 3, 6, 0.125, NULL, 'x', '2026-03-07 00:00:00')");
  const std::string cabecera =
      "Fecha,Codigo,Producto,Tipo,Cantidad,Stock Anterior,Stock Nuevo,Costo Unitario,Referencia ID,Usuario\n";
  // The kardex is written among the generated files under the page's plain
  // name, with the byte-order mark, and the reply counts its movements.
  const auto kardex = [&](json args, const std::string& nombre = "kardex.csv") {
    args["ruta"] = nombre;
    const std::string respuesta = ok("exportar_kardex_csv", args).get<std::string>();
    std::ifstream f(carpeta_generados(dir_.path()) / nombre, std::ios::binary);
    std::string texto((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(texto.starts_with("\xEF\xBB\xBF")) << texto;
    if (texto.starts_with("\xEF\xBB\xBF")) texto.erase(0, 3);
    const auto lineas = std::count(texto.begin(), texto.end(), '\n') - 1;
    EXPECT_EQ(respuesta, std::to_string(lineas) + " movimientos exportados");
    return texto;
  };
  EXPECT_EQ(kardex({{"fechaDesde", "2026-03-05"}, {"fechaHasta", "2026-03-06"}}),
            cabecera +
                "2026-03-06 23:59:00,'=1+1,\"Arroz, grano largo\",SALIDA,-1,2.5,1.5,0.00,0,\n"
                "2026-03-06 08:00:00,P0001,Pan,ENTRADA,3,0,3,0.12,0,'@bob\n"
                "2026-03-05 10:00:00,'=1+1,\"Arroz, grano largo\",ENTRADA,2.5,0,2.5,1.00,7,ana\n");
  EXPECT_EQ(kardex({{"fechaDesde", "2026-03-05"}, {"fechaHasta", "2026-03-07"}, {"productoId", q}}),
            cabecera +
                "2026-03-07 00:00:00,P0001,Pan,ENTRADA,3,3,6,0.12,0,x\n"
                "2026-03-06 08:00:00,P0001,Pan,ENTRADA,3,0,3,0.12,0,'@bob\n");
  EXPECT_EQ(kardex({{"fechaDesde", "2027-01-01"}, {"fechaHasta", "2027-01-31"}}), cabecera);
  // The multi-product kardex's filters: the file holds the movements its tab
  // counts, whatever the capitals of the search.
  sql("INSERT INTO categorias (nombre) VALUES ('Panadería')");
  const int64_t panaderia = sql_int("SELECT MAX(id) FROM categorias");
  sql("UPDATE productos SET categoria_id = " + std::to_string(panaderia) + " WHERE id = " + std::to_string(q));
  const std::string pan_7 = "2026-03-07 00:00:00,P0001,Pan,ENTRADA,3,3,6,0.12,0,x\n";
  const std::string pan_6 = "2026-03-06 08:00:00,P0001,Pan,ENTRADA,3,0,3,0.12,0,'@bob\n";
  const std::string arroz_6 = "2026-03-06 23:59:00,'=1+1,\"Arroz, grano largo\",SALIDA,-1,2.5,1.5,0.00,0,\n";
  const std::string arroz_5 = "2026-03-05 10:00:00,'=1+1,\"Arroz, grano largo\",ENTRADA,2.5,0,2.5,1.00,7,ana\n";
  struct Caso {
    json filtro;
    std::vector<std::string> filas;
  };
  for (const Caso& c : std::vector<Caso>{
           {{{"categorias", {panaderia}}}, {pan_7, pan_6}},
           {{{"categorias", json::array()}}, {pan_7, arroz_6, pan_6, arroz_5}},
           {{{"busqueda", "ARROZ"}}, {arroz_6, arroz_5}},
           {{{"busqueda", " @BOB "}}, {pan_6}},
           {{{"busqueda", "salida"}}, {arroz_6}},
           {{{"busqueda", "%"}}, {}},
           {{{"categorias", {panaderia}}, {"busqueda", "arroz"}}, {}},
       }) {
    json args = {{"fechaDesde", "2026-03-05"}, {"fechaHasta", "2026-03-07"}};
    args.update(c.filtro);
    std::string esperado = cabecera;
    for (const auto& f : c.filas) esperado += f;
    EXPECT_EQ(kardex(args), esperado) << c.filtro.dump();
    EXPECT_EQ(ok("totales_kardex_multi", args)["movimientos"], c.filas.size()) << c.filtro.dump();
  }
  // A name with folders is refused and writes nothing.
  EXPECT_EQ(err("exportar_kardex_csv", {{"fechaDesde", "2026-03-05"}, {"fechaHasta", "2026-03-06"}, {"ruta", "../kardex.csv"}}),
            kSoloNombreDeArchivo);
  // Whoever keeps the stock without seeing costs gets the unit cost empty
  // (in a file of her own: the administrator's is not hers to replace).
  sesion_como(5, "Bodega", "CAJERO", R"({"gestionar_inventario":true})");
  EXPECT_EQ(kardex({{"fechaDesde", "2026-03-05"}, {"fechaHasta", "2026-03-07"}, {"productoId", q}}, "kardex-bodega.csv"),
            cabecera +
                "2026-03-07 00:00:00,P0001,Pan,ENTRADA,3,3,6,,0,x\n"
                "2026-03-06 08:00:00,P0001,Pan,ENTRADA,3,0,3,,0,'@bob\n");
}

// Three million movements: every listing the screen asks for reads an index,
// and none sorts the whole table for its newest-first order.
TEST_F(Inventario, ListadoUsaIndices) {
  for (int mask = 0; mask < 16; ++mask) {
    std::string sql_texto = sql_listar_movimientos(mask & 1, mask & 2, mask & 4, mask & 8);
    std::string plan;
    {
      auto db = ctx_.db->lock();
      auto st = db->prepare("EXPLAIN QUERY PLAN " + sql_texto);
      while (st.step()) plan += st.text(3) + "\n";
    }
    SCOPED_TRACE(plan);
    EXPECT_EQ(plan.find("SCAN m\n"), std::string::npos) << mask;
    EXPECT_EQ(plan.find("SCAN movimientos_inventario\n"), std::string::npos) << mask;
    if (mask == 0 || mask == 1 || mask == 8) { EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << mask; }
  }
}

class TransferenciasDelKardex : public Inventario {
 protected:
  TransferenciasDelKardex() {
    matriz = establecimiento("101", "Matriz");
    bodega = establecimiento("102", "Bodega");
    p = producto("Cemento", 20, 1, {{"unidad_medida", "KG"}});
    // 12 of its 20 units in the head office, the rest never split, as an
    // older version left a shop that turned multi-store.
    stock_en_establecimiento_antiguo(p, matriz, 12, 4);
  }
  json transferir(double cantidad, int64_t origen, int64_t destino) {
    return {{"productoId", p},
            {"origenEstablecimientoId", origen},
            {"destinoEstablecimientoId", destino},
            {"cantidad", cantidad}};
  }
  int64_t matriz = 0, bodega = 0, p = 0;
};

TEST_F(TransferenciasDelKardex, Rechazos) {
  struct Caso {
    json args;
    std::string error;
  };
  const Caso casos[] = {
      {transferir(0, matriz, matriz), "La cantidad debe ser mayor a 0"},
      {transferir(-1, matriz, bodega), "La cantidad debe ser mayor a 0"},
      {transferir(2, matriz, matriz), "Origen y destino no pueden ser el mismo establecimiento"},
      {transferir(12.5, matriz, bodega), "Stock insuficiente en origen. Disponible: 12.00"},
      {transferir(1, bodega, matriz), "Stock insuficiente en origen. Disponible: 0.00"},
  };
  for (const auto& c : casos) EXPECT_EQ(err("crear_transferencia", c.args), c.error) << c.args.dump();
  EXPECT_EQ(err("recibir_transferencia", {{"id", 99}}), "Transferencia no encontrada");
  sin_sesion();
  EXPECT_EQ(err("crear_transferencia", transferir(1, matriz, bodega)), "Debe iniciar sesión");
  EXPECT_EQ(contar("transferencias_stock"), 0);
  EXPECT_EQ(movimientos(), 0);
  EXPECT_DOUBLE_EQ(stock_de(p, matriz), 12);
}

TEST_F(TransferenciasDelKardex, EnviarYRecibirUnaVez) {
  auto t = ok("crear_transferencia", transferir(5, matriz, bodega));
  EXPECT_EQ(t["estado"], "PENDIENTE");
  EXPECT_EQ(t["usuario"], "ADMINISTRADOR");
  // The stored transfer as its listing reads it: names and moment included.
  EXPECT_EQ(t, ok("listar_transferencias")[0]);
  EXPECT_EQ(t["created_at"], sql_text("SELECT created_at FROM transferencias_stock"));
  EXPECT_DOUBLE_EQ(stock_de(p, matriz), 7);
  EXPECT_DOUBLE_EQ(stock_de(p, bodega), -999);  // no row yet
  EXPECT_DOUBLE_EQ(stock(p), 20);
  int64_t id = t["id"];
  EXPECT_TRUE(ok("recibir_transferencia", {{"id", id}}).is_null());
  EXPECT_EQ(err("recibir_transferencia", {{"id", id}}), "Esta transferencia ya fue procesada");
  EXPECT_DOUBLE_EQ(stock_de(p, bodega), 5);
  EXPECT_DOUBLE_EQ(sql_num("SELECT stock_minimo FROM stock_establecimiento WHERE establecimiento_id = " +
                           std::to_string(bodega)),
                   0);
  EXPECT_DOUBLE_EQ(stock(p), 20);
  // The whole figure may leave; reception into an existing row keeps its minimum.
  ok("crear_transferencia", transferir(7, matriz, bodega));
  EXPECT_DOUBLE_EQ(stock_de(p, matriz), 0);
  auto t2 = ok("crear_transferencia", transferir(2, bodega, matriz));
  ok("recibir_transferencia", {{"id", t2["id"]}});
  EXPECT_DOUBLE_EQ(sql_num("SELECT stock_minimo FROM stock_establecimiento WHERE establecimiento_id = " +
                           std::to_string(matriz)),
                   4);
  // Each step writes one kardex row that leaves the product's stock as it is.
  EXPECT_EQ(sql_text("SELECT group_concat(tipo || ':' || cantidad || ':' || stock_nuevo || ':' || establecimiento_id || "
                     "':' || usuario, '|') FROM movimientos_inventario"),
            "TRANSFERENCIA_SALIDA:0.0:20.0:" + std::to_string(matriz) + ":ADMINISTRADOR|TRANSFERENCIA_ENTRADA:0.0:20.0:" +
                std::to_string(bodega) + ":ADMINISTRADOR|TRANSFERENCIA_SALIDA:0.0:20.0:" + std::to_string(matriz) +
                ":ADMINISTRADOR|TRANSFERENCIA_SALIDA:0.0:20.0:" + std::to_string(bodega) +
                ":ADMINISTRADOR|TRANSFERENCIA_ENTRADA:0.0:20.0:" + std::to_string(matriz) + ":ADMINISTRADOR");

  auto todas = ok("listar_transferencias");
  ASSERT_EQ(todas.size(), 3u);
  EXPECT_EQ(todas[0]["id"], t2["id"]);
  EXPECT_EQ(todas[0]["origen_nombre"], "Bodega");
  EXPECT_EQ(todas[0]["producto_nombre"], "Cemento");
  EXPECT_EQ(ok("listar_transferencias", {{"estado", "PENDIENTE"}}).size(), 1u);
  EXPECT_EQ(ok("listar_transferencias", {{"estado", "pendiente"}}).size(), 0u);
  int64_t otra = establecimiento("103", "Otra");
  EXPECT_EQ(ok("listar_transferencias", {{"establecimientoId", bodega}}).size(), 3u);
  EXPECT_EQ(ok("listar_transferencias", {{"establecimientoId", otra}}).size(), 0u);
}

// The origin is never lowered without its transfer row, nor the transfer
// received without the destination raised.
TEST_F(TransferenciasDelKardex, UnaSolaTransaccion) {
  sql("CREATE TRIGGER falla BEFORE INSERT ON movimientos_inventario BEGIN SELECT RAISE(ABORT, 'sin espacio'); END");
  EXPECT_EQ(err("crear_transferencia", transferir(5, matriz, bodega)), "sin espacio");
  EXPECT_DOUBLE_EQ(stock_de(p, matriz), 12);
  EXPECT_EQ(contar("transferencias_stock"), 0);
  sql("DROP TRIGGER falla");
  auto t = ok("crear_transferencia", transferir(5, matriz, bodega));
  sql("CREATE TRIGGER falla BEFORE INSERT ON movimientos_inventario BEGIN SELECT RAISE(ABORT, 'sin espacio'); END");
  EXPECT_EQ(err("recibir_transferencia", {{"id", t["id"]}}), "sin espacio");
  EXPECT_DOUBLE_EQ(stock_de(p, bodega), -999);
  EXPECT_EQ(sql_text("SELECT estado FROM transferencias_stock"), "PENDIENTE");
}

TEST_F(TransferenciasDelKardex, StockPorEstablecimientoYSuAjuste) {
  establecimiento("100", "Cerrado", false);
  // Every active establishment by code (the first one of the installation,
  // 001, among them), with 0 where the product has no row.
  auto l = ok("stock_por_establecimiento", {{"productoId", p}});
  std::vector<std::string> codigos;
  for (const auto& e : l) codigos.push_back(e["establecimiento_codigo"]);
  EXPECT_EQ(codigos, (std::vector<std::string>{"001", "101", "102"}));
  EXPECT_EQ(l[1], (json{{"establecimiento_id", matriz},
                        {"establecimiento_nombre", "Matriz"},
                        {"establecimiento_codigo", "101"},
                        {"stock_actual", 12.0},
                        {"stock_minimo", 4.0}}));
  EXPECT_DOUBLE_EQ(l[2]["stock_actual"].get<double>(), 0);
  EXPECT_DOUBLE_EQ(l[2]["stock_minimo"].get<double>(), 0);

  // The total (20, of which 8 never split by establishment) becomes what the
  // establishments hold once a figure is set; the movement records the change.
  struct Paso {
    int64_t est;
    double stock;
    double minimo;
    double total;
  };
  const Paso pasos[] = {{matriz, 15, 4, 15}, {bodega, 3, 1, 18}, {bodega, -2, 1, 13}, {matriz, 15, 9, 13}};
  for (const auto& s : pasos) {
    EXPECT_TRUE(ok("actualizar_stock_establecimiento", {{"productoId", p},
                                                        {"establecimientoId", s.est},
                                                        {"stockActual", s.stock},
                                                        {"stockMinimo", s.minimo}})
                    .is_null());
    EXPECT_DOUBLE_EQ(stock_de(p, s.est), s.stock);
    EXPECT_DOUBLE_EQ(stock(p), s.total);
  }
  EXPECT_EQ(sql_text("SELECT group_concat(tipo || ':' || cantidad || ':' || stock_anterior || ':' || stock_nuevo || ':' "
                     "|| establecimiento_id, '|') FROM movimientos_inventario"),
            "AJUSTE:-5.0:20.0:15.0:" + std::to_string(matriz) + "|AJUSTE:3.0:15.0:18.0:" + std::to_string(bodega) +
                "|AJUSTE:-5.0:18.0:13.0:" + std::to_string(bodega));
  EXPECT_EQ(err("actualizar_stock_establecimiento",
                {{"productoId", 999}, {"establecimientoId", matriz}, {"stockActual", 1}, {"stockMinimo", 0}}),
            "Producto no encontrado");
  sin_sesion();
  EXPECT_EQ(err("actualizar_stock_establecimiento",
                {{"productoId", p}, {"establecimientoId", matriz}, {"stockActual", 1}, {"stockMinimo", 0}}),
            "Debe iniciar sesión");
}

// The total is the sum of the establishments' figures (inactive ones too)
// plus the goods in transit: splitting 100 units as 70 and 30 keeps 100.
TEST_F(TransferenciasDelKardex, ElTotalEsLaSumaDeLosEstablecimientos) {
  const int64_t cemento = producto("Cal", 100);
  const int64_t cerrado = establecimiento("103", "Cerrado", false);
  auto fijar = [&](int64_t prod, int64_t est, double stock) {
    ok("actualizar_stock_establecimiento",
       {{"productoId", prod}, {"establecimientoId", est}, {"stockActual", stock}, {"stockMinimo", 0}});
  };
  struct Paso {
    const char* que;
    std::function<void()> hacer;
    double total;
  };
  const Paso pasos[] = {
      {"70 en la matriz", [&] { fijar(cemento, matriz, 70); }, 70},
      {"30 en la bodega", [&] { fijar(cemento, bodega, 30); }, 100},
      {"la bodega vuelve a contar 30", [&] { fijar(cemento, bodega, 30); }, 100},
      {"5 en un establecimiento inactivo", [&] { fijar(cemento, cerrado, 5); }, 105},
      {"10 en camino de la matriz a la bodega",
       [&] {
         ok("crear_transferencia", {{"productoId", cemento},
                                    {"origenEstablecimientoId", matriz},
                                    {"destinoEstablecimientoId", bodega},
                                    {"cantidad", 10}});
       },
       105},
      {"la matriz cuenta 60 con la transferencia en camino", [&] { fijar(cemento, matriz, 60); }, 105},
      {"la bodega recibe", [&] { ok("recibir_transferencia", {{"id", sql_int("SELECT MAX(id) FROM transferencias_stock")}}); },
       105},
      {"la bodega cuenta 38", [&] { fijar(cemento, bodega, 38); }, 103},
  };
  for (const auto& s : pasos) {
    s.hacer();
    EXPECT_DOUBLE_EQ(stock(cemento), s.total) << s.que;
  }
  EXPECT_DOUBLE_EQ(stock_de(cemento, matriz), 60);
  EXPECT_DOUBLE_EQ(stock_de(cemento, bodega), 38);
}

// Goods sent to an inactive establishment would vanish from the stock per
// establishment: neither sent nor received there.
TEST_F(TransferenciasDelKardex, DestinoInactivoRechazado) {
  const int64_t cerrado = establecimiento("103", "Cerrado", false);
  EXPECT_EQ(err("crear_transferencia", transferir(5, matriz, cerrado)),
            "El establecimiento destino 103 Cerrado está inactivo; actívelo en Configuración o elija otro destino");
  EXPECT_EQ(err("crear_transferencia", transferir(5, matriz, 999)), "El establecimiento destino no existe");
  EXPECT_DOUBLE_EQ(stock_de(p, matriz), 12);
  EXPECT_EQ(contar("transferencias_stock"), 0);

  // Sent while active, the destination closed before it arrived.
  auto t = ok("crear_transferencia", transferir(5, matriz, bodega));
  sql("UPDATE establecimientos SET activo = 0 WHERE id = " + std::to_string(bodega));
  EXPECT_EQ(err("recibir_transferencia", {{"id", t["id"]}}),
            "El establecimiento destino 102 Bodega está inactivo; actívelo en Configuración o elija otro destino");
  EXPECT_EQ(sql_text("SELECT estado FROM transferencias_stock"), "PENDIENTE");
  sql("UPDATE establecimientos SET activo = 1 WHERE id = " + std::to_string(bodega));
  ok("recibir_transferencia", {{"id", t["id"]}});
  EXPECT_DOUBLE_EQ(stock_de(p, bodega), 5);
  // Out of an inactive establishment is how its goods are recovered.
  sql("UPDATE establecimientos SET activo = 0 WHERE id = " + std::to_string(bodega));
  ok("crear_transferencia", transferir(5, bodega, matriz));
}

}  // namespace
}  // namespace pos::test
