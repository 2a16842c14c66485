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
    fiado_ = cliente_con_credito("Luis Fiado", cedula_valida(7));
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

  // A service order of 23.00 (a part and the labour), 10.00 of it taken in
  // cash on 30 January and the rest charged by card on the 31st: the sale's
  // id, paid in a card part and a part its advance covers.
  int64_t venta_de_orden_con_anticipo() {
    a_la_hora("2027-01-30 12:00:00");
    const int64_t orden = ok("crear_orden_servicio", {{"orden", {{"equipo_descripcion", "Cafetera"},
                                                                  {"problema_reportado", "No calienta"}}}})
                              .get<int64_t>();
    ok("st_agregar_item_orden", {{"ordenId", orden}, {"descripcion", "Resistencia"}, {"cantidad", 1},
                                 {"precioUnitario", 15}, {"ivaPorcentaje", 0}, {"esServicio", false}});
    ok("st_agregar_item_orden", {{"ordenId", orden}, {"descripcion", "Mano de obra"}, {"cantidad", 1},
                                 {"precioUnitario", 8}, {"ivaPorcentaje", 0}, {"esServicio", true}});
    ok("st_recibir_abono", {{"ordenId", orden}, {"monto", 10}, {"formaPago", "EFECTIVO"}});
    ok("cambiar_estado_orden", {{"ordenId", orden}, {"nuevoEstado", "LISTO"}});
    a_la_hora("2027-01-31 09:30:00");
    return ok("cobrar_orden_servicio", {{"ordenId", orden}, {"pagos", {{{"forma_pago", "TARJETA"}, {"monto", 13}}}}})
        .get<int64_t>();
  }

  int64_t categoria_ = 0, cafe_ = 0, pan_ = 0, cliente_ = 0, banco_ = 0, fiado_ = 0;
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
  // On credit (its receivable opened), by bank transfer, and a service
  // order's sale partly paid by the advance taken on it the day before.
  const int64_t fiada = venta_fiada(json::array({linea(cafe_, 1, 10, 15), linea(pan_, 2, 0.25)}), fiado_);
  json por_banco = pedido(json::array({linea(cafe_, 2, 10, 15)}), "TRANSFERENCIA", 0);
  por_banco["banco_id"] = banco_;
  por_banco["referencia_pago"] = "TRF-0131";
  const int64_t transferida = vender_id(por_banco);
  json mixta_banco = pedido_mixto(json::array({linea(cafe_, 1, 10, 15)}), {{"EFECTIVO", 5}, {"TRANSFERENCIA", 6.5}});
  mixta_banco["pagos"][1]["banco_id"] = banco_;
  mixta_banco["pagos"][1]["referencia"] = "TRF-0131-B";
  const int64_t mixta_por_banco = vender_id(mixta_banco);
  const int64_t de_la_orden = venta_de_orden_con_anticipo();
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
  for (const int64_t v : {efectivo, tarjeta, mixta, del_cliente, fiada, transferida, mixta_por_banco, de_la_orden})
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
  const double anuladas = total(efectivo) + total(tarjeta) + total(mixta) + total(del_cliente) + total(fiada) +
                         total(transferida) + total(mixta_por_banco) + total(de_la_orden);
  const double con_cafe = total(tarjeta) + total(mixta) + total(del_cliente) + total(fiada) + total(transferida) +
                          total(mixta_por_banco);
  const json juntos = ok("resumen_periodo", {{"fechaInicio", kEnero.desde}, {"fechaFin", kFebrero.hasta}});
  EXPECT_NEAR(ene["total_ventas"].get<double>(), anuladas + 2, 1e-9) << ene.dump();
  EXPECT_NEAR(feb["total_ventas"].get<double>(), 0.5 - anuladas, 1e-9) << feb.dump();
  EXPECT_NEAR(juntos["total_ventas"].get<double>(), 2 + 0.5, 1e-9) << juntos.dump();
  EXPECT_EQ(juntos["num_ventas"].get<int64_t>(), 2) << juntos.dump();
  // Each form of payment too: what a void took off February is what its
  // sale brought in January, the advance a service order's sale applied in
  // the form it was taken in, the credit given as credit.
  for (const char* forma : {"total_transferencia", "total_tarjeta", "total_cheque", "total_fiado"})
    EXPECT_NEAR(juntos[forma].get<double>(), 0, 1e-9) << forma << " " << juntos.dump();
  EXPECT_NEAR(juntos["total_efectivo"].get<double>(), 2.5, 1e-9) << juntos.dump();
  EXPECT_NEAR(ene["total_fiado"].get<double>(), total(fiada), 1e-9) << ene.dump();
  EXPECT_NEAR(feb["total_fiado"].get<double>(), -total(fiada), 1e-9) << feb.dump();
  // So do the sales report's groups by form (from its days, and from its
  // rows when filtered) and the cashiers' figures.
  for (const json& filtro : {json::object(), json{{"categoriaId", categoria_}}}) {
    json args = {{"fechaDesde", kEnero.desde}, {"fechaHasta", kFebrero.hasta}};
    args.update(filtro);
    const json r = ok("reporte_ventas_filtrable", args);
    for (const auto& g : r["por_forma_pago"]) {
      const double esperado = g["forma_pago"] == "EFECTIVO" && filtro.empty() ? 2.5 : 0;
      EXPECT_NEAR(g["total"].get<double>(), esperado, 1e-9) << filtro.dump() << " " << g.dump();
    }
  }
  const json cajeros = ok("reporte_ventas_por_cajero", {{"fechaDesde", kEnero.desde}, {"fechaHasta", kFebrero.hasta}});
  ASSERT_EQ(cajeros["cajeros"].size(), 1u) << cajeros.dump();
  for (const char* forma : {"total_transfer", "total_tarjeta", "total_credito", "total_otros"})
    EXPECT_NEAR(cajeros["cajeros"][0][forma].get<double>(), 0, 1e-9) << forma << " " << cajeros.dump();
  EXPECT_NEAR(cajeros["cajeros"][0]["total_efectivo"].get<double>(), 2.5, 1e-9) << cajeros.dump();
  // The bank: January's transfer stays where it came in, and February
  // shows it going back out.
  const json banco_juntos = ok("totales_movimientos_bancarios", {{"fechaDesde", kEnero.desde}, {"fechaHasta", kFebrero.hasta}});
  EXPECT_NEAR(banco_juntos["neto"].get<double>(), 0, 1e-9) << banco_juntos.dump();
  const json banco_feb = ok("totales_movimientos_bancarios", {{"fechaDesde", kFebrero.desde}, {"fechaHasta", kFebrero.hasta}});
  EXPECT_NEAR(banco_feb["egresos"].get<double>(), total(transferida) + 6.5, 1e-9) << banco_feb.dump();
  json salidas = json::array();
  for (const auto& m : ok("listar_movimientos_bancarios", {{"fechaDesde", kFebrero.desde}, {"fechaHasta", kFebrero.hasta}})) {
    salidas.push_back({m["tipo"], m["fecha"], m["monto"]});
    // Its detail is the sale's, or the part's.
    const json d = ok("obtener_detalle_movimiento_bancario", {{"tipo", m["tipo"]}, {"origenId", m["origen_id"]}});
    EXPECT_EQ(d["banco_id"], banco_) << d.dump();
  }
  EXPECT_EQ(salidas, json::parse(R"([["ANULACION_PAGO_VENTA", "2027-02-01 09:00:00", -6.5],
                                     ["ANULACION_VENTA", "2027-02-01 09:00:00", -23.0]])"));
  // The customer owes nothing more from the void on, and the receivable
  // is still there, voided.
  EXPECT_EQ(ok("listar_cuentas_pendientes", {{"clienteId", fiado_}}), json::array());
  EXPECT_EQ(sql_text("SELECT estado FROM cuentas_por_cobrar WHERE venta_id = " + std::to_string(fiada)), "ANULADA");
  EXPECT_NEAR(sql_num("SELECT saldo FROM cuentas_por_cobrar WHERE venta_id = " + std::to_string(fiada)), 0, 1e-9);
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

