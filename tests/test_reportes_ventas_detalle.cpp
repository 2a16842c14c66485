// The detailed sales reports: the filterable list with its figures, the
// values its filter lists offer, and the sales by cashier. Drafts, quotations
// and voided sales never count in a figure.
#include <gtest/gtest.h>

#include <algorithm>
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
  int64_t a = venta("2026-03-02 09:00:00", 10.10, "ana", {{"iva", 1.2}, {"descuento", 0.5}});
  int64_t b = venta("2026-03-02 10:00:00", 20.20, "beto",
                    {{"forma_pago", "TRANSFER"}, {"banco_id", banco}, {"referencia_pago", "T-1"}, {"cliente_id", ana}});
  int64_t c = venta("2026-03-31 23:59:59", 30.30, nullptr, {{"iva", 2.4}, {"observacion", "fin de mes"}});
  // Neither counts nor shows: a draft, a quotation, another month.
  venta("2026-03-03 10:00:00", 500, "ana", {{"tipo_estado", "BORRADOR"}});
  venta("2026-03-03 11:00:00", 600, "ana", {{"tipo_documento", "COTIZACION"}});
  venta("2026-04-01 00:00:00", 700, "ana");
  int64_t anulada = venta("2026-03-04 10:00:00", 800, "ana", {{"anulada", 1}, {"estado", "ANULADA"}});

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

  // A sale without customer nor user, and one with both and a bank account.
  const json& sin = r["ventas"][0];
  EXPECT_TRUE(ordenadas(sin));
  EXPECT_EQ(claves(sin).size(), 21u);
  EXPECT_TRUE(sin["cliente_id"].is_null());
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
  std::vector<int64_t> creadas;
  for (const auto& c : casos)
    creadas.push_back(venta("2026-03-02 09:00:00", c.sin_iva + c.con_iva, "ana",
                            {{"subtotal_sin_iva", c.sin_iva}, {"subtotal_con_iva", c.con_iva}}));
  // A voided sale is listed with its subtotal but adds nothing to the footer.
  venta("2026-03-02 10:00:00", 800, "ana",
        {{"anulada", 1}, {"estado", "ANULADA"}, {"subtotal_con_iva", 700.0}, {"subtotal_sin_iva", 100.0}});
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
  int64_t v1 = venta("2026-03-02 09:00:00", 5, "ana", {{"cliente_id", ana}});
  linea_venta(v1, cola, 1);
  linea_venta(v1, agua, 1);  // two lines of the category: listed once
  int64_t v2 = venta("2026-03-03 09:00:00", 6, "beto", {{"forma_pago", "TRANSFER"}, {"tipo_documento", "FACTURA"}});
  linea_venta(v2, pancito, 2);
  int64_t v3 = venta("2026-03-04 09:00:00", 7, nullptr, {{"cliente_id", luis}, {"forma_pago", "TRANSFER"}});
  linea_venta(v3, agua, 3);
  linea_venta(v3, pancito, 1);
  int64_t v4 = venta("2026-03-04 09:00:00", 8, "", {{"tipo_documento", "FACTURA"}});  // an empty user stays empty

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
            "invalid args `fechaDesde` for command `reporte_ventas_filtrable`: command reporte_ventas_filtrable missing "
            "required key fechaDesde");
  EXPECT_NE(err("reporte_ventas_filtrable", {{"fechaDesde", "2026-03-01"}, {"fechaHasta", "2026-03-01"}, {"clienteId", "3"}})
                .find("invalid args `clienteId`"),
            std::string::npos);
  EXPECT_NE(err("reporte_ventas_filtrable",
                {{"fechaDesde", "2026-03-01"}, {"fechaHasta", "2026-03-01"}, {"incluirAnuladas", 1}})
                .find("invalid args `incluirAnuladas`"),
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
  venta("2026-03-02 09:00:00", 5, "ana");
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
      if (s.find("FROM ventas v") == std::string::npos) continue;
      visto = true;
      std::string plan = plan_de(*ctx_.db, s);
      EXPECT_FALSE(recorre_entera(plan, "v")) << args.dump() << "\n" << plan;
      // The parts of split sales may be read through the payment form's
      // index, which holds only those sales.
      const bool de_partes = s.find("pagos_venta") != std::string::npos &&
                             plan.find("idx_pos_ventas_forma_pago_fecha") != std::string::npos;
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

TEST_F(ReportesVentasDetalle, FiltrosDisponiblesDelRango) {
  int64_t bebidas = categoria_nueva("Bebidas");
  int64_t abarrotes = ok("crear_categoria", {{"categoria", {{"nombre", "Abarrotes"}, {"activo", false}}}}).get<int64_t>();
  int64_t limpieza = categoria_nueva("Limpieza");
  int64_t cola = producto("Cola", 10, 1, {{"categoria_id", bebidas}});
  int64_t arroz = producto("Arroz", 10, 1, {{"categoria_id", abarrotes}});
  int64_t jabon = producto("Jabon", 10, 1, {{"categoria_id", limpieza}});
  linea_venta(venta("2026-03-02 09:00:00", 5, "beto"), cola, 1);
  linea_venta(venta("2026-03-03 09:00:00", 5, nullptr, {{"forma_pago", "TRANSFER"}, {"tipo_documento", "FACTURA"}}), arroz, 1);
  linea_venta(venta("2026-03-04 09:00:00", 5, "ana", {{"anulada", 1}, {"forma_pago", "MIXTO"}}), jabon, 1);
  linea_venta(venta("2026-03-05 09:00:00", 5, "zoe", {{"tipo_estado", "BORRADOR"}, {"forma_pago", "CHEQUE"}}), jabon, 1);
  venta("2026-04-05 09:00:00", 5, "yuri", {{"forma_pago", "CREDITO"}});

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
  // A closed cash session with the difference its closing recorded.
  void cierre(const std::string& cerrada, const json& usuario_cierre, const json& usuario, double diferencia,
              const std::string& estado = "CERRADA") {
    fila("caja", {{"estado", estado}, {"cerrada_at", cerrada}, {"fecha_cierre", cerrada},
                  {"usuario_cierre", usuario_cierre}, {"usuario", usuario}, {"diferencia", diferencia}});
  }
};

TEST_F(ReportesPorCajero, CifrasDeCadaCajero) {
  int64_t cola = producto("Cola"), pan = producto("Pan");
  int64_t a1 = venta("2026-03-02 09:00:00", 40, "ana", {{"tipo_documento", "FACTURA"}, {"estado_sri", "AUTORIZADA"}, {"iva", 4.8}});
  linea_venta(a1, cola, 0.1);
  linea_venta(a1, pan, 0.2);
  int64_t a2 = venta("2026-03-10 09:00:00", 30, "ana", {{"forma_pago", "TRANSFER"}, {"tipo_documento", "FACTURA"}});
  linea_venta(a2, cola, 0.3);
  venta("2026-03-11 09:00:00", 30, "ana", {{"forma_pago", "FIADO"}, {"descuento", 1.5}});
  venta("2026-03-12 09:00:00", 10, "beto", {{"forma_pago", "MIXTO"}});
  venta("2026-03-13 09:00:00", 5, "beto", {{"forma_pago", "CREDITO"}});
  // Not sales: voided, a draft, a quotation, another month.
  venta("2026-03-14 09:00:00", 999, "beto", {{"anulada", 1}});
  venta("2026-03-14 10:00:00", 999, "beto", {{"tipo_estado", "BORRADOR"}});
  venta("2026-03-14 11:00:00", 999, "beto", {{"tipo_documento", "COTIZACION"}});
  venta("2026-04-01 09:00:00", 999, "ana");
  // Cash sessions: closed by the user in the range (by name, or by the opener
  // when no closing user is recorded), on its last day; open; outside; another user.
  cierre("2026-03-05 20:00:00", "ana", "otro", -2.5);
  cierre("2026-03-31 23:00:00", nullptr, "ana", 1.25);
  cierre("2026-03-15 20:00:00", "ana", "ana", 0.01);  // a cent is no difference
  cierre("2026-03-20 20:00:00", "ana", "ana", 50, "ABIERTA");
  cierre("2026-04-01 08:00:00", "ana", "ana", 70);
  cierre("2026-03-20 20:00:00", "carla", "carla", 9);

  json r = por_cajero();
  EXPECT_TRUE(ordenadas(r));
  ASSERT_EQ(r["cajeros"].size(), 2u);
  const json& ana = r["cajeros"][0];
  EXPECT_TRUE(ordenadas(ana));
  EXPECT_EQ(ana["cajero"], "ana");
  EXPECT_EQ(ana["num_ventas"], 3);
  EXPECT_EQ(ana["total"].get<double>(), 100.0);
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
  EXPECT_EQ(ana["unidades_vendidas"].get<double>(), 0.6);  // 0.1 + 0.2 + 0.3, exactly
  EXPECT_EQ(ana["top_producto"], "Cola");
  EXPECT_EQ(ana["top_producto_unidades"].get<double>(), 0.4);
  EXPECT_EQ(ana["cajas_cerradas"], 3);
  EXPECT_EQ(ana["descuadre_neto"].get<double>(), -1.25);
  const json& beto = r["cajeros"][1];
  EXPECT_EQ(beto["total"].get<double>(), 15.0);
  EXPECT_EQ(beto["total_otros"].get<double>(), 10.0);
  EXPECT_EQ(beto["total_credito"].get<double>(), 5.0);
  EXPECT_TRUE(beto["top_producto"].is_null());
  EXPECT_EQ(beto["top_producto_unidades"].get<double>(), 0.0);
  EXPECT_EQ(beto["unidades_vendidas"].get<double>(), 0.0);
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
  int64_t v = venta("2026-03-02 09:00:00", 8, nullptr);
  linea_venta(v, cola, 2);
  int64_t borrado = producto("Temporal");
  int64_t w = venta("2026-03-03 09:00:00", 4, "luis");
  linea_venta(w, borrado, 5);
  sql("PRAGMA foreign_keys = OFF");
  sql("DELETE FROM productos WHERE id = " + std::to_string(borrado));
  sql("PRAGMA foreign_keys = ON");
  cierre("2026-03-05 20:00:00", nullptr, nullptr, 3);  // a session without user belongs to nobody here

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
  EXPECT_NE(err("reporte_ventas_por_cajero", {{"fechaDesde", 5}}).find("invalid args `fechaDesde`"), std::string::npos);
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
