// The owner's dashboard on a phone is the window's day: each figure is what
// the window's own report or home-screen command answers for the same shop.
#include <gtest/gtest.h>

#include <string>

#include "support/movil.hpp"

namespace pos {
namespace {

class MovilPanelTest : public test::MovilTest {};

TEST_F(MovilPanelTest, ElTableroEsElDeLosReportesDeLaVentana) {
  caja_abierta(10);
  const int64_t pan = producto_nuevo("Pan", 0.4, 100);
  const int64_t leche = producto_nuevo("Leche", 1, 3, 1, {{"stock_minimo", 5}});
  // A service keeps no stock: it is never low, whatever its figures say.
  producto_nuevo("Instalación", 20, 0, 0, {{"es_servicio", true}, {"stock_minimo", 5}});
  vender(pedido(json::array({linea(pan, 5, 1)})));
  vender(pedido(json::array({linea(leche, 2, 3)}), "TRANSFERENCIA"));
  // A split sale counts in each of its forms, with the part paid in it.
  vender(json{{"items", json::array({linea(pan, 10, 1)})},
              {"forma_pago", "MIXTO"},
              {"monto_recibido", 0},
              {"descuento", 0},
              {"es_fiado", false},
              {"tipo_documento", "NOTA_VENTA"},
              {"pagos", json::array({{{"forma_pago", "EFECTIVO"}, {"monto", 4}},
                                     {{"forma_pago", "TRANSFERENCIA"}, {"monto", 6}}})}});
  const int64_t cliente = cliente_nuevo("Empresa SA", "", {{"permite_credito", true}, {"limite_credito", 500}});
  venta_fiada(json::array({linea(pan, 7, 1)}), cliente);

  const std::string duena = telefono("Dueña", R"({"dueno_dashboard":true,"ver_reportes":true})");
  auto [e, r] = get(duena, "/api/v1/app/dashboard/hoy");
  ASSERT_EQ(e, 200) << r.dump();

  const std::string hoy = sql_text("SELECT date('now', 'localtime')");
  const json reporte = ok("reporte_ventas_filtrable", {{"fechaDesde", hoy}, {"fechaHasta", hoy}});
  EXPECT_EQ(r["ventas_hoy"]["count"], reporte["num_ventas"]);
  EXPECT_EQ(r["ventas_hoy"]["count"], 4);
  EXPECT_DOUBLE_EQ(r["ventas_hoy"]["total"].get<double>(), reporte["total_global"].get<double>());
  EXPECT_DOUBLE_EQ(r["ventas_hoy"]["total"].get<double>(), 28.0);
  EXPECT_DOUBLE_EQ(r["ventas_hoy"]["iva"].get<double>(), reporte["iva_global"].get<double>());
  EXPECT_DOUBLE_EQ(r["ventas_hoy"]["ticket_promedio"].get<double>(), 7.0);
  EXPECT_DOUBLE_EQ(r["ventas_hoy"]["ayer_total"].get<double>(), 0.0);
  // The payment forms as the report splits them, the largest first.
  ASSERT_EQ(r["formas_pago"].size(), reporte["por_forma_pago"].size()) << r["formas_pago"].dump();
  double suma = 0;
  for (size_t i = 0; i < r["formas_pago"].size(); ++i) {
    const json& f = r["formas_pago"][i];
    if (i > 0) { EXPECT_GE(r["formas_pago"][i - 1]["total"].get<double>(), f["total"].get<double>()); }
    suma += f["total"].get<double>();
    bool esta = false;
    for (const auto& x : reporte["por_forma_pago"])
      if (x["forma_pago"] == f["forma_pago"]) {
        esta = true;
        EXPECT_EQ(f["count"], x["num_ventas"]);
        EXPECT_DOUBLE_EQ(f["total"].get<double>(), x["total"].get<double>());
      }
    EXPECT_TRUE(esta) << f.dump();
    EXPECT_NE(f["forma_pago"], "MIXTO");
  }
  EXPECT_DOUBLE_EQ(suma, 28.0);
  // The best sellers of the home screen.
  const json top = ok("productos_mas_vendidos_reporte", {{"fechaInicio", hoy}, {"fechaFin", hoy}, {"limite", 5}});
  ASSERT_EQ(r["top_productos"].size(), top.size());
  for (size_t i = 0; i < top.size(); ++i) {
    EXPECT_EQ(r["top_productos"][i]["nombre"], top[i]["nombre"]);
    EXPECT_DOUBLE_EQ(r["top_productos"][i]["unidades"].get<double>(), top[i]["cantidad_total"].get<double>());
    EXPECT_DOUBLE_EQ(r["top_productos"][i]["importe"].get<double>(), top[i]["total_vendido"].get<double>());
  }
  EXPECT_EQ(r["top_productos"][0]["nombre"], "Pan");
  // Receivables and low stock as the window reports them.
  EXPECT_EQ(r["cxc"]["count"], 1);
  EXPECT_DOUBLE_EQ(r["cxc"]["total"].get<double>(), ok("reporte_cxc_por_cliente")[0]["saldo_pendiente"].get<double>());
  EXPECT_EQ(r["stock_critico_count"], ok("alertas_stock_bajo")["total"]);
  EXPECT_EQ(r["stock_critico_count"], 1);
  // The open drawer the phone's cash screen shows, with its running figures.
  auto [ec, rc] = get(duena, "/api/v1/app/caja/estado");
  ASSERT_EQ(ec, 200) << rc.dump();
  ASSERT_TRUE(rc["caja"].is_object()) << rc.dump();
  ASSERT_TRUE(r["caja"].is_object()) << r.dump();
  EXPECT_EQ(r["caja"]["id"], rc["caja"]["id"]);
  EXPECT_DOUBLE_EQ(r["caja"]["monto_inicial"].get<double>(), 10.0);
  EXPECT_DOUBLE_EQ(r["caja"]["monto_esperado"].get<double>(), rc["caja"]["monto_esperado"].get<double>());
}

}  // namespace
}  // namespace pos
