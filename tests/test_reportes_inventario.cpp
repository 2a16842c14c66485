// The inventory reports: the valuation at average or last cost, the valued
// stock with its states, and the kardex of many products or of one.
#include <gtest/gtest.h>

#include <vector>

#include "reportes/kardex.hpp"
#include "test_reportes_fixture.hpp"

namespace pos::test {
namespace {

class ReportesInventario : public ReportesTest {
 protected:
  // A product of the catalogue (crear_producto) coded "C-<nombre>", sold at
  // `precio`, with `stock` units of cost `costo`; `extra` more fields of its
  // record. Its id.
  int64_t articulo(const std::string& nombre, double stock, double costo, double precio,
                   const json& extra = json::object()) {
    json e = {{"codigo", "C-" + nombre}};
    for (const auto& [k, v] : extra.items()) e[k] = v;
    return producto_nuevo(nombre, precio, stock, costo, e);
  }
  // A movement by hand (registrar_movimiento) made at `cuando`: an ENTRADA
  // of `cantidad` units, or an AJUSTE counting `cantidad` on the shelf; a
  // null cost leaves the cost unsaid. Its id.
  int64_t movimiento(int64_t producto_id, const std::string& tipo, double cantidad, const json& costo,
                     const std::string& cuando, const std::string& motivo = "") {
    return a_las(cuando, [&] {
      json a = {{"productoId", producto_id}, {"tipo", tipo}, {"cantidad", cantidad}};
      if (!costo.is_null()) a["costoUnitario"] = costo;
      if (!motivo.empty()) a["motivo"] = motivo;
      ok("registrar_movimiento", a);
      return sql_int("SELECT MAX(id) FROM movimientos_inventario");
    });
  }
  std::string numero_de(int64_t venta_id) {
    return sql_text("SELECT numero FROM ventas WHERE id = " + std::to_string(venta_id));
  }
  // The stock movement a sale made of a product.
  int64_t movimiento_de_venta(int64_t venta_id, int64_t producto_id) {
    return sql_int("SELECT id FROM movimientos_inventario WHERE referencia_id = " + std::to_string(venta_id) +
                   " AND producto_id = " + std::to_string(producto_id) + " AND tipo LIKE 'VENTA%'");
  }
  static const json* por_nombre(const json& lista, const std::string& nombre) {
    for (const auto& p : lista)
      if (p["nombre"] == nombre) return &p;
    return nullptr;
  }
};

TEST_F(ReportesInventario, ValuacionPorPromedioOUltimoCosto) {
  int64_t bebidas = categoria_nueva("Bebidas");
  int64_t vacia = categoria_nueva("Vacia");
  // 5 bought at 1.00 and 5 at 2.00: an average of 1.50, a last cost of 2.00.
  const int64_t agua_id = articulo("Agua", 0, 0, 3, {{"categoria_id", bebidas}});
  const int64_t sur = proveedor_nuevo("Distribuidora Sur", "1790012344001");
  for (double costo : {1.0, 2.0}) compra_nueva(sur, agua_id, 5, costo);
  articulo("Botella", 3, 0.1, 0.35);  // no average kept yet: the last cost stands in
  articulo("Chicle", 4, 0, 0.25);     // no cost: no markup to divide by
  // Never valued: nothing on hand, below zero (three sold of none), inactive,
  // a service, not stock-controlled, a combo.
  articulo("Dulce", 0, 1, 2);
  const int64_t esponja = articulo("Esponja", 0, 1, 2);
  venta_el("2026-03-02 09:00:00", pedido(json::array({linea(esponja, 3, 2)})));
  articulo("Fideo", 5, 1, 2, {{"activo", false}});
  articulo("Gas", 5, 1, 2, {{"es_servicio", true}});
  articulo("Hielo", 5, 1, 2, {{"no_controla_stock", true}});
  articulo("Inca", 5, 1, 2, {{"tipo_producto", "COMBO_FIJO"}});

  json pmp = ok("reporte_valuacion_inventario");
  EXPECT_EQ(pmp["metodo"], "PMP");
  EXPECT_EQ(pmp["metodo_descripcion"], "Promedio Ponderado Móvil");
  ASSERT_EQ(pmp["productos"].size(), 3u);
  const json& agua = pmp["productos"][0];
  EXPECT_EQ(agua, (json{{"categoria", "Bebidas"}, {"codigo", "C-Agua"}, {"costo_pmp", 1.5}, {"costo_ultimo", 2.0},
                        {"costo_usado", 1.5}, {"id", agua["id"]}, {"margen_pct", 100.0}, {"nombre", "Agua"},
                        {"precio_venta", 3.0}, {"stock", 10.0}, {"utilidad_potencial", 15.0},
                        {"valor_inventario", 15.0}, {"valor_potencial_venta", 30.0}}));
  const json& botella = pmp["productos"][1];
  EXPECT_TRUE(botella["categoria"].is_null());
  EXPECT_EQ(botella["costo_pmp"].get<double>(), 0.1);
  EXPECT_EQ(botella["valor_inventario"].get<double>(), 0.3);  // 3 x 0.1 to the cent
  EXPECT_EQ(botella["valor_potencial_venta"].get<double>(), 1.05);
  EXPECT_EQ(botella["utilidad_potencial"].get<double>(), 0.75);
  EXPECT_EQ(botella["margen_pct"].get<double>(), 250.0);
  const json& chicle = pmp["productos"][2];
  EXPECT_EQ(chicle["valor_inventario"].get<double>(), 0.0);
  EXPECT_EQ(chicle["margen_pct"].get<double>(), 0.0);
  EXPECT_EQ(pmp["totales"], (json{{"items", 3}, {"margen_pct", 109.48}, {"unidades", 17.0}, {"utilidad_potencial", 16.75},
                                  {"valor_inventario", 15.3}, {"valor_potencial_venta", 32.05}}));

  struct Caso {
    json args;
    std::string metodo;
    double valor;
  };
  const std::vector<Caso> casos = {
      {{{"metodo", "ultimo"}}, "ULTIMO", 20.3},
      {{{"metodo", "ULTIMO"}}, "ULTIMO", 20.3},
      {{{"metodo", "pmp"}}, "PMP", 15.3},
      {{{"metodo", "FIFO"}}, "PMP", 15.3},
      {{{"metodo", nullptr}}, "PMP", 15.3},
  };
  for (const auto& c : casos) {
    json r = ok("reporte_valuacion_inventario", c.args);
    EXPECT_EQ(r["metodo"], c.metodo) << c.args.dump();
    EXPECT_EQ(r["totales"]["valor_inventario"].get<double>(), c.valor) << c.args.dump();
  }
  json ultimo = ok("reporte_valuacion_inventario", {{"metodo", "Ultimo"}});
  EXPECT_EQ(ultimo["metodo_descripcion"], "Último precio de compra");
  EXPECT_EQ(ultimo["productos"][0]["costo_usado"].get<double>(), 2.0);
  EXPECT_EQ(ultimo["productos"][0]["margen_pct"].get<double>(), 50.0);

  json de_bebidas = ok("reporte_valuacion_inventario", {{"categoriaId", bebidas}});
  ASSERT_EQ(de_bebidas["productos"].size(), 1u);
  EXPECT_EQ(de_bebidas["totales"]["valor_inventario"].get<double>(), 15.0);
  json sin = ok("reporte_valuacion_inventario", {{"categoriaId", vacia}});
  EXPECT_EQ(sin["productos"], json::array());
  EXPECT_EQ(sin["totales"], (json{{"items", 0}, {"margen_pct", 0.0}, {"unidades", 0.0}, {"utilidad_potencial", 0.0},
                                  {"valor_inventario", 0.0}, {"valor_potencial_venta", 0.0}}));

  EXPECT_NE(err("reporte_valuacion_inventario", {{"metodo", 1}}).find("invalid args `metodo`"), std::string::npos);
  EXPECT_NE(err("reporte_valuacion_inventario", {{"categoriaId", "1"}}).find("invalid args `categoriaId`"), std::string::npos);
  sesion_como(5, "Caja", "CAJERO");
  EXPECT_EQ(err("reporte_valuacion_inventario"), "No tiene permiso para ver reportes");
  EXPECT_EQ(err("reporte_inventario_valorizado"), "No tiene permiso para ver reportes");
}

// The average the valuation uses is the one the purchases keep: 10 bought at
// 1.00 and 10 at 3.00 average 2.00, whatever the last price.
TEST_F(ReportesInventario, ElPromedioEsElDeLasCompras) {
  const int64_t sur = proveedor_nuevo("Distribuidora Sur", "1790012344001");
  int64_t p = articulo("Harina", 0, 0, 4);
  for (double precio : {1.0, 3.0})
    ok("registrar_compra", {{"compra", {{"proveedor_id", sur},
                                        {"items", json::array({{{"producto_id", p}, {"cantidad", 10}, {"precio_unitario", precio},
                                                                {"iva_porcentaje", 0}}})},
                                        {"forma_pago", "EFECTIVO"},
                                        {"es_credito", false}}}});
  json pmp = ok("reporte_valuacion_inventario");
  ASSERT_EQ(pmp["productos"].size(), 1u);
  EXPECT_EQ(pmp["productos"][0]["costo_pmp"].get<double>(), 2.0);
  EXPECT_EQ(pmp["productos"][0]["valor_inventario"].get<double>(), 40.0);
  EXPECT_EQ(ok("reporte_valuacion_inventario", {{"metodo", "ULTIMO"}})["totales"]["valor_inventario"].get<double>(), 60.0);

  // Its kardex names the purchase of each receipt.
  json k = ok("reporte_kardex_producto", {{"productoId", p}});
  ASSERT_EQ(k["total_movimientos"], 2);
  for (const auto& m : k["movimientos"]) {
    EXPECT_EQ(m["tipo"], "INGRESO_COMPRA");
    EXPECT_EQ(m["compra_proveedor"], "Distribuidora Sur");
    EXPECT_EQ(m["documento"], "Compra " + m["compra_numero"].get<std::string>());
  }
}

TEST_F(ReportesInventario, InventarioValorizadoConSusEstados) {
  int64_t bebidas = categoria_nueva("Bebidas");
  articulo("Agua", 10, 0.1, 0.35, {{"stock_minimo", 2}, {"categoria_id", bebidas}});
  articulo("Bajo", 5, 1, 2, {{"stock_minimo", 5}});
  articulo("Cero", 0, 1, 2);
  // Three sold of none.
  const int64_t debe_id = articulo("Debe", 0, 1, 2, {{"stock_minimo", 1}});
  venta_el("2026-03-02 09:00:00", pedido(json::array({linea(debe_id, 3, 2)})));
  articulo("Enlatado", 2, 1, 2, {{"tipo_producto", "COMBO_FIJO"}});  // combos are listed here
  articulo("Fuera", 5, 1, 2, {{"activo", false}});
  articulo("Gas", 5, 1, 2, {{"es_servicio", true}});
  articulo("Hielo", 5, 1, 2, {{"no_controla_stock", true}});

  json r = ok("reporte_inventario_valorizado");
  std::vector<std::string> nombres;
  for (const auto& p : r["productos"]) nombres.push_back(p["nombre"]);
  EXPECT_EQ(nombres, (std::vector<std::string>{"Agua", "Bajo", "Cero", "Debe", "Enlatado"}));
  struct Caso {
    const char* nombre;
    const char* estado;
    double valor_costo;
    double valor_venta;
  };
  for (const Caso& c : std::vector<Caso>{{"Agua", "OK", 1.0, 3.5},
                                         {"Bajo", "BAJO", 5.0, 10.0},
                                         {"Cero", "SIN_STOCK", 0.0, 0.0},
                                         {"Debe", "STOCK_NEGATIVO", 0.0, 0.0},
                                         {"Enlatado", "OK", 2.0, 4.0}}) {
    const json* p = por_nombre(r["productos"], c.nombre);
    ASSERT_NE(p, nullptr) << c.nombre;
    EXPECT_EQ((*p)["estado_stock"], c.estado) << c.nombre;
    EXPECT_EQ((*p)["valor_costo"].get<double>(), c.valor_costo) << c.nombre;
    EXPECT_EQ((*p)["valor_venta"].get<double>(), c.valor_venta) << c.nombre;
    EXPECT_EQ((*p)["utilidad_potencial"].get<double>(), c.valor_venta - c.valor_costo) << c.nombre;
  }
  const json* debe = por_nombre(r["productos"], "Debe");
  EXPECT_EQ((*debe)["stock_actual"].get<double>(), -3.0);
  EXPECT_EQ((*por_nombre(r["productos"], "Agua"))["categoria"], "Bebidas");
  EXPECT_EQ(r["total_productos"], 5);
  EXPECT_EQ(r["total_unidades"].get<double>(), 17.0);
  EXPECT_EQ(r["valor_total_costo"].get<double>(), 8.0);
  EXPECT_EQ(r["valor_total_venta"].get<double>(), 17.5);
  EXPECT_EQ(r["utilidad_potencial"].get<double>(), 9.5);
  EXPECT_EQ(r["productos_sin_stock"], 1);
  EXPECT_EQ(r["productos_stock_bajo"], 1);
  EXPECT_EQ(r["productos_stock_negativo"], 1);
}

TEST_F(ReportesInventario, KardexDeVariosProductos) {
  int64_t bebidas = categoria_nueva("Bebidas");
  int64_t aseo = categoria_nueva("Aseo");
  int64_t cola = articulo("Cola", 0, 2.5, 2, {{"categoria_id", bebidas}});
  int64_t jabon = articulo("Jabon", 0, 0.3, 2, {{"categoria_id", aseo}, {"unidad_medida", "KG"}});
  // A fixed combo whose components were never saved: its sale moves no stock
  // and leaves a movement of its own saying so.
  int64_t suelto = articulo("Suelto", 0, 1, 2, {{"tipo_producto", "COMBO_FIJO"}});
  int64_t m1 = movimiento(cola, "ENTRADA", 4, nullptr, "2026-03-01 08:00:00");
  int64_t v = venta_el("2026-03-02 09:00:00", pedido(json::array({linea(cola, 3, 2)})));
  emitida(v, "'001-001-000000012'", "NULL");
  int64_t m2 = movimiento_de_venta(v, cola);
  int64_t m3 = movimiento(jabon, "AJUSTE", 0.1, 0.3, "2026-03-03 09:00:00");
  // A movement no command writes: an adjustment whose reference is a sale's id.
  ajustar("movimientos_inventario", m3, "referencia_id = " + std::to_string(v));
  int64_t m4 = movimiento(jabon, "AJUSTE", 0.3, 0.3, "2026-03-03 09:00:00", "Conteo");
  int64_t m5 = movimiento_de_venta(venta_el("2026-03-04 09:00:00", pedido(json::array({linea(suelto, 1, 2)}))), suelto);
  movimiento(suelto, "ENTRADA", 7, 1, "2026-04-01 09:00:00");

  json r = ok("reporte_kardex_multi", {{"fechaDesde", "2026-03-01"}, {"fechaHasta", "2026-03-31"}});
  std::vector<int64_t> ids;
  for (const auto& m : r["movimientos"]) ids.push_back(m["id"].get<int64_t>());
  EXPECT_EQ(ids, (std::vector<int64_t>{m5, m4, m3, m2, m1}));  // newest first, the later id first on a tie
  EXPECT_EQ(r["total_movimientos"], 5);
  EXPECT_EQ(r["total_entradas"].get<double>(), 4.3);
  EXPECT_EQ(r["total_salidas"].get<double>(), 3.0);
  EXPECT_EQ(r["valor_entradas"].get<double>(), 0.09);  // 0.03 + 0.06, a NULL cost adds nothing
  EXPECT_EQ(r["valor_salidas"].get<double>(), 7.5);
  // The sale's movement keeps the reason the sale wrote, with the sale's own number.
  const json& venta_mov = r["movimientos"][3];
  EXPECT_EQ(venta_mov, (json{{"cantidad", -3.0}, {"categoria", "Bebidas"}, {"codigo", "C-Cola"}, {"costo_unitario", 2.5},
                             {"fecha", "2026-03-02 09:00:00"}, {"id", m2}, {"motivo", "Venta " + numero_de(v)},
                             {"nombre", "Cola"}, {"producto_id", cola}, {"stock_anterior", 4.0}, {"stock_nuevo", 1.0},
                             {"tipo", "VENTA"}, {"usuario", "ana"}}));
  EXPECT_TRUE(r["movimientos"][2]["motivo"].is_null());  // an adjustment is never read as a sale
  EXPECT_EQ(r["movimientos"][1]["motivo"], "Conteo");
  EXPECT_TRUE(r["movimientos"][0]["categoria"].is_null());

  struct Caso {
    const char* que;
    json args;
    std::vector<int64_t> esperados;
  };
  const std::vector<Caso> casos = {
      {"sin argumentos: todo desde siempre", json::object(), {-1}},
      {"listas vacías no filtran", {{"categorias", json::array()}, {"productos", json::array()}}, {-1}},
      {"listas nulas no filtran", {{"categorias", nullptr}, {"productos", nullptr}}, {-1}},
      {"una categoría", {{"categorias", {bebidas}}}, {m2, m1}},
      {"dos categorías", {{"categorias", {aseo, bebidas}}, {"fechaHasta", "2026-03-31"}}, {m4, m3, m2, m1}},
      {"categoría y producto a la vez", {{"categorias", {aseo, bebidas}}, {"productos", {jabon}}}, {m4, m3}},
      {"productos", {{"productos", {suelto, cola}}, {"fechaDesde", "2026-03-02"}, {"fechaHasta", "2026-03-04"}}, {m5, m2}},
  };
  for (const auto& c : casos) {
    json k = ok("reporte_kardex_multi", c.args);
    std::vector<int64_t> got;
    for (const auto& m : k["movimientos"]) got.push_back(m["id"].get<int64_t>());
    if (c.esperados == std::vector<int64_t>{-1}) EXPECT_EQ(got.size(), 6u) << c.que;
    else EXPECT_EQ(got, c.esperados) << c.que;
  }
  EXPECT_NE(err("reporte_kardex_multi", {{"categorias", json::array({3, "4"})}}).find("invalid args `categorias`"),
            std::string::npos);
}

// The newest 5000 movements at most; the figures cover only those.
TEST_F(ReportesInventario, KardexDeVariosTieneTope) {
  int64_t p = articulo("Arena", 0, 1, 2);
  // Thousands of movements for the cap alone: written in bulk, past the commands.
  sql("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5001) "
      "INSERT INTO movimientos_inventario (producto_id, tipo, cantidad, stock_anterior, stock_nuevo, costo_unitario, created_at) "
      "SELECT " + std::to_string(p) + ", 'AJUSTE', CASE WHEN i = 1 THEN 1000 ELSE 1 END, 0, 0, 1, "
      "datetime('2026-01-01', '+' || i || ' minutes') FROM n");
  json r = ok("reporte_kardex_multi");
  EXPECT_EQ(r["total_movimientos"], 5000);
  EXPECT_EQ(r["movimientos"].size(), 5000u);
  EXPECT_EQ(r["total_entradas"].get<double>(), 5000.0);  // the oldest (1000 units) is left out
  EXPECT_EQ(r["valor_entradas"].get<double>(), 5000.0);
}

TEST_F(ReportesInventario, KardexDeUnProducto) {
  // Five bottles on hand before the month; a pack holds two.
  const int64_t cola = a_las("2026-02-27 08:00:00", [&] { return articulo("Cola", 5, 1.25, 2, {{"unidad_medida", "BOT"}}); });
  const int64_t pack = articulo("Pack", 0, 0, 4);
  componente(pack, cola, 2);
  int64_t cli = cliente("Ana");
  json pedido_factura = pedido(json::array({linea(cola, 1, 10)}));
  pedido_factura["tipo_documento"] = "FACTURA";
  pedido_factura["cliente_id"] = cli;
  int64_t autorizada = venta_el("2026-03-02 09:00:00", pedido_factura);
  // What the tax authority's service answers to the emission (no service here).
  ajustar_venta(autorizada, "estado_sri = 'AUTORIZADA', numero_factura = '001-001-000000012', autorizacion_sri = 'AUT', "
                            "clave_acceso = 'CLAVE'");
  int64_t nota = venta_el("2026-03-03 09:00:00", pedido(json::array({linea(pack, 1, 4)})));
  const int64_t acme = proveedor_nuevo("Acme");
  const int64_t compra = a_las("2026-03-04 09:00:00", [&] {
    return compra_nueva(acme, cola, 10, 2, {{"tipo_documento", "FACTURA"}, {"numero_factura", "001-002-000000045"}});
  });
  const std::string compra_numero = sql_text("SELECT numero FROM compras WHERE id = " + std::to_string(compra));
  int64_t m1 = movimiento_de_venta(autorizada, cola);
  int64_t m2 = movimiento_de_venta(nota, cola);
  int64_t m3 = sql_int("SELECT id FROM movimientos_inventario WHERE tipo = 'INGRESO_COMPRA' AND referencia_id = " +
                       std::to_string(compra));
  // The sales note voided: its pack's two bottles come back.
  a_las("2026-03-05 09:00:00", [&] { anular(nota); });
  int64_t m4 = sql_int("SELECT id FROM movimientos_inventario WHERE tipo = 'ANULACION_VENTA' AND referencia_id = " +
                       std::to_string(nota));
  movimiento(cola, "AJUSTE", 15, nullptr, "2026-04-05 09:00:00");
  movimiento(articulo("Otro", 0, 1, 1), "AJUSTE", 1, nullptr, "2026-03-05 09:00:00");

  json r = ok("reporte_kardex_producto", {{"productoId", cola}, {"fechaDesde", "2026-03-01"}, {"fechaHasta", "2026-03-31"}});
  // 5 - 1 - 2 + 10 + 2, counted as 15; the purchase's cost is the last one.
  EXPECT_EQ(r["producto"], (json{{"codigo", "C-Cola"}, {"id", cola}, {"nombre", "Cola"}, {"precio_costo", 2.0},
                                 {"stock_actual", 15.0}, {"unidad_medida", "BOT"}}));
  ASSERT_EQ(r["total_movimientos"], 4);
  const json& anulacion = r["movimientos"][0];
  EXPECT_EQ(anulacion["id"], m4);
  EXPECT_TRUE(anulacion["documento"].is_null());
  EXPECT_TRUE(anulacion["venta_numero"].is_null());
  EXPECT_TRUE(anulacion["costo_unitario"].is_null());
  const json& ingreso = r["movimientos"][1];
  EXPECT_EQ(ingreso["id"], m3);
  EXPECT_EQ(ingreso["documento"], "Compra " + compra_numero + " (Fact. 001-002-000000045)");
  EXPECT_EQ(ingreso["compra_total"].get<double>(), 20.0);
  EXPECT_EQ(ingreso["compra_proveedor"], "Acme");
  EXPECT_EQ(ingreso["motivo"], "Compra " + compra_numero + " - Cola");  // as the purchase wrote it
  EXPECT_EQ(ingreso["referencia_id"], compra);
  EXPECT_EQ(r["movimientos"][2]["id"], m2);
  EXPECT_EQ(r["movimientos"][2]["documento"],
            "Nota de Venta " + numero_de(nota));
  const json& factura = r["movimientos"][3];
  EXPECT_EQ(factura["id"], m1);
  EXPECT_EQ(factura["documento"], "Factura 001-001-000000012");
  EXPECT_EQ(factura["venta_cliente"], "Ana");
  EXPECT_EQ(factura["venta_autorizacion"], "AUT");
  EXPECT_EQ(factura["venta_clave"], "CLAVE");
  EXPECT_EQ(factura["venta_total"].get<double>(), 10.0);
  EXPECT_EQ(factura["venta_tipo_doc"], "FACTURA");
  EXPECT_EQ(factura["venta_estado_sri"], "AUTORIZADA");
  EXPECT_TRUE(factura["compra_numero"].is_null());
  EXPECT_EQ(factura.size(), 23u);

  // With the opening stock of February and the count of April.
  EXPECT_EQ(ok("reporte_kardex_producto", {{"productoId", cola}})["total_movimientos"], 6);
  json vacio = ok("reporte_kardex_producto", {{"productoId", cola}, {"fechaDesde", "2025-01-01"}, {"fechaHasta", "2025-01-31"}});
  EXPECT_EQ(vacio["movimientos"], json::array());
  EXPECT_EQ(vacio["total_movimientos"], 0);
  EXPECT_EQ(err("reporte_kardex_producto", {{"productoId", 987654}}), "Producto no encontrado");
  EXPECT_NE(err("reporte_kardex_producto", json::object()).find("missing required key productoId"), std::string::npos);
}

TEST(DocumentoDeMovimiento, EtiquetaSegunLaVentaOLaCompra) {
  using O = std::optional<std::string>;
  struct Caso {
    const char* tipo;
    bool compra;
    DocumentoKardex d;
    O esperado;
  };
  const O no;
  const std::vector<Caso> casos = {
      {"VENTA", false, {"000123", "FACTURA", "AUTORIZADA", "001-001-000000012", no, no}, "Factura 001-001-000000012"},
      {"VENTA", false, {"000123", "NOTA_VENTA", "AUTORIZADA", no, no, no}, "Factura 000123"},
      {"VENTA_COMBO", false, {no, "FACTURA", "AUTORIZADA", no, no, no}, "Factura ?"},
      {"VENTA", false, {"000124", "FACTURA", "PENDIENTE", "001-001-000000013", no, no}, "Factura no autorizada 000124"},
      {"VENTA", false, {"000124", "FACTURA", "autorizada", no, no, no}, "Factura no autorizada 000124"},
      {"VENTA", false, {"000125", "NOTA_VENTA", "NO_APLICA", no, no, no}, "Nota de Venta 000125"},
      {"VENTA", false, {"B-1", "BORRADOR", no, no, no, no}, "Borrador B-1"},
      {"VENTA", false, {"Q-1", "COTIZACION", no, no, no, no}, "Cotización Q-1"},
      {"VENTA", false, {no, no, no, no, no, no}, "Nota de Venta ?"},
      {"venta", false, {"000125", "NOTA_VENTA", no, no, no, no}, no},
      {"INGRESO_COMPRA", true, {no, no, no, no, "C-9", "001-002-000000045"}, "Compra C-9 (Fact. 001-002-000000045)"},
      {"INGRESO_COMPRA", true, {no, no, no, no, "C-9", ""}, "Compra C-9 (Fact. )"},
      {"ANULACION_COMPRA", true, {no, no, no, no, "C-9", no}, "Compra C-9"},
      {"INGRESO_COMPRA", true, {no, no, no, no, no, no}, "Compra ?"},
      {"AJUSTE", false, {"000125", "NOTA_VENTA", no, no, no, no}, no},
      {"ANULACION_VENTA", false, {"000125", "NOTA_VENTA", no, no, no, no}, no},
  };
  for (const auto& c : casos)
    EXPECT_EQ(documento_de_movimiento(c.tipo, c.compra, c.d), c.esperado) << c.tipo << " " << c.d.venta_numero.value_or("-");
}

}  // namespace
}  // namespace pos::test