// A credit sale the customer already paid something on is not voided in a
// later month either, as in its own: a return takes it back, refunding what
// was paid; the receivable and its payment stay as they were.
TEST_F(MesDeclarado, UnaVentaFiadaConAbonosNoSeAnulaEnOtroMes) {
  a_la_hora("2027-01-31 09:00:00");
  caja_abierta(50);
  const int64_t fiada = venta_fiada(json::array({linea(cafe_, 1, 10, 15)}), fiado_);
  cobrar(cuenta_por_cobrar_de(fiada), 4);
  const double contado = ok("obtener_caja_abierta")["monto_esperado"].get<double>();
  cerrar(contado);
  const json enero = ok("resumen_periodo", {{"fechaInicio", kEnero.desde}, {"fechaFin", kEnero.hasta}});
  a_la_hora("2027-02-01 09:00:00");
  caja_abierta(contado);
  auto r = invoke("anular_venta", {{"ventaId", fiada}, {"motivo", "cliente devolvió"}, {"efectivoDevuelto", true}});
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().texto(),
            "No se puede anular la venta NV-000000001: el cliente ya abonó $4.00 a su cuenta (1 abono). Para revertirla "
            "registre una devolución (nota de crédito), que rebaja lo que aún debe y devuelve lo abonado.");
  EXPECT_EQ(sql_text("SELECT estado FROM cuentas_por_cobrar WHERE venta_id = " + std::to_string(fiada)), "PENDIENTE");
  EXPECT_NEAR(sql_num("SELECT saldo FROM cuentas_por_cobrar WHERE venta_id = " + std::to_string(fiada)), 7.5, 1e-9);
  EXPECT_EQ(ok("resumen_periodo", {{"fechaInicio", kEnero.desde}, {"fechaFin", kEnero.hasta}}), enero);
}

