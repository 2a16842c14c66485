// Reports of a busy shop's ranges: the reply holds the figures of the whole
// range and one page of its rows; the figures never depend on the page. And
// what every summary shows of a sale: its line discounts among the
// discounts, a card payment on the card's line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/planes_consulta.hpp"
#include "test_reportes_fixture.hpp"

namespace pos::test {
namespace {

class ReportesPaginas : public ReportesTest {
 protected:
  json filtrable(json args) {
    args["fechaDesde"] = "2026-03-01";
    args["fechaHasta"] = "2026-03-31";
    return ok("reporte_ventas_filtrable", args);
  }
  static std::vector<int64_t> ids(const json& r) {
    std::vector<int64_t> out;
    for (const auto& v : r["ventas"]) out.push_back(v["id"].get<int64_t>());
    return out;
  }
};

TEST_F(ReportesPaginas, LaVentaFiltrableDaLasCifrasDelRangoYUnaPagina) {
  // Seven sales over three days, one voided, and one of another month.
  std::vector<int64_t> v;
  v.push_back(venta_de("2026-03-02 09:00:00", 10.10, "ana"));
  v.push_back(venta_de("2026-03-02 10:00:00", 20.20, "ana", "TARJETA"));
  v.push_back(venta_de("2026-03-05 09:00:00", 1.00, "beto"));
  v.push_back(venta_de("2026-03-05 11:00:00", 2.00, "beto"));
  a_las("2026-03-05 11:30:00", [&] { anular(v.back()); });
  v.push_back(venta_el("2026-03-05 12:00:00", pedido_mixto(por(30), {{"EFECTIVO", 12}, {"TARJETA", 18}}), "ana"));
  v.push_back(venta_de("2026-03-09 08:00:00", 3.30, "ana"));
  v.push_back(venta_de("2026-03-09 09:00:00", 4.40, "ana"));
  venta_de("2026-04-01 09:00:00", 500, "ana");

  const json uno = filtrable({{"porPagina", 3}, {"incluirAnuladas", true}});
  EXPECT_EQ(ids(uno), (std::vector<int64_t>{v[6], v[5], v[4]}));
  EXPECT_EQ(uno["pagina"], 1);
  EXPECT_EQ(uno["por_pagina"], 3);
  EXPECT_EQ(uno["total_filas"], 7);  // the voided sale is listed
  const json dos = filtrable({{"porPagina", 3}, {"pagina", 2}, {"incluirAnuladas", true}});
  EXPECT_EQ(ids(dos), (std::vector<int64_t>{v[3], v[2], v[1]}));
  const json tres = filtrable({{"porPagina", 3}, {"pagina", 3}, {"incluirAnuladas", true}});
  EXPECT_EQ(ids(tres), (std::vector<int64_t>{v[0]}));
  const json despues = filtrable({{"porPagina", 3}, {"pagina", 9}, {"incluirAnuladas", true}});
  EXPECT_EQ(despues["ventas"], json::array());

  // Every page carries the same figures: those of the whole range.
  for (const json* r : {&uno, &dos, &tres, &despues}) {
    EXPECT_EQ((*r)["num_ventas"], 6);
    EXPECT_EQ((*r)["total_global"].get<double>(), 69.0);
    EXPECT_EQ((*r)["ticket_promedio"].get<double>(), 11.5);
    EXPECT_EQ((*r)["por_dia"], (json::array({{{"dia", "2026-03-02"}, {"num_ventas", 2}, {"total", 30.3}},
                                             {{"dia", "2026-03-05"}, {"num_ventas", 2}, {"total", 31.0}},
                                             {{"dia", "2026-03-09"}, {"num_ventas", 2}, {"total", 7.7}}})));
    // The split sale in each of its forms.
    EXPECT_EQ((*r)["por_forma_pago"], (json::array({{{"forma_pago", "TARJETA"}, {"num_ventas", 2}, {"total", 38.2}},
                                                    {{"forma_pago", "EFECTIVO"}, {"num_ventas", 5}, {"total", 30.8}}})));
  }
  // Without the voided ones the list is one shorter; the figures stay.
  const json sin = filtrable(json::object());
  EXPECT_EQ(sin["total_filas"], 6);
  EXPECT_EQ(sin["por_pagina"], 100);
  EXPECT_EQ(sin["ventas"].size(), 6u);
  EXPECT_EQ(sin["total_global"], uno["total_global"]);
  // A filter narrows the figures as it narrows the list.
  const json beto = filtrable({{"cajero", "beto"}, {"incluirAnuladas", true}});
  EXPECT_EQ(beto["total_filas"], 2);
  EXPECT_EQ(beto["num_ventas"], 1);
  EXPECT_EQ(beto["total_global"].get<double>(), 1.0);

  // A page is at least one row and at most 500; a page before the first is the first.
  struct Caso {
    json args;
    int64_t por_pagina, pagina;
  };
  for (const auto& c : std::vector<Caso>{{{{"porPagina", 0}}, 1, 1},
                                         {{{"porPagina", -4}}, 1, 1},
                                         {{{"porPagina", 100000}}, 500, 1},
                                         {{{"pagina", 0}}, 100, 1},
                                         {{{"pagina", -2}}, 100, 1}}) {
    const json r = filtrable(c.args);
    EXPECT_EQ(r["por_pagina"], c.por_pagina) << c.args.dump();
    EXPECT_EQ(r["pagina"], c.pagina) << c.args.dump();
  }
}

// A sale's discount on the reports is its own and its lines' together, as
// the invoice adds them up: 2.00 off the sale and 2.91 off its lines is
// 4.91 given.
TEST_F(ReportesPaginas, LosDescuentosDeLineaCuentanEnLosDescuentos) {
  const int64_t p = producto_nuevo("Queso", 5, 100, 1, {{"codigo", "P1"}});
  venta_el("2026-03-02 09:00:00", pedido(json::array({linea(p, 3, 5, 0, 1.41), linea(p, 2, 5, 0, 1.50)}), "EFECTIVO", 0, 2.00));
  venta_el("2026-03-03 09:00:00", pedido(por(5.25), "EFECTIVO", 0, 0.25));

  const json r = filtrable(json::object());
  EXPECT_EQ(r["descuento_global"].get<double>(), 5.16);
  ASSERT_EQ(r["ventas"].size(), 2u);
  EXPECT_EQ(r["ventas"][1]["descuento"].get<double>(), 4.91);
  EXPECT_EQ(r["ventas"][0]["descuento"].get<double>(), 0.25);
  const json cajeros = ok("reporte_ventas_por_cajero", json{{"fechaDesde", "2026-03-01"}, {"fechaHasta", "2026-03-31"}});
  ASSERT_EQ(cajeros["cajeros"].size(), 1u);
  EXPECT_EQ(cajeros["cajeros"][0]["descuento_total"].get<double>(), 5.16);
}

// The report by cashier splits a split payment into its forms, the card's
// on a line of its own, as a card sale's whole total is; "otros" keeps only
// what is none of them.
TEST_F(ReportesPaginas, ElReportePorCajeroTieneSuLineaDeTarjeta) {
  venta_de("2026-03-02 09:00:00", 10, "ana", "TARJETA");
  venta_el("2026-03-02 10:00:00", pedido_mixto(por(30), {{"EFECTIVO", 5}, {"TARJETA", 20}, {"CHEQUE", 5}}), "ana");
  venta_de("2026-03-02 11:00:00", 7, "ana", "CHEQUE");
  const json r = ok("reporte_ventas_por_cajero", json{{"fechaDesde", "2026-03-01"}, {"fechaHasta", "2026-03-31"}});
  ASSERT_EQ(r["cajeros"].size(), 1u);
  const json& ana = r["cajeros"][0];
  EXPECT_EQ(ana["total"].get<double>(), 47.0);
  EXPECT_EQ(ana["total_tarjeta"].get<double>(), 30.0);
  EXPECT_EQ(ana["total_efectivo"].get<double>(), 5.0);
  EXPECT_EQ(ana["total_otros"].get<double>(), 12.0);  // the cheques
}

// The money book of a period: its totals over the whole period, its
// movements one page at a time, newest first, none on two pages.
TEST_F(ReportesPaginas, ElLibroDeMovimientosPagina) {
  for (int i = 0; i < 5; ++i) venta_de("2026-03-0" + std::to_string(i + 1) + " 09:00:00", 10 + i, "ana");
  a_las("2026-03-03 12:00:00", [&] {
    gasto_nuevo("Luz", 3.33);
    gasto_nuevo("Agua", 1.11);
  });
  const auto libro = [&](json extra) {
    extra["fechaDesde"] = "2026-03-01";
    extra["fechaHasta"] = "2026-03-31";
    return ok("listar_libro_movimientos", extra);
  };
  std::vector<std::string> vistos;
  for (int pagina = 1; pagina <= 3; ++pagina) {
    const json r = libro({{"pagina", pagina}, {"porPagina", 3}});
    EXPECT_EQ(r["total_filas"], 7);
    EXPECT_EQ(r["total_ingresos"].get<double>(), 60.0);
    EXPECT_EQ(r["total_egresos"].get<double>(), 4.44);
    EXPECT_EQ(r["pagina"], pagina);
    for (const auto& m : r["movimientos"]) vistos.push_back(m["fecha"].get<std::string>() + " " + m["descripcion"].get<std::string>());
  }
  // A sale without a customer is the final consumer's, named as its record is.
  EXPECT_EQ(vistos, (std::vector<std::string>{"2026-03-05 09:00:00 CONSUMIDOR FINAL", "2026-03-04 09:00:00 CONSUMIDOR FINAL",
                                              "2026-03-03 12:00:00 Agua", "2026-03-03 12:00:00 Luz",
                                              "2026-03-03 09:00:00 CONSUMIDOR FINAL", "2026-03-02 09:00:00 CONSUMIDOR FINAL",
                                              "2026-03-01 09:00:00 CONSUMIDOR FINAL"}));
  EXPECT_EQ(libro(json::object())["por_pagina"], 100);
  EXPECT_EQ(libro({{"porPagina", 9999}})["por_pagina"], 500);
}

// On a shop-sized database every statement of the paged reports, of the
// sales export and of the cash session's summary reads its big tables
// through an index.
TEST_F(ReportesPaginas, LasPaginasYLaExportacionLeenPorIndice) {
  const int64_t p = producto_nuevo("Queso", 5, 100, 1, {{"codigo", "P1"}});
  // Thousands of rows for the planner alone, whose figures no case reads:
  // written in bulk, past the commands.
  sql(R"(WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < 3000)
         INSERT INTO ventas (numero, fecha, total, usuario, forma_pago)
         SELECT 'X-' || i, date('2024-01-01', '+' || (i % 900) || ' days'), 1, 'ana',
                CASE WHEN i % 7 = 0 THEN 'MIXTO' ELSE 'EFECTIVO' END FROM k)");
  sql("INSERT INTO venta_detalles (venta_id, producto_id, cantidad, precio_unitario, subtotal, descuento) "
      "SELECT id, " + std::to_string(p) + ", 1, 1, 1, 0.1 FROM ventas WHERE numero LIKE 'X-%'");
  sql("INSERT INTO pagos_venta (venta_id, forma_pago, monto) SELECT id, 'TARJETA', 1 FROM ventas WHERE forma_pago = 'MIXTO'");
  sql(R"(WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < 3000)
         INSERT INTO gastos (descripcion, monto, fecha) SELECT 'g', 1, date('2024-01-01', '+' || (i % 900) || ' days') FROM k)");
  sql("ANALYZE");
  const json rango{{"fechaDesde", "2025-03-01"}, {"fechaHasta", "2025-03-31"}};
  json exportar = rango;
  exportar["ruta"] = "ventas.csv";
  exportar["formato"] = "csv";
  json pagina = rango;
  pagina["pagina"] = 3;
  pagina["porPagina"] = 10;
  const std::vector<std::pair<std::string, json>> llamadas = {
      {"reporte_ventas_filtrable", pagina},
      {"listar_libro_movimientos", pagina},
      {"exportar_reporte_ventas", exportar},
      {"reporte_ventas_por_cajero", rango},
      {"resumen_sesion_caja", json::object()},
  };
  for (const auto& [comando, args] : llamadas) {
    auto sentencias = sentencias_de(*ctx_.db, [&] { ok(comando, args); });
    ASSERT_FALSE(sentencias.empty()) << comando;
    for (const auto& s : sentencias) {
      const std::string plan = plan_de(*ctx_.db, s);
      for (const std::string t : {"ventas", "v", "venta_detalles", "vd", "pagos_venta", "pv", "gastos", "g", "notas_credito", "nc"})
        EXPECT_FALSE(recorre_entera(plan, t)) << comando << ": " << s << "\n" << plan;
    }
  }
}

}  // namespace
}  // namespace pos::test
