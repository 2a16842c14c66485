// A month's reports are what they were when it ended: a sale of January
// voided in February stays in January's figures, and February's take it off
// on the day of the void. Every command of the registry that reads a period
// (its arguments name one) is asked about January before and after the void.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "db/esquema.hpp"
#include "db/totales_cajero.hpp"
#include "db/totales_iva.hpp"
#include "db/totales_libro.hpp"
#include "support/reportes_de_periodo.hpp"
#include "support/planes_consulta.hpp"
#include "support/tienda.hpp"
#include "util/reloj.hpp"

namespace pos::test {
namespace {

// Every row of the sales' totals kept per day, as text.
std::string totales_guardados(Conn& c) {
  std::string out;
  for (const char* tabla :
       {"pos_ventas_dia", "pos_ventas_dia_producto", "pos_ventas_dia_costo", "pos_ventas_mes_producto",
        "pos_ventas_semana_producto", "pos_fiado_dia", "pos_ventas_dia_partes", "pos_ventas_dia_filtro",
        "pos_ventas_dia_filtro_partes", "pos_ventas_dia_cajero", "pos_ventas_dia_cajero_producto",
        "pos_ventas_mes_cajero_producto", "pos_ventas_anio_cajero_producto", "pos_ventas_dia_iva",
        "pos_ventas_dia_iva_tarifa", "pos_ventas_dia_libro"}) {
    out += std::string(tabla) + ":\n";
    auto st = c.prepare(std::string("SELECT * FROM ") + tabla + " ORDER BY 1, 2, 3");
    while (st.step()) {
      for (int i = 0; !st.column_name(i).empty(); ++i) out += (st.is_null(i) ? std::string("NULL") : st.text(i)) + "/";
      out += "\n";
    }
  }
  return out;
}

class MesDeclarado : public TiendaTest {
 protected:
  MesDeclarado() {
    sesion_admin();
    categoria_ = categoria_nueva("Bebidas");
    cafe_ = producto_nuevo("Cafe", 10, 100, 4, {{"iva_porcentaje", 15.0}, {"categoria_id", categoria_}});
    pan_ = producto_nuevo("Pan", 0.25, 500, 0.1);
    cliente_ = cliente_nuevo("Ana Cliente", "1710034065");
    banco_ = cuenta_banco_nueva("Banco del Barrio");
    configurar({{"ruc", "1790012344001"}, {"nombre_negocio", "Panadería del Barrio"}});
  }
  ~MesDeclarado() override { reloj::soltar(); }

  void a_la_hora(const std::string& cuando) { ASSERT_TRUE(reloj::fijar_local(cuando)) << cuando; }

  // Every period command's answer about the period, by command: each must
  // answer.
  std::map<std::string, json> respuestas(const PeriodoPedido& p) {
    std::map<std::string, json> out;
    const std::map<std::string, json> propios = {{"productoId", cafe_}, {"bancoId", banco_}};
    for (const auto& [comando, campos] : comandos_de_periodo(reg_.typescript())) {
      if (comandos_de_hoy().contains(comando)) continue;
      std::string falta;
      const auto args = argumentos_del_periodo(comando, campos, p, propios, &falta);
      if (!args) {
        ADD_FAILURE() << comando << ": el campo " << falta << " no tiene valor en la prueba";
        continue;
      }
      auto r = invoke(comando, *args);
      EXPECT_TRUE(r.has_value()) << comando << ": " << (r ? "" : r.error().texto());
      out[comando] = r ? cifras_del_periodo(*r) : json(r.error().texto());
    }
    return out;
  }