// A sold line costs what it kept when it was sold: costs changed in
// February move none of January's costs or profits, however the sale was
// made (at the till, from a delivery guide), with a return of one of them,
// and for a line an earlier version stored without its cost (the upgrade
// gives it, once, the cost it was read at then).
TEST_F(MesDeclarado, UnCostoCambiadoEnFebreroNoCambiaLosCostosNiLasUtilidadesDeEnero) {
  a_la_hora("2027-01-20 09:00:00");
  caja_abierta(50);
  vender_id(pedido(json::array({linea(cafe_, 2, 10, 15)}), "EFECTIVO", 23));
  json g = pedido(json::array({linea(cafe_, 3, 10, 15)}), "EFECTIVO");
  g["cliente_id"] = cliente_;
  const int64_t guia = ok("guardar_guia_remision", {{"venta", g}})["venta"]["id"].get<int64_t>();
  ok("cambiar_estado_guia", {{"guiaId", guia}, {"nuevoEstado", "ENTREGADA"}});
  const int64_t de_la_guia =
      ok("convertir_guia_a_venta", {{"guiaId", guia}, {"formaPago", "EFECTIVO"}, {"montoRecibido", 34.5}})["venta"]["id"]
          .get<int64_t>();
  devolver(de_la_guia, cafe_, 1);
  const int64_t antigua = vender_id(pedido(json::array({linea(pan_, 10, 0.25)}), "EFECTIVO", 2.5));
  // As an earlier version stored it; the next start is the upgrade's.
  sql("UPDATE venta_detalles SET precio_costo = 0 WHERE venta_id = " + std::to_string(antigua));
  sql("DELETE FROM pos_marcas_reparacion WHERE reparacion = 'costo_de_lineas_al_venderse'");
  reiniciar();
  sesion_admin();
  a_la_hora("2027-01-31 20:00:00");
  cerrar(ok("obtener_caja_abierta")["monto_esperado"].get<double>());
  const auto enero = respuestas(kEnero);
  // 2 + 3 coffees at 4.00 less the one given back, 10 loaves at 0.10.
  EXPECT_NEAR(enero.at("reporte_utilidad")["costo_ventas"].get<double>(), 21, 1e-9) << enero.at("reporte_utilidad");

  // February: both products cost more (a purchase at another price) and
  // one of them is bought again; a later start changes nothing either.
  a_la_hora("2027-02-03 09:00:00");
  const int64_t proveedor = proveedor_nuevo("Tostadora Andina", "1790012344001");
  compra_nueva(proveedor, cafe_, 100, 9);
  compra_nueva(proveedor, pan_, 500, 0.2);
  ASSERT_GT(sql_num("SELECT precio_costo FROM productos WHERE id = " + std::to_string(cafe_)), 4.5);
  ASSERT_GT(sql_num("SELECT precio_costo FROM productos WHERE id = " + std::to_string(pan_)), 0.12);
  reiniciar();
  sesion_admin();
  a_la_hora("2027-02-03 10:00:00");
  const auto otra_vez = respuestas(kEnero);
  for (const auto& [comando, antes] : enero)
    EXPECT_EQ(otra_vez.at(comando), antes) << comando << " cambió al cambiar en febrero el costo de los productos: "
                                           << json::diff(antes, otra_vez.at(comando)).dump();
}

