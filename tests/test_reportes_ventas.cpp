// The back office's sales figures: what a day, a range and the dashboard
// count, which documents never count, and a credit note's own signed XML.
#include <gtest/gtest.h>

#include "test_reportes_fixture.hpp"

namespace pos::test {
namespace {

class ReportesVentas : public ReportesTest {
 protected:
  std::string hoy() { return dia(); }
  std::string ayer() { return dia(-1); }

  json resumen(const std::string& fecha) { return ok("resumen_diario", json{{"fecha", fecha}}); }
};

TEST_F(ReportesVentas, SoloCuentanLasVentasReales) {
  int64_t pan = producto("Pan", 100, 0.4), leche = producto("Leche", 100, 1);
  // A sale of yesterday counts only for yesterday.
  venta_el(ayer() + " 10:00:00", pedido(json::array({linea(leche, 1, 100)})), "");
  vender(pedido(json::array({linea(pan, 5, 1)})));                          // 5, cash
  vender(pedido(json::array({linea(leche, 2, 3)}), "TRANSFER"));            // 6, transfer
  vender(json{{"items", json::array({linea(pan, 10, 1)})},                  // 10, mixed 4 cash + 6 transfer
              {"forma_pago", "MIXTO"},
              {"monto_recibido", 0},
              {"descuento", 0},
              {"es_fiado", false},
              {"tipo_documento", "NOTA_VENTA"},
              {"pagos", json::array({{{"forma_pago", "EFECTIVO"}, {"monto", 4}},
                                     {{"forma_pago", "TRANSFERENCIA"}, {"monto", 6}}})}});
  int64_t anulada = vender_id(pedido(json::array({linea(pan, 7, 1)})));
  ok("anular_venta", json{{"ventaId", anulada}, {"motivo", "error"}, {"efectivoDevuelto", true}});
  // Rows the sales table also keeps and that are not sales.
  cotizacion_id(pedido(json::array({linea(pan, 20, 1)})));
  borrador_id(pedido(json::array({linea(pan, 30, 1)})));
  json guia = pedido(json::array({linea(leche, 40, 1)}));
  guia["cliente_id"] = cliente("Destinatario");
  ok("guardar_guia_remision", {{"venta", guia}});

  json r = resumen(hoy());
  EXPECT_DOUBLE_EQ(r["total_ventas"].get<double>(), 21);
  EXPECT_EQ(r["num_ventas"], 3);
  EXPECT_DOUBLE_EQ(r["total_efectivo"].get<double>(), 9);
  EXPECT_DOUBLE_EQ(r["total_transferencia"].get<double>(), 12);
  // Pan costs 0.4 (15 sold for 15), leche 1 (2 sold for 6).
  EXPECT_NEAR(r["utilidad_bruta"].get<double>(), 15 - 6 + 6 - 2, 1e-9);
  EXPECT_DOUBLE_EQ(ok("resumen_diario_ayer", json::object())["total_ventas"].get<double>(), 100);

  json p = ok("resumen_periodo", json{{"fechaInicio", ayer()}, {"fechaFin", hoy()}});
  EXPECT_DOUBLE_EQ(p["total_ventas"].get<double>(), 121);
  EXPECT_EQ(p["num_ventas"], 4);
  EXPECT_DOUBLE_EQ(p["promedio_por_venta"].get<double>(), 121.0 / 4);

  json dias = ok("ventas_por_dia", json{{"fechaInicio", ayer()}, {"fechaFin", hoy()}});
  ASSERT_EQ(dias.size(), 2u);
  EXPECT_EQ(dias[0]["fecha"], ayer());
  EXPECT_DOUBLE_EQ(dias[1]["total"].get<double>(), 21);
  EXPECT_EQ(dias[1]["num_ventas"], 3);

  json top = ok("productos_mas_vendidos_reporte", json{{"fechaInicio", hoy()}, {"fechaFin", hoy()}, {"limite", 10}});
  ASSERT_EQ(top.size(), 2u);
  EXPECT_EQ(top[0]["nombre"], "Pan");
  EXPECT_DOUBLE_EQ(top[0]["cantidad_total"].get<double>(), 15);
  EXPECT_DOUBLE_EQ(top[1]["total_vendido"].get<double>(), 6);

  json ultimas = ok("ultimas_ventas_dia", json{{"limite", 2}});
  ASSERT_EQ(ultimas.size(), 2u);
  EXPECT_DOUBLE_EQ(ultimas[0]["total"].get<double>(), 10);
  EXPECT_EQ(ultimas[0]["cliente_nombre"], "CONSUMIDOR FINAL");  // the seeded final consumer
  EXPECT_EQ(ultimas[0]["forma_pago"], "MIXTO");

  // The range list leaves out the voided sale and keeps the other rows for their tabs.
  json lista = ok("listar_ventas_periodo", json{{"fechaInicio", hoy()}, {"fechaFin", hoy()}});
  EXPECT_EQ(lista.size(), 6u);
  for (const auto& v : lista) EXPECT_NE(v["id"], anulada);
}

TEST_F(ReportesVentas, FiadosYStockBajo) {
  abrir_caja();
  int64_t c = cliente_con_credito("Ana");
  int64_t p = producto("Saco", 3, 1, {{"stock_minimo", 5}});
  int64_t q = producto("Clavo", 10, 1, {{"stock_minimo", 10}});
  producto("Sin minimo", 0);
  producto("Servicio", 0, 1, {{"es_servicio", true}, {"stock_minimo", 5}});
  json venta = pedido(json::array({linea(p, 1, 30)}), "CREDITO");
  venta["es_fiado"] = true;
  venta["cliente_id"] = c;
  vender(venta);
  EXPECT_DOUBLE_EQ(resumen(hoy())["total_fiado"].get<double>(), 30);
  EXPECT_DOUBLE_EQ(ok("resumen_fiados_pendientes", json::object()).get<double>(), 30);

  json bajo = ok("alertas_stock_bajo", json::object());
  ASSERT_EQ(bajo.size(), 2u);
  EXPECT_EQ(bajo[0]["nombre"], "Saco");  // 2 of 5: the furthest below
  EXPECT_DOUBLE_EQ(bajo[0]["stock_actual"].get<double>(), 2);
  EXPECT_EQ(bajo[1]["nombre"], "Clavo");
}

TEST_F(ReportesVentas, ElXmlDeUnaNotaDeCreditoEsElSuyo) {
  abrir_caja();
  int64_t p = producto("Vaso");
  json venta = pedido(json::array({linea(p, 2, 5)}));
  venta["tipo_documento"] = "FACTURA";
  int64_t f = vender_id(venta);
  // What the tax authority's service answers to the emission (no service here).
  sql("UPDATE ventas SET estado_sri = 'AUTORIZADA', xml_firmado = '<factura/>' WHERE id = " + std::to_string(f));
  json nc = ok("registrar_nota_credito",
               json{{"nota", {{"venta_id", f}, {"motivo", "roto"}, {"items", json::array({{{"producto_id", p}, {"cantidad", 1}}})}}}});
  std::string id = std::to_string(nc["id"].get<int64_t>());
  EXPECT_EQ(err("obtener_xml_firmado_nc", json{{"ncId", nc["id"]}}), "No se encontro XML firmado para esta nota de credito");
  // What the note's signed emission writes (no service here).
  sql("UPDATE notas_credito SET xml_firmado = '<notaCredito/>' WHERE id = " + id);
  EXPECT_EQ(ok("obtener_xml_firmado_nc", json{{"ncId", nc["id"]}}), "<notaCredito/>");
  EXPECT_EQ(ok("obtener_xml_firmado", json{{"ventaId", f}}), "<factura/>");
}

// Every user's sales of a day or a range are the reports': a cashier without
// ver_reportes reads none of them (before, any signed-in user read the whole
// shop's year). The gross profit comes from costs: whoever may see reports
// but not costs reads it as 0, as a cost is read, and so does a cashier's
// own session summary.
TEST_F(ReportesVentas, LasVentasDeLaTiendaPidenReportesYLaUtilidadVerCostos) {
  int64_t pan = producto_nuevo("Pan", 2, 100, 0.5);
  caja_abierta(0);
  vender(pedido(json::array({linea(pan, 4, 2)})));  // 8 sold, 2 of cost
  const json rango = {{"fechaInicio", hoy()}, {"fechaFin", hoy()}};
  const std::vector<std::pair<const char*, json>> de_la_tienda = {
      {"resumen_diario", {{"fecha", hoy()}}},
      {"resumen_diario_ayer", json::object()},
      {"resumen_periodo", rango},
      {"listar_ventas_periodo", rango},
      {"ventas_por_dia", rango},
      {"productos_mas_vendidos_reporte", rango},
      {"ultimas_ventas_dia", json::object()},
      {"listar_notas_credito_dia", {{"fecha", hoy()}}},
  };
  sesion_como(5, "Caja", "CAJERO");
  for (const auto& [comando, args] : de_la_tienda) {
    SCOPED_TRACE(comando);
    auto r = invoke(comando, args);
    ASSERT_FALSE(r.has_value()) << r->dump();
    EXPECT_EQ(r.error().tipo, TipoError::Prohibido);
    EXPECT_EQ(r.error().texto(), "No tiene permiso para ver reportes");
  }
  struct Caso {
    const char* quien;
    std::string permisos;
    double utilidad;
  };
  for (const Caso& c : {Caso{"reportes sin costos", R"({"ver_reportes":true})", 0},
                        Caso{"reportes y costos", R"({"ver_reportes":true,"ver_costos":true})", 6}}) {
    SCOPED_TRACE(c.quien);
    sesion_como(5, "Caja", "CAJERO", c.permisos);
    EXPECT_DOUBLE_EQ(resumen(hoy())["utilidad_bruta"].get<double>(), c.utilidad);
    EXPECT_DOUBLE_EQ(ok("resumen_periodo", rango)["utilidad_bruta"].get<double>(), c.utilidad);
    EXPECT_DOUBLE_EQ(resumen(hoy())["total_ventas"].get<double>(), 8);
    for (const auto& [comando, args] : de_la_tienda) ok(comando, args);
  }
  // A cashier's own session: its sales figures, its profit only with
  // ver_costos (every sale here is of bread, 2.00 for a cost of 0.50).
  struct Cajero {
    int64_t id;
    std::string permisos;
    double parte_de_utilidad;
  };
  for (const Cajero& c : {Cajero{5, "{}", 0}, Cajero{6, R"({"ver_costos":true})", 0.75}}) {
    SCOPED_TRACE(c.permisos);
    sql("UPDATE caja SET estado = 'CERRADA' WHERE estado = 'ABIERTA'");
    sesion_como(c.id, "Cajero " + std::to_string(c.id), "CAJERO", c.permisos);
    ok("abrir_caja", {{"montoInicial", 0}});
    vender(pedido(json::array({linea(pan, 4, 2)})));
    const json s = ok("resumen_sesion_caja");
    const double total = s["total_ventas"].get<double>();
    EXPECT_GE(total, 8);
    EXPECT_DOUBLE_EQ(s["utilidad_bruta"].get<double>(), total * c.parte_de_utilidad);
  }
}

}  // namespace
}  // namespace pos::test