  int64_t categoria_ = 0, cafe_ = 0, pan_ = 0, cliente_ = 0, banco_ = 0;
};

const PeriodoPedido kEnero{"2027-01-01", "2027-01-31", 2027, 1};
const PeriodoPedido kFebrero{"2027-02-01", "2027-02-28", 2027, 2};

TEST_F(MesDeclarado, UnaVentaDeEneroAnuladaEnFebreroNoCambiaLosReportesDeEnero) {
  // January: sales of every kind of payment, one of them to a customer and
  // with a discounted line, one voided the same day (never counted), the
  // drawer closed at night.
  a_la_hora("2027-01-31 09:00:00");
  caja_abierta(50);
  const int64_t efectivo = vender_id(pedido(json::array({linea(pan_, 10, 0.25)}), "EFECTIVO", 2.5));
  const int64_t tarjeta = vender_id(pedido(json::array({linea(cafe_, 2, 10, 15)}), "TARJETA", 0));
  const int64_t mixta = vender_id(pedido_mixto(json::array({linea(cafe_, 1, 10, 15)}), {{"EFECTIVO", 5}, {"TARJETA", 6.5}}));
  json con_cliente = pedido(json::array({linea(cafe_, 1, 10, 15, 1), linea(pan_, 4, 0.25)}), "EFECTIVO", 20);
  con_cliente["cliente_id"] = cliente_;
  const int64_t del_cliente = vender_id(con_cliente);
  vender_id(pedido(json::array({linea(pan_, 8, 0.25)}), "EFECTIVO", 2));
  anular(vender_id(pedido(json::array({linea(cafe_, 3, 10, 15)}), "EFECTIVO", 34.5)));
  a_la_hora("2027-01-31 20:00:00");
  const double contado = ok("obtener_caja_abierta")["monto_esperado"].get<double>();
  cerrar(contado);
  const auto enero = respuestas(kEnero);
  ASSERT_FALSE(enero.empty());

  // February: the drawer opens, a sale, and the January sales are voided
  // (the cash handed back from February's drawer).
  a_la_hora("2027-02-01 09:00:00");
  caja_abierta(contado);
  vender_id(pedido(json::array({linea(pan_, 2, 0.25)}), "EFECTIVO", 0.5));
  for (const int64_t v : {efectivo, tarjeta, mixta, del_cliente})
    ok("anular_venta", {{"ventaId", v}, {"motivo", "cliente devolvió"}, {"efectivoDevuelto", true}});
  a_la_hora("2027-02-02 10:00:00");

  const auto otra_vez = respuestas(kEnero);
  for (const auto& [comando, antes] : enero)
    EXPECT_EQ(otra_vez.at(comando), antes) << comando << " cambió al anular en febrero ventas de enero: "
                                           << json::diff(antes, otra_vez.at(comando)).dump();

  // The totals the triggers kept through the voids are the ones built again
  // from the rows.
  {
    auto c = ctx_.db->lock();
    const std::string guardados = totales_guardados(*c);
    reconstruir_ventas_por_dia(*c);
    reconstruir_cobros_por_dia(*c);
    reconstruir_filtro_por_dia(*c);
    reconstruir_cajeros_por_dia(*c);
    reconstruir_iva_por_dia(*c);
    reconstruir_libro_por_dia(*c);
    EXPECT_EQ(totales_guardados(*c), guardados);
  }

  // February takes the voids off its own figures: January and February
  // together hold exactly the sales that stand.
  const json feb = ok("resumen_periodo", {{"fechaInicio", kFebrero.desde}, {"fechaFin", kFebrero.hasta}});
  const json ene = ok("resumen_periodo", {{"fechaInicio", kEnero.desde}, {"fechaFin", kEnero.hasta}});
  const auto total = [&](int64_t v) { return sql_num("SELECT total FROM ventas WHERE id = " + std::to_string(v)); };
  const double anuladas = total(efectivo) + total(tarjeta) + total(mixta) + total(del_cliente);
  const double con_cafe = total(tarjeta) + total(mixta) + total(del_cliente);
  const json juntos = ok("resumen_periodo", {{"fechaInicio", kEnero.desde}, {"fechaFin", kFebrero.hasta}});
  EXPECT_NEAR(ene["total_ventas"].get<double>(), anuladas + 2, 1e-9) << ene.dump();
  EXPECT_NEAR(feb["total_ventas"].get<double>(), 0.5 - anuladas, 1e-9) << feb.dump();
  EXPECT_NEAR(juntos["total_ventas"].get<double>(), 2 + 0.5, 1e-9) << juntos.dump();
  EXPECT_EQ(juntos["num_ventas"].get<int64_t>(), 2) << juntos.dump();
  const json iva_feb = ok("reporte_iva_mensual", {{"anio", 2027}, {"mes", 2}});
  const json iva_ene = ok("reporte_iva_mensual", {{"anio", 2027}, {"mes", 1}});
  EXPECT_NEAR(iva_ene["iva_ventas"].get<double>() + iva_feb["iva_ventas"].get<double>(), 0, 1e-9)
      << iva_ene.dump() << "\n" << iva_feb.dump();
  const json filtrable = ok("reporte_ventas_filtrable", {{"fechaDesde", kFebrero.desde}, {"fechaHasta", kFebrero.hasta}});
  EXPECT_NEAR(filtrable["total_global"].get<double>(), feb["total_ventas"].get<double>(), 1e-9) << filtrable.dump();
  const json con_filtro = ok("reporte_ventas_filtrable", {{"fechaDesde", kFebrero.desde}, {"fechaHasta", kFebrero.hasta},
                                                          {"categoriaId", categoria_}});
  EXPECT_NEAR(con_filtro["total_global"].get<double>(), -con_cafe, 1e-9) << con_filtro.dump();
}

// A sale voided within its own month leaves that month's figures, as it
// always has: it never counted.
TEST_F(MesDeclarado, UnaVentaAnuladaEnSuMesNoCuentaEnNingunDia) {
  a_la_hora("2027-01-10 09:00:00");
  caja_abierta(50);
  const int64_t v = vender_id(pedido(json::array({linea(cafe_, 1, 10, 15)}), "EFECTIVO", 11.5));
  a_la_hora("2027-01-20 09:00:00");
  ok("anular_venta", {{"ventaId", v}, {"motivo", "error"}, {"efectivoDevuelto", true}});
  for (const auto& [desde, hasta] : std::vector<std::pair<std::string, std::string>>{
           {"2027-01-10", "2027-01-10"}, {"2027-01-20", "2027-01-20"}, {"2027-01-01", "2027-01-31"}}) {
    const json r = ok("resumen_periodo", {{"fechaInicio", desde}, {"fechaFin", hasta}});
    EXPECT_EQ(r["total_ventas"].get<double>(), 0) << desde << " " << r.dump();
    EXPECT_EQ(r["num_ventas"].get<int64_t>(), 0) << desde << " " << r.dump();
  }
}

}  // namespace
}  // namespace pos::test