// A delivery guide of January delivered in part, or charged for less, in
// February keeps what it said: its lines and amounts stay January's, what
// was received leaves stock and is what its sale sells.
TEST_F(MesDeclarado, UnaGuiaDeEneroEntregadaEnFebreroNoCambiaSusCifras) {
  a_la_hora("2027-01-28 09:00:00");
  const auto guia_de = [&](json items) {
    json g = pedido(std::move(items), "EFECTIVO");
    g["cliente_id"] = cliente_;
    return ok("guardar_guia_remision", {{"venta", g}})["venta"]["id"].get<int64_t>();
  };
  const int64_t entregada = guia_de(json::array({linea(cafe_, 3, 10, 15), linea(pan_, 10, 0.25)}));
  const int64_t cobrada = guia_de(json::array({linea(cafe_, 2, 10, 15)}));
  const auto lineas = [&](int64_t guia) {
    return sql_text("SELECT group_concat(producto_id || 'x' || cantidad || '=' || subtotal, ';') FROM (SELECT * FROM "
                    "venta_detalles WHERE venta_id = " + std::to_string(guia) + " ORDER BY id)") +
           " " + sql_text("SELECT subtotal_sin_iva || '/' || subtotal_con_iva || '/' || iva || '/' || total FROM "
                          "ventas WHERE id = " + std::to_string(guia));
  };
  const std::string lineas_entregada = lineas(entregada), lineas_cobrada = lineas(cobrada);
  const auto enero = respuestas(kEnero);
  const double stock = sql_num("SELECT stock_actual FROM productos WHERE id = " + std::to_string(cafe_));

  a_la_hora("2027-02-01 09:00:00");
  caja_abierta(50);
  ok("cambiar_estado_guia", {{"guiaId", entregada},
                             {"nuevoEstado", "ENTREGADA"},
                             {"itemsRecibidos", json::array({{{"producto_id", cafe_}, {"cantidad", 1}},
                                                             {{"producto_id", pan_}, {"cantidad", 10}}})}});
  const json venta_entregada =
      ok("convertir_guia_a_venta", {{"guiaId", entregada}, {"formaPago", "EFECTIVO"}, {"montoRecibido", 14}});
  const json venta_cobrada = ok("convertir_guia_a_venta",
                                {{"guiaId", cobrada},
                                 {"formaPago", "EFECTIVO"},
                                 {"montoRecibido", 11.5},
                                 {"itemsOverride", json::array({{{"producto_id", cafe_},
                                                                 {"precio_unitario", 10},
                                                                 {"descuento", 0},
                                                                 {"cantidad", 1}}})}});
  EXPECT_EQ(lineas(entregada), lineas_entregada);
  EXPECT_EQ(lineas(cobrada), lineas_cobrada);
  // What arrived is what left stock and what was sold: one coffee and ten loaves, one coffee.
  EXPECT_DOUBLE_EQ(sql_num("SELECT stock_actual FROM productos WHERE id = " + std::to_string(cafe_)), stock - 2);
  EXPECT_NEAR(venta_entregada["venta"]["total"].get<double>(), 14, 1e-9) << venta_entregada.dump();
  EXPECT_NEAR(venta_cobrada["venta"]["total"].get<double>(), 11.5, 1e-9) << venta_cobrada.dump();
  const auto otra_vez = respuestas(kEnero);
  for (const auto& [comando, antes] : enero)
    EXPECT_EQ(otra_vez.at(comando), antes) << comando << " cambió al entregar en febrero guías de enero: "
                                           << json::diff(antes, otra_vez.at(comando)).dump();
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
