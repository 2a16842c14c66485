// The detailed sales reports: the filterable list with its figures, the
// values its filter lists offer, and the sales by cashier. Drafts, quotations
// and voided sales never count in a figure.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <vector>

#include "support/planes_consulta.hpp"
#include "test_reportes_fixture.hpp"

namespace pos::test {
namespace {

class ReportesVentasDetalle : public ReportesTest {
 protected:
  json filtrable(json args) {
    if (!args.contains("fechaDesde")) args["fechaDesde"] = "2026-03-01";
    if (!args.contains("fechaHasta")) args["fechaHasta"] = "2026-03-31";
    return ok("reporte_ventas_filtrable", args);
  }
  static std::vector<int64_t> ids(const json& r) {
    std::vector<int64_t> out;
    for (const auto& v : r["ventas"]) out.push_back(v["id"].get<int64_t>());
    return out;
  }
  static std::vector<std::string> claves(const json& o) {
    std::vector<std::string> out;
    for (auto it = o.begin(); it != o.end(); ++it) out.push_back(it.key());
    return out;
  }
  static bool ordenadas(const json& o) {
    auto k = claves(o);
    return std::is_sorted(k.begin(), k.end());
  }
};

TEST_F(ReportesVentasDetalle, FiltrableSumaSoloLasVentasQueCuentan) {
  int64_t ana = cliente("Ana", "0912345675");
  int64_t banco = cuenta_banco_nueva("Pichincha");
  // 8.00 at 15 % (1.20 of VAT) and 1.40 with 0.50 off its line: 10.10.
  const int64_t gravado = producto("Gravado", 100, 1, {{"iva_porcentaje", 15.0}});
  const int64_t varios = producto("Suelto", 100, 0);
  int64_t a = venta_el("2026-03-02 09:00:00",
                       pedido(json::array({linea(gravado, 1, 8, 15), linea(varios, 1, 1.4, 0, 0.5)})), "ana");
  json transferencia = pedido(por(20.20), "TRANSFER");
  transferencia["banco_id"] = banco;
  transferencia["referencia_pago"] = "T-1";
  transferencia["cliente_id"] = ana;
  int64_t b = venta_el("2026-03-02 10:00:00", transferencia, "beto");
  // 16.00 at 15 % (2.40 of VAT) and 11.90: 30.30.
  json fin_de_mes = pedido(json::array({linea(gravado, 2, 8, 15), linea(varios, 1, 11.9)}));
  fin_de_mes["observacion"] = "fin de mes";
  int64_t c = venta_el("2026-03-31 23:59:59", fin_de_mes, "ana");
  // Older versions stored a sale without its user.
  ajustar_venta(c, "usuario = NULL, usuario_id = NULL");
  // Neither counts nor shows: a draft, a quotation, another month.
  a_las("2026-03-03 10:00:00", [&] { borrador_id(pedido(por(500))); });
  a_las("2026-03-03 11:00:00", [&] { cotizacion_id(pedido(por(600))); });
  venta_de("2026-04-01 00:00:00", 700);
  int64_t anulada = venta_de("2026-03-04 10:00:00", 800);
  a_las("2026-03-04 10:30:00", [&] { anular(anulada); });

  json r = filtrable(json::object());
  EXPECT_EQ(ids(r), (std::vector<int64_t>{c, b, a}));
  EXPECT_EQ(r["num_ventas"], 3);
  EXPECT_EQ(r["total_global"].get<double>(), 60.6);  // summed in cents: no 60.599999…
  EXPECT_EQ(r["iva_global"].get<double>(), 3.6);
  EXPECT_EQ(r["descuento_global"].get<double>(), 0.5);
  EXPECT_EQ(r["ticket_promedio"].get<double>(), 20.2);
  EXPECT_EQ(r["fecha_desde"], "2026-03-01");
  EXPECT_EQ(r["fecha_hasta"], "2026-03-31");
  ASSERT_EQ(r["por_forma_pago"].size(), 2u);
  EXPECT_EQ(r["por_forma_pago"][0], (json{{"forma_pago", "EFECTIVO"}, {"num_ventas", 2}, {"total", 40.4}}));
  EXPECT_EQ(r["por_forma_pago"][1], (json{{"forma_pago", "TRANSFER"}, {"num_ventas", 1}, {"total", 20.2}}));
  EXPECT_TRUE(ordenadas(r));

  // A sale without customer (the final consumer's) nor user, and one with
  // both and a bank account.
  const json& sin = r["ventas"][0];
  EXPECT_TRUE(ordenadas(sin));
  EXPECT_EQ(claves(sin).size(), 21u);
  EXPECT_EQ(sin["cliente_id"], 1);
  EXPECT_EQ(sin["cliente_nombre"], "CONSUMIDOR FINAL");
  EXPECT_EQ(sin["cliente_identificacion"], "9999999999999");
  EXPECT_EQ(sin["cajero"], "(sin usuario)");
  EXPECT_EQ(sin["banco_nombre"], "");
  EXPECT_TRUE(sin["banco_id"].is_null());
  EXPECT_TRUE(sin["referencia_pago"].is_null());
  EXPECT_EQ(sin["observacion"], "fin de mes");
  EXPECT_EQ(sin["anulada"], false);
  const json& con = r["ventas"][1];
  EXPECT_EQ(con["cliente_id"], ana);
  EXPECT_EQ(con["cliente_nombre"], "Ana");
  EXPECT_EQ(con["cliente_identificacion"], "0912345675");
  EXPECT_EQ(con["cajero"], "beto");
  EXPECT_EQ(con["banco_id"], banco);
  EXPECT_EQ(con["banco_nombre"], "Pichincha");
  EXPECT_EQ(con["referencia_pago"], "T-1");

  // Asked for, the voided sale is listed and marked, and adds to no figure.
  json con_anuladas = filtrable({{"incluirAnuladas", true}});
  EXPECT_EQ(ids(con_anuladas), (std::vector<int64_t>{c, anulada, b, a}));
  EXPECT_EQ(con_anuladas["ventas"][1]["anulada"], true);
  EXPECT_EQ(con_anuladas["num_ventas"], 3);
  EXPECT_EQ(con_anuladas["total_global"].get<double>(), 60.6);
  EXPECT_EQ(filtrable({{"incluirAnuladas", false}})["ventas"].size(), 3u);
}

// The figures without a customer or category filter come from the totals
// kept per day; with a category that every sold product is in, from the
// rows: the two replies are the same for every filter the days answer,
// after each kind of write.
TEST_F(ReportesVentasDetalle, LasCifrasDeLosDiasSonLasDeLasFilas) {
  const int64_t gravado = producto("Gravado", 100, 1, {{"iva_porcentaje", 15.0}});
  const int64_t varios = producto("Suelto", 100, 0);
  sql("INSERT INTO categorias (nombre) VALUES ('Todo')");
  const int64_t todo = sql_int("SELECT MAX(id) FROM categorias");
  sql("UPDATE productos SET categoria_id = " + std::to_string(todo));
  const int64_t ana = cliente_con_credito("Ana");
  int64_t mixta = 0, tarjeta = 0, dos_lineas = 0;
  struct Paso {
    std::string nombre;
    std::function<void()> hacer;
  };
  const std::vector<Paso> pasos = {
      {"ventas de dos cajeros y formas",
       [&] {
         dos_lineas = venta_el("2026-03-02 09:00:00",
                               pedido(json::array({linea(gravado, 1, 8, 15), linea(varios, 1, 1.4, 0, 0.5)})), "ana");
         venta_el("2026-03-02 10:00:00", pedido(json::array({linea(varios, 3, 2.35)}), "TRANSFER"), "beto");
         json t = pedido(json::array({linea(gravado, 2, 4.35, 15, 0.37)}), "TARJETA");
         t["referencia_pago"] = "V-1";
         t["tipo_documento"] = "FACTURA";
         tarjeta = venta_el("2026-03-03 11:00:00", t, "ana");
       }},
      {"venta mixta con dos partes de una forma",
       [&] {
         mixta = venta_el("2026-03-04 12:00:00",
                          pedido_mixto(json::array({linea(varios, 10, 1)}), {{"EFECTIVO", 4}, {"TARJETA", 6}}), "beto");
         sql("INSERT INTO pagos_venta (venta_id, forma_pago, monto) VALUES (" + std::to_string(mixta) + ", 'EFECTIVO', 0.005)");
       }},
      {"venta a credito y una anulada",
       [&] {
         json f = pedido(json::array({linea(varios, 1, 30)}), "CREDITO");
         f["es_fiado"] = true;
         f["cliente_id"] = ana;
         venta_el("2026-03-05 09:00:00", f, "ana");
         const int64_t v = venta_de("2026-03-05 10:00:00", 12.5, "beto");
         a_las("2026-03-05 10:30:00", [&] { anular(v); });
       }},
      {"parte cubierta por abonos",
       [&] {
         sql("INSERT INTO pagos_venta (venta_id, forma_pago, monto) VALUES (" + std::to_string(mixta) + ", 'abono', 2)");
       }},
      {"descuento de linea de fracciones y factura autorizada",
       [&] {
         sql("UPDATE venta_detalles SET descuento = descuento + 0.434783 WHERE venta_id = " + std::to_string(tarjeta));
         sql("UPDATE ventas SET estado_sri = 'AUTORIZADA', descuento = 0.005 WHERE id = " + std::to_string(tarjeta));
       }},
      {"venta de otro dia y de otro cajero",
       [&] { sql("UPDATE ventas SET fecha = datetime(fecha, '+2 days'), usuario = 'beto' WHERE id = " + std::to_string(tarjeta)); }},
      {"parte quitada y linea borrada",
       [&] {
         sql("DELETE FROM pagos_venta WHERE venta_id = " + std::to_string(mixta) + " AND forma_pago = 'abono'");
         sql("DELETE FROM venta_detalles WHERE id = (SELECT MAX(id) FROM venta_detalles WHERE venta_id = " +
             std::to_string(dos_lineas) + ")");
       }},
      {"venta borrada", [&] { sql("DELETE FROM ventas WHERE id = " + std::to_string(mixta)); }},
  };
  const std::vector<json> filtros = {json::object(),
                                     {{"incluirAnuladas", true}},
                                     {{"cajero", "beto"}},
                                     {{"formaPago", "MIXTO"}},
                                     {{"formaPago", "EFECTIVO"}, {"incluirAnuladas", true}},
                                     {{"tipoDocumento", "FACTURA"}},
                                     {{"cajero", "ana"}, {"tipoDocumento", "NOTA_VENTA"}}};
  for (const auto& paso : pasos) {
    SCOPED_TRACE(paso.nombre);
    paso.hacer();
    // Every product the sales hold, the ones made for a case too.
    sql("UPDATE productos SET categoria_id = " + std::to_string(todo));
    for (const json& filtro : filtros) {
      json por_categoria = filtro;
      por_categoria["categoriaId"] = todo;
      const json dias = filtrable(filtro), filas = filtrable(por_categoria);
      for (auto it = filas.begin(); it != filas.end(); ++it)
        EXPECT_EQ(dias[it.key()].dump(), it.value().dump()) << filtro.dump() << " " << it.key();
    }
  }
}

TEST_F(ReportesVentasDetalle, ElSubtotalDeCadaVentaJuntaSusLineasConYSinIva) {
  struct Caso {
    const char* que;
    double sin_iva, con_iva, esperado;
  };
  const std::vector<Caso> casos = {
      {"toda al 15 %", 0, 20.0, 20.0},
      {"toda al 0 %", 4.5, 0, 4.5},
      {"mezclada, sumada en centavos", 0.1, 0.2, 0.3},
  };
  const int64_t gravado = producto("Gravado", 100, 1, {{"iva_porcentaje", 15.0}});
  const int64_t exento = producto("Exento", 100, 1);
  // A sale of the base at 0 % on one line and the base at 15 % on another.
  const auto lineas = [&](double sin_iva, double con_iva) {
    json items = json::array();
    if (sin_iva > 0) items.push_back(linea(exento, 1, sin_iva));
    if (con_iva > 0) items.push_back(linea(gravado, 1, con_iva, 15));
    return items;
  };
  std::vector<int64_t> creadas;
  for (const auto& c : casos) creadas.push_back(venta_el("2026-03-02 09:00:00", pedido(lineas(c.sin_iva, c.con_iva))));
  // A voided sale is listed with its subtotal but adds nothing to the footer.
  const int64_t anulada = venta_el("2026-03-02 10:00:00", pedido(lineas(100, 700)));
  a_las("2026-03-02 10:30:00", [&] { anular(anulada); });
  json r = filtrable({{"incluirAnuladas", true}});
  for (std::size_t i = 0; i < casos.size(); ++i) {
    auto fila = std::find_if(r["ventas"].begin(), r["ventas"].end(), [&](const json& v) { return v["id"] == creadas[i]; });
    ASSERT_NE(fila, r["ventas"].end()) << casos[i].que;
    EXPECT_EQ((*fila)["subtotal"].get<double>(), casos[i].esperado) << casos[i].que;
  }
  EXPECT_EQ(r["ventas"][0]["subtotal"].get<double>(), 800.0);
  EXPECT_EQ(r["subtotal_global"].get<double>(), 24.8);
}

TEST_F(ReportesVentasDetalle, CadaFiltroSeAplicaEnLaConsulta) {
  int64_t ana = cliente("Ana"), luis = cliente("Luis");
  int64_t bebidas = categoria_nueva("Bebidas");
  int64_t pan = categoria_nueva("Pan");
  int64_t cola = producto("Cola", 10, 1, {{"categoria_id", bebidas}});
  int64_t agua = producto("Agua", 10, 1, {{"categoria_id", bebidas}});
  int64_t pancito = producto("Pancito", 10, 1, {{"categoria_id", pan}});
  json p1 = pedido(json::array({linea(cola, 1, 2.5), linea(agua, 1, 2.5)}));  // two lines of the category: listed once
  p1["cliente_id"] = ana;
  int64_t v1 = venta_el("2026-03-02 09:00:00", p1, "ana");
  json p2 = pedido(json::array({linea(pancito, 2, 3)}), "TRANSFER");
  p2["tipo_documento"] = "FACTURA";
  int64_t v2 = venta_el("2026-03-03 09:00:00", p2, "beto");
  json p3 = pedido(json::array({linea(agua, 3, 2), linea(pancito, 1, 1)}), "TRANSFER");
  p3["cliente_id"] = luis;
  int64_t v3 = venta_el("2026-03-04 09:00:00", p3, "ana");
  json p4 = pedido(por(8));
  p4["tipo_documento"] = "FACTURA";
  int64_t v4 = venta_el("2026-03-04 09:00:00", p4, "ana");
  // Older versions stored sales without their user, or with an empty one
  // (which stays empty).
  ajustar_venta(v3, "usuario = NULL, usuario_id = NULL");
  ajustar_venta(v4, "usuario = '', usuario_id = NULL");

  struct Caso {
    const char* que;
    json args;
    std::vector<int64_t> esperados;
  };
  const std::vector<Caso> casos = {
      {"sin filtros; misma fecha, id mayor primero", json::object(), {v4, v3, v2, v1}},
      {"cajero", {{"cajero", "beto"}}, {v2}},
      {"cajero sin usuario", {{"cajero", "(sin usuario)"}}, {v3}},
      {"cajero vacío no filtra", {{"cajero", ""}}, {v4, v3, v2, v1}},
      {"cajero nulo no filtra", {{"cajero", nullptr}}, {v4, v3, v2, v1}},
      {"cliente", {{"clienteId", ana}}, {v1}},
      {"forma de pago", {{"formaPago", "TRANSFER"}}, {v3, v2}},
      {"tipo de documento", {{"tipoDocumento", "FACTURA"}}, {v4, v2}},
      {"categoría", {{"categoriaId", bebidas}}, {v3, v1}},
      {"todo a la vez", {{"cajero", "(sin usuario)"}, {"clienteId", luis}, {"formaPago", "TRANSFER"},
                         {"tipoDocumento", "NOTA_VENTA"}, {"categoriaId", pan}}, {v3}},
      {"un valor que no está", {{"formaPago", "transfer"}}, {}},
      {"rango invertido", {{"fechaDesde", "2026-03-31"}, {"fechaHasta", "2026-03-01"}}, {}},
      {"rango de un día con hora en el argumento", {{"fechaDesde", "2026-03-04 18:00"}, {"fechaHasta", "2026-03-04"}}, {v4, v3}},
  };
  for (const auto& c : casos) {
    json r = filtrable(c.args);
    EXPECT_EQ(ids(r), c.esperados) << c.que;
    EXPECT_EQ(r["num_ventas"], c.esperados.size()) << c.que;
  }
  // A sale found by its category keeps its whole figures.
  json r = filtrable({{"categoriaId", pan}});
  EXPECT_EQ(r["total_global"].get<double>(), 13.0);

  // An empty range: nothing, and no division.
  json vacio = filtrable({{"fechaDesde", "2025-01-01"}, {"fechaHasta", "2025-01-31"}});
  EXPECT_EQ(vacio["ventas"], json::array());
  EXPECT_EQ(vacio["por_forma_pago"], json::array());
  EXPECT_EQ(vacio["num_ventas"], 0);
  EXPECT_EQ(vacio["total_global"].get<double>(), 0.0);
  EXPECT_EQ(vacio["ticket_promedio"].get<double>(), 0.0);
}

TEST_F(ReportesVentasDetalle, ArgumentosYPermiso) {
  EXPECT_EQ(err("reporte_ventas_filtrable", {{"fechaHasta", "2026-03-01"}}),
            "Falta el campo «fechaDesde»");
  EXPECT_NE(err("reporte_ventas_filtrable", {{"fechaDesde", "2026-03-01"}, {"fechaHasta", "2026-03-01"}, {"clienteId", "3"}})
                .find("«clienteId"),
            std::string::npos);
  EXPECT_NE(err("reporte_ventas_filtrable",
                {{"fechaDesde", "2026-03-01"}, {"fechaHasta", "2026-03-01"}, {"incluirAnuladas", 1}})
                .find("«incluirAnuladas"),
            std::string::npos);

  const json rango = {{"fechaDesde", "2026-03-01"}, {"fechaHasta", "2026-03-31"}};
  for (const char* comando : {"reporte_ventas_filtrable", "reporte_ventas_filtros_disponibles", "reporte_ventas_por_cajero"}) {
    sesion_como(5, "Caja", "CAJERO");
    EXPECT_EQ(err(comando, rango), "No tiene permiso para ver reportes") << comando;
    sin_sesion();
    EXPECT_EQ(err(comando, rango), "Debe iniciar sesión") << comando;
    sesion_como(5, "Caja", "CAJERO", R"({"ver_reportes":true})");
    ok(comando, rango);
  }
}

// A shop with many sales: a cashier's, a payment form's or a customer's sales
// of a period are read through an index that holds that value, and no query
// of the report reads the sales table from end to end.
TEST_F(ReportesVentasDetalle, LosFiltrosLeenPorIndice) {
  venta_de("2026-03-02 09:00:00", 5);
  struct Caso {
    json args;
    std::string indice;
  };
  const std::vector<Caso> casos = {
      {{{"cajero", "ana"}}, "idx_pos_ventas_cajero_fecha"},
      {{{"cajero", "(sin usuario)"}}, "idx_pos_ventas_cajero_fecha"},
      {{{"formaPago", "EFECTIVO"}}, "idx_pos_ventas_forma_pago_fecha"},
      {{{"clienteId", 1}}, "idx_ventas_cliente"},
      {json::object(), "idx_ventas_fecha"},
      {{{"categoriaId", 1}}, "idx_ventas_fecha"},
  };
  for (const auto& c : casos) {
    json args = c.args;
    args["fechaDesde"] = "2026-03-01";
    args["fechaHasta"] = "2026-03-31";
    auto sentencias = sentencias_de(*ctx_.db, [&] { ok("reporte_ventas_filtrable", args); });
    bool visto = false;
    for (const auto& s : sentencias) {
      if (s.find("FROM ventas v") == std::string::npos || lee_anulaciones_en_su_dia(s)) continue;
      visto = true;
      std::string plan = plan_de(*ctx_.db, s);
      EXPECT_FALSE(recorre_entera(plan, "v")) << args.dump() << "\n" << plan;
      // The parts of split sales may be read through the payment form's
      // index or the split sales' own, which hold only those sales.
      const bool de_partes = s.find("pagos_venta") != std::string::npos &&
                             (plan.find("idx_pos_ventas_forma_pago_fecha") != std::string::npos ||
                              plan.find("idx_pos_ventas_partidas") != std::string::npos);
      EXPECT_TRUE(de_partes || plan.find(c.indice) != std::string::npos) << args.dump() << "\n" << plan;
    }
    EXPECT_TRUE(visto) << args.dump();
  }
  for (const char* comando : {"reporte_ventas_por_cajero", "reporte_ventas_filtros_disponibles"}) {
    auto sentencias = sentencias_de(*ctx_.db, [&] {
      ok(comando, {{"fechaDesde", "2026-03-01"}, {"fechaHasta", "2026-03-31"}});
    });
    for (const auto& s : sentencias) {
      if (s.find("FROM ventas") == std::string::npos) continue;
      std::string plan = plan_de(*ctx_.db, s);
      EXPECT_FALSE(recorre_entera(plan, "v") || recorre_entera(plan, "ventas")) << comando << "\n" << s << "\n" << plan;
    }
  }
}

// The filter lists read the kept totals along their keys (the report's per
// day, the sold lines' per month, week and day) and the products and
// categories by their ids, never the sales or their lines, so a year costs
// its days' keys and not its sales.
TEST_F(ReportesVentasDetalle, FiltrosDisponiblesLeenLosTotalesPorSusClaves) {
  venta_de("2026-03-02 09:00:00", 5);
  for (const auto& [desde, hasta] : {std::pair{"2026-03-02", "2026-03-02"}, {"2026-03-01", "2026-03-31"},
                                     {"2026-01-15", "2026-04-10"}, {"2000-01-01", "2999-12-31"}}) {
    auto sentencias = sentencias_de(*ctx_.db, [&] {
      ok("reporte_ventas_filtros_disponibles", {{"fechaDesde", desde}, {"fechaHasta", hasta}});
    });
    bool dias = false;
    for (const auto& s : sentencias) {
      if (s.rfind("SELECT", 0) != 0 || s.find("EXPLAIN") != std::string::npos) continue;
      const std::string plan = plan_de(*ctx_.db, s);
      // Only the list of sold products' ids is walked whole.
      std::istringstream lineas(plan);
      for (std::string l; std::getline(lineas, l);)
        if (l.find("SCAN") != std::string::npos) {
          EXPECT_TRUE(l.starts_with("SCAN vendidos") || l == "SCAN CONSTANT ROW") << desde << " " << s << "\n" << plan;
        }
      EXPECT_EQ(s.find("FROM ventas"), std::string::npos) << s;
      EXPECT_EQ(s.find("venta_detalles"), std::string::npos) << s;
      for (const char* tabla : {"pos_ventas_dia_filtro", "pos_ventas_mes_producto", "pos_ventas_semana_producto",
                                "pos_ventas_dia_producto"})
        if (s.find(std::string("FROM ") + tabla + " ") != std::string::npos ||
            s.find(std::string("FROM ") + tabla + "\n") != std::string::npos) {
          EXPECT_NE(plan.find(std::string("SEARCH ") + tabla), std::string::npos) << s << "\n" << plan;
        }
      dias = dias || s.find("pos_ventas_dia_filtro") != std::string::npos;
    }
    EXPECT_TRUE(dias) << desde;
  }
}

TEST_F(ReportesVentasDetalle, FiltrosDisponiblesDelRango) {
  int64_t bebidas = categoria_nueva("Bebidas");
  int64_t abarrotes = ok("crear_categoria", {{"categoria", {{"nombre", "Abarrotes"}, {"activo", false}}}}).get<int64_t>();
  int64_t limpieza = categoria_nueva("Limpieza");
  int64_t cola = producto("Cola", 10, 1, {{"categoria_id", bebidas}});
  int64_t arroz = producto("Arroz", 10, 1, {{"categoria_id", abarrotes}});
  int64_t jabon = producto("Jabon", 10, 1, {{"categoria_id", limpieza}});
  venta_el("2026-03-02 09:00:00", pedido(json::array({linea(cola, 1, 5)})), "beto");
  json factura = pedido(json::array({linea(arroz, 1, 5)}), "TRANSFER");
  factura["tipo_documento"] = "FACTURA";
  // Older versions stored a sale without its user.
  ajustar_venta(venta_el("2026-03-03 09:00:00", factura, "ana"), "usuario = NULL, usuario_id = NULL");
  const int64_t anulada =
      venta_el("2026-03-04 09:00:00", pedido_mixto(json::array({linea(jabon, 1, 5)}), {{"EFECTIVO", 2}, {"TARJETA", 3}}), "ana");
  a_las("2026-03-04 10:00:00", [&] { anular(anulada); });
  a_las("2026-03-05 09:00:00", [&] {
    como("zoe");
    borrador_id(pedido(json::array({linea(jabon, 1, 5)}), "CHEQUE"));
  });
  venta_fiada_el("2026-04-05 09:00:00", 5, cliente_con_credito("Yuri Cliente"), "yuri");

  json f = ok("reporte_ventas_filtros_disponibles", {{"fechaDesde", "2026-03-01"}, {"fechaHasta", "2026-03-31"}});
  EXPECT_EQ(f, (json{{"cajeros", {"(sin usuario)", "ana", "beto"}},
                     {"categorias", {{{"id", abarrotes}, {"nombre", "Abarrotes"}}, {{"id", bebidas}, {"nombre", "Bebidas"}}}},
                     {"formas_pago", {"EFECTIVO", "MIXTO", "TRANSFER"}},
                     {"tipos_documento", {"FACTURA", "NOTA_VENTA"}}}));
  EXPECT_EQ(ok("reporte_ventas_filtros_disponibles", {{"fechaDesde", "2025-03-01"}, {"fechaHasta", "2025-03-31"}}),
            (json{{"cajeros", json::array()}, {"categorias", json::array()}, {"formas_pago", json::array()},
                  {"tipos_documento", json::array()}}));
}

class ReportesPorCajero : public ReportesVentasDetalle {
 protected:
  json por_cajero(json args = {{"fechaDesde", "2026-03-01"}, {"fechaHasta", "2026-03-31"}}) {
    return ok("reporte_ventas_por_cajero", args);
  }
};

TEST_F(ReportesPorCajero, CifrasDeCadaCajero) {
  // Cola without VAT, bread at 15 %, tea without VAT.
  int64_t cola = producto("Cola", 100, 1, {{"unidad_medida", "LT"}}),
          pan = producto("Pan", 100, 1, {{"iva_porcentaje", 15.0}, {"unidad_medida", "KG"}}), te = producto("Te", 100, 1, {{"unidad_medida", "KG"}});
  const int64_t cliente = cliente_con_credito("Cliente Fiel");
  // The month's cash sessions, each closed by who counted it with the
  // difference the count left: closed by the user in the range (by name, or
  // by the opener when no closing user is recorded), on its last day; open;
  // outside; another user.
  abrir_el("2026-03-01 08:00:00", "otro");
  // An invoice of 3.20 without VAT and 32.00 at 15 %: 40.00.
  json f1 = pedido(json::array({linea(cola, 0.1, 32), linea(pan, 0.2, 160, 15)}));
  f1["tipo_documento"] = "FACTURA";
  int64_t a1 = venta_el("2026-03-02 09:00:00", f1, "ana");
  // What the tax authority's service answers to the emission (no service here).
  ajustar_venta(a1, "estado_sri = 'AUTORIZADA'");
  cerrar_el("2026-03-05 20:00:00", "ana", -2.5);
  abrir_el("2026-03-06 08:00:00", "ana");
  json f2 = pedido(json::array({linea(cola, 0.3, 100)}), "TRANSFER");
  f2["tipo_documento"] = "FACTURA";
  venta_el("2026-03-10 09:00:00", f2, "ana");
  json fiada = pedido(json::array({linea(te, 0.1, 315)}), "CREDITO", 0, 1.5);
  fiada["es_fiado"] = true;
  fiada["cliente_id"] = cliente;
  // Older versions stored a sale on credit as "FIADO".
  ajustar_venta(venta_el("2026-03-11 09:00:00", fiada, "ana"), "forma_pago = 'FIADO'");
  venta_de("2026-03-12 09:00:00", 10, "beto", "CHEQUE");
  venta_fiada_el("2026-03-13 09:00:00", 5, cliente, "beto");
  // Not sales: voided, a draft, a quotation, another month.
  const int64_t anulada = venta_de("2026-03-14 09:00:00", 999, "beto");
  a_las("2026-03-14 09:30:00", [&] { anular(anulada); });
  a_las("2026-03-14 10:00:00", [&] { borrador_id(pedido(por(999))); });
  a_las("2026-03-14 11:00:00", [&] { cotizacion_id(pedido(por(999))); });
  cerrar_el("2026-03-15 20:00:00", "ana", 0.01);  // a cent is no difference
  abrir_el("2026-03-16 08:00:00", "carla");
  cerrar_el("2026-03-20 20:00:00", "carla", 9);
  abrir_el("2026-03-21 08:00:00", "ana");
  const int64_t sin_usuario_de_cierre = cerrar_el("2026-03-31 23:00:00", "ana", 1.25);
  // Older versions did not record who closed a session.
  ajustar("caja", sin_usuario_de_cierre, "usuario_cierre = NULL");
  venta_de("2026-04-01 09:00:00", 999, "ana");
  cerrar_el("2026-04-01 10:00:00", "ana", 70);
  const int64_t abierta = abrir_el("2026-04-02 08:00:00", "ana");
  // A session an older version's interrupted closing left open with the
  // closing's figures: an open session counts nowhere whatever it holds.
  ajustar("caja", abierta, "cerrada_at = '2026-03-20 20:00:00', fecha_cierre = cerrada_at, diferencia = 50");

  json r = por_cajero();
  EXPECT_TRUE(ordenadas(r));
  ASSERT_EQ(r["cajeros"].size(), 2u);
  const json& ana = r["cajeros"][0];
  EXPECT_TRUE(ordenadas(ana));
  EXPECT_EQ(ana["cajero"], "ana");
  EXPECT_EQ(ana["num_ventas"], 3);
  EXPECT_EQ(ana["total"].get<double>(), 100.0);  // 40 + 30 + 30
  EXPECT_EQ(ana["ticket_promedio"].get<double>(), 33.33);
  EXPECT_EQ(ana["iva_total"].get<double>(), 4.8);
  EXPECT_EQ(ana["descuento_total"].get<double>(), 1.5);
  EXPECT_EQ(ana["total_efectivo"].get<double>(), 40.0);
  EXPECT_EQ(ana["total_transfer"].get<double>(), 30.0);
  EXPECT_EQ(ana["total_credito"].get<double>(), 30.0);
  EXPECT_EQ(ana["total_otros"].get<double>(), 0.0);
  EXPECT_EQ(ana["num_facturas"], 2);
  EXPECT_EQ(ana["num_facturas_autorizadas"], 1);
  EXPECT_EQ(ana["primera_venta"], "2026-03-02 09:00:00");
  EXPECT_EQ(ana["ultima_venta"], "2026-03-11 09:00:00");
  EXPECT_EQ(ana["unidades_vendidas"].get<double>(), 0.7);  // 0.1 + 0.2 + 0.3 + 0.1, exactly
  EXPECT_EQ(ana["top_producto"], "Cola");
  EXPECT_EQ(ana["top_producto_unidades"].get<double>(), 0.4);
  EXPECT_EQ(ana["cajas_cerradas"], 3);
  EXPECT_EQ(ana["descuadre_neto"].get<double>(), -1.25);
  const json& beto = r["cajeros"][1];
  EXPECT_EQ(beto["total"].get<double>(), 15.0);
  EXPECT_EQ(beto["total_otros"].get<double>(), 10.0);  // the cheque
  EXPECT_EQ(beto["total_credito"].get<double>(), 5.0);
  EXPECT_EQ(beto["top_producto"], "Varios");
  EXPECT_EQ(beto["top_producto_unidades"].get<double>(), 2.0);
  EXPECT_EQ(beto["unidades_vendidas"].get<double>(), 2.0);
  EXPECT_EQ(beto["cajas_cerradas"], 0);

  EXPECT_EQ(r["total_global"].get<double>(), 115.0);
  EXPECT_EQ(r["num_ventas_global"], 5);
  EXPECT_EQ(r["ticket_promedio_global"].get<double>(), 23.0);
  EXPECT_EQ(r["total_cajeros"], 2);
  // Carla sold nothing: her session counts nowhere.
  EXPECT_EQ(r["descuadre_neto_global"].get<double>(), -1.25);
  EXPECT_EQ(r["fecha_desde"], "2026-03-01");
}

TEST_F(ReportesPorCajero, SinUsuarioProductosBorradosYRangoVacio) {
  int64_t cola = producto("Cola");
  int64_t v = venta_el("2026-03-02 09:00:00", pedido(json::array({linea(cola, 2, 4)})), "ana");
  // Older versions stored a sale without its user.
  ajustar_venta(v, "usuario = NULL, usuario_id = NULL");
  int64_t borrado = producto("Temporal");
  venta_el("2026-03-03 09:00:00", pedido(json::array({linea(borrado, 5, 0.8)})), "luis");
  // Older versions deleted a product that had been sold.
  sql("PRAGMA foreign_keys = OFF");
  sql("DELETE FROM productos WHERE id = " + std::to_string(borrado));
  sql("PRAGMA foreign_keys = ON");
  const int64_t caja = cerrar_el("2026-03-05 20:00:00", "luis", 3);
  // Older versions kept a session without its user; it belongs to nobody here.
  ajustar("caja", caja, "usuario = NULL, usuario_cierre = NULL, usuario_id = NULL");

  json r = por_cajero();
  ASSERT_EQ(r["cajeros"].size(), 2u);
  EXPECT_EQ(r["cajeros"][0]["cajero"], "(sin usuario)");
  EXPECT_EQ(r["cajeros"][0]["unidades_vendidas"].get<double>(), 2.0);
  EXPECT_EQ(r["cajeros"][0]["top_producto"], "Cola");
  EXPECT_EQ(r["cajeros"][0]["cajas_cerradas"], 0);
  EXPECT_EQ(r["cajeros"][1]["cajero"], "luis");
  EXPECT_TRUE(r["cajeros"][1]["top_producto"].is_null());
  EXPECT_EQ(r["cajeros"][1]["unidades_vendidas"].get<double>(), 5.0);

  // Without dates every sale counts, and the dates used are answered.
  json todo = ok("reporte_ventas_por_cajero", json::object());
  EXPECT_EQ(todo["fecha_desde"], "1970-01-01");
  EXPECT_EQ(todo["fecha_hasta"], "2999-12-31");
  EXPECT_EQ(todo["num_ventas_global"], 2);
  EXPECT_EQ(ok("reporte_ventas_por_cajero", {{"fechaDesde", nullptr}, {"fechaHasta", nullptr}})["num_ventas_global"], 2);

  json vacio = por_cajero({{"fechaDesde", "2025-01-01"}, {"fechaHasta", "2025-01-31"}});
  EXPECT_EQ(vacio, (json{{"cajeros", json::array()},
                         {"descuadre_neto_global", 0.0},
                         {"fecha_desde", "2025-01-01"},
                         {"fecha_hasta", "2025-01-31"},
                         {"num_ventas_global", 0},
                         {"ticket_promedio_global", 0.0},
                         {"total_cajeros", 0},
                         {"total_global", 0.0}}));
  EXPECT_NE(err("reporte_ventas_por_cajero", {{"fechaDesde", 5}}).find("«fechaDesde"), std::string::npos);
}

// The difference a closing records is the counted cash less the expected cash
// of the one rule; the report adds those of the cashier's closings.
TEST_F(ReportesPorCajero, ElDescuadreEsElDelCierre) {
  // A session of user 1 with one cash sale, closed short as the front end does.
  abrir_caja();
  vender(pedido(json::array({linea(producto("Cola"), 2, 5)})));
  json cerrada = ok("cerrar_caja", {{"montoReal", 7.5}, {"motivoDescuadre", "faltan monedas"}});
  const double diferencia = cerrada["caja"]["diferencia"].get<double>();
  EXPECT_EQ(diferencia, -2.5);
  const std::string hoy = dia();
  json r = por_cajero({{"fechaDesde", hoy}, {"fechaHasta", hoy}});
  ASSERT_EQ(r["cajeros"].size(), 1u);
  EXPECT_EQ(r["cajeros"][0]["cajas_cerradas"], 1);
  EXPECT_EQ(r["cajeros"][0]["descuadre_neto"].get<double>(), diferencia);
  EXPECT_EQ(r["descuadre_neto_global"].get<double>(), diferencia);
}

}  // namespace
}  // namespace pos::test
